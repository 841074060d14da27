/*
 * Asks the X server, over a display connection the probe opens for itself, what it holds for a
 * window: whether it is viewable, its _NET_WM_STATE atoms, icons, size and Motif hints, title,
 * position, stacking among the root's children, input shape and pixels. It also drives the server
 * with XTest pointer, wheel and key events, and makes plain override-redirect windows that count
 * the button presses they receive. State requests are only taken in after watch_state_requests
 * selects SubstructureNotify on the root, and asked_for_state keeps what it drains in
 * state_requests_, so later calls still see earlier requests. Captured images become PNG files
 * through write_png, under results_dir.
 */
#include "integration/x11_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace quorvant::test_support {

// Opens the display named by the DISPLAY environment variable; the constructor throws rather than
// leave display_ null, so a probe that exists always has a connection for its methods to use.
X11Probe::X11Probe() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("cannot open the X display");
}

// Copying is deleted in the header, so each connection is closed by exactly one probe.
X11Probe::~X11Probe() { XCloseDisplay(display_); }

bool X11Probe::is_viewable(unsigned long window) {
    XWindowAttributes attributes{};
    // A failed attribute query, for example on a window that no longer exists, counts as not
    // viewable; IsViewable also needs every ancestor mapped, not just the window.
    if (!XGetWindowAttributes(display_, window, &attributes)) return false;
    return attributes.map_state == IsViewable;
}

bool X11Probe::has_state(unsigned long window, const char* state_atom) {
    // Both atoms are interned with only_if_exists False, so a state name the server has never seen
    // is created and then simply not found.
    const Atom property = XInternAtom(display_, "_NET_WM_STATE", False);
    const Atom wanted = XInternAtom(display_, state_atom, False);
    Atom type;
    int format;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads at most 64 atoms from the start of the property; a missing property, or one that is
    // not of type ATOM, returns no data, which reads as false.
    if (XGetWindowProperty(display_, window, property, 0, 64, False, XA_ATOM, &type, &format,
                           &count, &remaining, &data) != Success ||
        data == nullptr)
        return false;
    // Xlib hands format-32 data back as an array of longs, the same layout as Atom, so the buffer
    // can be searched as Atoms directly.
    const auto* atoms = reinterpret_cast<Atom*>(data);
    const bool found = std::find(atoms, atoms + count, wanted) != atoms + count;
    XFree(data);
    return found;
}

