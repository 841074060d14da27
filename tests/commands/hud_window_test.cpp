// The HUD window commands against in-memory windows: what each does to the windows, what it
// prints and what the page receives, including when window messages can no longer be sent.

#include "app/commands.hpp"
#include "app/flags.hpp"
#include "commands/memory_host.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quorvant {
namespace {

using framework::message::Hide;
using framework::message::SetAlwaysOnTop;
using framework::message::SetIgnoreCursorEvents;
using framework::message::Show;
using test_support::message_kind;

// The full JSON text of the failure answer, including its quotes, because PageAnswer::json_text
// holds JSON rather than a decoded string.
constexpr const char* SEND_FAILED = "\"runtime error: failed to send message to the webview\"";

// One call together with everything expected right after it. An empty printed string means nothing
// may be written to stdout.
struct Step {
    std::string command;
    std::string body;
    std::string answer;  // JSON text of a success answer
    std::string printed;
    bool hud_visible;
};

class HudWindow : public ::testing::Test {
protected:
    void SetUp() override {
        app::STREAMER_MODE = false;
        app::VAULT_MIRRORED = false;
    }

    // Every step must succeed. A failing ASSERT only returns from run, so the checks the test
    // makes after run still execute.
    void run(const std::vector<Step>& steps, const std::string& webview = "hud") {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.command);
            ::testing::internal::CaptureStdout();
            const auto answer = host.invoke(step.command, step.body, webview);
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), step.printed);
            ASSERT_TRUE(answer.has_value());
            EXPECT_TRUE(answer->ok);
            EXPECT_EQ(answer->json_text, step.answer);
            // window("hud") is empty once the hud has been closed, so visibility is only checked
            // while the hud exists.
            if (auto hud = host.window("hud")) {
                EXPECT_EQ(hud->visible, step.hud_visible);
            }
        }
    }

    // A second window lets tests check that show and hide target the hud by label, and that
    // click-through targets the calling window.
    test_support::MemoryHost host{
        {test_support::hidden_topmost_window("hud"), test_support::hidden_topmost_window("panel")}};
};

TEST_F(HudWindow, ShowHudShowsAndRaisesOnEveryCall) {
    // The second show_hud sends both messages again, even though the hud is already visible and
    // topmost.
    run({{"show_hud", "{}", "null", "", true}, {"show_hud", "{}", "null", "", true}});
    const auto hud = host.window("hud");
    EXPECT_TRUE(hud->always_on_top);
    // message_kind gives each message's variant index, and received lists those indices in the
    // order they arrived.
    const std::vector<std::size_t> sent = {message_kind<Show>(), message_kind<SetAlwaysOnTop>(),
                                           message_kind<Show>(), message_kind<SetAlwaysOnTop>()};
    EXPECT_EQ(hud->received, sent);
    EXPECT_FALSE(host.window("panel")->visible);
}

TEST_F(HudWindow, StreamerModeKeepsTheHudHiddenUntilShownAfterItEnds) {
    run({
        {"show_hud", "{}", "null", "", true},
        {"toggle_streamer_mode", "{}", "true", "[Quorvant Desktop] Streamer Mode is now: ON\n",
         false},
        {"show_hud", "{}", "null",
         "[Quorvant Desktop] Streamer mode active: suppressing HUD show.\n", false},
        {"hide_hud", "{}", "null", "", false},
        {"toggle_streamer_mode", "{}", "false", "[Quorvant Desktop] Streamer Mode is now: OFF\n",
         false},
        {"hide_hud", "{}", "null", "", false},
        {"show_hud", "{}", "null", "", true},
    });
    // Switching streamer mode on sends one Hide. hide_hud still sends Hide while the mode is on,
    // but show_hud sends nothing while it is on.
    const std::vector<std::size_t> sent = {
        message_kind<Show>(), message_kind<SetAlwaysOnTop>(),  // show
        message_kind<Hide>(),                                  // streamer mode on
        message_kind<Hide>(),                                  // hide while on
        message_kind<Hide>(),                                  // hide after
        message_kind<Show>(), message_kind<SetAlwaysOnTop>(),  // show after
    };
    EXPECT_EQ(host.window("hud")->received, sent);
    // Two toggles leave the mode off again.
    EXPECT_FALSE(app::STREAMER_MODE);
}

TEST_F(HudWindow, HidingLeavesTopmostAndClickThroughAsTheyWere) {
    run({
        {"show_hud", "{}", "null", "", true},
        {"toggle_click_through", R"({"ignoreCursor":true})", "true",
         "[Quorvant Desktop] Click-through overlay mode set to: true\n", true},
        {"hide_hud", "{}", "null", "", false},
    });
    // Hide is the only message sent, so topmost and click-through keep the values set before it.
    const auto hud = host.window("hud");
    EXPECT_TRUE(hud->always_on_top);
    EXPECT_TRUE(hud->ignore_cursor_events);
}

TEST_F(HudWindow, WithoutTheHudShowAndHideDoNothingAndStreamerModeStillToggles) {
    // drain lets any work queued by the close run on the loop thread before the hud is checked for
    // absence.
    host.backend().close_window("hud");
    host.drain();
    ASSERT_FALSE(host.window("hud").has_value());
    // With the hud gone, calls are made from panel, and hud visibility is not checked. Streamer
    // mode is toggled three times and ends on.
    run(
        {
            {"show_hud", "{}", "null", "", false},
            {"hide_hud", "{}", "null", "", false},
            {"toggle_streamer_mode", "{}", "true", "[Quorvant Desktop] Streamer Mode is now: ON\n",
             false},
            {"toggle_streamer_mode", "{}", "false",
             "[Quorvant Desktop] Streamer Mode is now: OFF\n", false},
            {"toggle_streamer_mode", "{}", "true", "[Quorvant Desktop] Streamer Mode is now: ON\n",
             false},
        },
        "panel");
    // No show, hide or toggle was redirected to the calling window.
    EXPECT_TRUE(host.window("panel")->received.empty());
}

