// The page's default view, the chat-client simulation, in the real window as a user sees it.

#include "integration/host_harness.hpp"
#include "integration/page_pointer.hpp"
#include "integration/x11_probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

namespace quorvant::test_support {
namespace {

using nlohmann::json;

// Counts distinct pixel values, alpha included. A count above 100 serves as a sign that the engine
// has painted real content rather than a flat fill.
std::size_t colour_count(const X11Probe::Image& image) {
    return std::set<std::uint32_t>(image.pixels.begin(), image.pixels.end()).size();
}

// The view's background is opaque from edge to edge, so every clear pixel is one the engine
// left unpainted.
std::size_t clear_pixels(const X11Probe::Image& image) {
    // The alpha byte is the top 8 bits of each pixel, so a value of 0 there means fully clear.
    return static_cast<std::size_t>(std::ranges::count_if(
        image.pixels, [](std::uint32_t pixel) { return (pixel >> 24) == 0; }));
}

// The suite shares one page and one window. Each test ends by checking the shared error list, so
// an error thrown in an earlier test also fails every later one.
class SimulationWindow : public ::testing::Test {
protected:
    // Runs once, before the first test: it installs the error collectors on the window's page,
    // then shows the HUD.
    static void SetUpTestSuite() {
        // Whatever the page throws from here on is kept for the tests to read.
        host().eval(R"JS(
            window.__errors = [];
            addEventListener('error', (e) => window.__errors.push(String(e.message)));
            addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));
            return null;)JS");
        ASSERT_EQ(host().invoke("show_hud"), json({{"ok", nullptr}}));
    }

    // gtest builds a fresh fixture for each test, so each test gets its own probe and reads the
    // window id anew.
    X11Probe x;
    unsigned long hud = host().hud_xid();

    // Waits until the webview has painted the whole window with more than a few colours and,
    // when `changed` is given, a new colour at that point than `before` had: the engine paints a
    // while after the DOM changes.
    X11Probe::Image painted(const std::string& name, const X11Probe::Image& before = {},
                            std::pair<int, int> changed = {-1, -1}) {
        // Reads the pixel at `changed`, at index cy × width + cx. It is only reached when
        // `changed` names a real point.
        const auto at = [&](const X11Probe::Image& image) {
            const auto [cx, cy] = changed;
            return image.pixels[static_cast<std::size_t>(cy * image.width + cx)];
        };
        X11Probe::Image image;
        // Keeps capturing until the window is viewable, shows more than 100 colours and has no
        // clear pixel. When `changed` is given, the pixel at that point must also differ from the
        // one in `before`.
        EXPECT_TRUE(eventually([&] {
            image = x.capture(hud);
            if (!x.is_viewable(hud) || colour_count(image) <= 100 || clear_pixels(image) > 0)
                return false;
            // With the default {-1, -1}, `first < 0` holds, so any picture that passes the checks
            // above is accepted.
            return changed.first < 0 || at(image) != at(before);
        })) << "the window shows "
            << colour_count(image) << " colours and " << clear_pixels(image) << " clear pixels";
        // The rest of the tiles follow a while later; pulsing dots mean the picture never holds
        // still, so the kept picture is simply taken a moment on.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // The kept and returned picture is this later capture, not the one that passed the checks.
        image = x.capture(hud);
        EXPECT_TRUE(write_png(image, (results_dir() / name).string()));
        return image;
    }

    // Everything the page threw since the suite began.
    json page_errors() { return host().eval("return window.__errors"); }
};

TEST_F(SimulationWindow, ShowsTheControlBarAndTheDockedHud) {
    // Waits at most 5 s for a friend row, then measures each box together with its gaps to the
    // viewport's right and bottom edges.
    const json view = host().eval(R"JS(
        for (let i = 0; i < 200 && !document.querySelector('[data-testid="hud-friend"]'); i += 1)
          await new Promise((r) => setTimeout(r, 25));
        const box = (id) => {
          const el = document.querySelector(`[data-testid="${id}"]`);
          if (!el) return null;
          const r = el.getBoundingClientRect();
          return { width: r.width, height: r.height, right: innerWidth - r.right, bottom: innerHeight - r.bottom };
        };
        return {
          mode: document.querySelector('[data-testid="chat-simulation"]')?.dataset.contextMode ?? null,
          bar: box('control-bar'),
          docked: box('docked-hud'),
          friends: document.querySelectorAll('[data-testid="docked-hud"] [data-testid="hud-friend"]').length,
          size: [innerWidth, innerHeight],
        };)JS");
    EXPECT_EQ(view["mode"], "group_voice") << view.dump();
    // The viewport is expected at 380 × 220 CSS pixels.
    EXPECT_EQ(view["size"], json::array({380, 220})) << view.dump();
    ASSERT_TRUE(view["bar"].is_object()) << view.dump();
    // These sizes are compared as exact numbers, so a fractional box size fails.
    EXPECT_EQ(view["bar"]["height"], 48) << view.dump();
    ASSERT_TRUE(view["docked"].is_object()) << view.dump();
    EXPECT_EQ(view["docked"]["width"], 300) << view.dump();
    EXPECT_EQ(view["docked"]["right"], 24) << view.dump();
    EXPECT_EQ(view["docked"]["bottom"], 24) << view.dump();
    // Three friends are docked here, where the stand-alone HUD shows two.
    EXPECT_EQ(view["friends"], 3) << view.dump();

    // The picture is kept only after the layout has passed the checks above.
    painted("simulation-window.png");
    EXPECT_EQ(page_errors(), json::array());
}

