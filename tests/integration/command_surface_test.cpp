// The host's commands as a page in the real window calls them, and what they do to the window.

#include "integration/host_harness.hpp"
#include "integration/x11_probe.hpp"
#include "support/lines.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace quorvant::test_support {
namespace {

using nlohmann::json;

// These build the two answer shapes invoke returns: {"ok": value} for success and {"err": text}
// for a refusal.
json ok(const json& value) { return json{{"ok", value}}; }
json err(const std::string& text) { return json{{"err", text}}; }

std::size_t count(const std::string& text, const std::string& line) {
    std::size_t n = 0;
    // The search resumes one past each hit, so overlaps count: "aa" in "aaa" gives 2. An empty
    // line gives text.size() + 1.
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// Runs `action` and returns the lines printed on standard output meanwhile, without the idle
// loop's heartbeat lines, which may come at any moment.
template <class F>
std::string printed_by(F&& action) {
    // The current length is recorded first, so substr(before) keeps only what the host wrote while
    // action ran.
    const std::size_t before = host().stdout_text().size();
    action();
    std::string lines;
    for (const std::string& line : lines_of(host().stdout_text().substr(before)))
        if (!line.starts_with("[Quorvant Desktop] Presence heartbeat: ")) lines += line + "\n";
    return lines;
}

TEST(CommandSurface, NamesMustMatchExactly) {
    // Each name is a near miss: wrong case, a trailing space, a dropped underscore, or an unknown
    // name. Each one must get the not-found error with the name echoed as given.
    for (const std::string name : {"Show_hud", "show_hud ", "showhud", "plugin_less"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(host().invoke(name), err("Command " + name + " not found"));
    }
}

TEST(CommandSurface, ArgumentErrorsNameTheKeyTheCommandAndTheReason) {
    // Every case shares this prefix, which names the key and the command. Only the trailing reason
    // differs.
    const std::string prefix = "invalid args `ignoreCursor` for command `toggle_click_through`: ";
    struct Case {
        json args;
        std::string reason;
    };
    // A string where a boolean belongs, no key at all, and the snake_case spelling. The last two
    // give the same missing-key reason, so ignore_cursor is not taken for ignoreCursor.
    const std::vector<Case> cases = {
        {{{"ignoreCursor", "true"}}, "invalid type: string \"true\", expected a boolean"},
        {json::object(), "command toggle_click_through missing required key ignoreCursor"},
        {{{"ignore_cursor", true}},
         "command toggle_click_through missing required key ignoreCursor"},
    };
    const std::string out = printed_by([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args.dump());
            EXPECT_EQ(host().invoke("toggle_click_through", c.args), err(prefix + c.reason));
        }
    });
    // None of the refused calls may print the click-through log line.
    EXPECT_EQ(out.find("Click-through"), std::string::npos);

    EXPECT_EQ(host().invoke("receive_phone_vault_snapshot", {{"encryptedPayload", 42}}),
              err("invalid args `encryptedPayload` for command `receive_phone_vault_snapshot`: "
                  "invalid type: integer `42`, expected a string"));
    // Passing a Uint8Array as the whole argument sends a bytes payload instead of a JSON object.
    // The catch turns the rejection into {err: ...} so it compares with err().
    const json bytes = host().eval(
        "try { return { ok: await window.__QUORVANT__.invoke('receive_phone_vault_snapshot',"
        " new Uint8Array([1, 2, 3])) }; } catch (e) { return { err: e }; }");
    EXPECT_EQ(bytes, err("invalid args `encryptedPayload` for command "
                         "`receive_phone_vault_snapshot`: command receive_phone_vault_snapshot "
                         "expected a value for key encryptedPayload but the IPC call used a "
                         "bytes payload"));
    // After the two refused snapshot calls, the vault flag is still false.
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false));
}

