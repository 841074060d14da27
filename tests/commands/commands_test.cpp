// The command handler through the framework's real call path: which names it takes, how it
// reads arguments and how argument failures reach the page.

#include "app/commands.hpp"
#include "app/flags.hpp"
#include "commands/memory_host.hpp"
#include "support/waiting.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quorvant {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::Eq;
using ::testing::Matcher;
using ::testing::StartsWith;

// The text of a failure answer, which reaches the page as a JSON string.
std::string error_text(const test_support::PageAnswer& answer) {
    const auto value = nlohmann::json::parse(answer.json_text);
    EXPECT_TRUE(value.is_string()) << answer.json_text;
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Each test builds its own host with one hidden, topmost window labelled hud. The host is a
// member, so it and its loop thread exist before SetUp runs.
class CommandHandler : public ::testing::Test {
protected:
    // The two flags are process-wide globals, so they are cleared before every test; otherwise a
    // test that switches one on would change what later tests see.
    void SetUp() override {
        app::STREAMER_MODE = false;
        app::VAULT_MIRRORED = false;
    }
    test_support::MemoryHost host{{test_support::hidden_topmost_window("hud")}};
};

TEST_F(CommandHandler, NamesThatAreNotExactlyOursAreDeclined) {
    // Each name misses an accepted command by case, a leading or trailing space, one letter, a
    // prefix or suffix, or an embedded NUL. The NUL comes from the explicit length 9, which keeps
    // the trailing zero byte inside the string. The empty name is also tried.
    const std::vector<std::string> names = {"Show_hud",
                                            "show_hud ",
                                            "showhud",
                                            "SHOW_HUD",
                                            " show_hud",
                                            "show_hue",
                                            std::string("hide_hud\0", 9),
                                            "is_vault_paired_",
                                            "get_idle_presence_statu",
                                            "receive_phone_vault_snapshoT",
                                            "",
                                            "plugin_show_hud"};
    for (const auto& name : names) {
        SCOPED_TRACE("name: \"" + name + "\"");
        ::testing::internal::CaptureStdout();
        // The body carries valid values for both keys that argument-taking commands read, so a
        // refusal here cannot come from missing arguments.
        const auto answer = host.invoke(name, R"({"ignoreCursor":true,"encryptedPayload":"x"})");
        // Nothing is printed, which shows no command body ran for a declined name.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->ok);
        // The framework's text names the command exactly as sent; for example, "show_hue" gives
        // "Command show_hue not found".
        EXPECT_EQ(error_text(*answer), "Command " + name + " not found");

        // The handler itself leaves a declined call unanswered; the framework answers it.
        auto direct =
            test_support::direct_call(host.handle(), "hud", name, nlohmann::json::object());
        // The responder pointer is copied before the call is moved into the handler. That keeps it
        // observable after dispatch_command has taken the call.
        const auto responder = direct.call.responder;
        // A false return means the handler did not take the name, and the framework must answer
        // the call instead.
        EXPECT_FALSE(app::dispatch_command(std::move(direct.call)));
        EXPECT_FALSE(responder->answered());
    }
    // Across every declined name, no window message reached the hud and the vault flag stayed off.
    EXPECT_TRUE(host.window("hud")->received.empty());
    EXPECT_FALSE(app::VAULT_MIRRORED);
}

TEST_F(CommandHandler, TheShimHandlesWhatTheHandlerHandles) {
    auto known = test_support::direct_call(host.handle(), "hud", "is_vault_paired", nullptr);
    // The answers pointer is copied out before the call is moved away, for the same reason as with
    // the responder above.
    auto answers = known.answers;
    EXPECT_TRUE(app::dispatch_command_shim(std::move(known.call)));
    ASSERT_EQ(answers->size(), 1u);
    // The answer is "false" because SetUp cleared VAULT_MIRRORED.
    EXPECT_EQ((*answers)[0].json_text, "false");

    // A trailing space is enough to decline the name, so the shim matches exactly like the handler
    // does.
    auto unknown = test_support::direct_call(host.handle(), "hud", "is_vault_paired ", nullptr);
    EXPECT_FALSE(app::dispatch_command_shim(std::move(unknown.call)));
    // When the shim declines a call, the recording responder is never used.
    EXPECT_TRUE(unknown.answers->empty());
}

struct ArgumentCase {
    std::string command;
    bool bytes;  // the page sent a byte body instead of JSON
    std::string body;
    // Missing-key cases use an exact match. Type errors are matched only on their start and end,
    // because the middle describes the value that was received.
    Matcher<std::string> error;
};

TEST_F(CommandHandler, ArgumentFailuresAnswerTheArgumentErrorAndSkipTheBody) {
    const std::string click = "toggle_click_through";
    const std::string snapshot = "receive_phone_vault_snapshot";
    // A missing-key failure nests the reader's own message inside a prefix that names both the key
    // and the command.
    const std::string click_missing =
        "invalid args `ignoreCursor` for command `toggle_click_through`: "
        "command toggle_click_through missing required key ignoreCursor";
    const std::string snapshot_missing =
        "invalid args `encryptedPayload` for command `receive_phone_vault_snapshot`: "
        "command receive_phone_vault_snapshot missing required key encryptedPayload";
    // The middle of this text, which describes the offending value, is left unchecked.
    const auto click_type =
        AllOf(StartsWith("invalid args `ignoreCursor` for command `toggle_click_through`: "
                         "invalid type: "),
              EndsWith(", expected a boolean"));
    const auto snapshot_type = AllOf(StartsWith("invalid args `encryptedPayload` for command "
                                                "`receive_phone_vault_snapshot`: invalid type: "),
                                     EndsWith(", expected a string"));

    // Neither the string "true", 1 nor null is coerced to a boolean. An empty body, a differently
    // spelled key or an array body all count as a missing key, since lookup is by exact member
    // name. A byte body fails even when its bytes are valid JSON, because the content type alone
    // decides how the body is read.
    const std::vector<ArgumentCase> cases = {
        {click, false, R"({"ignoreCursor":"true"})", click_type},
        {click, false, R"({"ignoreCursor":1})", click_type},
        {click, false, R"({"ignoreCursor":null})", click_type},
        {click, false, "{}", Eq(click_missing)},
        {click, false, "", Eq(click_missing)},
        {click, false, R"({"ignore_cursor":true})", Eq(click_missing)},
        {click, false, R"({"IgnoreCursor":true})", Eq(click_missing)},
        {click, false, "[true]", Eq(click_missing)},
        {click, true, R"({"ignoreCursor":true})",
         Eq("invalid args `ignoreCursor` for command `toggle_click_through`: command "
            "toggle_click_through expected a value for key ignoreCursor but the IPC call used a "
            "bytes payload")},
        {snapshot, false, R"({"encryptedPayload":42})", snapshot_type},
        {snapshot, false, R"({"encryptedPayload":["x"]})", snapshot_type},
        {snapshot, false, "{}", Eq(snapshot_missing)},
        {snapshot, false, R"({"encrypted_payload":"x"})", Eq(snapshot_missing)},
        {snapshot, true, R"({"encryptedPayload":"x"})",
         Eq("invalid args `encryptedPayload` for command `receive_phone_vault_snapshot`: command "
            "receive_phone_vault_snapshot expected a value for key encryptedPayload but the IPC "
            "call used a bytes payload")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + (c.bytes ? " bytes " : " ") + c.body);
        ::testing::internal::CaptureStdout();
        // invoke_bytes takes a byte vector, so the body text is copied byte for byte.
        const auto answer = c.bytes ? host.invoke_bytes(c.command, {c.body.begin(), c.body.end()})
                                    : host.invoke(c.command, c.body);
        // Nothing is printed, so the command bodies, which do print on success, never ran.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->ok);
        EXPECT_THAT(error_text(*answer), c.error);
    }
    // After every failed case the window state is unchanged: no messages sent, click-through off,
    // vault not mirrored.
    EXPECT_TRUE(host.window("hud")->received.empty());
    EXPECT_FALSE(host.window("hud")->ignore_cursor_events);
    EXPECT_FALSE(app::VAULT_MIRRORED);
}

// The telemetry call is handed over whole to its task, which reads `action` first and then
// `status`; none of these calls gets as far as the network.
TEST_F(CommandHandler, TelemetryArgumentsAreReadAndAnsweredByItsTask) {
    const std::string command = "log_desktop_telemetry";
    const auto missing = [](const std::string& key) {
        return "invalid args `" + key +
               "` for command `log_desktop_telemetry`: command "
               "log_desktop_telemetry missing required key " +
               key;
    };
    // The first three cases fail on action even when status is present or has the wrong type,
    // which shows action is read first. The fourth gets past action and then fails on status. The
    // last fails on action's type even though status is valid.
    const std::vector<std::pair<std::string, Matcher<std::string>>> cases = {
        {"{}", Eq(missing("action"))},
        {R"({"status":"ok"})", Eq(missing("action"))},
        {R"({"status":7})", Eq(missing("action"))},
        {R"({"action":"sync"})", Eq(missing("status"))},
        {R"({"action":7,"status":"ok"})",
         AllOf(StartsWith("invalid args `action` for command `log_desktop_telemetry`: invalid "
                          "type: "),
               EndsWith(", expected a string"))},
    };
    for (const auto& [body, error] : cases) {
        SCOPED_TRACE(body);
        // The answer comes later from the task, so the call is sent without waiting. await_answer
        // then polls for up to PATIENCE.
        const auto callback = host.send_call(command, body);
        const auto answer = host.await_answer(callback, test_support::PATIENCE);
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->ok);
        EXPECT_THAT(error_text(*answer), error);
    }
}

