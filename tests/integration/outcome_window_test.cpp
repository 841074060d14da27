// What a press led to, in the real 380 x 220 window under real X input: its words come into view
// below the portal's sticky header, drawn on top there, and take the keyboard's focus, whether the
// press was a click or Return. This host answers the page's /api with the page itself, so every
// Add Friend is refused.

#include "integration/host_harness.hpp"
#include "integration/page_pointer.hpp"
#include "integration/x11_probe.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quorvant::test_support {
namespace {

using nlohmann::json;

enum class Flow { contacts_import, add_friend };

struct OutcomeCase {
    const char* name;
    const char* tab;
    Flow flow;
    Press how;
    const char* words;

    friend void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }
};

constexpr const char* DIALOG = R"([aria-modal="true"])";

class OutcomeWindow : public ::testing::TestWithParam<OutcomeCase> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(host().invoke("show_hud"), json({{"ok", nullptr}})); }

    X11Probe x;
    unsigned long hud = host().hud_xid();

    // A fresh page, on the portal tab `label` pressed in its header.
    void open_tab(const std::string& label) {
        load_page("?token=outcome", "header nav");
        click_spot(x, hud, spot_of("header button", label));
        ASSERT_TRUE(eventually([&] {
            return page_holds(
                "document.querySelector('header button[aria-current=\"page\"]')"
                "?.getAttribute('aria-label') === " +
                json(label).dump());
        })) << label
            << " did not open";
    }

    // Launch Contacts Modal, then the sheet's Import 4 Contacts, each pressed `how`.
    void import_contacts(Press how) {
        press(x, hud, "main button", "Launch Contacts Modal", how);
        press(x, hud, std::string(DIALOG) + " button", "Import 4 Contacts", how);
        ASSERT_TRUE(eventually([] {
            return !page_holds("document.querySelector('[aria-modal=\"true\"]')");
        })) << "the sheet did not close";
    }

    // Add Friend's dialog, a name typed in its first field, and the form sent `how`: Return in
    // that field, or a click on the dialog's Add Friend.
    void add_friend(Press how) {
        press(x, hud, "main button", "Add Friend", Press::click);
        ASSERT_TRUE(eventually([] {
            return page_holds("document.activeElement?.id === 'add-friend-name'");
        })) << "the dialog did not open on its name field";
        rest_pointer_in(x, hud);
        x.press_key("z", true);
        x.press_key("e");
        x.press_key("v");
        ASSERT_TRUE(eventually([] {
            return page_holds("document.activeElement?.value === 'Zev'");
        })) << "the name was not typed in";
        if (how == Press::key)
            press(x, hud, "#add-friend-name", "", Press::key);
        else
            press(x, hud, std::string(DIALOG) + " button", "Add Friend", Press::click);
    }

    // How the words holding `words` stand in the window, and where.
    static json outcome(const std::string& words) {
        return host().eval(R"JS(
            const words = [...document.querySelectorAll('[role="alert"], [role="status"]')]
                .find((e) => e.textContent.includes()JS" +
                           json(words).dump() + R"JS());
            const active = document.activeElement;
            const focus = `${active?.tagName} ${active?.textContent.slice(0, 40)}`;
            if (!words) return { seen: 'nowhere', focus };
            const r = words.getBoundingClientRect();
            const header = document.querySelector('header').getBoundingClientRect().bottom;
            const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return {
              seen: {
                window: `${innerWidth}x${innerHeight}`,
                focused: words.contains(active),
                inside: r.left >= 0 && r.right <= innerWidth && r.top >= header && r.bottom <= innerHeight,
                onTop: words.contains(hit),
              },
              at: [r.left, r.top, r.right, r.bottom].map(Math.round), header, focus,
            };)JS");
    }
};

const OutcomeCase CASES[] = {
    {"ContactsImportByClick", "Roster Import", Flow::contacts_import, Press::click,
     "Successfully imported 4 mobile contacts directly to vault!"},
    {"ContactsImportByReturn", "Roster Import", Flow::contacts_import, Press::key,
     "Successfully imported 4 mobile contacts directly to vault!"},
    {"AddFriendRefusalByReturn", "Squad Directory", Flow::add_friend, Press::key,
     "Failed to create friend"},
    {"AddFriendRefusalByClick", "Squad Directory", Flow::add_friend, Press::click,
     "Failed to create friend"},
};

TEST_P(OutcomeWindow, WordsLandInViewBelowTheHeaderFocused) {
    const OutcomeCase& c = GetParam();
    open_tab(c.tab);
    if (c.flow == Flow::contacts_import)
        import_contacts(c.how);
    else
        add_friend(c.how);
    if (HasFatalFailure()) return;
    const json wanted = {
        {"window", "380x220"}, {"focused", true}, {"inside", true}, {"onTop", true}};
    json found;
    EXPECT_TRUE(eventually([&] {
        found = outcome(c.words);
        return found["seen"] == wanted;
    })) << found.dump();
    EXPECT_TRUE(keep_still_picture(x, hud, std::string("outcome-") + c.name + "-window.png"));
}

INSTANTIATE_TEST_SUITE_P(Presses, OutcomeWindow, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvant::test_support