TEST(CommandSurface, StatusQueriesAnswerTheirRecords) {
    // Comparing the JSON.stringify text fixes key order and escaping. Each doubled backslash in
    // the raw string is the JSON escape for one backslash in the pipe path.
    EXPECT_EQ(host().eval("return JSON.stringify(await window.__QUORVANT__.invoke("
                          "'get_discord_ipc_status'))"),
              R"({"connected":true,"socket_path":"\\\\.\\pipe\\discord-ipc-0"})");
    const json idle = host().invoke("get_idle_presence_status")["ok"];
    EXPECT_EQ(idle["threshold_ms"], 180000);
    // The active flag must agree with the threshold. An idle time of 5000 ms must give true, and
    // 200000 ms must give false.
    EXPECT_EQ(idle["desktop_user_active"], idle["idle_duration_ms"].get<std::uint64_t>() < 180000);

    const std::string pairing = host().eval(
        "return JSON.stringify(await window.__QUORVANT__.invoke('generate_pairing_qr_session'))");
    // regex_match covers the whole string, so field order, the 13-digit numbers, the code format
    // and the 300 expiry are all fixed.
    EXPECT_TRUE(std::regex_match(
        pairing,
        std::regex(R"(\{"session_id":"desktop-session-\d{13}","pairing_code":"\d{3}-\d{3}",)"
                   R"("public_key_hex":"ecdh_pubkey_\d{13}","expires_at":300\})")))
        << pairing;
}

TEST(CommandSurface, VaultFlagFollowsSnapshotAndPurge) {
    const std::string out = printed_by([] {
        // The extra key is ignored here. Then an empty payload is accepted and sets the flag, and
        // two purges each succeed and log.
        EXPECT_EQ(host().invoke("is_vault_paired", {{"anything", 1}}), ok(false));
        EXPECT_EQ(host().invoke("receive_phone_vault_snapshot", {{"encryptedPayload", ""}}),
                  ok(true));
        EXPECT_EQ(host().invoke("is_vault_paired"), ok(true));
        EXPECT_EQ(host().invoke("purge_volatile_memory"), ok(true));
        EXPECT_EQ(host().invoke("purge_volatile_memory"), ok(true));
        EXPECT_EQ(host().invoke("is_vault_paired"), ok(false));
    });
    // The snapshot message is logged once per snapshot, and the purge message once per purge, even
    // when the vault is already empty.
    EXPECT_EQ(
        count(
            out,
            "[Quorvant Desktop] Mirrored phone encrypted vault in volatile RAM (0 disk writes).\n"),
        1u);
    EXPECT_EQ(count(out, "[Quorvant Desktop] Volatile in-memory vault purged.\n"), 2u);
}

TEST(CommandSurface, PluginCommandsAreRefusedByTheAuthority) {
    // The plugin command is refused by the ACL, not reported as not found.
    EXPECT_EQ(host().invoke("plugin:event|listen", {{"event", "presence_heartbeat"}}),
              err("Command plugin:event|listen not allowed by ACL"));
}

TEST(CommandSurface, APageOfAnotherOriginIsRefusedEvenWithTheKey) {
    // A frame on an opaque origin sends the call; its answer comes back to the window's page,
    // which holds the callbacks.
    const json answer = host().eval("const key = " + json(host().invoke_key).dump() + ";\n" + R"JS(
        return await new Promise((resolve) => {
          const cb = window.__QUORVANT__.transformCallback((v) => resolve({ ok: v }), true);
          const er = window.__QUORVANT__.transformCallback((e) => resolve({ err: e }), true);
          const html = `<script>fetch('quorvant-ipc://localhost/show_hud', { method: 'POST',
            body: '{}', headers: { 'Content-Type': 'application/json', 'Quorvant-Invoke-Key': '${key}',
            'Quorvant-Callback': '${cb}', 'Quorvant-Error': '${er}' } });</script>`;
          const frame = document.createElement('iframe');
          frame.src = 'data:text/html,' + encodeURIComponent(html);
          document.body.appendChild(frame);
        });)JS");
    // The frame has the right key and valid callback ids, yet the call is still refused because of
    // its origin.
    EXPECT_EQ(answer, err("Command show_hud not allowed by ACL"));
    // The frame is removed so later tests see no leftover iframe.
    host().eval("document.querySelectorAll('iframe').forEach((f) => f.remove()); return null;");
}

