#include "framework/runtime.hpp"

#include "platform/fatal.hpp"

#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <pthread.h>

#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvant::framework {
namespace {

// Blocking jobs may wait on the network for a long time, so the pool is wide; idle threads
// leave after a while so a quiet process keeps few of them.
constexpr std::size_t MAX_BLOCKING_THREADS = 64;
constexpr auto BLOCKING_KEEP_ALIVE = std::chrono::seconds(10);

void name_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

class BlockingPool {
public:
    void submit(std::move_only_function<void()> job) {
        std::unique_lock lock(mutex_);
        jobs_.push_back(std::move(job));
        // More queued jobs than waiting threads: nobody would pick this one up soon.
        if (jobs_.size() > idle_ && threads_ < MAX_BLOCKING_THREADS) {
            try {
                std::thread([this] { serve(); }).detach();
                ++threads_;
            } catch (const std::system_error& error) {
                if (threads_ == 0) {
                    lock.unlock();
                    platform::report_fatal(std::string("unable to start a blocking thread: ") +
                                           error.what());
                    std::abort();
                }
            }
        }
        wake_.notify_one();
    }

private:
    void serve() {
        name_thread("quorvant-block");
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!jobs_.empty()) {
                auto job = std::move(jobs_.front());
                jobs_.pop_front();
                lock.unlock();
                job();
                job = nullptr;  // the job's captures go before the lock is taken again
                lock.lock();
                continue;
            }
            ++idle_;
            const bool woken =
                wake_.wait_for(lock, BLOCKING_KEEP_ALIVE, [this] { return !jobs_.empty(); });
            --idle_;
            if (!woken) {
                --threads_;
                return;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::move_only_function<void()>> jobs_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
};

class Runtime {
public:
    explicit Runtime(std::size_t workers)
        : context_(static_cast<int>(workers)), guard_(asio::make_work_guard(context_)) {
        for (std::size_t i = 0; i < workers; ++i) {
            std::thread([this] {
                name_thread("quorvant-worker");
                context_.run();
            }).detach();
        }
    }

    asio::any_io_executor executor() { return context_.get_executor(); }
    BlockingPool& blocking() { return blocking_; }

private:
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    BlockingPool blocking_;
};

// Created on first use and deliberately never destroyed: detached tasks and pool threads live
// until the process ends, and nothing may join them on the way out.
Runtime& runtime() {
    static Runtime* const instance = [] {
        const char* setting = std::getenv(std::string(WORKER_THREADS_VARIABLE).c_str());
        const auto workers =
            worker_thread_count(setting ? std::optional<std::string_view>(setting) : std::nullopt,
                                std::thread::hardware_concurrency());
        return new Runtime(workers);
    }();
    return *instance;
}

}  // namespace

std::size_t worker_thread_count(std::optional<std::string_view> setting, std::size_t logical) {
    if (setting) {
        std::size_t value = 0;
        const auto* first = setting->data();
        const auto* last = first + setting->size();
        const auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc() && end == last && value > 0) return value;
    }
    return logical > 0 ? logical : 1;
}

void spawn(asio::awaitable<void> task) {
    asio::co_spawn(runtime().executor(), std::move(task), [](std::exception_ptr error) {
        if (!error) return;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            platform::report_fatal(std::string("a runtime task ended with an exception: ") +
                                   e.what());
        } catch (...) {
            platform::report_fatal("a runtime task ended with an unknown exception");
        }
    });
}

void submit_blocking(std::move_only_function<void()> job) {
    runtime().blocking().submit(std::move(job));
}

}  // namespace quorvant::framework