TEST_F(HudWindow, ClickThroughSetsTheCallingWindowToTheAskedState) {
    const std::string on = "[Quorvant Desktop] Click-through overlay mode set to: true\n";
    const std::string off = "[Quorvant Desktop] Click-through overlay mode set to: false\n";
    struct ClickStep {
        bool ignore;
        bool expected_panel_state;
    };
    // The command sets the asked state rather than flipping it, so a repeated true stays true and
    // a repeated false stays false.
    for (const ClickStep& step : std::vector<ClickStep>{
             {true, true}, {true, true}, {false, false}, {false, false}, {true, true}}) {
        SCOPED_TRACE(step.ignore);
        ::testing::internal::CaptureStdout();
        const auto answer = host.invoke(
            "toggle_click_through", nlohmann::json{{"ignoreCursor", step.ignore}}.dump(), "panel");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), step.ignore ? on : off);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->ok);
        EXPECT_EQ(answer->json_text, step.ignore ? "true" : "false");
        EXPECT_EQ(host.window("panel")->ignore_cursor_events, step.expected_panel_state);
    }
    // Only panel, the caller, changed; the hud received nothing.
    EXPECT_FALSE(host.window("hud")->ignore_cursor_events);
    EXPECT_TRUE(host.window("hud")->received.empty());
}

TEST_F(HudWindow, ClickThroughWorksOnAHiddenHudInStreamerMode) {
    // Streamer mode hides the hud but does not block click-through on it.
    run({
        {"toggle_streamer_mode", "{}", "true", "[Quorvant Desktop] Streamer Mode is now: ON\n",
         false},
        {"toggle_click_through", R"({"ignoreCursor":true})", "true",
         "[Quorvant Desktop] Click-through overlay mode set to: true\n", false},
    });
    EXPECT_TRUE(host.window("hud")->ignore_cursor_events);
}

TEST_F(HudWindow, ClickThroughFromAWebviewWithoutItsOwnWindowFails) {
    ::testing::internal::CaptureStdout();
    // "ghost" has no window record. The call fails with a string error, prints nothing, and sends
    // nothing to either window.
    const auto answer = host.invoke("toggle_click_through", R"({"ignoreCursor":true})", "ghost");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->ok);
    EXPECT_TRUE(nlohmann::json::parse(answer->json_text).is_string());
    EXPECT_TRUE(host.window("hud")->received.empty());
    EXPECT_TRUE(host.window("panel")->received.empty());
}

// Once the loop has ended, window messages can no longer be sent: the bodies answer the
// framework's error text, and what they did before the failed send stays done.
TEST_F(HudWindow, FailedWindowMessagesAnswerTheirErrorText) {
    // The handle is taken before the loop ends, because the calls below are made directly on this
    // thread once no loop is left to run injected requests.
    const framework::AppHandle app = host.handle();
    host.stop();

    // Each call goes straight to dispatch_command and returns its single recorded answer plus
    // whatever it printed.
    const auto call = [&app](std::string command, framework::InvokeBody arguments) {
        auto direct =
            test_support::direct_call(app, "hud", std::move(command), std::move(arguments));
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(app::dispatch_command(std::move(direct.call)));
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(direct.answers->size(), 1u);
        // If no answer was recorded, an ok placeholder is returned. The failure is already
        // reported above, and the checks that follow still compare against something.
        return std::make_pair(
            direct.answers->empty() ? test_support::PageAnswer{true, ""} : direct.answers->front(),
            printed);
    };

    // Both commands answer the send error and print nothing.
    for (const char* command : {"show_hud", "hide_hud"}) {
        SCOPED_TRACE(command);
        const auto [answer, printed] = call(command, nlohmann::json::object());
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.json_text, SEND_FAILED);
        EXPECT_EQ(printed, "");
    }

    const auto [click, click_printed] =
        call("toggle_click_through", nlohmann::json{{"ignoreCursor", true}});
    // Click-through fails in the same way and prints nothing.
    EXPECT_FALSE(click.ok);
    EXPECT_EQ(click.json_text, SEND_FAILED);
    EXPECT_EQ(click_printed, "");

    // The mode is stored before the hide, so it stays on and the next call can switch it off.
    const auto [on, on_printed] = call("toggle_streamer_mode", nlohmann::json::object());
    EXPECT_FALSE(on.ok);
    EXPECT_EQ(on.json_text, SEND_FAILED);
    EXPECT_EQ(on_printed, "");
    EXPECT_TRUE(app::STREAMER_MODE);

    // Switching off succeeds with the loop ended, so this path sends no window message that could
    // fail.
    const auto [off, off_printed] = call("toggle_streamer_mode", nlohmann::json::object());
    EXPECT_TRUE(off.ok);
    EXPECT_EQ(off.json_text, "false");
    EXPECT_EQ(off_printed, "[Quorvant Desktop] Streamer Mode is now: OFF\n");

    // In streamer mode show_hud sends nothing, so it cannot fail.
    app::STREAMER_MODE = true;
    const auto [muted, muted_printed] = call("show_hud", nlohmann::json::object());
    EXPECT_TRUE(muted.ok);
    EXPECT_EQ(muted.json_text, "null");
    EXPECT_EQ(muted_printed, "[Quorvant Desktop] Streamer mode active: suppressing HUD show.\n");

    // None of the failed sends left a record on the hud.
    EXPECT_TRUE(host.window("hud")->received.empty());
}

}  // namespace
}  // namespace quorvant
