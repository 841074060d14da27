#pragma once
#include <string>
#include <utility>

namespace quorvant::framework {

// A framework failure as the page and the log see it: one display text.
class Error {
public:
    explicit Error(std::string text) : text_(std::move(text)) {}
    const std::string& display() const noexcept { return text_; }

private:
    std::string text_;
};

}  // namespace quorvant::framework
