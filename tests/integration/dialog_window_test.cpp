// The page's own script dialogs in the shown window, as a user meets them: over a page far taller
// than the window, the window keeps the size the host gave it, the dialog lies inside it, and the
// user closes it with the mouse or the keyboard through the X server.

#include "integration/host_harness.hpp"
#include "integration/x11_probe.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace quorvant::test_support {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const X11Probe::Size HOST_SIZE{"380x220", "380x220", "380x220"};

// Runs `task` on the GTK loop, where every widget lives. An idle of the lowest priority runs
// after the frame's layout, so what `task` sees has been laid out.
template <class Task>
auto on_loop(Task task) -> decltype(task()) {
    using Result = decltype(task());
    auto job = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    auto result = job->get_future();
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            (**static_cast<std::shared_ptr<std::packaged_task<Result()>>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<std::packaged_task<Result()>>(job),
        [](gpointer data) {
            delete static_cast<std::shared_ptr<std::packaged_task<Result()>>*>(data);
        });
    if (result.wait_for(60s) != std::future_status::ready)
        throw std::runtime_error("the GTK loop did not run the task");
    return result.get();
}

struct Button {
    std::string label;
    int x, y, width, height;  // in the window's coordinates

    friend void PrintTo(const Button& b, std::ostream* out) {
        *out << '"' << b.label << "\" at " << b.x << "," << b.y << " " << b.width << "x"
             << b.height;
    }
};

void collect_buttons(GtkWidget* widget, GtkWidget* top, std::vector<Button>& found) {
    if (GTK_IS_BUTTON(widget) && gtk_widget_get_mapped(widget)) {
        GtkAllocation box;
        gtk_widget_get_allocation(widget, &box);
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
        const char* text = gtk_button_get_label(GTK_BUTTON(widget));
        std::string label = text ? text : "";
        if (gtk_button_get_use_underline(GTK_BUTTON(widget))) std::erase(label, '_');
        found.push_back({std::move(label), x, y, box.width, box.height});
    }
    if (!GTK_IS_CONTAINER(widget)) return;
    struct Walk {
        GtkWidget* top;
        std::vector<Button>* found;
    } walk{top, &found};
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
            auto* w = static_cast<Walk*>(data);
            collect_buttons(child, w->top, *w->found);
        },
        &walk);
}

// The buttons shown in window hud, the one window of the process: the page draws none of its own
// as GTK widgets, so these are the dialog's. Asked once the X server has had every request the
// window made so far.
std::vector<Button> dialog_buttons() {
    return on_loop([] {
        std::vector<Button> found;
        GList* windows = gtk_window_list_toplevels();
        for (GList* it = windows; it != nullptr; it = it->next)
            collect_buttons(GTK_WIDGET(it->data), GTK_WIDGET(it->data), found);
        g_list_free(windows);
        gdk_display_sync(gdk_display_get_default());
        return found;
    });
}

// The page's answer to its dialog once the dialog no longer holds it; throws while it does.
json answer_given() {
    return host().eval("return window.__answer ? window.__answer.value ?? null : 'unanswered';",
                       2s);
}

// Taller than the window and the screen, as the portal's long views are.
void make_page_tall() {
    host().eval(R"JS(
        if (!document.getElementById('tall')) {
            const tall = document.createElement('div');
            tall.id = 'tall';
            tall.style.height = '1400px';
            document.body.append(tall);
        }
        return null;)JS");
    ASSERT_GE(host().eval("return document.documentElement.scrollHeight"), 1400);
}

// What the X server has of the window once it has had every request the window made so far.
X11Probe::Size settled_size(X11Probe& x, unsigned long window) {
    on_loop([] {
        gdk_display_sync(gdk_display_get_default());
        return true;
    });
    return x.size(window);
}

TEST(DialogWindow, ShownOverATallPageTheWindowKeepsItsSize) {
    ASSERT_EQ(host().invoke("hide_hud"), json({{"ok", nullptr}}));
    make_page_tall();
    ASSERT_EQ(host().invoke("show_hud"), json({{"ok", nullptr}}));
    X11Probe x;
    const unsigned long hud = host().hud_xid();
    ASSERT_TRUE(eventually([&] { return x.is_viewable(hud); }, PATIENCE));
    EXPECT_EQ(settled_size(x, hud), HOST_SIZE);
}

