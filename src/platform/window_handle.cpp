#include "platform/window_handle.hpp"

namespace quorvant::platform {

std::string_view to_string(WindowHandleError error) {
    switch (error) {
    case WindowHandleError::NotSupported:
        return "NotSupported";
    case WindowHandleError::Unavailable:
        return "Unavailable";
    }
    return "Unavailable";
}

}  // namespace quorvant::platform
