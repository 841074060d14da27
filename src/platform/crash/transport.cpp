#include "platform/crash/transport.hpp"

#include "platform/crash/envelope.hpp"
#include "platform/log.hpp"

#include <curl/curl.h>
#include <pthread.h>
#include <strings.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

namespace quorvant::crash {

using Clock = std::chrono::steady_clock;

struct Transport::State {
    explicit State(TransportConfig c) : config(std::move(c)), multi(curl_multi_init()) {}
    ~State() {
        if (multi != nullptr) curl_multi_cleanup(multi);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    const TransportConfig config;
    // Created here and released with the last owner, so waking it is safe from any thread
    // for as long as anyone can still reach it.
    CURLM* const multi;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    bool busy = false;
    bool closing = false;
    bool thread_done = false;
    Clock::time_point paused_until{};
    std::atomic<bool> abort{false};
};

void debug_line(bool enabled, const std::string& line) {
    if (enabled) platform::write_stderr_line("[quorvant-crash] " + line);
}

namespace {

constexpr auto JOIN_GRACE = std::chrono::milliseconds(100);
constexpr auto DEFAULT_RETRY_AFTER = std::chrono::seconds(60);

void debug(const Transport::State& state, const std::string& line) {
    debug_line(state.config.debug, line);
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

struct Response {
    std::optional<std::chrono::seconds> retry_after;
};

size_t read_header(char* data, size_t size, size_t count, void* user) {
    const std::string_view line(data, size * count);
    constexpr std::string_view NAME = "retry-after:";
    if (line.size() > NAME.size() && ::strncasecmp(line.data(), NAME.data(), NAME.size()) == 0) {
        std::string_view value = line.substr(NAME.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        unsigned long seconds = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (ec == std::errc{} && ptr != value.data())
            static_cast<Response*>(user)->retry_after = std::chrono::seconds(seconds);
    }
    return size * count;
}

void post(Transport::State& state, const std::string& envelope) {
    const auto& config = state.config;
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return;
    curl_slist* headers = nullptr;
    const std::string auth = "X-Sentry-Auth: " + config.auth_header;
    const std::string type = "Content-Type: " + std::string(ENVELOPE_CONTENT_TYPE);
    headers = curl_slist_append(headers, auth.c_str());
    headers = curl_slist_append(headers, type.c_str());
    // No "100-continue" round trip: it costs a second against a collector that ignores it.
    headers = curl_slist_append(headers, "Expect:");

    Response response;
    const long timeout = static_cast<long>(config.request_timeout.count());
    curl_easy_setopt(easy, CURLOPT_URL, config.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, envelope.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, config.user_agent.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout, 10000L));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // An empty proxy also keeps libcurl from picking one up from the environment on its own.
    curl_easy_setopt(easy, CURLOPT_PROXY, config.proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, config.verify_tls ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, config.verify_tls ? 2L : 0L);
    // An abandoned name look-up must not be waited for when the handle goes away.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard_body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, read_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &response);

    curl_multi_add_handle(state.multi, easy);
    int running = 1;
    while (!state.abort.load()) {
        if (curl_multi_perform(state.multi, &running) != CURLM_OK || running == 0) break;
        curl_multi_poll(state.multi, nullptr, 0, 1000, nullptr);
    }
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(state.multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(state.multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);

    if (result != CURLE_OK) {
        debug(state, std::string("sending failed: ") + curl_easy_strerror(result));
    } else if (status == 429) {
        const auto pause = response.retry_after.value_or(DEFAULT_RETRY_AFTER);
        std::lock_guard lock(state.mutex);
        state.paused_until = Clock::now() + pause;
        debug(state,
              "collector is rate limiting; pausing for " + std::to_string(pause.count()) + " s");
    } else if (status < 200 || status >= 300) {
        debug(state, "collector answered status " + std::to_string(status));
    } else {
        debug(state, "envelope sent");
    }
}

void run(const std::shared_ptr<Transport::State>& state) {
    pthread_setname_np(pthread_self(), "crash-sender");
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(
            lock, [&] { return state->abort.load() || state->closing || !state->queue.empty(); });
        if (state->abort.load() || state->queue.empty()) break;
        std::string envelope = std::move(state->queue.front());
        state->queue.pop_front();
        state->busy = true;
        lock.unlock();
        post(*state, envelope);
        lock.lock();
        state->busy = false;
        state->changed.notify_all();
    }
    state->thread_done = true;
    state->changed.notify_all();
}

}  // namespace

Transport::Transport(TransportConfig config) {
    global_init();
    state_ = std::make_shared<State>(std::move(config));
    thread_ = std::thread([state = state_] { run(state); });
}

Transport::~Transport() { close(std::chrono::milliseconds(0)); }

bool Transport::send(std::string envelope) {
    std::lock_guard lock(state_->mutex);
    if (state_->closing || state_->abort.load()) return false;
    if (Clock::now() < state_->paused_until) {
        debug(*state_, "envelope dropped: collector asked for a pause");
        return false;
    }
    if (state_->queue.size() >= state_->config.max_queue) {
        debug(*state_, "envelope dropped: queue full");
        return false;
    }
    state_->queue.push_back(std::move(envelope));
    state_->changed.notify_all();
    return true;
}

bool Transport::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] {
        return state_->thread_done || (state_->queue.empty() && !state_->busy);
    });
}

void Transport::close(std::chrono::milliseconds timeout) {
    if (!thread_.joinable()) return;
    const auto deadline = Clock::now() + timeout;
    bool done = false;
    {
        std::unique_lock lock(state_->mutex);
        state_->closing = true;
        state_->changed.notify_all();
        state_->changed.wait_until(lock, deadline, [&] {
            return state_->thread_done || (state_->queue.empty() && !state_->busy);
        });
        if (!state_->queue.empty() || state_->busy)
            debug(*state_, "shutdown timeout reached; unsent envelopes dropped");
        state_->abort = true;
        state_->queue.clear();
        state_->changed.notify_all();
    }
    curl_multi_wakeup(state_->multi);
    {
        std::unique_lock lock(state_->mutex);
        done = state_->changed.wait_for(lock, JOIN_GRACE, [&] { return state_->thread_done; });
    }
    // A thread stuck past the grace keeps its own reference to the state and ends on its own.
    if (done)
        thread_.join();
    else
        thread_.detach();
}

}  // namespace quorvant::crash
