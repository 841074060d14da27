#include "framework/page_script.hpp"

#include <nlohmann/json.hpp>

namespace quorvant::framework {
namespace {

// Answers come back as calls of window["_" + id](value): one id for success, one for failure.
// A call the host releases without answering leaves its promise pending.
constexpr std::string_view kScript = R"JS((() => {
  if (window.__QUORVANT__) return;
  const invokeKey = __INVOKE_KEY__;
  const endpoint = 'quorvant-ipc://localhost/';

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
      fetch(endpoint + encodeURIComponent(command), {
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
    std::string script(kScript);
    const std::string placeholder = "__INVOKE_KEY__";
    script.replace(script.find(placeholder), placeholder.size(),
                   nlohmann::json(std::string(invoke_key)).dump());
    return script;
}

}  // namespace quorvant::framework
