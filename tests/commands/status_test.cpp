// Status queries, the pairing record and the vault flag, as the page receives them.

#include "app/status.hpp"
#include "app/flags.hpp"
#include "commands/memory_host.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvant {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// Expects the host to have answered at all and to have flagged the answer ok, with the JSON text
// printed on failure; when there is no answer it returns an empty string, so the caller's
// comparison fails instead of dereferencing an empty optional.
std::string ok_text(const std::optional<test_support::PageAnswer>& answer) {
    EXPECT_TRUE(answer.has_value());
    if (!answer) return {};
    EXPECT_TRUE(answer->ok) << answer->json_text;
    return answer->json_text;
}

// The two app flags are process-wide globals that keep their values between tests, so SetUp clears
// both before each test; the host starts with one hidden topmost window labelled hud.
class StatusCommands : public ::testing::Test {
protected:
    void SetUp() override {
        app::STREAMER_MODE = false;
        app::VAULT_MIRRORED = false;
    }
    test_support::MemoryHost host{{test_support::hidden_topmost_window("hud")}};
};

TEST_F(StatusCommands, DiscordIpcStatusIsTheFixedRecordWithTheEscapedPipe) {
    // The raw string holds the compact JSON text of the expected record, in which each backslash
    // of the pipe path is escaped as two.
    const std::string expected = R"({"connected":true,"socket_path":"\\\\.\\pipe\\discord-ipc-0"})";
    ::testing::internal::CaptureStdout();
    // Asking twice and expecting the same text each time shows that the record does not change
    // between calls.
    EXPECT_EQ(ok_text(host.invoke("get_discord_ipc_status")), expected);
    EXPECT_EQ(ok_text(host.invoke("get_discord_ipc_status")), expected);
    // Neither call may print anything to stdout.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The member names of a JSON object text in the order they appear, after checking that the
// text is compact JSON.
std::vector<std::string> member_order(const std::string& text, nlohmann::ordered_json& parsed) {
    parsed = nlohmann::ordered_json::parse(text);
    // ordered_json keeps members in insertion order, so dump() gives back the input only if the
    // text was compact and its members were not reordered.
    EXPECT_EQ(parsed.dump(), text);
    std::vector<std::string> keys;
    for (const auto& item : parsed.items()) keys.push_back(item.key());
    return keys;
}

// The same checks run with the hud window open and then again after it has been closed.
TEST_F(StatusCommands, IdlePresenceStatusHasTheSortedMembersAndAgreesWithItsThreshold) {
    // Answered with or without window `hud`.
    for (bool with_hud : {true, false}) {
        SCOPED_TRACE(with_hud ? "with hud" : "without hud");
        if (!with_hud) {
            host.backend().close_window("hud");
            // Draining after the close lets the host process it before the next invoke.
            host.drain();
        }
        ::testing::internal::CaptureStdout();
        const std::string text = ok_text(host.invoke("get_idle_presence_status", "{}", "ghost"));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        nlohmann::ordered_json status;
        // The expected member order is alphabetical.
        EXPECT_EQ(
            member_order(text, status),
            (std::vector<std::string>{"desktop_user_active", "idle_duration_ms", "threshold_ms"}));
        ASSERT_TRUE(status["desktop_user_active"].is_boolean()) << text;
        ASSERT_TRUE(status["idle_duration_ms"].is_number_unsigned()) << text;
        EXPECT_EQ(status["threshold_ms"], 180000u);
        // The activity flag must agree with the idle time and the threshold; an idle time of
        // 179999 ms gives true, and 180000 ms gives false.
        EXPECT_EQ(status["desktop_user_active"].get<bool>(),
                  status["idle_duration_ms"].get<std::uint64_t>() < 180000u)
            << text;
    }
}

TEST_F(StatusCommands, PairingSessionKeepsItsFieldOrderAndFormats) {
    using ::testing::MatchesRegex;
    // Taken in milliseconds before any session is made, so every stamp the sessions carry must be
    // at least this value.
    const auto before =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count();
    std::vector<std::string> codes;
    for (int i = 0; i < 2; ++i) {
        ::testing::internal::CaptureStdout();
        const std::string text = ok_text(host.invoke("generate_pairing_qr_session"));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        nlohmann::ordered_json session;
        ASSERT_EQ(member_order(text, session),
                  (std::vector<std::string>{"session_id", "pairing_code", "public_key_hex",
                                            "expires_at"}))
            << text;
        const auto session_id = session["session_id"].get<std::string>();
        const auto code = session["pairing_code"].get<std::string>();
        const auto key = session["public_key_hex"].get<std::string>();
        // The regexes require exactly 13 trailing digits, so substr(size - 13) below takes the
        // whole stamp and nothing else.
        ASSERT_THAT(session_id, MatchesRegex("desktop-session-[0-9]{13}"));
        ASSERT_THAT(code, MatchesRegex("[0-9]{3}-[0-9]{3}"));
        ASSERT_THAT(key, MatchesRegex("ecdh_pubkey_[0-9]{13}"));
        EXPECT_TRUE(session["expires_at"].is_number_unsigned());
        EXPECT_EQ(session["expires_at"], 300u);
        const auto first = std::stoll(session_id.substr(session_id.size() - 13));
        const auto second = std::stoll(key.substr(key.size() - 13));
        EXPECT_GE(first, before);
        // The key's stamp may not be earlier than the session id's stamp, which fits two clock
        // readings taken in that order.
        EXPECT_GE(second, first);
        codes.push_back(code);
    }
    // The two sessions must carry the same pairing code.
    EXPECT_EQ(codes[0], codes[1]);
}

// A clock reading given as an offset from the epoch, and the decimal text expected for it.
struct MillisCase {
    Clock::duration since_epoch;
    std::string expected;
};

TEST(EpochMillis, WholeMillisecondsSinceTheEpochInPlainDecimal) {
    // Sub-millisecond parts are dropped rather than rounded, so 999999 ns gives "0" and 1999999 ns
    // gives "1"; the large values must come out in full decimal, with no rounding and no exponent.
    const std::vector<MillisCase> cases = {
        {0ns, "0"},
        {999'999ns, "0"},
        {1ms, "1"},
        {1'999'999ns, "1"},
        {std::chrono::nanoseconds(1'000'000'000'123'456'789), "1000000000123"},
        {std::chrono::nanoseconds(1'700'000'000'999'999'999), "1700000000999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto text =
            app::epoch_millis_string([&c] { return Clock::time_point(c.since_epoch); });
        ASSERT_TRUE(text.has_value()) << text.error();
        EXPECT_EQ(*text, c.expected);
    }
}

// A reading even 1 ns before the epoch must produce an error with a non-empty message, never a
// number.
TEST(EpochMillis, AClockBeforeTheEpochIsAnErrorNotAWrappedNumber) {
    for (Clock::duration before :
         {Clock::duration(-1ns), Clock::duration(-1ms), Clock::duration(-86'400s)}) {
        const auto text = app::epoch_millis_string([before] { return Clock::time_point(before); });
        // The streamed *text is evaluated only when the assertion fails, which means text holds a
        // value, so the dereference is valid.
        ASSERT_FALSE(text.has_value()) << *text;
        EXPECT_FALSE(text.error().empty());
    }
}

// The clock function is called exactly twice: the first reading (…123 ms) stamps session_id and
// the second (…125 ms) stamps public_key_hex.
TEST(PairingSession, BothStampsComeFromTheirOwnClockReading) {
    std::vector<Clock::time_point> readings = {Clock::time_point(1'700'000'000'123ms),
                                               Clock::time_point(1'700'000'000'125ms)};
    std::size_t next = 0;
    // readings.at throws if the clock is read a third time.
    const auto session = app::generate_pairing_qr_session([&] { return readings.at(next++); });
    ASSERT_TRUE(session.has_value()) << session.error();
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(app::to_ordered_json(*session).dump(),
              R"({"session_id":"desktop-session-1700000000123","pairing_code":")" +
                  session->pairing_code +
                  R"(","public_key_hex":"ecdh_pubkey_1700000000125","expires_at":300})");
    EXPECT_THAT(session->pairing_code, ::testing::MatchesRegex("[0-9]{3}-[0-9]{3}"));
}

// Both the all-negative clock and a clock that goes back across the epoch between readings must
// produce an error; the error text must match what epoch_millis_string reports for the last
// reading.
TEST(PairingSession, AClockBeforeTheEpochAnswersAnErrorInsteadOfARecord) {
    const std::vector<std::vector<Clock::time_point>> clocks = {
        {Clock::time_point(-5s), Clock::time_point(-5s)},
        // Set back across the epoch between the two readings.
        {Clock::time_point(3ms), Clock::time_point(-2ms)},
    };
    for (const auto& readings : clocks) {
        std::size_t next = 0;
        const auto session = app::generate_pairing_qr_session([&] { return readings.at(next++); });
        // session->session_id is evaluated only on failure, which means session holds a value.
        ASSERT_FALSE(session.has_value()) << session->session_id;
        const auto last = readings.back();
        EXPECT_EQ(session.error(), app::epoch_millis_string([last] { return last; }).error());
    }
}

// One command sent to the host, with its request body, the exact answer text expected and the
// exact stdout expected.
struct VaultStep {
    std::string command;
    std::string body;
    std::string answer;
    std::string printed;
};

// The steps run in order against one host: the flag starts false because SetUp cleared it; any
// snapshot sets it, including an empty payload and a 100000-character payload, and each snapshot
// prints the mirrored line; a purge clears it and prints its line; a second purge still succeeds
// and prints the same line.
TEST_F(StatusCommands, VaultFlagFollowsSnapshotsAndPurges) {
    const std::string mirrored =
        "[Quorvant Desktop] Mirrored phone encrypted vault in volatile RAM (0 disk writes).\n";
    const std::string purged = "[Quorvant Desktop] Volatile in-memory vault purged.\n";
    const std::string long_payload =
        nlohmann::json{{"encryptedPayload", std::string(100'000, 'Q')}}.dump();
    const std::vector<VaultStep> steps = {
        {"is_vault_paired", "{}", "false", ""},
        {"receive_phone_vault_snapshot", R"({"encryptedPayload":"c2VjcmV0LXZhdWx0"})", "true",
         mirrored},
        {"is_vault_paired", "{}", "true", ""},
        {"receive_phone_vault_snapshot", R"({"encryptedPayload":""})", "true", mirrored},
        {"receive_phone_vault_snapshot", long_payload, "true", mirrored},
        {"is_vault_paired", "{}", "true", ""},
        {"purge_volatile_memory", "{}", "true", purged},
        {"is_vault_paired", "{}", "false", ""},
        {"purge_volatile_memory", "{}", "true", purged},
        {"is_vault_paired", "{}", "false", ""},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Steps are numbered from 1 in the trace.
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + steps[i].command);
        ::testing::internal::CaptureStdout();
        const std::string text = ok_text(host.invoke(steps[i].command, steps[i].body));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), steps[i].printed);
        EXPECT_EQ(text, steps[i].answer);
    }
}

}  // namespace
}  // namespace quorvant
