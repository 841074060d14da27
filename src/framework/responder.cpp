#include "framework/ipc.hpp"

namespace quorvant::framework {

bool Responder::respond_ok(std::string json_text) { return answer(true, std::move(json_text)); }

// Error texts carry what the page sent, such as a command name: bytes that are not UTF-8 are
// written as U+FFFD rather than let the writer throw on the loop thread.
bool Responder::respond_err(const nlohmann::json& value) {
    return answer(false, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool Responder::answer(bool ok, std::string json_text) {
    if (answered_.exchange(true)) return false;
    if (deliver_) deliver_(ok, std::move(json_text));
    return true;
}

}  // namespace quorvant::framework
