// The contacts sheets in the real 380 x 220 window, in the faces this engine finds for them,
// under the mouse as a user moves it.

#include "integration/host_harness.hpp"
#include "integration/page_pointer.hpp"
#include "integration/x11_probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace quorvant::test_support {
namespace {

using nlohmann::json;

class ContactsWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(host().invoke("show_hud"), json({{"ok", nullptr}})); }

    X11Probe x;
    unsigned long hud = host().hud_xid();

    // Loads the page anew with the sheet's query, as a link to it would, and waits for its faces.
    static void open_sheet(const std::string& platform) {
        load_page("?platform=" + platform, R"([aria-modal="true"])");
        // A layout first, so that the faces it asks for are loading when the wait begins.
        host().eval(
            "document.body.getBoundingClientRect(); await document.fonts.ready; return null;");
    }

    // Waits until the webview has painted the sheet (many colours, no clear pixel, the same in two
    // pictures a few frames apart) and, when `changed` is given, a new colour at that point than
    // `before` had, then keeps the picture beside the build's other results.
    X11Probe::Image keep_picture(const std::string& name, const X11Probe::Image& before = {},
                                 std::pair<int, int> changed = {-1, -1}) {
        const auto at = [&](const X11Probe::Image& image) {
            return image
                .pixels[static_cast<std::size_t>(changed.second * image.width + changed.first)];
        };
        X11Probe::Image image;
        EXPECT_TRUE(eventually(
            [&] {
                if (!x.is_viewable(hud)) return false;
                // The sheet holds still once drawn: a picture the same as the last one is the last.
                X11Probe::Image last = std::exchange(image, x.capture(hud));
                if (image.pixels != last.pixels) return false;
                const std::set<std::uint32_t> colours(image.pixels.begin(), image.pixels.end());
                const bool opaque = std::ranges::none_of(
                    image.pixels, [](std::uint32_t pixel) { return (pixel >> 24) == 0; });
                return colours.size() > 100 && opaque &&
                       (changed.first < 0 || at(image) != at(before));
            },
            PATIENCE, std::chrono::milliseconds(100)))
            << name << " was never painted";
        EXPECT_TRUE(write_png(image, (results_dir() / name).string()));
        return image;
    }
};

// None of the platforms' own faces is installed here, so each sheet's title must be set in the
// page's bundled Inter, not in the engine's far wider generic face.
TEST_F(ContactsWindow, EachSheetFallsBackToTheBundledInter) {
    for (const std::string platform : {"ios", "android", "macos"}) {
        open_sheet(platform);
        const json widths = host().eval(R"JS(
            const dialog = document.querySelector('[aria-modal="true"]');
            const title = document.getElementById(dialog.getAttribute('aria-labelledby'));
            const { fontWeight, fontSize } = getComputedStyle(title);
            await document.fonts.load(`${fontWeight} ${fontSize} Inter`, title.textContent);
            // The title's text on one line, in the title's own face, size and weight or in Inter.
            const width = (family) => {
              const probe = document.createElement('span');
              probe.textContent = title.textContent;
              probe.style.cssText = `position: absolute; white-space: nowrap; font-family: ${family}`;
              title.append(probe);
              const { width } = probe.getBoundingClientRect();
              probe.remove();
              return width;
            };
            return [width('inherit'), width('Inter')];)JS");
        EXPECT_EQ(widths[0], widths[1]) << platform << " sheet";
    }
}