void X11Probe::watch_state_requests() {
    // Per the window manager conventions, _NET_WM_STATE change requests are sent to the root with
    // the substructure masks, so selecting SubstructureNotify makes this connection one of their
    // recipients; the sync makes the selection take effect before the test goes on.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

bool X11Probe::asked_for_state(unsigned long window, const char* state_atom) {
    const Atom request = XInternAtom(display_, "_NET_WM_STATE", False);
    constexpr long REMOVE = 0;
    // Syncing first pulls every event the server has already sent into the local queue, so the
    // non-blocking check below sees them.
    XSync(display_, False);
    XEvent event;
    // Each queued ClientMessage for this window is consumed here, while events of other types or
    // windows stay queued; because they are gone once read, matches are remembered in
    // state_requests_.
    while (XCheckTypedWindowEvent(display_, window, ClientMessage, &event)) {
        const XClientMessageEvent& message = event.xclient;
        // Only 32-bit _NET_WM_STATE messages whose action is not remove (0) count, so both add (1)
        // and toggle (2) are taken as asking for the state.
        if (message.message_type != request || message.format != 32 || message.data.l[0] == REMOVE)
            continue;
        // data.l[1] and data.l[2] are the up to two states the message names, 0 marking an unused
        // slot; a request for one state with the second slot empty adds a single (window, atom)
        // pair.
        for (const long state : {message.data.l[1], message.data.l[2]})
            if (state != 0) state_requests_.emplace_back(window, state);
    }
    // The search covers pairs stored by earlier calls too, so asking again about the same state
    // keeps answering true.
    const std::pair<unsigned long, unsigned long> wanted{window,
                                                         XInternAtom(display_, state_atom, False)};
    return std::find(state_requests_.begin(), state_requests_.end(), wanted) !=
           state_requests_.end();
}

std::vector<std::string> X11Probe::icon_sizes(unsigned long window) {
    const Atom property = XInternAtom(display_, "_NET_WM_ICON", False);
    Atom type;
    int format;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> sizes;
    // Asks for up to 1 << 20 longs of the property; anything past that is left unread.
    if (XGetWindowProperty(display_, window, property, 0, 1L << 20, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) != Success ||
        data == nullptr)
        return sizes;
    // Format-32 properties come back as longs: width, height, then width × height pixels.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    // Each entry is width, height, then width * height pixel values, so two 16x16 icons sit at 0
    // and 258 (2 + 256); the loop stops once fewer than two values remain for a header.
    for (unsigned long at = 0; at + 2 <= count;) {
        const unsigned long width = values[at], height = values[at + 1];
        sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
        at += 2 + width * height;
    }
    XFree(data);
    return sizes;
}

unsigned long X11Probe::pixel(unsigned long window, int x, int y) {
    // Reads a 1x1 image of the window's own contents at (x, y); a failed read returns 0, which
    // cannot be told apart from a pixel whose value is 0.
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value;
}

X11Probe::Shape X11Probe::shape(unsigned long window) {
    // Value-initialised, so a failed attribute query leaves zero size and depth, and both flags
    // stay false unless their hints say otherwise.
    Shape shape{};
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    shape.width = attributes.width;
    shape.height = attributes.height;
    shape.depth = attributes.depth;
    XSizeHints hints{};
    long supplied = 0;
    // The size counts as fixed only when both PMinSize and PMaxSize are set and agree in both
    // dimensions; a window without WM_NORMAL_HINTS stays not fixed.
    if (XGetWMNormalHints(display_, window, &hints, &supplied))
        shape.fixed_size = (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
                           hints.min_width == hints.max_width &&
                           hints.min_height == hints.max_height;
    const Atom motif = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    Atom type;
    int format;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads up to five fields of any type; a window without the property leaves undecorated false.
    if (XGetWindowProperty(display_, window, motif, 0, 5, False, AnyPropertyType, &type, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr) {
        // Fields: flags, functions, decorations, input mode, status; bit 1 of flags marks the
        // decorations field as meaningful.
        const auto* fields = reinterpret_cast<const unsigned long*>(data);
        // Needs at least three fields, the decorations flag set, and decorations zero: fields {2,
        // 0, 0} give true, while {0, 0, 0} give false because the flag is missing.
        shape.undecorated = count >= 3 && (fields[0] & 2) && fields[2] == 0;
        XFree(data);
    }
    return shape;
}

X11Probe::Size X11Probe::size(unsigned long window) {
    const auto text = [](int width, int height) {
        return std::to_string(width) + "x" + std::to_string(height);
    };
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    // Starts from the real geometry with both bounds "none", each replaced only when its hint flag
    // is set; a failed attribute query reads "0x0".
    Size size{text(attributes.width, attributes.height), "none", "none"};
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display_, window, &hints, &supplied)) {
        if (hints.flags & PMinSize) size.min = text(hints.min_width, hints.min_height);
        if (hints.flags & PMaxSize) size.max = text(hints.max_width, hints.max_height);
    }
    return size;
}

std::string X11Probe::title(unsigned long window) {
    XTextProperty text{};
    // A window without WM_NAME gives an empty title; the bytes are copied as they stand, nitems
    // long, with no conversion from the property's encoding.
    if (!XGetWMName(display_, window, &text) || text.value == nullptr) return "";
    std::string name(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
    return name;
}

std::pair<int, int> X11Probe::origin(unsigned long window) {
    int x = 0, y = 0;
    Window child;
    // Translating the window's (0, 0) into root coordinates gives its on-screen corner whatever
    // its parent is; if the call fails, (0, 0) comes back.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
}

bool X11Probe::stacked_above(unsigned long upper, unsigned long lower) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // XQueryTree lists the root's children from bottom to top of the stacking order, so a later
    // place in the array means higher.
    XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
    auto* end = children + count;
    auto* up = std::find(children, end, upper);
    auto* low = std::find(children, end, lower);
    // Both windows must be direct children of the root; a window found under another parent is
    // missing from the list and gives false.
    const bool above = up != end && low != end && up > low;
    if (children) XFree(children);
    return above;
}

bool X11Probe::takes_pointer_input(unsigned long window) {
    int count = 0, ordering = 0;
    // An empty input shape gives a count of zero, so the count alone answers and the rectangle
    // list is only freed.
    XRectangle* rectangles = XShapeGetRectangles(display_, window, ShapeInput, &count, &ordering);
    if (rectangles) XFree(rectangles);
    return count > 0;
}

unsigned long X11Probe::create_click_target(int x, int y, int width, int height) {
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    // override_redirect keeps a window manager from moving or decorating the target, and
    // ButtonPressMask lets this connection receive the presses that button_presses counts.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display_, screen);
    attributes.event_mask = ButtonPressMask;
    Window window = XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapWindow(display_, window);
    // The sync makes the window mapped on the server before the caller goes on to click it.
    XSync(display_, False);
    return window;
}

void X11Probe::destroy(unsigned long window) {
    XDestroyWindow(display_, window);
    // The sync makes the window gone on the server before any following query or click.
    XSync(display_, False);
}

X11Probe::Image X11Probe::capture(unsigned long window) {
    XWindowAttributes attributes{};
    // Returns an empty image, zero by zero with no pixels, when the window cannot be queried or
    // read.
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    XImage* raw = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (raw == nullptr) return {};
    Image image{attributes.width, attributes.height, {}};
    image.pixels.reserve(static_cast<std::size_t>(image.width) *
                         static_cast<std::size_t>(image.height));
    // A window without an alpha channel is opaque throughout.
    const std::uint32_t opaque = attributes.depth == 32 ? 0 : 0xFF000000u;
    // Pixels are appended row by row, so pixel (x, y) lands at index y * width + x, the layout
    // write_png reads.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(raw, x, y)) | opaque);
    XDestroyImage(raw);
    return image;
}

std::filesystem::path results_dir() {
    const char* dir = std::getenv("QUORVANT_TEST_RESULTS");
    // An unset or empty QUORVANT_TEST_RESULTS falls back to test-results relative to the working
    // directory; create_directories does nothing when the directory exists and throws if it cannot
    // be made.
    std::filesystem::path path = dir != nullptr && *dir != '\0' ? dir : "test-results";
    std::filesystem::create_directories(path);
    return path;
}

bool write_png(const X11Probe::Image& image, const std::string& path) {
    // The unique_ptr closes the file on every return path, including the failure returns below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    // A path that cannot be opened, or an image with no pixels, gives false.
    if (!file || image.pixels.empty()) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this setjmp, so a failure inside any later png_
    // call also ends here, freeing the structures and returning false.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    // Eight bits per channel with alpha makes each row width * 4 bytes, so a 3-pixel-wide image
    // has 12-byte rows.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p =
                image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x)];
            png_byte* out = &row[static_cast<std::size_t>(x) * 4];
            // The shifts split 0xAARRGGBB into its colour bytes and the casts keep only the low
            // byte, so 0xFF336699 gives 0x33, 0x66 and 0x99.
            out[0] = static_cast<png_byte>(p >> 16);
            out[1] = static_cast<png_byte>(p >> 8);
            out[2] = static_cast<png_byte>(p);
            // The colours are premultiplied by alpha: as they stand they are the window over black.
            out[3] = 0xFF;
        }
        png_write_row(png, row.data());
    }
    // Finishes the PNG stream before the structures are freed; the file itself is closed when the
    // function returns.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void X11Probe::click(int x, int y) {
    // Moves first so the press and release land where asked; each step syncs, so the server has
    // the motion before the button.
    move_pointer(x, y);
    press_button(true);
    press_button(false);
}

