// The page's form controls, scroll boxes and flipped claim card in the real window. WebKitGTK
// draws what the page leaves to it in the light GTK look, which has no place on the dark page.

#include "integration/host_harness.hpp"
#include "integration/page_pointer.hpp"
#include "integration/x11_probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quorvant::test_support {
namespace {

using nlohmann::json;

// Streams every argument, in order, into one string through a fold expression, so numbers and
// strings join without casts; `text("select-", "claim-city", ".png")` gives
// "select-claim-city.png".
template <typename... Parts>
std::string text(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// Six hex digits, zero-padded on the left: 0x00ff00 prints as "00ff00". A value above 0xFFFFFF
// prints with more digits, so callers pass colours with alpha already masked off, as `most_common`
// returns them.
std::string hex(std::uint32_t colour) {
    std::ostringstream out;
    out << std::hex << std::setw(6) << std::setfill('0') << colour;
    return out.str();
}

// The channel helpers read a pixel as 0xAARRGGBB and ignore the top byte, which `keep`-style
// opacity checks elsewhere use for alpha.
int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
// Weighted brightness on a 0 to 255 scale: the weights sum to 10000, so white gives 255 and pure
// blue 0x0000FF gives 722 * 255 / 10000 = 18 after integer division, which is why a blue accent
// reads as dark.
int luminance(std::uint32_t p) { return (2126 * red(p) + 7152 * green(p) + 722 * blue(p)) / 10000; }

// A rectangle of the window, in the page's CSS pixels (the window's scale is 1).
struct Box {
    // Origin and size in window pixels; the helpers below may produce a negative width or height,
    // which `pixels_in` treats as empty.
    int x = 0, y = 0, w = 0, h = 0;
    // Shrinks each side by `by`, dropping borders and rounded corners: {10, 20, 100, 30}.inset(4)
    // is {14, 24, 92, 22}.
    Box inset(int by) const { return {x + by, y + by, w - 2 * by, h - 2 * by}; }
    // `left` and `right` keep the full height and only the first or last `width` columns, the
    // parts where a control puts its text and its arrow or buttons.
    Box left(int width) const { return {x, y, width, h}; }
    Box right(int width) const { return {x + w - width, y, width, h}; }
    // Reads the {x, y, w, h} object that the page's scripts below return; each member must be a
    // number or `get<int>` throws.
    static Box of(const json& rect) {
        return {rect["x"].get<int>(), rect["y"].get<int>(), rect["w"].get<int>(),
                rect["h"].get<int>()};
    }
};

// Clips the box to the image first, so a box partly off-window yields only its visible pixels, in
// row order, and a box wholly outside yields none.
std::vector<std::uint32_t> pixels_in(const X11Probe::Image& image, Box box) {
    std::vector<std::uint32_t> out;
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.h, image.height); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.w, image.width); ++x)
            out.push_back(image.pixels[static_cast<std::size_t>(y * image.width + x)]);
    return out;
}

int count_in(const X11Probe::Image& image, Box box,
             const std::function<bool(std::uint32_t)>& pred) {
    return static_cast<int>(std::ranges::count_if(pixels_in(image, box), pred));
}

// The box's background colour, taken as the colour the most pixels share, on the grounds that text
// and glyphs cover less of a control than its fill.
std::uint32_t most_common(const X11Probe::Image& image, Box box) {
    std::map<std::uint32_t, int> seen;
    // Alpha is masked off so the same colour at different opacity counts once, and the result
    // prints as six digits through `hex`.
    for (const std::uint32_t p : pixels_in(image, box)) ++seen[p & 0xFFFFFFu];
    // The map is ordered by colour and `max_element` keeps the first of equal counts, so a tie
    // goes to the numerically smallest colour.
    return std::ranges::max_element(seen, {}, [](const auto& e) { return e.second; })->first;
}

// Returns 0 for an empty box rather than dividing by zero, which reads as dark to the checks
// below.
int mean_luminance(const X11Probe::Image& image, Box box) {
    const auto pixels = pixels_in(image, box);
    int sum = 0;
    for (const std::uint32_t p : pixels) sum += luminance(p);
    return pixels.empty() ? 0 : sum / static_cast<int>(pixels.size());
}

