#pragma once
// One page call as the command handler receives it, and the one-shot channel that answers it.

#include "framework/handles.hpp"
#include "framework/http_text.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorvant::framework {

// Takes exactly one answer, from any thread; later answers are ignored.
class Responder {
public:
    // `deliver(ok, json_text)` carries the answer to the page.
    using Sink = std::function<void(bool ok, std::string json_text)>;
    explicit Responder(Sink deliver) : deliver_(std::move(deliver)) {}

    bool respond_ok(std::string json_text);
    bool respond_err(const nlohmann::json& value);
    bool answered() const { return answered_.load(); }

private:
    bool answer(bool ok, std::string json_text);
    Sink deliver_;
    std::atomic<bool> answered_{false};
};

using InvokeBody = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

struct CallingWebview {
    AppHandle app;
    std::string label;
};

struct CommandCall {
    CallingWebview webview;
    std::string command;
    InvokeBody arguments;
    Headers headers;
    std::shared_ptr<Responder> responder;
    // The permission entries resolved for the call; nothing when none matched.
    std::optional<std::vector<std::string>> permissions;
};

// True when the call was one of the handler's commands (it is then answered, now or later);
// false declines it and the framework answers "Command {} not found".
using CommandHandler = std::function<bool(CommandCall)>;

}  // namespace quorvant::framework
