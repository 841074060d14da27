// What the page receives when it asks its own origin for things, in the real webview.

#include "integration/host_harness.hpp"

#include <gtest/gtest.h>

namespace quorvant::test_support {
namespace {

using nlohmann::json;

// What one fetch reports: the HTTP status, the content-type header, up to the body's first 15
// bytes (each byte becomes one character, so a binary body such as a font still shows its leading
// signature) and the body's length in bytes.
struct Fetched {
    int status;
    std::string type;
    std::string start;  // the body's first characters
    std::size_t length;
};

// Runs the fetch inside the page, so it goes to the page's own origin. `path` and `method` pass
// through a JSON dump, which makes each a quoted and escaped script string. The whole body is read
// as bytes, so `length` counts bytes, not characters.
Fetched fetch(const std::string& path, const std::string& method = "GET") {
    auto result =
        host().eval("const r = await fetch(" + nlohmann::json(path).dump() +
                    ", { method: " + nlohmann::json(method).dump() +
                    " });\n"
                    "const body = new Uint8Array(await r.arrayBuffer());\n"
                    "return { status: r.status, type: r.headers.get('content-type'),"
                    " start: String.fromCharCode(...body.slice(0, 15)), length: body.length };");
    // Fills the fields in declaration order, with each JSON value converted to that field's type.
    return {result["status"], result["type"], result["start"], result["length"]};
}

// One expected answer. An empty `starts_with` accepts any body, because its zero-length prefix
// always matches.
struct Case {
    std::string path;
    std::string method;
    std::string type;
    std::string starts_with;
};

// Every request is expected to get 200. Paths the table lacks, such as a missing font, an API path
// or a POST, get the page itself as text/html. A percent-escaped path is expected to answer as the
// favicon does.
TEST(PageServing, TheOriginAnswersFromTheEmbeddedTable) {
    // The page's first 15 characters, read through the same origin, are the expected prefix of
    // every case that should get the page.
    const std::string page =
        host().eval("return (await (await fetch('/index.html')).text()).slice(0, 15)");
    // The script and stylesheet paths come from the loaded document, so the cases follow whatever
    // names the build gave those files. Their bodies are only checked to be non-empty.
    const std::string script =
        host().eval("return document.querySelector('script[type=module]').getAttribute('src')");
    const std::string style =
        host().eval("return document.querySelector('link[rel=stylesheet]').getAttribute('href')");
    const std::vector<Case> cases = {
        {"/index.html", "GET", "text/html", page},
        {"/", "GET", "text/html", page},
        {"/index", "GET", "text/html", page},
        {"/index.html/", "GET", "text/html", page},
        {"/index.html?tab=friends#x", "GET", "text/html", page},
        {script, "GET", "text/javascript", ""},
        {style, "GET", "text/css", ""},
        {"/favicon.svg", "GET", "image/svg+xml", "<svg"},
        {"/%66avicon.svg", "GET", "image/svg+xml", "<svg"},
        {"/quorvant_app_icon.svg", "GET", "image/svg+xml", "<svg"},
        {"/quorvant_symbol.svg", "GET", "image/svg+xml", "<svg"},
        {"/fonts/inter-latin.woff2", "GET", "application/font-woff", "wOF2"},
        {"/fonts/jetbrains-mono-latin.woff2", "GET", "application/font-woff", "wOF2"},
        {"/fonts/missing.woff2", "GET", "text/html", page},
        {"/api/telemetry/report", "POST", "text/html", page},
        {"/api/friends", "GET", "text/html", page},
    };
    // SCOPED_TRACE labels each failure with its method and path, so one failing case does not hide
    // which one it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        const Fetched got = fetch(c.path, c.method);
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.type, c.type);
        EXPECT_GT(got.length, 0u);
        // If the body is shorter than the expected prefix, `substr` returns the shorter string and
        // the comparison fails.
        EXPECT_EQ(got.start.substr(0, c.starts_with.size()), c.starts_with);
    }
}

