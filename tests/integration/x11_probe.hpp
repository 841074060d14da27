#pragma once
// The X server's view of a window, from a connection of the test's own. Xlib's macros stay
// out of this header: they clash with the test framework's names.

struct _XDisplay;

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorvant::test_support {

class X11Probe {
public:
    X11Probe();
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    bool is_viewable(unsigned long window);
    bool has_state(unsigned long window, const char* state_atom);
    // From here on, takes in what windows ask the window manager to add to their state, as a
    // window manager would: under Xvfb none acts on it, so a window's state never shows it.
    void watch_state_requests();
    // Whether `window` has asked, since the watch began, for `state_atom` in its state.
    bool asked_for_state(unsigned long window, const char* state_atom);
    // The sizes of the icons the window offers, as "WxH", in the order given.
    std::vector<std::string> icon_sizes(unsigned long window);
    std::string title(unsigned long window);
    struct Shape {
        int width, height, depth;
        bool fixed_size;   // the size hints pin minimum and maximum to the same size
        bool undecorated;  // the Motif hints ask for no decorations
    };
    Shape shape(unsigned long window);
    // The window's size and the least and most it asks the window manager for, each as "WxH";
    // a bound it does not ask for is "none".
    struct Size {
        std::string geometry, min, max;
        friend bool operator==(const Size&, const Size&) = default;
        friend void PrintTo(const Size& s, std::ostream* out) {
            *out << s.geometry << " (least " << s.min << ", most " << s.max << ")";
        }
    };
    Size size(unsigned long window);
    // Position of the window's top-left corner on the screen.
    std::pair<int, int> origin(unsigned long window);
    // True when `upper` is stacked above `lower` among the root's children.
    bool stacked_above(unsigned long upper, unsigned long lower);

    // The window's own pixel at (x, y) as 0xAARRGGBB, read from the window, not the screen.
    unsigned long pixel(unsigned long window, int x, int y);

    // Whether pointer events over the window reach it: false once its input shape is empty.
    bool takes_pointer_input(unsigned long window);

    // The window's own pixels, as the webview painted them: 0xAARRGGBB, row by row.
    struct Image {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };
    Image capture(unsigned long window);

    // A plain window that records the button presses it receives.
    unsigned long create_click_target(int x, int y, int width, int height);
    void destroy(unsigned long window);
    void click(int x, int y);
    // The pointer and its first button, one event at a time, as a user moves, clicks or drags
    // with them.
    void move_pointer(int x, int y);
    void press_button(bool down);
    // One notch of the mouse wheel turned towards the user, at (x, y) on the screen.
    void wheel_down(int x, int y);
    // One press and release of the key named `keysym` ("Tab", "Return"), with Shift held when
    // asked. Under Xvfb the keyboard follows the pointer: it goes to the window the pointer is in.
    void press_key(const char* keysym, bool shift = false);
    int button_presses(unsigned long window);
    // Gives `window` the keyboard, as a window manager does when the user clicks it.
    void focus(unsigned long window);

private:
    _XDisplay* display_;
    std::vector<std::pair<unsigned long, unsigned long>> state_requests_;  // window, state atom
};

// Writes an image as a PNG file, its see-through parts over black; false when that fails.
bool write_png(const X11Probe::Image& image, const std::string& path);

// Where screenshots are kept as the tests' artefacts: QUORVANT_TEST_RESULTS, beside the build's
// other results, else test-results under the working directory. Made when missing.
std::filesystem::path results_dir();

}  // namespace quorvant::test_support