TEST_F(ContactsWindow, MacosSheetShowsItsMenuBarTitleAndFooterWhole) {
    open_sheet("macos");
    const json seen = host().eval(R"JS(
        const dialog = document.querySelector('[aria-modal="true"]');
        const overlay = dialog.parentElement;
        const bar = dialog.firstElementChild;
        // The part of an element that its clipping boxes up to the bar, and the window, let show.
        const shown = (element) => {
          let { left, top, right, bottom } = element.getBoundingClientRect();
          const whole = (right - left) * (bottom - top);
          [left, top, right, bottom] = [Math.max(left, 0), Math.max(top, 0), Math.min(right, innerWidth), Math.min(bottom, innerHeight)];
          for (let box = element.parentElement; box && bar.contains(box); box = box.parentElement) {
            if (getComputedStyle(box).overflow === 'visible') continue;
            const r = box.getBoundingClientRect();
            [left, top, right, bottom] = [Math.max(left, r.left), Math.max(top, r.top), Math.min(right, r.right), Math.min(bottom, r.bottom)];
          }
          const part = Math.max(0, right - left) * Math.max(0, bottom - top);
          return part === 0 ? 'hidden' : part >= whole - 1 ? 'whole' : 'cut';
        };
        const items = [...bar.querySelectorAll('span')].map((item) => [item.textContent, shown(item)]);
        const title = document.getElementById('macos-sheet-title');
        const footer = [...dialog.querySelectorAll('span')].find((span) => span.textContent.startsWith('Kept 100% on this Mac'));
        return {
          cut: items.filter(([, how]) => how === 'cut').map(([text]) => text),
          status: items.filter(([text]) => text === '100%' || text.startsWith('Tue Oct 13')).map(([, how]) => how),
          barOverrun: bar.scrollWidth - bar.clientWidth,
          sideways: overlay.scrollWidth - overlay.clientWidth,
          title: { text: title.textContent, overrun: [title.scrollWidth - title.clientWidth, title.scrollHeight - title.clientHeight] },
          footerLines: Math.round(footer.getBoundingClientRect().height / parseFloat(getComputedStyle(footer).lineHeight)),
        };)JS");
    keep_picture("contacts-macos-380x220.png");

    EXPECT_EQ(seen["cut"], json::array()) << "menu bar items drawn in part: " << seen.dump();
    EXPECT_EQ(seen["status"], json({"whole", "whole"})) << seen.dump();
    EXPECT_EQ(seen["barOverrun"], 0) << seen.dump();
    EXPECT_EQ(seen["sideways"], 0) << "the sheet scrolls sideways: " << seen.dump();
    EXPECT_EQ(seen["title"]["overrun"], json({0, 0})) << "the title is cut: " << seen.dump();
    // Three lines, as the same sheet takes in Chromium.
    EXPECT_LE(seen["footerLines"].get<int>(), 3) << seen.dump();
}

TEST_F(ContactsWindow, TheWheelBringsTheSwitchersLastStyleOnScreenForAClick) {
    open_sheet("macos");
    // Where the last style's button lies, whether all of it is in sight, and how far the sheet
    // behind has scrolled.
    const auto locate = [] {
        return host().eval(R"JS(
            const bar = document.querySelector('[data-testid="sheet-style-switcher"]');
            const button = [...bar.querySelectorAll('button')].at(-1);
            const band = bar.getBoundingClientRect();
            const box = button.getBoundingClientRect();
            return {
              label: button.textContent,
              shown: box.left >= band.left - 1 && box.right <= Math.min(band.right, innerWidth) + 1,
              x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2),
              bar: [Math.round(band.left + band.width / 2), Math.round(band.top + band.height / 2)],
              scrollLeft: bar.scrollLeft,
              behind: document.querySelector('[aria-modal="true"]').parentElement.scrollTop,
            };)JS");
    };
    json last = locate();
    ASSERT_EQ(last["label"], "🌐 Web Modal");
    const X11Probe::Image before = keep_picture("contacts-switcher-380x220.png");

    const auto [left, top] = x.origin(hud);
    for (int notch = 0; notch < 20 && !last["shown"].get<bool>(); ++notch) {
        const json before = last;
        x.wheel_down(left + before["bar"][0].get<int>(), top + before["bar"][1].get<int>());
        ASSERT_TRUE(eventually([&] {
            last = locate();
            return last["scrollLeft"] != before["scrollLeft"];
        })) << "the switcher did not move under the wheel: "
            << last.dump();
    }
    ASSERT_TRUE(last["shown"].get<bool>()) << last.dump();
    EXPECT_EQ(last["behind"], 0) << "the wheel scrolled the sheet behind the switcher";
    const X11Probe::Image wheeled = keep_picture("contacts-switcher-380x220-wheeled.png", before,
                                                 {last["x"].get<int>(), last["y"].get<int>()});

    x.click(left + last["x"].get<int>(), top + last["y"].get<int>());
    json title;
    ASSERT_TRUE(eventually([&] {
        title = host().eval(R"JS(
            const title = document.getElementById('contacts-modal-title');
            const r = title?.getBoundingClientRect();
            return title ? { text: title.textContent, at: [Math.round(r.left + 8), Math.round(r.top + r.height / 2)] } : null;)JS");
        return title.is_object();
    }));
    EXPECT_EQ(title["text"], "Import from Native Contacts");
    keep_picture("contacts-web-380x220.png", wheeled,
                 {title["at"][0].get<int>(), title["at"][1].get<int>()});
}

}  // namespace
}  // namespace quorvant::test_support
