// The keyboard in the real 380 x 220 window: wherever Tab takes the focus, the control shows, never
// under the simulation's docked HUD or the portal's sticky header; and a press's words brought
// into view land below the header. This host answers the page's /api with the page itself, so
// every Save fails.

#include "integration/host_harness.hpp"
#include "integration/page_pointer.hpp"
#include "integration/x11_probe.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace quorvant::test_support {
namespace {

using nlohmann::json;

// The focused control and what is drawn over it: the header or the dock, where a point of their
// overlap shows the bar rather than the control.
constexpr const char* FOCUS_REPORT = R"JS(
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const focused = document.activeElement;
    const seen = focused.getBoundingClientRect();
    const covering = [];
    for (const [label, bar] of [['header', document.querySelector('header')],
                                ['dock', document.querySelector('[data-testid=docked-hud]')]]) {
      if (!bar || bar.contains(focused)) continue;
      const over = bar.getBoundingClientRect();
      const left = Math.max(seen.left, over.left, 0), right = Math.min(seen.right, over.right, innerWidth);
      const top = Math.max(seen.top, over.top, 0), bottom = Math.min(seen.bottom, over.bottom, innerHeight);
      if (right <= left || bottom <= top) continue;
      const drawn = getComputedStyle(bar).opacity !== '0' && getComputedStyle(bar).visibility !== 'hidden';
      if (drawn && bar.contains(document.elementFromPoint((left + right) / 2, (top + bottom) / 2)))
        covering.push(label);
    }
    return { name: (focused.getAttribute('aria-label') || focused.title || focused.tagName).slice(0, 40),
             body: focused === document.body, top: Math.round(seen.top), covering };)JS";

class KeyboardFocusWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(host().invoke("show_hud"), json({{"ok", nullptr}})); }

    X11Probe x;
    unsigned long hud = host().hud_xid();

    // Presses `key` until the focus comes round to the page twice; every stop's report.
    json tour(const char* key, bool shift) {
        json stops = json::array();
        int rounds = 0;
        for (int i = 0; i < 60 && rounds < 2; ++i) {
            const json before = host().eval("return document.activeElement?.outerHTML ?? ''");
            x.press_key(key, shift);
            eventually([&] {
                return host().eval("return document.activeElement?.outerHTML ?? ''") != before;
            });
            const json report = host().eval(FOCUS_REPORT);
            if (report["body"] == true)
                ++rounds;
            else
                stops.push_back(report);
        }
        return stops;
    }

    // The engine paints a while after the page has changed: the kept picture is taken a moment on.
    void keep_picture(const std::string& name) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_TRUE(write_png(x.capture(hud), (results_dir() / name).string()));
    }

    static json covered(const json& stops) {
        json hidden = json::array();
        for (const json& stop : stops)
            if (!stop["covering"].empty()) hidden.push_back(stop);
        return hidden;
    }
};

TEST_F(KeyboardFocusWindow, NoTabStopOfTheSimulationLiesUnderTheDock) {
    ASSERT_TRUE(eventually(
        [] { return page_holds(R"(document.querySelector('[data-testid="hud-friend"]'))"); }));
    rest_pointer_in(x, hud);
    const json stops = tour("Tab", false);
    const std::string names = [&] {
        std::string all;
        for (const json& stop : stops) all += stop["name"].get<std::string>() + " | ";
        return all;
    }();
    EXPECT_NE(names.find("Disconnect"), std::string::npos) << names;
    EXPECT_NE(names.find("Mute"), std::string::npos) << names;
    EXPECT_EQ(covered(stops), json::array()) << stops.dump();

    // Mute, focused, in the window's own pixels.
    host().eval(R"JS(document.querySelector('[title="Mute"]').focus(); return null;)JS");
    const json mute = host().eval(FOCUS_REPORT);
    EXPECT_EQ(mute["covering"], json::array()) << mute.dump();
    keep_picture("keyboard-mute-focused-window.png");
}

TEST_F(KeyboardFocusWindow, NoTabStopOfTheRosterImportLiesUnderTheHeader) {
    open_portal_tab(x, hud, "Roster Import");
    rest_pointer_in(x, hud);
    json stops = tour("Tab", false);
    for (const json& stop : tour("Tab", true)) stops.push_back(stop);
    EXPECT_GT(stops.size(), 6u) << stops.dump();
    EXPECT_EQ(covered(stops), json::array()) << stops.dump();
}

TEST_F(KeyboardFocusWindow, AFailuresWordsLandBelowTheHeader) {
    if (!page_holds("document.querySelector('main[data-tab]')"))
        open_portal_tab(x, hud, "Friend Card");
    click_spot(x, hud, spot_of("header button", "Friend Card"));
    ASSERT_TRUE(eventually(
        [] { return page_holds(R"(document.querySelector('[data-testid="claim-submit"]'))"); }));
    rest_pointer_in(x, hud);
    // Save holds the focus, and the page stands where the words to come straddle the header's
    // lower edge: in sight, but half under the header.
    host().eval(R"JS(
        document.querySelector('[data-testid="claim-submit"]').focus({ preventScroll: true });
        const form = document.querySelector('form[aria-label="Friend Card"]');
        const strip = form.firstElementChild.getBoundingClientRect();
        const header = document.querySelector('header').getBoundingClientRect();
        window.scrollBy(0, strip.bottom + 20 + 12 - header.bottom);
        return null;)JS");
    x.press_key("Return");
    json words;
    EXPECT_TRUE(eventually([&] {
        words = host().eval(R"JS(
            const alert = document.querySelector('[role="alert"]');
            if (!alert) return { shown: false, active: document.activeElement?.tagName };
            const r = alert.getBoundingClientRect();
            const header = document.querySelector('header').getBoundingClientRect().bottom;
            return { shown: true, focused: document.activeElement === alert,
                     top: r.top, bottom: r.bottom, header };)JS");
        return words["shown"] == true && words["focused"] == true &&
               words["top"].get<double>() >= words["header"].get<double>() &&
               words["bottom"].get<double>() <= 220;
    })) << words.dump();
    keep_picture("keyboard-claim-failure-window.png");
}

}  // namespace
}  // namespace quorvant::test_support
