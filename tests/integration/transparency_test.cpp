// The window is see-through wherever the page draws nothing: the RGBA visual, the webview's
// clear background and the way WebKit is told to draw must all agree, and a change to any of
// them shows only on screen.

#include "integration/host_harness.hpp"
#include "integration/x11_probe.hpp"

#include <gtest/gtest.h>

namespace quorvant::test_support {
namespace {

using nlohmann::json;

// Sets the page's background and hides its content, then waits two frames so the change has
// been drawn.
void paint_page(const std::string& background) {
    host().eval(
        "for (const el of [document.documentElement, document.body]) {"
        "  el.style.setProperty('background', " +
        json(background).dump() +
        ", 'important'); }"
        "document.body.style.visibility = 'hidden';"
        "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
        "await new Promise(r => setTimeout(r, 300)); return null;");
}

TEST(HudTransparency, WhatThePageLeavesClearIsClearOnScreenAndItsColoursArePainted) {
    X11Probe x;
    const unsigned long hud = host().hud_xid();
    ASSERT_EQ(host().invoke("show_hud"), (json{{"ok", nullptr}}));
    ASSERT_TRUE(eventually([&] { return x.is_viewable(hud); }));

    // An opaque colour first: proves the pixel read sees what the page paints.
    paint_page("rgb(255, 0, 0)");
    unsigned long seen = 0;
    EXPECT_TRUE(eventually([&] { return (seen = x.pixel(hud, 190, 110)) == 0xffff0000ul; }))
        << std::hex << seen;

    paint_page("transparent");
    seen = 0;
    EXPECT_TRUE(eventually([&] { return ((seen = x.pixel(hud, 190, 110)) >> 24) == 0; }))
        << std::hex << seen;

    host().eval(
        "for (const el of [document.documentElement, document.body]) "
        "el.style.removeProperty('background');"
        "document.body.style.visibility = ''; return null;");
    EXPECT_EQ(host().invoke("hide_hud"), (json{{"ok", nullptr}}));
    EXPECT_TRUE(eventually([&] { return !x.is_viewable(hud); }));
}

}  // namespace
}  // namespace quorvant::test_support
