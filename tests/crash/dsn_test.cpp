#include "platform/crash/dsn.hpp"

#include <gtest/gtest.h>

namespace quorvant::crash {
namespace {

struct Accepted {
    const char* text;
    const char* scheme;
    const char* key;
    const char* host;
    std::optional<std::uint16_t> port;
    const char* project;
    const char* envelope_url;
    const char* canonical;
};

TEST(DsnParse, AcceptsWellFormedDsns) {
    const Accepted cases[] = {
        {"https://5f3c9a0d27b84e61a9c0d4e7b2f81c36@o4508217736331264.ingest.us.sentry.io/"
         "4508217741574144",
         "https", "5f3c9a0d27b84e61a9c0d4e7b2f81c36", "o4508217736331264.ingest.us.sentry.io",
         std::nullopt, "4508217741574144",
         "https://o4508217736331264.ingest.us.sentry.io/api/4508217741574144/envelope/",
         "https://5f3c9a0d27b84e61a9c0d4e7b2f81c36@o4508217736331264.ingest.us.sentry.io/"
         "4508217741574144"},
        {"http://key@127.0.0.1:9000/42", "http", "key", "127.0.0.1", 9000, "42",
         "http://127.0.0.1:9000/api/42/envelope/", "http://key@127.0.0.1:9000/42"},
        {"https://key@errors.example.com/sentry/7", "https", "key", "errors.example.com",
         std::nullopt, "7", "https://errors.example.com/sentry/api/7/envelope/",
         "https://key@errors.example.com/sentry/7"},
        {"HTTPS://key@host/1", "https", "key", "host", std::nullopt, "1",
         "https://host/api/1/envelope/", "https://key@host/1"},
        {"http://key:secret@host/3", "http", "key", "host", std::nullopt, "3",
         "http://host/api/3/envelope/", "http://key@host/3"},
        {"http://key@[::1]:8080/5", "http", "key", "[::1]", 8080, "5",
         "http://[::1]:8080/api/5/envelope/", "http://key@[::1]:8080/5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto dsn = Dsn::parse(c.text);
        ASSERT_TRUE(dsn.has_value()) << dsn.error();
        EXPECT_EQ(dsn->scheme, c.scheme);
        EXPECT_EQ(dsn->public_key, c.key);
        EXPECT_EQ(dsn->host, c.host);
        EXPECT_EQ(dsn->port, c.port);
        EXPECT_EQ(dsn->project_id, c.project);
        EXPECT_EQ(dsn->envelope_url(), c.envelope_url);
        EXPECT_EQ(dsn->to_string(), c.canonical);
    }
}

TEST(DsnParse, RejectsWithTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "empty DSN"},
        {"not a dsn", "DSN contains white space or control characters"},
        {" https://key@host/1", "DSN contains white space or control characters"},
        {"https://key@host/1\n", "DSN contains white space or control characters"},
        {"key@host/1", "missing scheme"},
        {"ftp://key@host/1", "unsupported scheme \"ftp\""},
        {"https://host/1", "missing public key"},
        {"https://@host/1", "missing public key"},
        {"https://:secret@host/1", "missing public key"},
        {"https://ke,y@host/1", "invalid public key"},
        {"https://key@/1", "missing host"},
        {"https://key@:80/1", "missing host"},
        {"https://key@ho_st/1", "invalid host \"ho_st\""},
        {"https://key@[zz]/1", "invalid host \"[zz]\""},
        {"https://key@host:/1", "invalid port \"\""},
        {"https://key@host:0/1", "invalid port \"0\""},
        {"https://key@host:65536/1", "invalid port \"65536\""},
        {"https://key@host:http/1", "invalid port \"http\""},
        {"https://key@host", "missing project id"},
        {"https://key@host/", "missing project id"},
        {"https://key@host/1/", "missing project id"},
        {"https://key@host/abc", "project id \"abc\" is not numeric"},
        {"https://key@host/1a", "project id \"1a\" is not numeric"},
        {"https://key@host/1?x=1", "unexpected query or fragment"},
        {"https://key@host/1#top", "unexpected query or fragment"},
        {"https://key@host/a%20b/1", "invalid path \"/a%20b\""},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        const auto dsn = Dsn::parse(text);
        ASSERT_FALSE(dsn.has_value());
        EXPECT_EQ(dsn.error(), reason);
    }
}

TEST(DsnAuthHeader, NamesProtocolClientAndKey) {
    EXPECT_EQ(Dsn::parse("https://abc123@host/1")->auth_header(),
              "Sentry sentry_version=7, sentry_client=quorvant-crash/0.1.0, sentry_key=abc123");
    // The legacy secret travels only when the DSN carries one.
    EXPECT_EQ(Dsn::parse("https://abc123:s3cr3t@host/1")->auth_header(),
              "Sentry sentry_version=7, sentry_client=quorvant-crash/0.1.0, sentry_key=abc123, "
              "sentry_secret=s3cr3t");
}

}  // namespace
}  // namespace quorvant::crash
