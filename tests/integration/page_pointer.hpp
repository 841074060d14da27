#pragma once
// The mouse on the page, as a user moves it: where an element shows in the window, and a press
// there through the X server, so whatever the engine draws on top at that point takes it.

#include "integration/x11_probe.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace quorvant::test_support {

// Whether `condition`, a script expression, holds in the page now.
bool page_holds(const std::string& condition);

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

// Loads the page anew with the query `search`, as a link to it would, and waits until it shows
// `ready`.
void load_page(const std::string& search, const std::string& ready);

// Scrolls the simulation's control bar to its end, where a window this narrow hides its last
// controls, and waits until the page has drawn it there.
void scroll_control_bar_to_end();

// Opens the portal tab `label` through the simulation's portals menu, with the mouse as a user
// reaches it in window `xid`.
void open_portal_tab(X11Probe& x, unsigned long xid, const std::string& label);

}  // namespace quorvant::test_support
