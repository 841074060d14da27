#pragma once
// The status queries, the pairing record and the vault flag commands. Nothing here probes a
// voice client, makes key material or keeps a payload: the answers are fixed or one flag.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>

namespace quorvant::app {

// {"connected":true,"socket_path":DISCORD_IPC_PIPE}, whatever runs on the machine.
nlohmann::json get_discord_ipc_status();

// The idle measurement as an `IdlePresenceStatus` object, the same record the idle loop emits.
nlohmann::json get_idle_presence_status();

inline constexpr std::uint64_t PAIRING_EXPIRES_AT = 300;

struct PairingSession {
    std::string session_id;
    std::string pairing_code;
    std::string public_key_hex;
    std::uint64_t expires_at = PAIRING_EXPIRES_AT;
};

// The record in its declared field order, unlike the host's sorted JSON objects.
nlohmann::ordered_json to_ordered_json(const PairingSession& session);

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// Whole milliseconds since the Unix epoch in plain decimal, or an error text when the clock
// reads earlier than the epoch.
std::expected<std::string, std::string> epoch_millis_string(const WallClock& clock);
std::expected<std::string, std::string> epoch_millis_string();

// Reads the clock twice, for `session_id` and then `public_key_hex`.
std::expected<PairingSession, std::string> generate_pairing_qr_session(const WallClock& clock);
std::expected<PairingSession, std::string> generate_pairing_qr_session();

// Marks the vault as mirrored; the payload is dropped unread.
bool receive_phone_vault_snapshot(std::string encrypted_payload);
bool is_vault_paired();
bool purge_volatile_memory();

}  // namespace quorvant::app
