/*
 * Drives the hud page the way a user would, through the X11 probe, with page scripts used to find
 * elements and to confirm what the page received. An element is named by a selector and text it
 * contains, turned into a script expression by first_holding. press waits for the element to hold
 * still, then either focuses it by script and sends Return, or wheels it into view and clicks its
 * centre. A click is checked twice: the page must report hover at the spot, and its count of
 * trusted clicks must rise. Failures are gtest fatal assertions, which return only from the
 * helper, so callers check HasFatalFailure before going on.
 */
#include "integration/page_pointer.hpp"

#include "integration/host_harness.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <utility>

namespace quorvant::test_support {

using nlohmann::json;

bool page_holds(const std::string& condition) {
    // An eval timeout or script error throws out of here rather than yielding false.
    return host().eval("return Boolean(" + condition + ")") == true;
}

bool loaded_page_holds(const std::string& condition) {
    // Used while the page may be navigating: any throw, or a wait over 10 seconds, counts as
    // false.
    try {
        return host().eval(
                   "return document.readyState === 'complete' && Boolean(" + condition + ")",
                   std::chrono::seconds(10)) == true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// A script expression for the first element `selector` finds holding `text`.
std::string first_holding(const std::string& selector, const std::string& text) {
    // dump() turns selector and text into quoted script string literals, so quotes inside them are
    // escaped.
    return "[...document.querySelectorAll(" + json(selector).dump() +
           ")].find((e) => e.textContent.includes(" + json(text).dump() + "))";
}

// The page's count of the clicks it has had from the user, counted from the first call on.
json clicks_had() {
    // The listener is installed once per document, in the capture phase, and counts only trusted
    // events. A new page starts again from 0 at its first call.
    return host().eval(R"JS(
        if (!window.__clicksHad) {
          window.__clicksHad = { count: 0 };
          addEventListener('click', (e) => { if (e.isTrusted) window.__clicksHad.count += 1; }, true);
        }
        return window.__clicksHad.count;)JS");
}

// Whether the element `find` gives and the page have stood in the same place for a few frames.
bool holds_still(const std::string& find) {
    // Reads scroll and rect over four animation frames and compares them with the previous frame;
    // any change, or a missing element, gives false.
    return host().eval("const find = () => " + find + R"JS(;
        let before = null;
        for (let frame = 0; frame < 4; frame += 1) {
          await new Promise((r) => requestAnimationFrame(r));
          const element = find();
          if (!element) return false;
          const r = element.getBoundingClientRect();
          const now = [scrollX, scrollY, r.left, r.top, r.width, r.height].join();
          if (before !== null && now !== before) return false;
          before = now;
        }
        return true;)JS") == true;
}

}  // namespace

json spot_of(const std::string& selector, const std::string& text) {
    // Gives the rounded centre of the element's rect, for example left 10 and width 31 give x =
    // round(25.5) = 26. taken says whether the hit test there lands inside the element, and over
    // names what does; the result is null when nothing matches.
    return host().eval("const el = " + first_holding(selector, text) + R"JS(;
        if (!el) return null;
        const r = el.getBoundingClientRect();
        const [x, y] = [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
        const hit = document.elementFromPoint(x, y);
        return { x, y, taken: el.contains(hit),
                 over: hit?.closest('[data-testid]')?.dataset.testid ?? hit?.tagName ?? 'nothing' };)JS");
}

void click_spot(X11Probe& x, unsigned long xid, const json& spot) {
    ASSERT_TRUE(spot.is_object()) << "nothing to click";
    ASSERT_TRUE(spot["taken"].get<bool>()) << "the element lies under " << spot["over"];
    // Page coordinates are added to the window's screen origin without scaling.
    const auto [left, top] = x.origin(xid);
    const int px = spot["x"].get<int>(), py = spot["y"].get<int>();
    x.move_pointer(left + px, top + py);
    // Waiting for :hover makes sure the page has the pointer there before the click is sent.
    ASSERT_TRUE(eventually([&] {
        return page_holds("document.elementFromPoint(" + std::to_string(px) + ", " +
                          std::to_string(py) + ")?.matches(':hover')");
    })) << "the page never had the pointer at "
        << spot.dump();
    const json before = clicks_had();
    x.click(left + px, top + py);
    // Compares the trusted-click count before and after, so a click that reached the window but
    // not the page fails here.
    ASSERT_TRUE(eventually([&] { return clicks_had() != before; }))
        << "the page never had the click at " << spot.dump();
}

void rest_pointer_in(X11Probe& x, unsigned long xid) {
    ASSERT_TRUE(eventually([&] { return x.is_viewable(xid); }));
    const auto [left, top] = x.origin(xid);
    // Waits until the window is viewable, since its origin is needed for the move to a fixed point
    // inside it.
    x.move_pointer(left + 4, top + 200);
}

void wheel_into_view(X11Probe& x, unsigned long xid, const std::string& selector,
                     const std::string& text) {
    const std::string find = first_holding(selector, text);
    const auto reach = [&] {
        // The visible top is the header's bottom, except inside a modal, where it is 0. whole also
        // needs the hit test at the centre to land in the element.
        return host().eval("const e = " + find + R"JS(;
            const r = e.getBoundingClientRect();
            const header = document.querySelector('header');
            const top = header && !e.closest('[aria-modal="true"]') ? header.getBoundingClientRect().bottom : 0;
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            return { whole: r.top >= top && r.bottom <= innerHeight && e.contains(hit),
                     at: [r.top, r.bottom].map(Math.round), top };)JS");
    };
    const auto [left, top] = x.origin(xid);
    json seen = reach();
    // At most 40 notches. Each one must move the element, then the page must hold still before the
    // next reading.
    for (int notch = 0; notch < 40 && seen["whole"] != true; ++notch) {
        const json before = seen;
        x.wheel_down(left + 6, top + 140);
        ASSERT_TRUE(eventually([&] {
            seen = reach();
            return seen["at"] != before["at"];
        })) << "nothing moved under the wheel: "
            << seen.dump();
        ASSERT_TRUE(eventually([&] { return holds_still(find); }));
        seen = reach();
    }
    ASSERT_EQ(seen["whole"], true) << "the wheel never brought it whole into view: " << seen.dump();
}

void press(X11Probe& x, unsigned long xid, const std::string& selector, const std::string& text,
           Press how) {
    const std::string find = first_holding(selector, text);
    ASSERT_TRUE(eventually([&] { return holds_still(find); }))
        << text << " never held still in the page";
    if (how == Press::key) {
        // The Return path neither scrolls nor clicks; focus is set by script and checked.
        rest_pointer_in(x, xid);
        ASSERT_TRUE(host().eval("const e = " + find +
                                "; e.focus(); return document.activeElement === e;") == true)
            << text << " does not take the focus";
        x.press_key("Return");
        return;
    }
    wheel_into_view(x, xid, selector, text);
    // A fatal failure inside wheel_into_view returns only from that helper, so this check stops
    // the click.
    if (::testing::Test::HasFatalFailure()) return;
    click_spot(x, xid, spot_of(selector, text));
}

void load_page(const std::string& search, const std::string& ready) {
    // The flag marks the old document, and navigation is deferred so this eval can return before
    // the page unloads.
    host().eval("window.__left = true; setTimeout(() => { location.search = " +
                json(search).dump() + "; }, 0); return null;");
    ASSERT_TRUE(eventually([&] {
        // The new document lacks __left, which tells it apart from the old one still showing the
        // same search.
        return loaded_page_holds("!window.__left && location.search === " + json(search).dump() +
                                 " && document.querySelector(" + json(ready).dump() + ")");
    })) << "the page never showed "
        << ready << " at " << search;
}

bool keep_still_picture(X11Probe& x, unsigned long xid, const std::string& name) {
    host().eval(
        "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); "
        "return null;");
    X11Probe::Image image;
    const bool still = eventually(
        [&] {
            // Compares each capture with the previous one, 100 ms apart, starting against an empty
            // image, until two captures are equal.
            const X11Probe::Image last = std::exchange(image, x.capture(xid));
            return image.pixels == last.pixels;
        },
        PATIENCE, std::chrono::milliseconds(100));
    // The picture is written even when the window never held still, and false is returned then.
    return write_png(image, (results_dir() / name).string()) && still;
}

void scroll_control_bar_to_end() {
    host().eval(R"JS(
        const row = document.querySelector('[data-testid="control-bar"] > div');
        row.scrollLeft = row.scrollWidth;
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        return null;)JS");
}

void open_portal_tab(X11Probe& x, unsigned long xid, const std::string& label) {
    ASSERT_TRUE(eventually([&] { return x.is_viewable(xid); }));
    ASSERT_TRUE(eventually([] {
        return page_holds(R"(document.querySelector('[title="Switch to Web Companion Portals"]'))");
    }));
    // Scrolls the control bar first, then clicks the switch button and waits for the menu, then
    // clicks the menu item and waits for main[data-tab].
    scroll_control_bar_to_end();
    click_spot(x, xid, spot_of(R"([title="Switch to Web Companion Portals"])"));
    ASSERT_TRUE(eventually([] {
        return page_holds(R"(document.querySelector('[data-testid="portals-menu"]'))");
    })) << "the portals menu did not open";
    click_spot(x, xid, spot_of(R"([data-testid="portals-menu"] [role="menuitem"])", label));
    ASSERT_TRUE(eventually([] { return page_holds("document.querySelector('main[data-tab]')"); }))
        << "the portal did not open";
}

}  // namespace quorvant::test_support
