#pragma once
// The host's two process-wide switches. Both live in memory only and start false.

#include <atomic>

namespace quorvant::app {

// While true, `show_hud` leaves window `hud` hidden.
extern std::atomic<bool> STREAMER_MODE;

// True between `receive_phone_vault_snapshot` and the next `purge_volatile_memory`.
extern std::atomic<bool> VAULT_MIRRORED;

}  // namespace quorvant::app
