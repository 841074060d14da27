#include "context/semver.hpp"

#include <algorithm>
#include <charconv>

namespace quorvant::context {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::expected<std::uint64_t, std::string> parse_number(std::string_view part,
                                                       std::string_view what) {
    if (part.empty()) return std::unexpected("empty " + std::string(what) + " version number");
    if (!std::ranges::all_of(part, is_digit))
        return std::unexpected("invalid character in " + std::string(what) + " version number");
    if (part.size() > 1 && part.front() == '0')
        return std::unexpected("leading zero in " + std::string(what) + " version number");
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc{} || end != part.data() + part.size())
        return std::unexpected(std::string(what) + " version number is too large");
    return value;
}

// Dot-separated, non-empty identifiers; numeric pre-release identifiers have no leading zero.
std::expected<std::string, std::string> parse_label(std::string_view label, bool pre_release) {
    const std::string what = pre_release ? "pre-release" : "build";
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = std::min(label.find('.', start), label.size());
        const std::string_view identifier = label.substr(start, dot - start);
        if (identifier.empty()) return std::unexpected("empty identifier in " + what + " label");
        if (!std::ranges::all_of(identifier, is_identifier_char))
            return std::unexpected("invalid character in " + what + " label");
        if (pre_release && identifier.size() > 1 && identifier.front() == '0' &&
            std::ranges::all_of(identifier, is_digit))
            return std::unexpected("leading zero in numeric pre-release identifier");
        if (dot == label.size()) return std::string(label);
        start = dot + 1;
    }
}

}  // namespace

std::expected<framework::SemVer, std::string> parse_semver(std::string_view text) {
    framework::SemVer version;

    const std::size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        auto build = parse_label(text.substr(plus + 1), false);
        if (!build) return std::unexpected(build.error());
        version.build = std::move(*build);
        text = text.substr(0, plus);
    }
    const std::size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        auto pre = parse_label(text.substr(dash + 1), true);
        if (!pre) return std::unexpected(pre.error());
        version.pre = std::move(*pre);
        text = text.substr(0, dash);
    }

    std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
    constexpr std::string_view NAMES[] = {"major", "minor", "patch"};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = i < 2 ? text.find('.') : text.size();
        if (dot == std::string_view::npos)
            return std::unexpected("missing " + std::string(NAMES[i + 1]) + " version number");
        auto number = parse_number(text.substr(0, dot), NAMES[i]);
        if (!number) return std::unexpected(number.error());
        *fields[i] = *number;
        text = text.substr(std::min(dot + 1, text.size()));
    }
    return version;
}

}  // namespace quorvant::context