// Each test loads the page, scrolls the control into view, then captures the real window until its
// pixels meet the test's rule; the pictures land in the build's results directory.
class FormControlsWindow : public ::testing::Test {
protected:
    // Shows the window once for the whole suite; every test then relies on `hud` being mapped.
    static void SetUpTestSuite() { ASSERT_EQ(host().invoke("show_hud"), json({{"ok", nullptr}})); }

    X11Probe x;
    unsigned long hud = host().hud_xid();

    // The page anew with `search` as its query, showing `ready`, in the shown window.
    void open_page(const std::string& search, const std::string& ready) {
        // Waits for the window as well as the page, since a capture of an unmapped window has
        // nothing of the page in it.
        load_page(search, ready);
        ASSERT_TRUE(eventually([&] { return x.is_viewable(hud); }));
    }

    void wait_for(const std::string& selector) {
        ASSERT_TRUE(eventually([&] {
            // `json(selector).dump()` turns the selector into a quoted, escaped script string, so
            // selectors holding quotes such as `[placeholder^='Search by name']` survive.
            return loaded_page_holds("document.querySelector(" + json(selector).dump() + ")");
        })) << "the page never showed "
            << selector;
    }

    // The Add Friend dialog, from the portal's Squad Directory tab.
    void open_add_friend() {
        // The steps must run in this order: the tab's search field shows that the directory
        // rendered before its Add Friend button is looked for, and the city field shows the dialog
        // opened.
        open_page("?token=look", "header nav");
        press("Squad Directory", true);
        wait_for("[placeholder^='Search by name']");
        press("Add Friend");
        wait_for("#add-friend-city");
    }

    // Clicks the first button whose text is `label` exactly, or, with `part`, contains it.
    void press(const std::string& label, bool part = false) {
        // The script returns whether a button matched, so a missing label fails here instead of
        // leaving a later wait to time out; `b?.click()` keeps the script from throwing when none
        // matches.
        ASSERT_EQ(host().eval(
                      "const b = [...document.querySelectorAll('button')].find((b) => " +
                      std::string(part ? "b.textContent.includes(" : "b.textContent.trim() === (") +
                      json(label).dump() + ")); b?.click(); return b !== undefined;"),
                  true)
            << "no button " << label;
    }

