// Which addresses the window's top frame may show, and what a log line names of one, for
// addresses as the engine spells them.

#include "framework/gtk/navigation_policy.hpp"
#include "platform/log.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quorvant::framework::gtk {
namespace {

struct Address {
    std::string uri;
    bool application;
    std::string logged;

    friend void PrintTo(const Address& a, std::ostream* out) { *out << a.uri; }
};

class Addresses : public ::testing::TestWithParam<Address> {};

TEST_P(Addresses, AreTheApplicationsOnlyAsSpelledAndLoggedEncoded) {
    EXPECT_EQ(is_application_address(GetParam().uri), GetParam().application);
    EXPECT_EQ(loggable_origin(GetParam().uri), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    NavigationPolicy, Addresses,
    ::testing::Values(
        Address{"quorvant://localhost/", true, "quorvant://localhost"},
        Address{"quorvant://localhost/index.html?contacts=1#top", true, "quorvant://localhost"},
        Address{"quorvant://localhost/?token=secret", true, "quorvant://localhost"},
        Address{"quorvant://localhost/#top", true, "quorvant://localhost"},
        Address{"quorvant://localhost//evil.example/", true, "quorvant://localhost"},
        // The page script is given only to pages with a path.
        Address{"quorvant://localhost", false, "quorvant://localhost"},
        Address{"quorvant://localhost?secret", false, "quorvant://localhost"},
        Address{"quorvant://localhost#top", false, "quorvant://localhost"},
        // Other spellings of the host are other hosts to the engine.
        Address{"quorvant://local%68ost/index.html", false, "quorvant://local%68ost"},
        Address{"quorvant://LOCALHOST/", false, "quorvant://LOCALHOST"},
        Address{"quorvant://localhost./", false, "quorvant://localhost."},
        Address{"quorvant://localhost:80/", false, "quorvant://localhost"},
        Address{"quorvant://localhost:/", false, "quorvant://localhost"},
        Address{"quorvant://secret@localhost/", false, "quorvant://localhost"},
        Address{"quorvant://localhost@evil/", false, "quorvant://evil"},
        Address{"quorvant://localhostx/", false, "quorvant://localhostx"},
        Address{"quorvant:localhost/index.html", false, "quorvant:"},
        Address{"quorvant:///index.html", false, "quorvant:"},
        Address{"Quorvant://localhost/", false, "Quorvant://localhost"},
        Address{"quorvant-ipc://localhost/secret", false, "quorvant-ipc://localhost"},
        Address{"http://[::1]:8080/secret", false, "http://[::1]"},
        Address{"http://[::1]/", false, "http://[::1]"},
        Address{"mailto:someone@example.com", false, "mailto:"},
        Address{"about:blank", false, "about:"},
        // Bytes the page chose stay encoded, and raw ones are encoded: no line break, escape,
        // space or non-ASCII byte goes out as itself.
        Address{"quorvant://a%0Aforged%1B/index.html", false, "quorvant://a%0Aforged%1B"},
        Address{"quorvant://a\nforged\x1b\x7f \u2028\u00e9/", false,
                "quorvant://a%0Aforged%1B%7F%20%E2%80%A8%C3%A9"},
        // Of megabytes, whatever part of it they fill, the log keeps a few kilobytes.
        Address{std::string(5000, 'a') + ":x", false,
                std::string(platform::LOGGABLE_TEXT_BYTES, 'a') + "\u2026 (905 more bytes)"},
        Address{"quorvant://" + std::string(1'000'000, 'h') + "/index.html", false,
                "quorvant://" + std::string(platform::LOGGABLE_TEXT_BYTES - 11, 'h') + "\u2026 (" +
                    std::to_string(1'000'011 - platform::LOGGABLE_TEXT_BYTES) + " more bytes)"},
        Address{"", false, "an address that does not parse"},
        Address{"no address", false, "an address that does not parse"},
        Address{"1http://localhost/", false, "an address that does not parse"},
        Address{"a\nforged:x", false, "an address that does not parse"}),
    [](const auto& info) { return "Address" + std::to_string(info.index); });

}  // namespace
}  // namespace quorvant::framework::gtk
