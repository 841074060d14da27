// The Friend Card in the real 380 x 220 window, under the mouse as a user moves it. The form is
// far taller than the window, and this host answers the page's /api with the page itself, so
// every Save fails.

#include "integration/host_harness.hpp"
#include "integration/page_pointer.hpp"
#include "integration/x11_probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace quorvant::test_support {
namespace {

using nlohmann::json;

class ClaimWindow : public ::testing::Test {
protected:
    // Runs once before any test in the suite. The HUD is shown a single time, so every test starts
    // with the window up for the pointer and for pixel capture.
    static void SetUpTestSuite() { ASSERT_EQ(host().invoke("show_hud"), json({{"ok", nullptr}})); }

    X11Probe x;
    // Read again each time a test's fixture is built, so each test asks the host for the HUD's X
    // window id afresh.
    unsigned long hud = host().hud_xid();

    void open_claim_portal() {
        open_portal_tab(x, hud, "Friend Card");
        // Requires both the tab marker on main and the Save button. This is so the later scroll
        // and click have a button to find.
        ASSERT_TRUE(eventually([] {
            return page_holds(R"(document.querySelector('main')?.dataset.tab === 'claim-portal' &&
                            document.querySelector('[data-testid="claim-submit"]'))");
        })) << "the claim portal did not open";
    }
};

TEST_F(ClaimWindow, AFailedSaveShowsItsWordsInTheWindowAndFocusesThem) {
    open_claim_portal();
    wheel_into_view(x, hud, R"([data-testid="claim-submit"])");
    ASSERT_FALSE(HasFatalFailure());
    // A scroll offset above 300 shows the wheel had to move the page to reach Save. Because of
    // that, the alert checked below starts far from where the scroll left off.
    ASSERT_GT(host().eval("return scrollY").get<double>(), 300)
        << "Save was at hand without scrolling";

    EXPECT_TRUE(
        write_png(x.capture(hud), (results_dir() / "claim-save-reached-window.png").string()));
    click_spot(x, hud, spot_of(R"([data-testid="claim-submit"])"));
    // If no alert appears, the message dumps Save's text and disabled flag, the scroll offset, any
    // alert text, the card's classes and the start of the focused element.
    ASSERT_TRUE(eventually([] {
        return page_holds(
            R"(document.querySelector('[role="alert"]')?.textContent === 'Failed to submit claim')");
    })) << "no failure words after Save: "
        << host()
               .eval(R"JS(
            const save = document.querySelector('[data-testid="claim-submit"]');
            return { save: save.textContent, disabled: save.disabled, scrollY,
                     alert: document.querySelector('[role="alert"]')?.textContent ?? null,
                     flipped: document.querySelector('[data-testid="claim-card"]').className,
                     active: document.activeElement?.outerHTML.slice(0, 80) };)JS")
               .dump();

    json words;
    // Polls until the alert is both focused and inside the area between the header's bottom edge
    // and the window's bottom edge. onTop uses elementFromPoint at the box centre, so any element
    // painted over the alert makes it false.
    EXPECT_TRUE(eventually([&] {
        words = host().eval(R"JS(
            const alert = document.querySelector('[role="alert"]');
            const r = alert.getBoundingClientRect();
            const header = document.querySelector('header').getBoundingClientRect().bottom;
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            return { focused: document.activeElement === alert,
                     inView: r.top >= header && r.bottom <= innerHeight, onTop: alert.contains(hit),
                     box: [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)],
                     header: Math.round(header) };)JS");
        return words["focused"] == true && words["inView"] == true;
    })) << words.dump();
    EXPECT_EQ(words["focused"], true) << words.dump();
    EXPECT_EQ(words["inView"], true) << words.dump();
    EXPECT_EQ(words["onTop"], true) << words.dump();

    // The words in the window's own pixels: the box's light rose letters, once the engine has
    // painted the scroll.
    const int bx = words["box"][0].get<int>(), by = words["box"][1].get<int>();
    // The rounded CSS box is used unscaled as pixel coordinates in the captured window image.
    const int bw = words["box"][2].get<int>(), bh = words["box"][3].get<int>();
    X11Probe::Image image;
    int rose = 0;
    EXPECT_TRUE(eventually(
        [&] {
            image = x.capture(hud);
            rose = 0;
            // Both loops are clamped to the image. A box with by = -5 and bh = 20 scans only rows
            // 0 to 14, and a box wholly outside scans nothing.
            for (int py = std::max(by, 0); py < std::min(by + bh, image.height); ++py)
                for (int px = std::max(bx, 0); px < std::min(bx + bw, image.width); ++px) {
                    const std::uint32_t p =
                        image.pixels[static_cast<std::size_t>(py * image.width + px)];
                    // Each pixel packs red in bits 16 to 23 and green in bits 8 to 15. For
                    // example, 0xFFE0A0B0 gives r = 224 and g = 160. It counts, since 224 > 180
                    // and 224 > 160 + 40.
                    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
                    rose += r > 180 && r > g + 40;
                }
            // The frame is captured again every 100 ms until at least 30 such pixels appear or
            // PATIENCE runs out.
            return rose >= 30;
        },
        PATIENCE, std::chrono::milliseconds(100)))
        << rose << " rose letter pixels where the words stand";
    // EXPECT_TRUE does not stop the test, so the last capture is written whether or not the pixel
    // check passed.
    EXPECT_TRUE(write_png(image, (results_dir() / "claim-save-refused-window.png").string()));
}

}  // namespace
}  // namespace quorvant::test_support