    // Scrolls the element to the middle of the window (clear of the sticky header) and gives
    // its box in the window.
    Box place(const std::string& selector, int index = 0) {
        // Two animation frames pass after the scroll before the box is measured, so the layout and
        // a paint after the scroll have happened.
        host().eval(text("document.querySelectorAll(", json(selector).dump(), ")[", index, R"JS(]
                .scrollIntoView({ block: 'center' });
            await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
            return null;)JS"));
        return box_of(selector, index);
    }

    // Rounds the bounding rectangle to whole pixels so it can index the captured image directly.
    Box box_of(const std::string& selector, int index = 0) {
        return Box::of(
            host().eval(text("const r = document.querySelectorAll(", json(selector).dump(), ")[",
                             index, R"JS(].getBoundingClientRect();
            return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) };)JS")));
    }

    // Captures the window until `fault` finds nothing wrong with it, and keeps the last capture
    // as `name`. The engine paints a while after the page changes, so a fault must also say
    // when the capture does not show the change yet. Returns the last fault, empty when none.
    std::string fault_after_paint(const std::string& name,
                                  const std::function<std::string(const X11Probe::Image&)>& fault) {
        X11Probe::Image image;
        std::string found;
        // The wait's own verdict is dropped: the returned fault string carries failure to the
        // caller's EXPECT_EQ, which prints what the last capture showed.
        eventually(
            [&] {
                image = x.capture(hud);
                found = fault(image);
                return found.empty();
            },
            PATIENCE, std::chrono::milliseconds(100));
        // The last capture is kept whether or not it passed, so a failing run leaves its picture
        // beside its message.
        EXPECT_TRUE(write_png(image, (results_dir() / name).string()));
        return found;
    }
};

struct SelectCase {
    const char* name;
    const char* selector;
    bool in_add_friend;
};

// A select passes when its fill is dark, its value shows as light text on the left and its arrow
// stands out on the right; the Add Friend city select needs the dialog opened first.
TEST_F(FormControlsWindow, SelectsShowTheirValueLightOnADarkBoxWithAnArrow) {
    const SelectCase cases[] = {
        {"claim-city", "#claim-city", false},
        {"claim-month", "[aria-label='Birth month']", false},
        {"claim-day", "[aria-label='Birth day']", false},
        {"add-friend-city", "#add-friend-city", true},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.in_add_friend)
            open_add_friend();
        else
            open_page("?token=look", c.selector);
        // Four pixels in from each side, so the border and its antialiased corners do not count as
        // fill, text or arrow.
        const Box box = place(c.selector).inset(4);
        EXPECT_EQ(fault_after_paint(text("select-", c.name, ".png"),
                                    [&](const X11Probe::Image& image) -> std::string {
                                        // The select's own fill, compared against each arrow pixel
                                        // below and required to be dark.
                                        const std::uint32_t ground = most_common(image, box);
                                        // Light pixels in the left 60%, where the value's text
                                        // sits: a 192-wide inset box gives 192 * 6 / 10 = 115
                                        // columns to search.
                                        const int letters =
                                            count_in(image, box.left(box.w * 6 / 10),
                                                     [](auto p) { return luminance(p) > 170; });
                                        // The arrow is found by contrast with the fill rather than
                                        // by an absolute level, so any light-enough glyph in the
                                        // last 32 columns counts.
                                        const int arrow =
                                            count_in(image, box.right(32), [&](auto p) {
                                                return luminance(p) > luminance(ground) + 60;
                                            });
                                        // Eight letter pixels and four arrow pixels are enough to
                                        // tell drawn text and a drawn arrow from an empty box.
                                        if (luminance(ground) < 60 && letters >= 8 && arrow >= 4)
                                            return "";
                                        return text("box ", hex(ground), ", ", letters,
                                                    " light text pixels, ", arrow, " arrow pixels");
                                    }),
                  "");
    }
}

TEST_F(FormControlsWindow, NumberFieldsKeepTheirSpinButtonsDark) {
    open_add_friend();
    for (const char* id : {"month", "day"}) {
        SCOPED_TRACE(id);
        // Three pixels in from the border; the digits are sought in the left half and the spin
        // buttons in the rightmost 28 columns.
        const Box box = place(text("#add-friend-", id)).inset(3);
        EXPECT_EQ(fault_after_paint(text("number-", id, ".png"),
                                    [&](const X11Probe::Image& image) -> std::string {
                                        const int digits =
                                            count_in(image, box.left(box.w / 2),
                                                     [](auto p) { return luminance(p) > 170; });
                                        // Fewer than 40 pixels brighter than 200 at the spin
                                        // buttons means they were not drawn in the light GTK look.
                                        const int light =
                                            count_in(image, box.right(28),
                                                     [](auto p) { return luminance(p) > 200; });
                                        if (digits >= 8 && light < 40) return "";
                                        return text(digits, " light digit pixels, ", light,
                                                    " light pixels at the spin buttons");
                                    }),
                  "");
    }
}

struct CheckboxCase {
    const char* name;
    const char* search;
    const char* boxes;  // in the page's order
    int cleared;        // the one the test clears
    int checked;        // a neighbour that stays checked
};

// For each page one checkbox is cleared and a neighbour stays checked; the cleared one must look
// dark inside and the checked one must still show a blue accent.
TEST_F(FormControlsWindow, UncheckedCheckboxesAreDarkAndCheckedOnesKeepTheirAccent) {
    const CheckboxCase cases[] = {
        {"claim", "?token=look", "[data-testid=claim-front] fieldset input[type=checkbox]", 1, 0},
        {"macos", "?platform=macos", "[data-testid=contact-row] input[type=checkbox]", 0, 1},
    };
    for (const CheckboxCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_page(c.search, c.boxes);
        // The script clicks the box and returns its state; `false` confirms it started checked and
        // is now cleared, which the comparison below depends on.
        ASSERT_EQ(host().eval(text("const b = document.querySelectorAll(", json(c.boxes).dump(),
                                   ")[", c.cleared, "]; b.click(); return b.checked;")),
                  false);
        const Box cleared = place(c.boxes, c.cleared).inset(4);
        // Measured after `place` has scrolled, so both boxes are in the same scroll position as
        // the capture; the neighbour is assumed to be on screen too.
        const Box checked = box_of(c.boxes, c.checked).inset(4);
        EXPECT_EQ(fault_after_paint(text("checkbox-", c.name, ".png"),
                                    [&](const X11Probe::Image& image) -> std::string {
                                        const int inside = mean_luminance(image, cleared);
                                        // An accent pixel is one whose blue exceeds its red by
                                        // more than 60, which a grey or white box never does.
                                        const int accent = count_in(image, checked, [](auto p) {
                                            return blue(p) > red(p) + 60;
                                        });
                                        if (inside < 90 && accent >= 8) return "";
                                        return text("unchecked inside at luminance ", inside, ", ",
                                                    accent, " accent pixels in the checked one");
                                    }),
                  "");
    }
}

