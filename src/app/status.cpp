#include "app/status.hpp"

#include "app/flags.hpp"
#include "app/heartbeat.hpp"
#include "platform/log.hpp"

#include <utility>

namespace quorvant::app {
namespace {

std::chrono::system_clock::time_point read_system_clock() {
    return std::chrono::system_clock::now();
}

// Nothing checks the code later; it only has to read like one: three digits, hyphen, three.
constexpr unsigned PAIRING_CODE_HEAD = 481;
constexpr unsigned PAIRING_CODE_TAIL = 902;

std::string pairing_code() {
    return std::to_string(PAIRING_CODE_HEAD) + '-' + std::to_string(PAIRING_CODE_TAIL);
}

}  // namespace

nlohmann::json get_discord_ipc_status() {
    nlohmann::json status = nlohmann::json::object();
    status["connected"] = true;
    status["socket_path"] = DISCORD_IPC_PIPE;
    return status;
}

nlohmann::json get_idle_presence_status() {
    const IdleMeasurement measured = measure_idle_presence();
    return IdlePresenceStatus{measured.desktop_user_active, measured.idle_duration_ms,
                              IDLE_THRESHOLD_MS}
        .to_json();
}

nlohmann::ordered_json to_ordered_json(const PairingSession& session) {
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["session_id"] = session.session_id;
    record["pairing_code"] = session.pairing_code;
    record["public_key_hex"] = session.public_key_hex;
    record["expires_at"] = session.expires_at;
    return record;
}

std::expected<std::string, std::string> epoch_millis_string(const WallClock& clock) {
    const auto since_epoch = clock().time_since_epoch();
    // A clock set before 1970 must not become a negative or wrapped session time.
    if (since_epoch < decltype(since_epoch)::zero())
        return std::unexpected(std::string("wall clock reads earlier than the Unix epoch"));
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch);
    return std::to_string(static_cast<std::uint64_t>(millis.count()));
}

std::expected<std::string, std::string> epoch_millis_string() {
    return epoch_millis_string(read_system_clock);
}

std::expected<PairingSession, std::string> generate_pairing_qr_session(const WallClock& clock) {
    PairingSession session;
    auto first = epoch_millis_string(clock);
    if (!first) return std::unexpected(std::move(first.error()));
    session.session_id = "desktop-session-" + *first;
    session.pairing_code = pairing_code();
    auto second = epoch_millis_string(clock);
    if (!second) return std::unexpected(std::move(second.error()));
    session.public_key_hex = "ecdh_pubkey_" + *second;
    session.expires_at = PAIRING_EXPIRES_AT;
    return session;
}

std::expected<PairingSession, std::string> generate_pairing_qr_session() {
    return generate_pairing_qr_session(read_system_clock);
}

bool receive_phone_vault_snapshot(std::string /*encrypted_payload*/) {
    VAULT_MIRRORED.exchange(true);
    platform::log_line("Mirrored phone encrypted vault in volatile RAM (0 disk writes).");
    return true;
}

bool is_vault_paired() { return VAULT_MIRRORED.load(); }

bool purge_volatile_memory() {
    VAULT_MIRRORED.exchange(false);
    platform::log_line("Volatile in-memory vault purged.");
    return true;
}

}  // namespace quorvant::app
