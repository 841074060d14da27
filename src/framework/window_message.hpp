#pragma once
// Messages to the event loop for one window. On the loop thread they are carried out before
// the send returns; from any other thread they are posted.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string_view>
#include <variant>

namespace quorvant::framework {

enum class HandleError { NotSupported, Unavailable };

std::string_view to_string(HandleError error);

struct RawWindowHandle {
    enum class Platform { Win32, Xlib, Wayland };
    Platform platform;
    std::uintptr_t value;
};

using RawWindowHandleResult = std::expected<RawWindowHandle, HandleError>;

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
    std::function<void(RawWindowHandleResult)> reply;
};
}  // namespace message

using WindowMessage = std::variant<message::Show, message::Hide, message::SetAlwaysOnTop,
                                   message::SetIgnoreCursorEvents, message::RawWindowHandle>;

}  // namespace quorvant::framework
