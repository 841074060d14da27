#pragma once
// A stand-in for the host's scrubbing hook: removes one known identifier from the free-text
// fields of an event.

#include "platform/crash/event.hpp"

#include <optional>
#include <string>

namespace quorvant::crash::test {

inline constexpr const char* SECRET_ID = "123456789012345678";

inline std::string redact(std::string text) {
    const std::string id = SECRET_ID;
    for (auto at = text.find(id); at != std::string::npos; at = text.find(id))
        text.replace(at, id.size(), "[ID]");
    return text;
}

inline std::optional<Event> redact_ids(Event event) {
    if (event.message) event.message = redact(*event.message);
    for (auto& exception : event.exceptions)
        if (exception.value) exception.value = redact(*exception.value);
    return event;
}

}  // namespace quorvant::crash::test