struct Closing {
    std::string name;
    std::string dialog;  // the script expression that opens it
    std::string button;  // the button the user clicks, or none
    std::string key;     // else the key the user presses
    json answer;         // what the page gets

    friend void PrintTo(const Closing& c, std::ostream* out) { *out << c.name; }
};

class ShownDialogs : public ::testing::TestWithParam<Closing> {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(host().invoke("show_hud"), json({{"ok", nullptr}}));
        ASSERT_EQ(host().invoke("toggle_click_through", {{"ignoreCursor", false}}),
                  json({{"ok", false}}));
        make_page_tall();
    }

    // A dialog a failed test left open would hold the page for the next.
    void TearDown() override {
        if (dialog_buttons().empty()) return;
        x.focus(hud);
        x.press_key("Escape");
    }

    X11Probe x;
    unsigned long hud = host().hud_xid();
};

TEST_P(ShownDialogs, KeepTheWindowsSizeAndCloseAsTheUserDoes) {
    const Closing& closing = GetParam();
    ASSERT_EQ(x.size(hud), HOST_SIZE) << "before the dialog";
    // The user's click opens it, as a button of the page's does.
    host().eval(
        "window.__answer = undefined; addEventListener('click', () => { window.__answer = { "
        "value: " +
        closing.dialog + " }; }, { once: true, capture: true }); return null;");
    const auto [left, top] = x.origin(hud);
    x.click(left + 190, top + 110);

    std::vector<Button> buttons;
    ASSERT_TRUE(eventually(
        [&] {
            buttons = dialog_buttons();
            return !buttons.empty() && std::ranges::all_of(buttons, [](const Button& b) {
                return b.width > 1 && b.height > 1;
            });
        },
        PATIENCE, 50ms))
        << "the dialog never showed";
    EXPECT_EQ(x.size(hud), HOST_SIZE) << "while the dialog shows";
    write_png(x.capture(hud), (results_dir() / ("dialog-" + closing.name + ".png")).string());
    const auto [width, height] = std::pair{380, 220};
    for (const Button& b : buttons)
        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.width <= width && b.y + b.height <= height)
            << ::testing::PrintToString(b) << " lies outside the window";

    if (!closing.button.empty()) {
        const auto it = std::ranges::find(buttons, closing.button, &Button::label);
        ASSERT_NE(it, buttons.end())
            << "no button " << closing.button << " among " << ::testing::PrintToString(buttons);
        x.click(left + it->x + it->width / 2, top + it->y + it->height / 2);
    } else {
        x.focus(hud);
        x.press_key(closing.key.c_str());
    }
    json answer;
    EXPECT_TRUE(eventually(
        [&] {
            try {
                answer = answer_given();
                return answer != "unanswered";
            } catch (const std::exception&) {
                return false;
            }
        },
        PATIENCE, 50ms))
        << "the dialog was never closed";
    EXPECT_EQ(answer, closing.answer);
    EXPECT_EQ(dialog_buttons().size(), 0U);
    EXPECT_EQ(settled_size(x, hud), HOST_SIZE) << "after the dialog";
}

INSTANTIATE_TEST_SUITE_P(
    DialogWindow, ShownDialogs,
    ::testing::Values(
        Closing{"AlertClickedClosed", "alert('Imported 3 contacts to vault!')", "Close", "",
                nullptr},
        Closing{"AlertClosedWithEnter", "alert('Tip sent.')", "", "Return", nullptr},
        Closing{"AlertClosedWithEscape", "alert('Card withdrawn.')", "", "Escape", nullptr},
        Closing{"ConfirmClickedOk", "confirm('Withdraw this card?')", "OK", "", true},
        Closing{"ConfirmRefusedWithEscape", "confirm('Withdraw this card?')", "", "Escape", false},
        Closing{"PromptAnsweredWithEnter", "prompt('Your name?', 'Ada')", "", "Return", "Ada"},
        Closing{"PromptClickedCancel", "prompt('Your name?', 'Ada')", "Cancel", "", nullptr},
        // Messages far taller than the window: the message scrolls inside the dialog, whose
        // buttons stay in the window for the user to click.
        Closing{"LongAlertClickedClosed", "alert('Line\\n'.repeat(60))", "Close", "", nullptr},
        Closing{"LongPromptClickedOk",
                "prompt('Your name, as the card shows it?\\n'.repeat(30), 'Ada')", "OK", "",
                "Ada"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvant::test_support
