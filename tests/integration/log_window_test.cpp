// Page text of megabytes in the log of the real host: its line is cut to a few kilobytes, and
// the lines after it all reach the reader of standard output.

#include "integration/host_harness.hpp"
#include "platform/log.hpp"
#include "support/lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quorvant::test_support {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

json ok(const json& value) { return json{{"ok", value}}; }

std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// The first dialog of a launch is the one said in full, so this program's host has seen none.
TEST(PageTextInTheLog, AMessageOfMegabytesIsCutAndTheLinesAfterItAllAppear) {
    constexpr std::size_t BREAKS = 4 * 1024 * 1024;
    constexpr long LATER_LINES = 20;
    const std::string purged =
        std::string(platform::LOG_PREFIX) + "Volatile in-memory vault purged.";
    // Hidden, nobody can see the dialog: it is answered at once and its message logged.
    ASSERT_EQ(host().invoke("hide_hud"), ok(nullptr));
    const std::size_t from = host().stdout_text().size();
    host().eval("alert('big' + '\\n'.repeat(" + std::to_string(BREAKS) + ") + 'end'); return null;",
                PATIENCE);
    for (long i = 0; i < LATER_LINES; ++i)
        ASSERT_EQ(host().invoke("purge_volatile_memory"), ok(true));

    std::string logged;
    const bool all_appeared = eventually(
        [&] {
            logged = host().stdout_text();
            return std::ranges::count(lines_of(logged.substr(from)), purged) == LATER_LINES;
        },
        PATIENCE, 100ms);
    EXPECT_TRUE(all_appeared) << std::ranges::count(lines_of(logged.substr(from)), purged) << " of "
                              << LATER_LINES << " lines appeared";
    EXPECT_LT(logged.size(), 1'000'000U);

    // As many line breaks as fit the limit, two bytes each after "big"; the rest is counted.
    const std::size_t kept = (platform::LOGGABLE_TEXT_BYTES - 3) / 2;
    const std::string dialog_line =
        std::string(platform::LOG_PREFIX) +
        "The window 'hud' answered an alert at once, as nobody can see or click it: \"big" +
        repeated("\\n", kept) + "\"\u2026 (" + std::to_string(BREAKS + 6 - 3 - kept) +
        " more bytes)";
    const std::vector<std::string> lines = lines_of(logged.substr(from));
    const auto dialog = std::ranges::find_if(
        lines, [](const std::string& line) { return line.find("answered an alert") != line.npos; });
    ASSERT_NE(dialog, lines.end());
    EXPECT_TRUE(*dialog == dialog_line)
        << dialog->size() << " bytes: " << dialog->substr(0, 120) << " ... "
        << dialog->substr(dialog->size() - std::min<std::size_t>(dialog->size(), 60));
    EXPECT_EQ(std::count(dialog, lines.end(), purged), LATER_LINES) << "a purge line came first";
}

}  // namespace
}  // namespace quorvant::test_support
