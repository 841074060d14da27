#include "platform/http/http_client.hpp"

#include "platform/http/proxy_env.hpp"

#include <curl/curl.h>

#include <mutex>
#include <string_view>

namespace quorvant::platform {
namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Follows the heads that arrive during one exchange and stops the transfer at the end of the
// final one, so the body is never read.
struct Exchange {
    CURL* easy = nullptr;
    long max_redirects = 0;
    long redirects = 0;
    bool location_seen = false;
    bool head_complete = false;
    bool too_many_redirects = false;
    HttpResponseHead head;
};

constexpr std::size_t kStop = 0;  // any count other than the one given aborts the transfer

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    const std::string_view line = trim(std::string_view(data, length));

    if (line.starts_with("HTTP/")) {
        exchange.head = {};
        exchange.location_seen = false;
        return length;
    }
    if (line.empty()) {
        long status = 0;
        curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 100 && status < 200) return length;  // an interim head; the real one follows
        if (status >= 300 && status < 400 && exchange.location_seen) {
            if (exchange.redirects < exchange.max_redirects) {
                ++exchange.redirects;  // libcurl follows it
                return length;
            }
            exchange.too_many_redirects = true;
            return kStop;
        }
        exchange.head.status = status;
        exchange.head_complete = true;
        return kStop;
    }
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        const auto name = trim(line.substr(0, colon));
        const auto value = trim(line.substr(colon + 1));
        if (iequals(name, "location")) exchange.location_seen = true;
        exchange.head.headers.emplace_back(std::string(name), std::string(value));
    }
    return length;
}

std::size_t refuse_body(char*, std::size_t, std::size_t, void*) { return kStop; }

struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

void HttpClient::EasyCleanup::operator()(void* easy) const { curl_easy_cleanup(static_cast<CURL*>(easy)); }

std::expected<HttpClient, HttpError> HttpClient::create(HttpLimits limits) {
    init_curl_once();
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return std::unexpected(HttpError{"unable to create an HTTP transfer"});
    return HttpClient(easy, limits);
}

HttpOutcome HttpClient::post_json(const std::string& url, const std::string& json_body) {
    CURL* easy = static_cast<CURL*>(easy_.get());
    curl_easy_reset(easy);

    curl_slist* raw_headers = nullptr;
    for (const char* header : {"Content-Type: application/json", "Accept: */*",
                               // a small report never waits for "100 Continue"
                               "Expect:"}) {
        curl_slist* grown = curl_slist_append(raw_headers, header);
        if (grown == nullptr) {
            curl_slist_free_all(raw_headers);
            return std::unexpected(HttpError{"out of memory building the request headers"});
        }
        raw_headers = grown;
    }
    std::unique_ptr<curl_slist, SlistCleanup> headers(raw_headers);

    Exchange exchange;
    exchange.easy = easy;
    exchange.max_redirects = limits_.max_redirects;
    char error_text[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, json_body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits_.max_redirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect_timeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.total_timeout.count()));
    // A proxy's answer to CONNECT is not the server's head.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, refuse_body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
    const auto proxy = uppercase_http_proxy(url, read_process_env);
    if (proxy) curl_easy_setopt(easy, CURLOPT_PROXY, proxy->c_str());

    const CURLcode code = curl_easy_perform(easy);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

    if (exchange.head_complete) return std::move(exchange.head);
    if (exchange.too_many_redirects)
        return std::unexpected(HttpError{"too many redirects (more than " +
                                         std::to_string(limits_.max_redirects) + ")"});
    std::string text = curl_easy_strerror(code);
    if (error_text[0] != '\0') {
        text += ": ";
        text += error_text;
    }
    return std::unexpected(HttpError{std::move(text)});
}

}  // namespace quorvant::platform