TEST(CommandSurface, ACallWithAWrongInvokeKeyIsLeftUnanswered) {
    // The same callback serves success and error, so settled turns true on any answer. The real
    // invoke plus a 300 ms wait give the first call's answer time to arrive before settled is
    // read.
    const std::string send =
        "const send = async (key) => { let settled = false;\n"
        "  const on = () => { settled = true; };\n"
        "  const cb = window.__QUORVANT__.transformCallback(on, true);\n"
        "  const er = window.__QUORVANT__.transformCallback(on, true);\n"
        "  await fetch('quorvant-ipc://localhost/is_vault_paired', { method: 'POST', body: '{}',\n"
        "    headers: { 'Content-Type': 'application/json', 'Quorvant-Invoke-Key': key,\n"
        "               'Quorvant-Callback': String(cb), 'Quorvant-Error': String(er) } });\n"
        "  await window.__QUORVANT__.invoke('is_vault_paired');\n"
        "  await new Promise((r) => setTimeout(r, 300));\n"
        "  return settled; };\n";
    // A key that is not host().invoke_key leaves both callbacks unfired.
    EXPECT_EQ(host().eval(send + "return await send('00000000000000000000000000000000')"), false);
    // The same request with the real key does settle, which shows the wait above is long enough to
    // see an answer.
    EXPECT_EQ(host().eval(send + "return await send(" + json(host().invoke_key).dump() + ")"),
              true);
}

TEST(CommandSurface, OnlyPostAndOptionsReachTheChannel) {
    // fetch with no options sends GET. GET gets the refusal text and a non-200 status.
    const json got = host().eval(
        "const r = await fetch('quorvant-ipc://localhost/show_hud');"
        "return { status: r.status, text: await r.text() };");
    EXPECT_EQ(got["text"], "only POST and OPTIONS are allowed");
    EXPECT_NE(got["status"], 200);
}

// Each test gets its own X11Probe and the HUD window id read when the fixture is built.
class HudWindow : public ::testing::Test {
protected:
    X11Probe x;
    unsigned long hud = host().hud_xid();
};

TEST_F(HudWindow, IsCreatedFromItsRecord) {
    EXPECT_EQ(x.title(hud), "Quorvant Ghost HUD");
    // The icon sizes are compared in order, as the probe lists them.
    EXPECT_EQ(x.icon_sizes(hud), (std::vector<std::string>{"32x32", "128x128"}));
    const auto shape = x.shape(hud);
    EXPECT_EQ(shape.width, 380);
    EXPECT_EQ(shape.height, 220);
    // Depth 32 is checked together with the size. The window has no decorations.
    EXPECT_EQ(shape.depth, 32) << "a transparent window needs an RGBA visual";
    EXPECT_TRUE(shape.undecorated);
}