TEST_F(FormControlsWindow, SearchFieldsDrawTheirClearButtonInTheFieldsTextColour) {
    for (const char* platform : {"ios", "android"}) {
        SCOPED_TRACE(platform);
        open_page(text("?platform=", platform), "input[type=search]");
        // Focusing and typing one character makes the field non-empty; the field's text colour is
        // read as its first three numbers, so "rgb(226, 232, 240)" gives [226, 232, 240].
        const json colour = host().eval(R"JS(
            const input = document.querySelector('input[type=search]');
            input.focus();
            document.execCommand('insertText', false, 'a');
            return getComputedStyle(input).color.match(/\d+/g).slice(0, 3).map(Number);)JS");
        const Box field = place("input[type=search]");
        // The channels are copied out once so the pixel test below does not touch the JSON for
        // every pixel.
        const int r = colour[0], g = colour[1], b = colour[2];
        EXPECT_EQ(fault_after_paint(
                      text("search-clear-", platform, ".png"),
                      [&](const X11Probe::Image& image) -> std::string {
                          // Counts pixels within 12 of the text colour in each channel in the
                          // rightmost 28 columns; three are enough to show the clear button drew
                          // in that colour.
                          const int like = count_in(image, field.right(28), [&](auto p) {
                              return std::abs(red(p) - r) <= 12 && std::abs(green(p) - g) <= 12 &&
                                     std::abs(blue(p) - b) <= 12;
                          });
                          if (like >= 3) return "";
                          return text(like, " pixels of the text colour at the clear button");
                      }),
                  "");
    }
}

struct ScrollCase {
    const char* name;
    const char* search;
    const char* tab;
    const char* box;
};

TEST_F(FormControlsWindow, ScrollBoxesLeaveNoWhiteSquareWhereTheirBarsMeet) {
    const ScrollCase cases[] = {
        {"message-list", "", nullptr, "[data-testid=message-list]"},
        {"roster-preview", "?token=look", "Roster Import", "[aria-label='Parsed friends preview']"},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_page(c.search, c.tab != nullptr ? "header nav" : c.box);
        if (c.tab != nullptr) {
            press(c.tab, true);
            wait_for(c.box);
        }
        place(c.box);
        // The square where the bars meet starts just past the client area: with left 10,
        // clientLeft 1 and clientWidth 200 it starts at x 211, and with right 226 its width is 226
        // - 1 - 211 = 14, the bar's width.
        const json corner =
            host().eval("const e = document.querySelector(" + json(c.box).dump() + R"JS();
            const r = e.getBoundingClientRect();
            const x = Math.round(r.left + e.clientLeft + e.clientWidth), y = Math.round(r.top + e.clientTop + e.clientHeight);
            return { x, y, w: Math.round(r.right) - e.clientLeft - x, h: Math.round(r.bottom) - e.clientTop - y, top: Math.round(r.top + e.clientTop) };)JS");
        const Box square = Box::of(corner);
        // A zero-sized square means the box has no scroll bar on that side, so the rest of the
        // test would have nothing to look at.
        ASSERT_GT(square.w, 0) << "the box has no vertical bar here: " << corner.dump();
        ASSERT_GT(square.h, 0) << "the box has no horizontal bar here: " << corner.dump();
        // The vertical bar above the square, where its thumb shows once the box is painted.
        const Box bar{square.x, corner["top"].get<int>(), square.w,
                      square.y - corner["top"].get<int>()};
        EXPECT_EQ(fault_after_paint(
                      text("scroll-corner-", c.name, ".png"),
                      [&](const X11Probe::Image& image) -> std::string {
                          // The darkest pixel of the vertical bar serves as its track, so the
                          // thumb is found by contrast with it whatever shade the page picks.
                          const int floor =
                              luminance(std::ranges::min(pixels_in(image, bar), {}, luminance));
                          // Six pixels above the track show the bar has been painted, which keeps
                          // an unpainted capture from passing the white check below.
                          const int thumb = count_in(
                              image, bar, [&](auto p) { return luminance(p) > floor + 15; });
                          const int white =
                              count_in(image, square, [](auto p) { return luminance(p) > 200; });
                          // A painted bar and no pixel brighter than 200 in the corner square
                          // pass.
                          if (thumb >= 6 && white == 0) return "";
                          return text(thumb, " thumb pixels, ", white,
                                      " white pixels where the bars meet");
                      }),
                  "");
    }
}

