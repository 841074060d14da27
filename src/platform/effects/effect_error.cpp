#include "platform/effects/window_effects.hpp"

#include <cstdio>

namespace quorvant::platform {
namespace {

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                char escaped[12];
                std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

}  // namespace

std::string_view to_string(EffectErrorKind kind) {
    switch (kind) {
    case EffectErrorKind::UnsupportedPlatform:
        return "UnsupportedPlatform";
    case EffectErrorKind::UnsupportedPlatformVersion:
        return "UnsupportedPlatformVersion";
    case EffectErrorKind::NotMainThread:
        return "NotMainThread";
    case EffectErrorKind::NoWindowHandle:
        return "NoWindowHandle";
    }
    return "UnsupportedPlatform";
}

std::string debug_text(const EffectError& error) {
    std::string out(to_string(error.kind));
    out += '(';
    if (const auto* text = std::get_if<std::string>(&error.detail)) {
        append_quoted(out, *text);
    } else {
        out += to_string(std::get<WindowHandleError>(error.detail));
    }
    out += ')';
    return out;
}

}  // namespace quorvant::platform
