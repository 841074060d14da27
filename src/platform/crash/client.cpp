#include "platform/crash/client.hpp"

#include "platform/crash/client_name.hpp"
#include "platform/crash/dsn.hpp"
#include "platform/crash/envelope.hpp"
#include "platform/crash/stacktrace.hpp"
#include "platform/crash/system_contexts.hpp"
#include "platform/crash/timestamp.hpp"
#include "platform/crash/transport.hpp"
#include "platform/fatal.hpp"

#include <cxxabi.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <random>

namespace quorvant::crash {
namespace {

using nlohmann::json;

std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string first_env(const char* upper, const char* lower) {
    std::string value = env_text(upper);
    return value.empty() ? env_text(lower) : value;
}

bool tls_verification_from_env() {
    std::string value = env_text("SSL_VERIFY");
    for (auto& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value != "0" && value != "false";
}

}  // namespace

class Client {
public:
    Client(Dsn dsn, Options options)
        : dsn_(std::move(dsn)),
          options_(std::move(options)),
          environment_(env_text("SENTRY_ENVIRONMENT")),
          contexts_(system_contexts()),
          rng_(std::random_device{}()),
          transport_(TransportConfig{
              .url = dsn_.envelope_url(),
              .auth_header = dsn_.auth_header(),
              .user_agent = std::string(CLIENT_USER_AGENT),
              .proxy = dsn_.scheme == "https" ? first_env("HTTPS_PROXY", "https_proxy")
                                              : first_env("HTTP_PROXY", "http_proxy"),
              .verify_tls = tls_verification_from_env(),
              .debug = options_.debug,
          }) {
        if (environment_.empty()) environment_ = "production";
    }

    const Options& options() const { return options_; }

    void add_breadcrumb(std::string category, std::string message) {
        if (options_.max_breadcrumbs == 0) return;
        json crumb = {{"timestamp", format_timestamp(std::chrono::system_clock::now())},
                      {"type", "default"},
                      {"level", "info"},
                      {"category", std::move(category)},
                      {"message", std::move(message)}};
        std::lock_guard lock(mutex_);
        breadcrumbs_.push_back(std::move(crumb));
        while (breadcrumbs_.size() > options_.max_breadcrumbs) breadcrumbs_.pop_front();
    }

    void capture(Event event) {
        if (!sampled()) return;
        complete(event);
        if (options_.before_send) {
            // A throwing hook drops the event: sending it unfiltered could leak what the hook
            // exists to remove.
            try {
                auto kept = options_.before_send(std::move(event));
                if (!kept) return;
                event = std::move(*kept);
            } catch (...) {
                debug("before_send failed; event dropped");
                return;
            }
        }
        transport_.send(
            make_envelope(event, dsn_, format_timestamp(std::chrono::system_clock::now())));
    }

    bool flush(std::chrono::milliseconds timeout) { return transport_.flush(timeout); }
    void close() { transport_.close(options_.shutdown_timeout); }

    void debug(const std::string& line) const { debug_line(options_.debug, line); }

private:
    std::string new_event_id() {
        std::lock_guard lock(mutex_);
        std::uniform_int_distribution<unsigned> nibble(0, 15);
        std::string id(32, '0');
        for (auto& c : id) c = "0123456789abcdef"[nibble(rng_)];
        id[12] = '4';                       // UUID version 4
        id[16] = "89ab"[nibble(rng_) & 3];  // RFC 4122 variant
        return id;
    }

    bool sampled() {
        if (options_.sample_rate >= 1.0) return true;
        std::lock_guard lock(mutex_);
        return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < options_.sample_rate;
    }

    void complete(Event& event) {
        if (event.event_id.empty()) event.event_id = new_event_id();
        auto& other = event.other;
        if (!other.is_object()) other = json::object();
        auto set_default = [&](const char* key, json value) {
            if (!other.contains(key)) other[key] = std::move(value);
        };
        set_default("timestamp", format_timestamp(std::chrono::system_clock::now()));
        set_default("platform", "native");
        set_default("level", "error");
        set_default("environment", environment_);
        if (!options_.release.empty()) set_default("release", options_.release);
        set_default("sdk", {{"name", CLIENT_NAME}, {"version", CLIENT_VERSION}});
        auto& contexts = other["contexts"];
        if (!contexts.is_object()) contexts = json::object();
        for (const auto& [name, value] : contexts_.items()) {
            if (contexts.contains(name)) continue;
            contexts[name] = value;
            if (name == "device")
                if (auto free = free_memory_bytes()) contexts[name]["free_memory"] = *free;
        }
        std::lock_guard lock(mutex_);
        if (!breadcrumbs_.empty() && !other.contains("breadcrumbs"))
            other["breadcrumbs"] = {
                {"values", json(std::vector<json>(breadcrumbs_.begin(), breadcrumbs_.end()))}};
    }