TEST_F(SimulationWindow, ATearOffPressKeepsTheHudDockedAndExplainsWhy) {
    // This engine lacks Document Picture-in-Picture, so the press is expected to fall back to the
    // banner.
    ASSERT_EQ(host().eval("return typeof window.documentPictureInPicture"), "undefined")
        << "this engine has grown Document Picture-in-Picture: the tear-off would open a window "
           "here";
    // The spot is measured in the page before the window is confirmed viewable, since it only
    // needs the layout.
    const json control = spot_of(R"([data-testid="control-bar"] [title^="Tear off into"])");
    ASSERT_TRUE(eventually([&] { return x.is_viewable(hud); }));
    // This picture is compared later at the banner's point, to wait until the banner has been
    // drawn.
    const X11Probe::Image before = painted("simulation-window-before-tear-off.png");
    click_spot(x, hud, control);

    json seen;
    // Polls until the banner exists. `at` is a point 4 px inside the banner's left edge, at half
    // its height, with both values rounded.
    EXPECT_TRUE(eventually([&] {
        seen = host().eval(R"JS(
            return {
              banner: document.querySelector('[data-testid="tear-off-banner"]')?.textContent ?? null,
              control: document.querySelector('[data-testid="control-bar"] [title^="Tear off into"]').textContent,
              friends: document.querySelectorAll('[data-testid="docked-hud"] [data-testid="hud-friend"]').length,
              scroll: document.querySelector('[data-testid="control-bar"] > div').scrollLeft,
              at: (() => {
                const r = document.querySelector('[data-testid="tear-off-banner"]')?.getBoundingClientRect();
                return r ? [Math.round(r.left + 4), Math.round(r.top + r.height / 2)] : null;
              })(),
            };)JS");
        return seen["banner"].is_string();
    })) << seen.dump();
    // The banner's textContent includes its dismiss button, hence the trailing ✕.
    EXPECT_EQ(seen["banner"],
              "Document PiP is supported in Chrome/Edge 116+. Opening docked in-page Web HUD.✕");
    EXPECT_NE(seen["control"].get<std::string>().find("🛰️ Tear Off OS PiP"), std::string::npos)
        << seen.dump();
    // Still three friends: the HUD stays docked after the press.
    EXPECT_EQ(seen["friends"], 3);

    // The banner's left end, which the docked HUD leaves uncovered.
    painted("simulation-window-banner.png", before,
            {seen["at"][0].get<int>(), seen["at"][1].get<int>()});

    // The ✕ sits at the banner's right end, over the docked HUD in a window this small.
    click_spot(x, hud, spot_of(R"([data-testid="tear-off-banner"] [title="Dismiss"])"));
    EXPECT_TRUE(eventually([] {
        return page_holds(R"(!document.querySelector('[data-testid="tear-off-banner"]'))");
    })) << "the banner stays";
    EXPECT_EQ(page_errors(), json::array());
}

