#include "app/flags.hpp"

namespace quorvant::app {

std::atomic<bool> STREAMER_MODE{false};
std::atomic<bool> VAULT_MIRRORED{false};

}  // namespace quorvant::app
