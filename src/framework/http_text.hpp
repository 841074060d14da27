#pragma once
// HTTP pieces that the framework's two schemes share: the answer to one request, and the
// decoding of a percent-encoded URL part.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvant::framework {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    int status = 200;
    Headers headers;
    std::vector<std::uint8_t> body;
};

// Decodes every '%' followed by two hex digits; any other '%' stays as it is. The result is
// bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace quorvant::framework