TEST_F(FormControlsWindow, AFlippedClaimCardDrawsNothingOfItsFrontFace) {
    // Waits for the submit button, which the script below clicks.
    open_page("?token=look", "[data-testid=claim-submit]");
    // The host answers /api with the page itself; the card turns only on the server's own answer.
    host().eval(R"JS(
        window.fetch = async () => new Response('{}', { status: 200, headers: { 'Content-Type': 'application/json' } });
        document.querySelector('[data-testid=claim-submit]').click();
        return null;)JS");
    // The card must both carry its flipped class and have no animation left, so the capture shows
    // it at rest and not mid-turn.
    ASSERT_TRUE(eventually([&] {
        return host().eval(R"JS(
            const card = document.querySelector('[data-testid=claim-card]');
            return card.classList.contains('card-flipped') && card.getAnimations().length === 0;)JS") ==
               true;
    })) << "the card never came to rest on its back";
    // The front face sets the card's height and stands taller than the back, so below the back's
    // end only the turned-away front lies over the page. Sharp stripes behind the card show
    // whether anything of it is drawn there: its glass would blur them to grey.
    const json at = host().eval(R"JS(
        document.querySelector('main').style.background = 'repeating-linear-gradient(90deg, #000 0 4px, #fff 4px 8px)';
        const back = document.querySelector('[data-testid=claim-back]');
        window.scrollBy(0, back.getBoundingClientRect().bottom - 80);
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const b = back.getBoundingClientRect();
        const front = document.querySelector('[data-testid=claim-front]').getBoundingClientRect();
        const top = Math.round(b.bottom) + 2;
        return { x: Math.round(b.left) + 8, y: top, w: Math.round(b.width) - 16, h: Math.round(Math.min(front.bottom, innerHeight)) - top - 8 };)JS");
    // The region from two pixels below the back face to the front's end or the window's, eight
    // pixels in on the other sides.
    const Box below = Box::of(at);
    // Less than 40 rows would leave too little of the striped page to tell drawn from undrawn.
    ASSERT_GT(below.h, 40) << "the back face reaches the front's end here: " << at.dump();
    EXPECT_EQ(fault_after_paint("claim-flipped.png",
                                [&](const X11Probe::Image& image) -> std::string {
                                    // The pass test compares counts with this area, which assumes
                                    // the whole box lies inside the capture.
                                    const int all = below.w * below.h;
                                    const int light = count_in(
                                        image, below, [](auto p) { return luminance(p) > 180; });
                                    const int grey = count_in(image, below, [](auto p) {
                                        return luminance(p) > 64 && luminance(p) <= 180;
                                    });
                                    // Unblurred stripes keep about half their pixels white and
                                    // almost none grey: for 300 by 60 pixels, 18000 in all, more
                                    // than 6000 must be light and fewer than 360 grey.
                                    if (light * 3 > all && grey * 50 < all) return "";
                                    return text("of ", all, " pixels below the back face ", light,
                                                " are light and ", grey, " grey");
                                }),
              "");
}

}  // namespace
}  // namespace quorvant::test_support
