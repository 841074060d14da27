#include "module_script.hpp"

#include <optional>
#include <vector>

namespace quorvant::tools {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool starts_with_ci(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && iequals(text.substr(at, prefix.size()), prefix);
}

std::size_t find_ci(std::string_view text, std::string_view needle, std::size_t from) {
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        if (starts_with_ci(text, i, needle)) return i;
    }
    return std::string_view::npos;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

struct Attribute {
    std::string name;  // lower case
    std::string_view value;
};

// Reads the attributes of a start tag from `at` (just past its name) to its '>'; `at` ends past it.
std::vector<Attribute> read_attributes(std::string_view html, std::size_t& at) {
    std::vector<Attribute> attributes;
    while (at < html.size()) {
        while (at < html.size() && (is_space(html[at]) || html[at] == '/')) ++at;
        if (at >= html.size()) break;
        if (html[at] == '>') {
            ++at;
            break;
        }
        Attribute attribute;
        while (at < html.size() && !is_space(html[at]) && html[at] != '/' && html[at] != '>' &&
               html[at] != '=') {
            attribute.name += lower(html[at++]);
        }
        std::size_t after_name = at;
        while (after_name < html.size() && is_space(html[after_name])) ++after_name;
        if (after_name < html.size() && html[after_name] == '=') {
            at = after_name + 1;
            while (at < html.size() && is_space(html[at])) ++at;
            if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
                const char quote = html[at++];
                const std::size_t end = html.find(quote, at);
                const std::size_t stop = end == std::string_view::npos ? html.size() : end;
                attribute.value = html.substr(at, stop - at);
                at = end == std::string_view::npos ? html.size() : end + 1;
            } else {
                const std::size_t start = at;
                while (at < html.size() && !is_space(html[at]) && html[at] != '>') ++at;
                attribute.value = html.substr(start, at - start);
            }
        }
        if (!attribute.name.empty()) attributes.push_back(std::move(attribute));
    }
    return attributes;
}

std::optional<std::string_view> attribute(const std::vector<Attribute>& attributes,
                                          std::string_view name) {
    for (const auto& a : attributes) {
        if (a.name == name) return a.value;
    }
    return std::nullopt;
}

// The page is served at "/index.html", so relative sources resolve against "/".
std::expected<std::string, std::string> resolve_source(std::string_view src) {
    src = trim(src);
    src = src.substr(0, src.find_first_of("?#"));
    if (src.starts_with("//") || src.find(':') != std::string_view::npos) {
        return std::unexpected("the module script `" + std::string(src) +
                               "` is not on the page's own origin");
    }
    while (src.starts_with("./")) src.remove_prefix(2);
    std::string path = src.starts_with('/') ? std::string(src) : "/" + std::string(src);
    if (path == "/" || path.ends_with('/'))
        return std::unexpected("the module script has no file name: `" + path + "`");
    for (std::size_t start = 1; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = std::string_view(path).substr(start, end - start);
        if (segment == ".." || segment == ".") {
            return std::unexpected("the module script `" + path + "` leaves the build folder");
        }
        start = end + 1;
    }
    return path;
}

}  // namespace

std::expected<std::string, std::string> find_module_script(std::string_view html) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t open = html.find('<', at);
        if (open == std::string_view::npos) break;
        if (html.substr(open).starts_with("<!--")) {
            const std::size_t close = html.find("-->", open + 4);
            at = close == std::string_view::npos ? html.size() : close + 3;
            continue;
        }
        const std::size_t after = open + 7;
        if (!starts_with_ci(html, open, "<script") ||
            (after < html.size() && !is_space(html[after]) && html[after] != '>' &&
             html[after] != '/')) {
            at = open + 1;
            continue;
        }
        at = after;
        const auto attributes = read_attributes(html, at);
        const auto type = attribute(attributes, "type");
        const auto src = attribute(attributes, "src");
        if (type && iequals(trim(*type), "module") && src) {
            auto path = resolve_source(*src);
            if (!path) return std::unexpected(path.error());
            found.push_back(std::move(*path));
        }
        // A script's text is not markup.
        const std::size_t end = find_ci(html, "</script", at);
        at = end == std::string_view::npos ? html.size() : end + 8;
    }
    if (found.empty())
        return std::unexpected(std::string("index.html loads no external module script"));
    if (found.size() > 1)
        return std::unexpected(
            std::string("index.html loads more than one external module script"));
    return found.front();
}

}  // namespace quorvant::tools
