#include "platform/http/http_client.hpp"

#include "platform/http/proxy_env.hpp"

#include <curl/curl.h>

#include <pthread.h>

#include <future>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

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
        auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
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

constexpr std::size_t STOP = 0;  // any count other than the one given aborts the transfer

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
            return STOP;
        }
        exchange.head.status = status;
        exchange.head_complete = true;
        return STOP;
    }
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        const auto name = trim(line.substr(0, colon));
        const auto value = trim(line.substr(colon + 1));
        if (iequals(name, "location")) exchange.location_seen = true;
        exchange.head.headers.emplace_back(std::string(name), std::string(value));
    }
    return length;
}

std::size_t refuse_body(char*, std::size_t, std::size_t, void*) { return STOP; }

struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// One request from its start to its outcome; owns everything libcurl reads while it runs.
struct Transfer {
    std::unique_ptr<CURL, EasyCleanup> easy;
    std::string url;
    std::string body;
    std::unique_ptr<curl_slist, SlistCleanup> headers;
    Exchange exchange;
    char error_text[CURL_ERROR_SIZE] = {};
    HttpLimits limits;
    HttpCompletion done;

    std::expected<void, HttpError> configure() {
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
        headers.reset(raw_headers);

        CURL* handle = easy.get();
        exchange.easy = handle;
        exchange.max_redirects = limits.max_redirects;
        curl_easy_setopt(handle, CURLOPT_PRIVATE, this);
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.max_redirects);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(limits.connect_timeout.count()));
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(limits.total_timeout.count()));
        // Transfers share one multi handle, which would otherwise share connections, name
        // look-ups and TLS sessions between them; each client stands alone.
        curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(handle, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(handle, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        // A proxy's answer to CONNECT is not the server's head.
        curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, refuse_body);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
        if (const auto proxy = uppercase_http_proxy(url, read_process_env))
            curl_easy_setopt(handle, CURLOPT_PROXY, proxy->c_str());
        return {};
    }

    HttpOutcome outcome(CURLcode code) {
        if (exchange.head_complete) return std::move(exchange.head);
        if (exchange.too_many_redirects)
            return std::unexpected(HttpError{"too many redirects (more than " +
                                             std::to_string(limits.max_redirects) + ")"});
        std::string text = curl_easy_strerror(code);
        if (error_text[0] != '\0') {
            text += ": ";
            text += error_text;
        }
        return std::unexpected(HttpError{std::move(text)});
    }
};

// Every transfer of the process runs on one multi handle, driven by one thread that sleeps in
// curl_multi_poll while nothing happens. Any number of requests are in flight at once, each
// bounded by its own limits, and none holds a thread while it waits on the network; name
// look-ups run on libcurl's resolver threads. Created on first use and never destroyed, like the
// runtime: a transfer may still be running when the process ends.
class TransferLoop {
public:
    static std::expected<TransferLoop*, HttpError> instance() {
        static const std::expected<TransferLoop*, HttpError> loop = create();
        return loop;
    }

    void submit(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

private:
    explicit TransferLoop(CURLM* multi) : multi_(multi) {}

    static std::expected<TransferLoop*, HttpError> create() {
        init_curl_once();
        CURLM* multi = curl_multi_init();
        if (multi == nullptr)
            return std::unexpected(HttpError{"unable to create the transfer loop"});
        auto* loop = new TransferLoop(multi);
        try {
            std::thread([loop] { loop->run(); }).detach();
        } catch (const std::system_error& error) {
            curl_multi_cleanup(multi);
            delete loop;
            return std::unexpected(
                HttpError{std::string("unable to start the transfer loop: ") + error.what()});
        }
        return loop;
    }

    void run() {
        pthread_setname_np(pthread_self(), "quorvant-http");
        for (;;) {
            start_incoming();
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg == CURLMSG_DONE)
                    finish(message->easy_handle, message->data.result);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    void start_incoming() {
        std::vector<std::unique_ptr<Transfer>> starting;
        {
            std::lock_guard lock(mutex_);
            starting.swap(incoming_);
        }
        for (auto& transfer : starting) {
            const CURLMcode added = curl_multi_add_handle(multi_, transfer->easy.get());
            if (added != CURLM_OK) {
                complete(std::move(transfer),
                         std::unexpected(HttpError{curl_multi_strerror(added)}));
                continue;
            }
            transfer.release();  // owned by the multi handle until `finish`
        }
    }

    void finish(CURL* easy, CURLcode code) {
        char* slot = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &slot);
        std::unique_ptr<Transfer> transfer(reinterpret_cast<Transfer*>(slot));
        curl_multi_remove_handle(multi_, easy);
        HttpOutcome outcome = transfer->outcome(code);
        complete(std::move(transfer), std::move(outcome));
    }

    static void complete(std::unique_ptr<Transfer> transfer, HttpOutcome outcome) {
        HttpCompletion done = std::move(transfer->done);
        transfer.reset();
        done(std::move(outcome));
    }

    CURLM* multi_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> incoming_;
};

}  // namespace

void HttpClient::EasyCleanup::operator()(void* easy) const {
    curl_easy_cleanup(static_cast<CURL*>(easy));
}

std::expected<HttpClient, HttpError> HttpClient::create(HttpLimits limits) {
    init_curl_once();
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return std::unexpected(HttpError{"unable to create an HTTP transfer"});
    return HttpClient(easy, limits);
}

void HttpClient::post_json_async(std::string url, std::string json_body, HttpCompletion done) {
    auto transfer = std::make_unique<Transfer>();
    // The transfer takes this client's handle; a later request gets a fresh one.
    transfer->easy.reset(easy_ ? static_cast<CURL*>(easy_.release()) : curl_easy_init());
    if (!transfer->easy) {
        done(std::unexpected(HttpError{"unable to create an HTTP transfer"}));
        return;
    }
    transfer->url = std::move(url);
    transfer->body = std::move(json_body);
    transfer->limits = limits_;
    transfer->done = std::move(done);
    auto loop = TransferLoop::instance();
    if (!loop) {
        transfer->done(std::unexpected(loop.error()));
        return;
    }
    if (auto configured = transfer->configure(); !configured) {
        transfer->done(std::unexpected(configured.error()));
        return;
    }
    (*loop)->submit(std::move(transfer));
}

HttpOutcome HttpClient::post_json(const std::string& url, const std::string& json_body) {
    std::promise<HttpOutcome> finished;
    auto outcome = finished.get_future();
    post_json_async(url, json_body,
                    [&finished](HttpOutcome result) { finished.set_value(std::move(result)); });
    return outcome.get();
}

}  // namespace quorvant::platform
