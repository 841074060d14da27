#include "framework/page_script.hpp"

#include "framework/app.hpp"

#include <nlohmann/json.hpp>

namespace quorvant::framework {
namespace {

// Answers come back as calls of window["_" + id](value): one id for success, one for failure.
// A call the host releases without answering leaves its promise pending.
// The host hands answers over as the reply to a message the script keeps waiting on, not by
// running script in the page: the engine runs such script as a user gesture, which the page would
// have lent to whatever it does after an `await invoke(...)`. The message carries a token of this
// document's own, so a frame inside the page cannot take the page's answers.
// The engine injects by host, whatever the port: the script itself keeps the key from every
// origin but the application's own.
//
// The page's own scripts run after this one and may replace any built-in or put getters on any
// prototype. So every built-in the script calls is taken here, before they run, and every object
// it hands the engine (request init, headers, property descriptors) has no prototype: nothing of
// the page's is asked for a member the script left unset, and no page code ever sees the key.
// The engine crashes reading a body that holds a Blob, so the script sends only a string it made
// or a copy of bytes whose brand a built-in getter has checked, never the caller's object.
constexpr std::string_view SCRIPT = R"JS((() => {
  if (location.origin !== __APP_ORIGIN__ || window.__QUORVANT__) return;
  const invokeKey = __INVOKE_KEY__;
  const endpoint = 'quorvant-ipc://localhost/';
  const send = window.fetch.bind(window);
  const randomize = crypto.getRandomValues.bind(crypto);
  const { apply, deleteProperty, getOwnPropertyDescriptor } = Reflect;
  const { defineProperty, freeze, getPrototypeOf, hasOwn } = Object;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const answers = window.webkit?.messageHandlers?.__ANSWERS_HANDLER__;
  const askForAnswers = answers?.postMessage;
  const numberToString = Number.prototype.toString;
  const encode = encodeURIComponent;
  const NativePromise = Promise;
  const then = Promise.prototype.then;
  const NativeUint8Array = Uint8Array;
  const NativeUint32Array = Uint32Array;
  const getter = (prototype, name) => getOwnPropertyDescriptor(prototype, name).get;
  const typedArray = getPrototypeOf(Uint8Array.prototype);
  const copyInto = typedArray.set;
  const bufferLength = getter(ArrayBuffer.prototype, 'byteLength');
  // Each getter throws for anything but its own kind: a brand check no prototype can fake.
  const viewOf = (prototype) => ({
    __proto__: null,
    buffer: getter(prototype, 'buffer'),
    offset: getter(prototype, 'byteOffset'),
    length: getter(prototype, 'byteLength'),
  });
  const typedArrayView = viewOf(typedArray);
  const viewKinds = [typedArrayView, viewOf(DataView.prototype)];

  // The bytes `value` holds when it is an ArrayBuffer or a view of one, else null.
  function bytesOf(value) {
    for (let i = 0; i < viewKinds.length; i += 1) {
      const kind = viewKinds[i];
      let buffer;
      try {
        buffer = apply(kind.buffer, value, []);
      } catch {
        continue;
      }
      const offset = apply(kind.offset, value, []);
      return new NativeUint8Array(buffer, offset, apply(kind.length, value, []));
    }
    try {
      apply(bufferLength, value, []);
    } catch {
      return null;
    }
    return new NativeUint8Array(value);
  }

  function bodyOf(args) {
    const bytes = bytesOf(args);
    if (bytes) {
      const copy = new NativeUint8Array(apply(typedArrayView.length, bytes, []));
      apply(copyInto, copy, [bytes]);
      return { __proto__: null, body: copy, type: 'application/octet-stream' };
    }
    // Nothing at all (a function, say) goes as no arguments.
    const text = stringify(args ?? {});
    const body = typeof text === 'string' ? text : '{}';
    return { __proto__: null, body, type: 'application/json' };
  }

  function transformCallback(callback, once = false) {
    let id;
    do {
      id = randomize(new NativeUint32Array(1))[0];
    } while (id === 0 || hasOwn(window, `_${id}`));
    const property = `_${id}`;
    defineProperty(window, property, {
      __proto__: null,
      value: (result) => {
        if (once) deleteProperty(window, property);
        return callback && callback(result);
      },
      writable: false,
      configurable: true,
    });
    return id;
  }

  function invoke(command, args = {}) {
    return new NativePromise((resolve, reject) => {
      // What cannot be sent throws here, before any callback is on the window to be left behind.
      const { body, type } = bodyOf(args);
      const address = endpoint + encode(command);
      const callback = transformCallback((result) => {
        deleteProperty(window, `_${error}`);
        resolve(result);
      }, true);
      const error = transformCallback((failure) => {
        deleteProperty(window, `_${callback}`);
        reject(failure);
      }, true);
      const sent = send(address, {
        __proto__: null,
        method: 'POST',
        body,
        headers: {
          __proto__: null,
          'Content-Type': type,
          'Quorvant-Invoke-Key': invokeKey,
          'Quorvant-Callback': `${callback}`,
          'Quorvant-Error': `${error}`,
        },
      });
      // Without a constructor of its own, `then` would ask the page's Promise prototype for one.
      defineProperty(sent, 'constructor', { __proto__: null, value: undefined });
      apply(then, sent, [undefined, (failure) => {
        deleteProperty(window, `_${callback}`);
        deleteProperty(window, `_${error}`);
        reject(failure);
      }]);
    });
  }

  const hex = (word) => apply(numberToString, word, [16]);
  const words = randomize(new NativeUint32Array(4));
  const token = hex(words[0]) + hex(words[1]) + hex(words[2]) + hex(words[3]);

  // Waits for the next answers, hands each to its callback, and waits again. A callback that
  // throws costs no other its answer; a request the host refuses ends the waiting.
  function awaitAnswers() {
    const asked = apply(askForAnswers, answers, [token]);
    defineProperty(asked, 'constructor', { __proto__: null, value: undefined });
    apply(then, asked, [(text) => {
      awaitAnswers();
      const delivered = parse(text);
      for (let i = 0; i < delivered.length; i += 1) {
        try {
          window[`_${delivered[i][0]}`]?.(delivered[i][1]);
        } catch {
          // the page's own callback failed; the next answer is still delivered
        }
      }
    }, () => {}]);
  }
  if (askForAnswers) awaitAnswers();

  defineProperty(window, '__QUORVANT__', {
    __proto__: null,
    value: freeze({ invoke, transformCallback }),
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
    script.replace(script.find("__ANSWERS_HANDLER__"),
                   std::string_view("__ANSWERS_HANDLER__").size(), ANSWERS_HANDLER);
    fill("__INVOKE_KEY__", invoke_key);
    return script;
}

}  // namespace quorvant::framework