void X11Probe::move_pointer(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XSync(display_, False);
}

void X11Probe::press_button(bool down) {
    // Button 1 is the first pointer button; CurrentTime lets the server stamp the event.
    XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void X11Probe::wheel_down(int x, int y) {
    move_pointer(x, y);
    // Under X the wheel's notches arrive as buttons 4 and 5, 5 being the turn towards the user,
    // sent here as a press and an immediate release.
    XTestFakeButtonEvent(display_, 5, True, CurrentTime);
    XTestFakeButtonEvent(display_, 5, False, CurrentTime);
    XSync(display_, False);
}

void X11Probe::focus(unsigned long window) {
    // RevertToPointerRoot sends the focus back to the pointer's root window if this window stops
    // being viewable.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void X11Probe::press_key(const char* keysym, bool shift) {
    // The keycode comes from the server's current keymap for the named keysym, such as "Tab".
    const KeyCode key = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    const KeyCode shift_key = XKeysymToKeycode(display_, XK_Shift_L);
    // Shift goes down before the key and up after it, so the key is seen with Shift held.
    if (shift) XTestFakeKeyEvent(display_, shift_key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display_, shift_key, False, CurrentTime);
    XSync(display_, False);
}

int X11Probe::button_presses(unsigned long window) {
    // Syncing first queues every press the server has delivered; each check then removes one
    // ButtonPress for this window, so a press is counted only once and the next call starts from
    // zero.
    XSync(display_, False);
    int presses = 0;
    XEvent event;
    while (XCheckWindowEvent(display_, window, ButtonPressMask, &event)) ++presses;
    return presses;
}

}  // namespace quorvant::test_support
