#include "platform/crash/envelope.hpp"
#include "platform/crash/timestamp.hpp"

#include <gtest/gtest.h>

namespace quorvant::crash {
namespace {

using nlohmann::json;

TEST(Envelope, IsHeaderItemHeaderAndPayloadLines) {
    Event event;
    event.event_id = "0123456789abcdef0123456789abcdef";
    event.message = "h\xC3\xA9llo";  // "héllo": 6 bytes, 5 characters
    event.exceptions.push_back(
        ExceptionValue{.type = "FatalError",
                       .value = "boom",
                       .module = std::nullopt,
                       .stacktrace = nullptr,
                       .mechanism = {{"type", "fatal_error"}, {"handled", false}}});
    event.other = {{"level", "fatal"}};

    const auto dsn = Dsn::parse("https://key@host/1");
    ASSERT_TRUE(dsn);
    const std::string payload =
        R"({"event_id":"0123456789abcdef0123456789abcdef",)"
        R"("exception":{"values":[{"mechanism":{"handled":false,"type":"fatal_error"},)"
        R"("type":"FatalError","value":"boom"}]},"level":"fatal","message":"h)"
        "\xC3\xA9"
        R"(llo"})";
    const std::string expected =
        R"({"dsn":"https://key@host/1","event_id":"0123456789abcdef0123456789abcdef",)"
        R"("sdk":{"name":"quorvant-crash","version":"0.1.0"},"sent_at":"2025-01-02T03:04:05.006Z"})"
        "\n"
        R"({"length":195,"type":"event"})"
        "\n" +
        payload + "\n";
    EXPECT_EQ(make_envelope(event, *dsn, "2025-01-02T03:04:05.006Z"), expected);
}

TEST(Envelope, InvalidUtf8IsReplacedNotThrown) {
    Event event;
    event.event_id = "0123456789abcdef0123456789abcdef";
    event.message = "bad \xFF byte";
    const auto dsn = Dsn::parse("https://key@host/1");
    const std::string envelope = make_envelope(event, *dsn, "2025-01-02T03:04:05.006Z");
    const auto payload = envelope.substr(envelope.find('\n', envelope.find('\n') + 1) + 1);
    EXPECT_EQ(json::parse(payload)["message"], "bad \xEF\xBF\xBD byte");
}

TEST(EventJson, TypedMembersWinOverStaleCopies) {
    Event event;
    event.event_id = "ffffffffffffffffffffffffffffffff";
    event.message = "scrubbed";
    ExceptionValue without_value;
    without_value.type = "E";
    event.exceptions.push_back(without_value);
    event.other = {{"message", "unscrubbed"},
                   {"exception", {{"values", json::array({{{"value", "unscrubbed"}}})}}},
                   {"tags", {{"k", "v"}}}};

    const json out = to_json(event);
    EXPECT_EQ(out["message"], "scrubbed");
    EXPECT_EQ(out["exception"]["values"], json::array({{{"type", "E"}}}));
    EXPECT_EQ(out["tags"]["k"], "v");

    Event bare;
    bare.event_id = "ffffffffffffffffffffffffffffffff";
    bare.other = {{"message", "stale"}};
    EXPECT_EQ(to_json(bare), json({{"event_id", "ffffffffffffffffffffffffffffffff"}}));
}

TEST(Timestamp, IsUtcWithMilliseconds) {
    using namespace std::chrono;
    const sys_days day = year{2025} / January / 2;
    EXPECT_EQ(format_timestamp(day + hours(3) + minutes(4) + seconds(5) + milliseconds(6)),
              "2025-01-02T03:04:05.006Z");
    EXPECT_EQ(format_timestamp(sys_days(year{1969} / December / 31) + hours(23) + minutes(59) +
                               seconds(59) + milliseconds(999)),
              "1969-12-31T23:59:59.999Z");
}

}  // namespace
}  // namespace quorvant::crash
