#include "framework/ipc.hpp"

namespace quorvant::framework {

bool Responder::respond_ok(std::string json_text) { return answer(true, std::move(json_text)); }

bool Responder::respond_err(const nlohmann::json& value) { return answer(false, value.dump()); }

bool Responder::answer(bool ok, std::string json_text) {
    if (answered_.exchange(true)) return false;
    if (deliver_) deliver_(ok, std::move(json_text));
    return true;
}

}  // namespace quorvant::framework