TEST(PageServing, TheBuiltPageRunsInTheEngine) {
    // The window's own page opens the default view; the stand-alone HUD shows that the same
    // script renders the demonstration friends in this engine, in a frame of the same origin.
    EXPECT_EQ(host().eval("return location.search"), "");
    // The frame is invisible and ignores the pointer, so it leaves the window's own page
    // untouched. The loop waits at most 200 × 25 ms = 5 s for two friend rows.
    const json rows = host().eval(R"JS(
        const frame = document.createElement('iframe');
        frame.style.cssText = 'position:fixed;width:380px;height:220px;opacity:0;pointer-events:none';
        const errors = [];
        frame.src = '/index.html?hud=standalone';
        document.body.appendChild(frame);
        await new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
        frame.contentWindow.addEventListener('error', (e) => errors.push(String(e.message)));
        for (let i = 0; i < 200; i += 1) {
          const found = frame.contentDocument.querySelectorAll('[data-testid="hud-friend"]');
          if (found.length >= 2) break;
          await new Promise((r) => setTimeout(r, 25));
        }
        const names = [...frame.contentDocument.querySelectorAll('[data-testid="hud-friend"]')]
          .map((row) => row.textContent);
        frame.remove();
        return { names, errors };
    )JS");
    // ASSERT rather than EXPECT, so the two indexings below only run when both rows exist.
    ASSERT_EQ(rows["names"].size(), 2u) << rows.dump();
    // The order is checked as well: Zev's row first, then Maya's.
    EXPECT_NE(rows["names"][0].get<std::string>().find("Zev"), std::string::npos) << rows.dump();
    EXPECT_NE(rows["names"][1].get<std::string>().find("Maya"), std::string::npos) << rows.dump();
    EXPECT_TRUE(rows["errors"].empty()) << rows.dump();
}

TEST(PageServing, ThePageWithNoBusToReachStaysQuietWhileHiddenAndFreeOfScriptErrors) {
    // Nothing behind the origin speaks WebSocket, so the page's sync bus fails. Hidden, the page
    // holds its retries; shown, it tries again and then on its own 3 s timer. The portal is
    // watched through both for anything thrown or left unhandled.
    ASSERT_EQ(host().invoke("hide_hud"), (json{{"ok", nullptr}}));
    // The wrapper subclass records the URL of each WebSocket the page opens. The probe is left on
    // `window.bus_probe`, because each later `eval` is a separate script and reads it from there.
    host().eval(R"JS(
        const frame = document.createElement('iframe');
        frame.style.cssText = 'position:fixed;width:1100px;height:220px;opacity:0;pointer-events:none';
        frame.src = '/index.html?token=no-bus';
        document.body.appendChild(frame);
        await new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
        const page = frame.contentWindow;
        const probe = { frame, attempts: [], errors: [] };
        page.addEventListener('error', (e) => probe.errors.push(String(e.message)));
        page.addEventListener('unhandledrejection', (e) => probe.errors.push(`unhandled: ${e.reason}`));
        const Native = page.WebSocket;
        page.WebSocket = class extends Native {
          constructor(url) {
            probe.attempts.push(String(url));
            super(url);
          }
        };
        window.bus_probe = probe;
        return null;
    )JS");
    // The first attempt may come before the counter is in place; a retry on the 3 s timer
    // would show up twice in this stretch.
    const json hidden = host().eval(R"JS(
        await new Promise((r) => setTimeout(r, 7000));
        bus_probe.while_hidden = bus_probe.attempts.length;
        return { attempts: bus_probe.while_hidden, hidden: bus_probe.frame.contentDocument.hidden };
    )JS");
    // The frame's document reports itself hidden while the window is hidden.
    EXPECT_TRUE(hidden["hidden"].get<bool>()) << hidden.dump();
    // Over the 7 s wait, a 3 s retry timer would add at least two attempts. At most one is
    // allowed, the one that may come before the wrapper is installed.
    EXPECT_LE(hidden["attempts"].get<int>(), 1) << hidden.dump();

    ASSERT_EQ(host().invoke("show_hud"), (json{{"ok", nullptr}}));
    // Counts only the attempts made after the window was shown, and waits at most 480 × 25 ms = 12
    // s for two of them. The frame is removed before returning.
    const json shown = host().eval(R"JS(
        const attempts = () => bus_probe.attempts.slice(bus_probe.while_hidden);
        for (let i = 0; i < 480 && attempts().length < 2; i += 1) {
          await new Promise((r) => setTimeout(r, 25));
        }
        const header = bus_probe.frame.contentDocument.querySelector('header');
        const chip = header ? header.textContent : '';
        bus_probe.frame.remove();
        return { urls: attempts(), errors: bus_probe.errors, chip };
    )JS");
    // Hidden again before the ASSERTs below, so the window is restored even when one of them ends
    // the test early.
    ASSERT_EQ(host().invoke("hide_hud"), (json{{"ok", nullptr}}));
    // Two attempts: one made on showing, then one made on the timer.
    ASSERT_EQ(shown["urls"].size(), 2u) << shown.dump();
    EXPECT_EQ(shown["urls"][0], "ws://localhost/ws") << shown.dump();
    EXPECT_EQ(shown["urls"][1], "ws://localhost/ws") << shown.dump();
    EXPECT_TRUE(shown["errors"].empty()) << shown.dump();
    // The header still reads "Connecting...", since no bus ever answers.
    EXPECT_NE(shown["chip"].get<std::string>().find("Connecting..."), std::string::npos)
        << shown.dump();
}

}  // namespace
}  // namespace quorvant::test_support