TEST_F(CommandHandler, MembersNoReaderAsksForAreIgnored) {
    // The snake_case member contradicts ignoreCursor, and the answer still follows ignoreCursor
    // ("true"). This shows only the exact key is read.
    const auto click = host.invoke("toggle_click_through",
                                   R"({"ignoreCursor":true,"ignore_cursor":false,"extra":[1]})");
    ASSERT_TRUE(click.has_value());
    EXPECT_TRUE(click->ok);
    EXPECT_EQ(click->json_text, "true");

    // The extra members do not redirect show_hud: the hud window itself becomes visible.
    const auto show = host.invoke("show_hud", R"({"appHandle":false,"window":"x"})");
    ASSERT_TRUE(show.has_value());
    EXPECT_EQ(show->json_text, "null");
    EXPECT_TRUE(host.window("hud")->visible);
}

TEST_F(CommandHandler, CommandsWithoutArgumentsTakeAnyPayload) {
    // The bodies include malformed JSON, non-object values, whitespace only, and lone surrogate
    // escapes that a strict decoder might reject. Every one of these must still be answered ok.
    const std::vector<std::string> commands = {"is_vault_paired", "purge_volatile_memory",
                                               "get_discord_ipc_status", "get_idle_presence_status",
                                               "generate_pairing_qr_session"};
    // A lone surrogate escape is what JSON.stringify writes for half a surrogate pair.
    const std::vector<std::string> json_bodies = {"{}",
                                                  "",
                                                  "[1,2]",
                                                  "\"text\"",
                                                  "null",
                                                  R"({"encryptedPayload":42})",
                                                  R"({"note":"\ud800"})",
                                                  R"("\udc00x")",
                                                  " \n\t\r ",
                                                  "{not json"};
    for (const auto& command : commands) {
        for (const auto& body : json_bodies) {
            SCOPED_TRACE(command + " with " + body);
            const auto answer = host.invoke(command, body);
            ASSERT_TRUE(answer.has_value());
            EXPECT_TRUE(answer->ok) << answer->json_text;
        }
        SCOPED_TRACE(command + " with bytes");
        // These bytes are neither valid UTF-8 nor JSON, and they are sent with the byte content
        // type.
        const auto answer = host.invoke_bytes(command, {0xff, 0x00, 0x7b});
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->ok) << answer->json_text;
    }

    // Switching the flag on makes the next is_vault_paired answer "true", so the answer reads the
    // flag on every call.
    app::VAULT_MIRRORED = true;
    const auto paired = host.invoke_bytes("is_vault_paired", {0x01});
    ASSERT_TRUE(paired.has_value());
    EXPECT_EQ(paired->json_text, "true");
}

}  // namespace
}  // namespace quorvant
