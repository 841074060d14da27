#include "integration/page_pointer.hpp"

#include "integration/host_harness.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>

namespace quorvant::test_support {

using nlohmann::json;

bool page_holds(const std::string& condition) {
    return host().eval("return Boolean(" + condition + ")") == true;
}

namespace {

// The page's count of the clicks it has had from the user, counted from the first call on.
json clicks_had() {
    return host().eval(R"JS(
        if (!window.__clicksHad) {
          window.__clicksHad = { count: 0 };
          addEventListener('click', (e) => { if (e.isTrusted) window.__clicksHad.count += 1; }, true);
        }
        return window.__clicksHad.count;)JS");
}

}  // namespace

json spot_of(const std::string& selector, const std::string& text) {
    return host().eval("const el = [...document.querySelectorAll(" + json(selector).dump() +
                       ")].find((e) => e.textContent.includes(" + json(text).dump() + R"JS());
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
    const auto [left, top] = x.origin(xid);
    const int px = spot["x"].get<int>(), py = spot["y"].get<int>();
    x.move_pointer(left + px, top + py);
    ASSERT_TRUE(eventually([&] {
        return page_holds("document.elementFromPoint(" + std::to_string(px) + ", " +
                          std::to_string(py) + ")?.matches(':hover')");
    })) << "the page never had the pointer at "
        << spot.dump();
    const json before = clicks_had();
    x.click(left + px, top + py);
    ASSERT_TRUE(eventually([&] { return clicks_had() != before; }))
        << "the page never had the click at " << spot.dump();
}

void rest_pointer_in(X11Probe& x, unsigned long xid) {
    ASSERT_TRUE(eventually([&] { return x.is_viewable(xid); }));
    const auto [left, top] = x.origin(xid);
    x.move_pointer(left + 4, top + 200);
}

void load_page(const std::string& search, const std::string& ready) {
    host().eval("window.__left = true; setTimeout(() => { location.search = " +
                json(search).dump() + "; }, 0); return null;");
    ASSERT_TRUE(eventually([&] {
        try {
            return host().eval(
                       "return !window.__left && location.search === " + json(search).dump() +
                           " && document.readyState === 'complete' && "
                           "document.querySelector(" +
                           json(ready).dump() + ") !== null",
                       std::chrono::seconds(10)) == true;
        } catch (const std::exception&) {
            return false;  // the old page is gone, the new one not yet ready
        }
    })) << "the page never showed "
        << ready << " at " << search;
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
