#pragma once
// The mouse on the page, as a user moves it: where an element shows in the window, and a press
// there through the X server, so whatever the engine draws on top at that point takes it.

#include "integration/x11_probe.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace quorvant::test_support {

// Whether `condition`, a script expression, holds in the page now.
bool page_holds(const std::string& condition);

// Whether a page has loaded whole and `condition` holds in it; false while none answers, as when
// one page is gone and the next not yet ready.
bool loaded_page_holds(const std::string& condition);

// The centre of the first element `selector` finds holding `text`, in the window's coordinates,
// with what lies on top there: {x, y, taken (the element itself or its content), over}; null when
// there is none.
nlohmann::json spot_of(const std::string& selector, const std::string& text = "");

// A press of the mouse's first button at `spot` in window `xid`. The pointer goes there first and
// the press waits until the page has it: the tooltip of a control pressed before may lie over the
// point until the pointer moves, and would take the press itself. It returns once the page has had
// the click: the engine hands a key pressed after it to the page first, and a script run meanwhile
// comes before it too.
void click_spot(X11Probe& x, unsigned long xid, const nlohmann::json& spot);

// Rests the pointer over window `xid`'s left edge: under Xvfb the keyboard follows the pointer,
// and no tooltip of a control pressed before lies there.
void rest_pointer_in(X11Probe& x, unsigned long xid);

// Turns the wheel down over window `xid`'s left margin (clear of any inner scroll box), a notch at
// a time, until the first `selector` holding `text` shows whole where a click reaches it: below the
// portal's header unless a dialog holds it. Each notch waits until the page is at rest again.
void wheel_into_view(X11Probe& x, unsigned long xid, const std::string& selector,
                     const std::string& text = "");

// How a control is pressed: a click where it shows, or Return once it holds the focus.
enum class Press { click, key };

// Presses the first `selector` holding `text` as a user would, once it has held still for a few
// frames (a view just opened may still be laying out): brought whole into sight by the wheel, as
// it lies below, and clicked where it shows; or focused and Return pressed.
void press(X11Probe& x, unsigned long xid, const std::string& selector, const std::string& text,
           Press how);

// Loads the page anew with the query `search`, as a link to it would, and waits until it shows
// `ready`.
void load_page(const std::string& search, const std::string& ready);

// Keeps the window's picture as `name` beside the tests' other results once the engine has drawn
// the page as it is now and two captures a moment apart agree; false when they never did.
bool keep_still_picture(X11Probe& x, unsigned long xid, const std::string& name);

// Scrolls the simulation's control bar to its end, where a window this narrow hides its last
// controls, and waits until the page has drawn it there.
void scroll_control_bar_to_end();

// Opens the portal tab `label` through the simulation's portals menu, with the mouse as a user
// reaches it in window `xid`.
void open_portal_tab(X11Probe& x, unsigned long xid, const std::string& label);

}  // namespace quorvant::test_support
