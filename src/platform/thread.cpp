#include "platform/thread.hpp"

#include <cstring>
#include <exception>
#include <memory>
#include <utility>

namespace quorvant::platform {
namespace {

struct Start {
    std::string name;
    std::function<void()> body;
};

void* thread_main(void* raw) {
    std::unique_ptr<Start> start(static_cast<Start*>(raw));
    // The kernel keeps at most 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
    start->body();
    return nullptr;
}

}  // namespace

std::expected<SizedThread, std::string> SizedThread::start(std::string name,
                                                           std::size_t stack_bytes,
                                                           std::function<void()> body) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    auto start = std::make_unique<Start>(Start{std::move(name), std::move(body)});
    SizedThread thread;
    if (error == 0) error = pthread_create(&thread.thread_, &attributes, thread_main, start.get());
    pthread_attr_destroy(&attributes);
    if (error != 0)
        return std::unexpected(std::string(std::strerror(error)) + " (os error " +
                               std::to_string(error) + ")");
    start.release();
    thread.joinable_ = true;
    return thread;
}

SizedThread::SizedThread(SizedThread&& other) noexcept
    : thread_(other.thread_), joinable_(std::exchange(other.joinable_, false)) {}

SizedThread::~SizedThread() {
    if (joinable_) std::terminate();
}

void SizedThread::join() {
    if (!joinable_) return;
    pthread_join(thread_, nullptr);
    joinable_ = false;
}

}  // namespace quorvant::platform