TEST_F(SimulationWindow, ThePortalsMenuTakesTheMouseOverTheDockedHud) {
    ASSERT_TRUE(eventually([&] { return x.is_viewable(hud); }));
    // The portals control is among those the narrow window hides until the bar is scrolled.
    scroll_control_bar_to_end();
    // Captured after the scroll but before the menu opens, so `painted` below waits for the menu
    // entry to be drawn.
    const X11Probe::Image before = x.capture(hud);
    click_spot(x, hud, spot_of(R"([title="Switch to Web Companion Portals"])"));
    ASSERT_TRUE(eventually([] {
        return page_holds(R"(document.querySelector('[data-testid="portals-menu"]'))");
    })) << "the portals menu did not open";

    const json entry =
        spot_of(R"([data-testid="portals-menu"] [role="menuitem"])", "Squad Directory");
    // `spot_of` gives null when no entry holds the text.
    ASSERT_TRUE(entry.is_object());
    painted("simulation-window-portals-menu.png", before,
            {entry["x"].get<int>(), entry["y"].get<int>()});
    // The press goes through the X server, so it only lands if the menu is drawn above the docked
    // HUD at that point.
    click_spot(x, hud, entry);
    // On failure, the message names what the page finds at the spot: the nearest element carrying
    // a data-testid, else the hit element's tag.
    EXPECT_TRUE(eventually([] {
        return page_holds(R"(document.querySelector('main')?.dataset.tab === 'friends')");
    })) << "the view stays: the click went to "
        << host().eval("const { x, y } = " + entry.dump() + R"JS(;
            const hit = document.elementFromPoint(x, y);
            return hit?.closest('[data-testid]')?.dataset.testid ?? hit?.tagName ?? null;)JS");

    // Back to the simulation, for whatever runs after this.
    click_spot(x, hud, spot_of(R"([aria-label="Live Ghost HUD"])"));
    // Returning to the simulation view leaves the page as the next test expects it.
    EXPECT_TRUE(eventually(
        [] { return page_holds(R"(document.querySelector('[data-testid="chat-simulation"]'))"); }));
    EXPECT_EQ(page_errors(), json::array());
}

TEST_F(SimulationWindow, TheContextMenuEntryTakesTheMouseInTheSmallWindow) {
    ASSERT_TRUE(eventually([&] { return x.is_viewable(hud); }));
    // The context-menu control is also hidden until the bar is scrolled to its end.
    scroll_control_bar_to_end();
    const X11Probe::Image before = x.capture(hud);
    click_spot(x, hud, spot_of(R"([title="Simulate user context menu with Apps > Dobrelle"])"));
    ASSERT_TRUE(eventually([] {
        return page_holds(R"(document.querySelector('[role="menu"]:has([title="Close"])'))");
    })) << "the context menu did not open";

    // The menu is taller than the window's room under the bar: the wheel scrolls it to its
    // last entry, which must then show whole inside the window, on top of the docked HUD.
    const std::string menu_selector = R"([role="menu"]:has([title="Close"]))";
    // `querySelector` on this selector finds the menu's first menu item in document order.
    const std::string entry = menu_selector + R"( [role="menuitem"])";
    // True when that item's box lies below the top edge and inside the right and bottom edges, and
    // the element at its centre falls within a menu item, so nothing covers it.
    const auto entry_shown = [&] {
        return page_holds("(() => { const r = document.querySelector('" + entry +
                          R"JS(').getBoundingClientRect(); const m = r.top + r.height / 2;
            return r.bottom <= innerHeight && r.right <= innerWidth && r.top >= 0 &&
                   document.elementFromPoint(r.left + r.width / 2, m)?.closest('[role="menuitem"]'); })())JS");
    };
    // The menu's centre, over which the wheel is turned.
    const json menu = spot_of(menu_selector);
    ASSERT_TRUE(menu.is_object());
    // `spot_of` gives window coordinates. Adding the window's origin turns them into screen
    // coordinates for the wheel.
    const auto [left, top] = x.origin(hud);
    // Each failed check sends one wheel notch at the menu's centre, then the check runs again on
    // the next poll.
    EXPECT_TRUE(eventually([&] {
        if (entry_shown()) return true;
        x.wheel_down(left + menu["x"].get<int>(), top + menu["y"].get<int>());
        return false;
    })) << "the entry stays out of sight: "
        << host().eval("const r = document.querySelector('" + entry +
                       "').getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];");

    const json spot = spot_of(entry, "Check Local Time & Daylight");
    painted("simulation-window-context-menu.png", before,
            {spot["x"].get<int>(), spot["y"].get<int>()});
    click_spot(x, hud, spot);
    // The glance has started once the context mode is one_on_one_zev and the menu has closed.
    EXPECT_TRUE(eventually([] {
        return page_holds(
            R"(document.querySelector('[data-testid="chat-simulation"]').dataset.contextMode === 'one_on_one_zev'
                             && !document.querySelector('[role="menu"]:has([title="Close"])'))");
    })) << "the glance did not start: the click went to "
        << host().eval("const { x, y } = " + spot.dump() + R"JS(;
            const hit = document.elementFromPoint(x, y);
            return hit?.closest('[data-testid]')?.dataset.testid ?? hit?.tagName ?? null;)JS");
    // No point is given here, so any fully painted picture is accepted.
    painted("simulation-window-context-menu-glance.png");

    // Back in the call, for whatever runs after this.
    host().eval(R"JS(
        document.querySelector('[data-testid="control-bar"] [title^="Group Call"]').click();
        return null;)JS");
    // Checked after the switch back to the call, so an error the switch throws before this read
    // also fails the test.
    EXPECT_EQ(page_errors(), json::array());
}

}  // namespace
}  // namespace quorvant::test_support
