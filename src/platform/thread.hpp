#pragma once
// A named thread with a stack of a chosen size, which std::thread cannot ask for.

#include <pthread.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace quorvant::platform {

class SizedThread {
public:
    // Starts `body` on a new thread; the error is the system's reason when it cannot start.
    static std::expected<SizedThread, std::string> start(std::string name, std::size_t stack_bytes,
                                                         std::function<void()> body);
    SizedThread(SizedThread&& other) noexcept;
    SizedThread& operator=(SizedThread&&) = delete;
    ~SizedThread();

    void join();

private:
    SizedThread() = default;
    pthread_t thread_{};
    bool joinable_ = false;
};

}  // namespace quorvant::platform