    const Dsn dsn_;
    const Options options_;
    std::string environment_;
    const json contexts_;
    std::mutex mutex_;
    std::deque<json> breadcrumbs_;
    std::mt19937_64 rng_;
    Transport transport_;
};

namespace {

std::mutex& bound_mutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Client>& bound_slot() {
    static std::shared_ptr<Client> client;
    return client;
}

std::shared_ptr<Client> bound_client() {
    std::lock_guard lock(bound_mutex());
    return bound_slot();
}

// Handlers are installed once per process and always ask for the bound client, so a second
// `init` neither stacks a second capture nor loses the chain.
std::mutex& handler_mutex() {
    static std::mutex m;
    return m;
}
platform::FatalHook displaced_fatal_hook;
std::terminate_handler displaced_terminate = nullptr;

json current_thread(const std::string& name) {
    return {{"values", json::array({{{"id", static_cast<long long>(::syscall(SYS_gettid))},
                                     {"name", name},
                                     {"crashed", true},
                                     {"current", true}}})}};
}

Event fatal_event(std::string type, std::string value, const char* mechanism,
                  const std::string& thread_name) {
    Event event;
    // Leaves out this helper and the handler that called it.
    event.exceptions.push_back(ExceptionValue{
        .type = std::move(type),
        .value = std::move(value),
        .module = std::nullopt,
        .stacktrace = capture_stacktrace(2),
        .mechanism = {{"type", mechanism}, {"handled", false}},
    });
    event.other["level"] = "fatal";
    event.other["threads"] = current_thread(thread_name);
    return event;
}

void on_fatal(const platform::FatalInfo& info) {
    if (auto client = bound_client()) {
        try {
            client->capture(
                fatal_event("FatalError", info.message, "fatal_error", info.thread_name));
        } catch (...) {
            // The report below must still be written.
        }
    }
    platform::FatalHook next;
    {
        std::lock_guard lock(handler_mutex());
        next = displaced_fatal_hook;
    }
    if (next) next(info);
}

[[noreturn]] void on_terminate() {
    if (auto client = bound_client()) {
        try {
            std::string type = "std::terminate";
            std::string value = "terminate called without an active exception";
            bool reported = false;
            if (std::exception_ptr current = std::current_exception()) {
                if (const std::type_info* info = abi::__cxa_current_exception_type())
                    type = demangled(info->name());
                try {
                    std::rethrow_exception(current);
                } catch (const platform::FatalError&) {
                    reported = true;  // the fatal hook captured it when it was raised
                } catch (const std::exception& error) {
                    value = error.what();
                } catch (...) {
                    value = "terminate called after throwing an exception of type " + type;
                }
            }
            if (!reported)
                client->capture(
                    fatal_event(type, value, "terminate", platform::current_thread_name()));
            // The process aborts right after this handler, so nobody else will flush.
            client->flush(client->options().shutdown_timeout);
        } catch (...) {
        }
    }
    std::terminate_handler next;
    {
        std::lock_guard lock(handler_mutex());
        next = displaced_terminate;
    }
    if (next != nullptr) next();
    std::abort();
}

void install_handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::lock_guard lock(handler_mutex());
        displaced_fatal_hook = platform::set_fatal_hook(on_fatal);
        displaced_terminate = std::set_terminate(on_terminate);
    });
}

}  // namespace

Guard::Guard(std::shared_ptr<Client> client) : client_(std::move(client)) {}

Guard::Guard(Guard&& other) noexcept : client_(std::move(other.client_)) {}

Guard& Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        close();
        client_ = std::move(other.client_);
    }
    return *this;
}

Guard::~Guard() { close(); }

void Guard::close() noexcept {
    if (!client_) return;
    {
        std::lock_guard lock(bound_mutex());
        if (bound_slot() == client_) bound_slot().reset();
    }
    client_->close();
    client_.reset();
}

std::expected<Guard, std::string> init(std::string_view dsn_text, Options options) {
    auto dsn = Dsn::parse(dsn_text);
    if (!dsn) return std::unexpected(dsn.error());
    auto client = std::make_shared<Client>(std::move(*dsn), std::move(options));
    client->debug("crash reporting enabled");
    {
        std::lock_guard lock(bound_mutex());
        bound_slot() = client;
    }
    install_handlers();
    return Guard(std::move(client));
}

void add_breadcrumb(std::string category, std::string message) {
    if (auto client = bound_client())
        client->add_breadcrumb(std::move(category), std::move(message));
}

void capture_message(std::string message, std::string level) {
    auto client = bound_client();
    if (!client) return;
    Event event;
    event.message = std::move(message);
    event.other["level"] = std::move(level);
    client->capture(std::move(event));
}

bool flush(std::chrono::milliseconds timeout) {
    auto client = bound_client();
    return !client || client->flush(timeout);
}

}  // namespace quorvant::crash
