/*
 * Routes a command name from the page to one of eleven host operations and answers it as JSON text
 * through the call's responder. An unknown name makes dispatch_command return false without using
 * the responder. A known name has its arguments read, the operation run, and its result written by
 * the answer overload that matches the result's type. Failures go out as a JSON string error. The
 * telemetry command is handed off whole and answered by its task.
 */
#include "app/commands.hpp"

#include "app/hud_window.hpp"
#include "app/status.hpp"
#include "app/telemetry.hpp"
#include "framework/command_args.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvant::app {
namespace {

enum class Command {
    ShowHud,
    HideHud,
    IsVaultPaired,
    ToggleStreamerMode,
    ToggleClickThrough,
    PurgeVolatileMemory,
    LogDesktopTelemetry,
    GetDiscordIpcStatus,
    GetIdlePresenceStatus,
    GeneratePairingQrSession,
    ReceivePhoneVaultSnapshot,
};

// The length decides the candidates, so a call costs at most two whole-name comparisons.
std::optional<Command> match_command(std::string_view name) {
    // Comparisons are exact and case-sensitive. For example, "show_hud" has 8 bytes, so it is
    // checked only against show_hud and hide_hud, and a length not listed returns nullopt without
    // comparing anything.
    switch (name.size()) {
    case 8:
        if (name == "show_hud") return Command::ShowHud;
        if (name == "hide_hud") return Command::HideHud;
        break;
    case 15:
        if (name == "is_vault_paired") return Command::IsVaultPaired;
        break;
    case 20:
        if (name == "toggle_streamer_mode") return Command::ToggleStreamerMode;
        if (name == "toggle_click_through") return Command::ToggleClickThrough;
        break;
    case 21:
        if (name == "purge_volatile_memory") return Command::PurgeVolatileMemory;
        if (name == "log_desktop_telemetry") return Command::LogDesktopTelemetry;
        break;
    case 22:
        if (name == "get_discord_ipc_status") return Command::GetDiscordIpcStatus;
        break;
    case 24:
        if (name == "get_idle_presence_status") return Command::GetIdlePresenceStatus;
        break;
    case 27:
        if (name == "generate_pairing_qr_session") return Command::GeneratePairingQrSession;
        break;
    case 28:
        if (name == "receive_phone_vault_snapshot") return Command::ReceivePhoneVaultSnapshot;
        break;
    default:
        break;
    }
    return std::nullopt;
}

// The error text is wrapped as a JSON string value before respond_err gets it, which is the form
// every error answer in this file takes.
void answer_error(framework::Responder& responder, const std::string& text) {
    responder.respond_err(nlohmann::json(text));
}

// A failed window message reaches the page as its display text, made here and nowhere else.
void answer(framework::Responder& responder, const std::expected<void, framework::Error>& result) {
    if (result) {
        responder.respond_ok("null");
    } else {
        answer_error(responder, result.error().display());
    }
}

void answer(framework::Responder& responder, const std::expected<bool, framework::Error>& result) {
    if (result) {
        responder.respond_ok(*result ? "true" : "false");
    } else {
        answer_error(responder, result.error().display());
    }
}

// For operations that cannot fail, so a plain boolean always answers ok.
void answer(framework::Responder& responder, bool value) {
    responder.respond_ok(value ? "true" : "false");
}

// Status objects go out as their compact dump, with no error path.
void answer_object(framework::Responder& responder, const nlohmann::json& value) {
    responder.respond_ok(value.dump());
}

// A session goes out as the dump of to_ordered_json, so its keys keep that function's order; a
// failure's own string becomes the error.
void answer(framework::Responder& responder,
            const std::expected<PairingSession, std::string>& result) {
    if (result) {
        responder.respond_ok(to_ordered_json(*result).dump());
    } else {
        answer_error(responder, result.error());
    }
}

// The calling window is read before ignoreCursor, so a call missing both reports only the window
// error. The toggle runs only when both reads succeed.
void run_toggle_click_through(const framework::CommandCall& call, framework::Responder& responder) {
    auto window = framework::read_calling_window(call);
    if (!window) return answer_error(responder, window.error());
    const auto ignore = framework::read_bool_arg("toggle_click_through", "ignoreCursor", call);
    if (!ignore) return answer_error(responder, ignore.error());
    answer(responder, toggle_click_through(std::move(*window), *ignore));
}

// If reading encryptedPayload fails, its error text is the answer and receive_phone_vault_snapshot
// is never called.
void run_receive_phone_vault_snapshot(const framework::CommandCall& call,
                                      framework::Responder& responder) {
    auto payload =
        framework::read_string_arg("receive_phone_vault_snapshot", "encryptedPayload", call);
    if (!payload) return answer_error(responder, payload.error());
    answer(responder, receive_phone_vault_snapshot(std::move(*payload)));
}

}  // namespace

// Returns true once a matched command has been answered or handed on. call.responder is
// dereferenced only after a match, so it must be non-null for every known command.
bool dispatch_command(framework::CommandCall call) {
    const auto command = match_command(call.command);
    if (!command) return false;

    framework::Responder& responder = *call.responder;
    switch (*command) {
    // Each case answers through the overload chosen by the operation's return type: expected
    // results can fail, plain bools and objects cannot.
    case Command::ShowHud:
        answer(responder, show_hud(framework::read_app_handle(call)));
        break;
    case Command::HideHud:
        answer(responder, hide_hud(framework::read_app_handle(call)));
        break;
    case Command::ToggleStreamerMode:
        answer(responder, toggle_streamer_mode(framework::read_app_handle(call)));
        break;
    case Command::ToggleClickThrough:
        run_toggle_click_through(call, responder);
        break;
    case Command::IsVaultPaired:
        answer(responder, is_vault_paired());
        break;
    case Command::PurgeVolatileMemory:
        answer(responder, purge_volatile_memory());
        break;
    case Command::GetDiscordIpcStatus:
        answer_object(responder, get_discord_ipc_status());
        break;
    case Command::GetIdlePresenceStatus:
        answer_object(responder, get_idle_presence_status());
        break;
    case Command::GeneratePairingQrSession:
        answer(responder, generate_pairing_qr_session());
        break;
    case Command::ReceivePhoneVaultSnapshot:
        run_receive_phone_vault_snapshot(call, responder);
        break;
    // call is moved away here, so nothing after this case may use it; the task takes over the duty
    // to answer.
    case Command::LogDesktopTelemetry:
        // Answered by its task, which takes the call.
        spawn_log_desktop_telemetry(std::move(call));
        break;
    }
    return true;
}

// Takes the call by value and forwards it moved, giving exactly dispatch_command's result.
bool dispatch_command_shim(framework::CommandCall call) {
    return dispatch_command(std::move(call));
}

}  // namespace quorvant::app
