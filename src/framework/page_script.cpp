#include "framework/page_script.hpp"

#include "framework/app.hpp"

#include <nlohmann/json.hpp>

namespace quorvant::framework {
namespace {

// Answers come back as calls of window["_" + id](value): one id for success, one for failure.
// A call the host releases without answering leaves its promise pending.
// The engine injects by host, whatever the port: the script itself keeps the key from every
// origin but the application's own.
constexpr std::string_view SCRIPT = R"JS((() => {
  if (location.origin !== __APP_ORIGIN__ || window.__QUORVANT__) return;
  const invokeKey = __INVOKE_KEY__;
  const endpoint = 'quorvant-ipc://localhost/';
  // Taken before the page's own scripts run: a page that replaces fetch never sees the key, so
  // only this script can send the channel a call that gets past the key check.
  const send = window.fetch.bind(window);

  function transformCallback(callback, once = false) {
    let id;
    do {
      id = crypto.getRandomValues(new Uint32Array(1))[0];
    } while (id === 0 || Object.prototype.hasOwnProperty.call(window, `_${id}`));
    const property = `_${id}`;
    Object.defineProperty(window, property, {
      value: (result) => {
        if (once) Reflect.deleteProperty(window, property);
        return callback && callback(result);
      },
      writable: false,
      configurable: true,
    });
    return id;
  }

  function invoke(command, args = {}) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((result) => {
        Reflect.deleteProperty(window, `_${error}`);
        resolve(result);
      }, true);
      const error = transformCallback((failure) => {
        Reflect.deleteProperty(window, `_${callback}`);
        reject(failure);
      }, true);
      const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
      send(endpoint + encodeURIComponent(command), {
        method: 'POST',
        body: bytes ? args : JSON.stringify(args ?? {}),
        headers: {
          'Content-Type': bytes ? 'application/octet-stream' : 'application/json',
          'Quorvant-Invoke-Key': invokeKey,
          'Quorvant-Callback': String(callback),
          'Quorvant-Error': String(error),
        },
      }).catch((failure) => {
        Reflect.deleteProperty(window, `_${callback}`);
        Reflect.deleteProperty(window, `_${error}`);
        reject(failure);
      });
    });
  }

  Object.defineProperty(window, '__QUORVANT__', {
    value: Object.freeze({ invoke, transformCallback }),
    writable: false,
    configurable: false,
  });
})();
)JS";

}  // namespace

std::string make_page_script(std::string_view invoke_key) {
    std::string script(SCRIPT);
    const auto fill = [&script](std::string_view placeholder, std::string_view text) {
        script.replace(script.find(placeholder), placeholder.size(),
                       nlohmann::json(std::string(text)).dump());
    };
    fill("__APP_ORIGIN__", APP_ORIGIN);
    fill("__INVOKE_KEY__", invoke_key);
    return script;
}

}  // namespace quorvant::framework