TEST_F(HudWindow, ShowAndHideMapAndUnmapTheWindowKeptAbove) {
    // This runs before anything shows the window in this test.
    EXPECT_FALSE(x.is_viewable(hud)) << "the window is created hidden";
    const std::string out = printed_by([&] {
        EXPECT_EQ(host().invoke("show_hud"), ok(nullptr));
        EXPECT_TRUE(eventually([&] { return x.is_viewable(hud); }));
        // The window's states reach the window manager when it is mapped.
        EXPECT_TRUE(x.has_state(hud, "_NET_WM_STATE_ABOVE"));
        EXPECT_TRUE(x.has_state(hud, "_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_TRUE(x.has_state(hud, "_NET_WM_STATE_SKIP_PAGER"));
        EXPECT_TRUE(x.shape(hud).fixed_size) << "the window cannot be resized";
        // A second show while already shown is accepted. Hide then unmaps the window.
        EXPECT_EQ(host().invoke("show_hud"), ok(nullptr));
        EXPECT_EQ(host().invoke("hide_hud"), ok(nullptr));
        EXPECT_TRUE(eventually([&] { return !x.is_viewable(hud); }));
    });
    // Show and hide must print no host log line at all.
    EXPECT_EQ(out.find("[Quorvant Desktop] "), std::string::npos) << out;
}

TEST_F(HudWindow, StreamerModeHidesAndSuppressesShow) {
    ASSERT_EQ(host().invoke("show_hud"), ok(nullptr));
    ASSERT_TRUE(eventually([&] { return x.is_viewable(hud); }));
    const std::string out = printed_by([&] {
        EXPECT_EQ(host().invoke("toggle_streamer_mode"), ok(true));
        EXPECT_TRUE(eventually([&] { return !x.is_viewable(hud); }));
        // The show is accepted while streamer mode is on, but it only logs the suppression line
        // and does not map the window.
        EXPECT_EQ(host().invoke("show_hud"), ok(nullptr));
        EXPECT_EQ(host().invoke("hide_hud"), ok(nullptr));
        EXPECT_EQ(host().invoke("toggle_streamer_mode"), ok(false));
    });
    EXPECT_FALSE(x.is_viewable(hud)) << "switching streamer mode off does not show the window";
    // Exact equality fixes both the three lines and their order: on, suppression, off.
    EXPECT_EQ(out,
              "[Quorvant Desktop] Streamer Mode is now: ON\n"
              "[Quorvant Desktop] Streamer mode active: suppressing HUD show.\n"
              "[Quorvant Desktop] Streamer Mode is now: OFF\n");
}

TEST_F(HudWindow, ClickThroughLetsClicksReachTheWindowBeneath) {
    // The HUD is hidden before the target is created at its origin, so that showing it afterwards
    // can stack it above the target. The wait checks both conditions.
    ASSERT_EQ(host().invoke("hide_hud"), ok(nullptr));
    const auto [left, top] = x.origin(hud);
    const unsigned long beneath = x.create_click_target(left, top, 380, 220);
    ASSERT_EQ(host().invoke("show_hud"), ok(nullptr));
    ASSERT_TRUE(eventually([&] { return x.is_viewable(hud) && x.stacked_above(hud, beneath); }));
    // The listener runs in the capture phase, so it counts any pointerdown that reaches the page.
    host().eval(
        "window.__clicks = 0; window.addEventListener('pointerdown', () => { window.__clicks += 1; "
        "}, true); return null;");
    // This is the centre of the 380 x 220 window, in screen coordinates.
    const int cx = left + 190, cy = top + 110;

    const std::string out = printed_by([&] {
        EXPECT_EQ(host().invoke("toggle_click_through", {{"ignoreCursor", true}}), ok(true));
        // The command answers once the loop has the change, not once the X server has it.
        ASSERT_TRUE(eventually([&] { return !x.takes_pointer_input(hud); }));
        x.click(cx, cy);
        EXPECT_TRUE(eventually([&] { return x.button_presses(beneath) > 0; }));
        // With click-through on, the press lands on the window beneath and the page counts
        // nothing.
        EXPECT_EQ(host().eval("return window.__clicks"), 0);

        EXPECT_EQ(host().invoke("toggle_click_through", {{"ignoreCursor", false}}), ok(false));
        ASSERT_TRUE(eventually([&] { return x.takes_pointer_input(hud); }));
        x.click(cx, cy);
        // With click-through off, the page counts exactly one press.
        EXPECT_TRUE(eventually([&] { return host().eval("return window.__clicks") == 1; }));
        EXPECT_EQ(x.button_presses(beneath), 0);
    });
    EXPECT_EQ(out,
              "[Quorvant Desktop] Click-through overlay mode set to: true\n"
              "[Quorvant Desktop] Click-through overlay mode set to: false\n");
    // The target is destroyed and the HUD hidden, so later tests start with the window hidden.
    x.destroy(beneath);
    ASSERT_EQ(host().invoke("hide_hud"), ok(nullptr));
}

TEST(Heartbeats, NativeListenersReceiveBothEventsWhileTheHiddenWindowExists) {
    std::mutex mutex;
    std::vector<std::string> voice, presence;
    // Both listeners are registered on the host app directly. The mutex guards the vectors, which
    // the callbacks fill while the test thread reads them.
    const auto a = host().app.listen("discord_local_voice_event", [&](std::string_view payload) {
        std::lock_guard lock(mutex);
        voice.emplace_back(payload);
    });
    const auto b = host().app.listen("presence_heartbeat", [&](std::string_view payload) {
        std::lock_guard lock(mutex);
        presence.emplace_back(payload);
    });
    // Waits for at least two voice events and one presence event.
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return voice.size() >= 2 && !presence.empty();
    }));
    // The listeners are removed before the vectors are read, then the lock is taken for the reads.
    host().app.unlisten(a);
    host().app.unlisten(b);
    std::lock_guard lock(mutex);
    ASSERT_FALSE(voice.empty());
    // The first voice payload must match exactly, including key order and the escaped pipe path.
    EXPECT_EQ(voice.front(),
              R"({"connected":true,"socket":"\\\\.\\pipe\\discord-ipc-0","source":"local_ipc"})");
    ASSERT_FALSE(presence.empty());
    // The presence payload must have the same three keys, in order, with a whole-number idle time
    // and the 180000 threshold.
    EXPECT_TRUE(std::regex_match(
        presence.front(),
        std::regex(
            R"(\{"desktop_user_active":(true|false),"idle_duration_ms":\d+,"threshold_ms":180000\})")))
        << presence.front();
}

}  // namespace
}  // namespace quorvant::test_support
