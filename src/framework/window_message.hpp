#pragma once
// Messages to the event loop for one window. On the loop thread they are carried out before
// the send returns; from any other thread they are posted.

#include "platform/window_handle.hpp"

#include <functional>
#include <variant>

namespace quorvant::framework {

namespace message {
struct Show {};
struct Hide {};
struct SetAlwaysOnTop {
    bool value;
};
struct SetIgnoreCursorEvents {
    bool value;
};
// Asks for the native handle; the loop answers through `reply` exactly once.
struct RawWindowHandle {
    std::function<void(platform::NativeWindowResult)> reply;
};
}  // namespace message

using WindowMessage = std::variant<message::Show, message::Hide, message::SetAlwaysOnTop,
                                   message::SetIgnoreCursorEvents, message::RawWindowHandle>;

}  // namespace quorvant::framework
