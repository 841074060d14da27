#include "framework/memory_backend.hpp"

#include <future>
#include <utility>

namespace quorvant::framework {

bool MemoryBackend::is_loop_thread() const {
    std::lock_guard lock(mutex_);
    return !stopped_ && loop_thread_ == std::this_thread::get_id();
}

bool MemoryBackend::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return false;
        queue_.push_back(std::move(task));
    }
    wake_.notify_all();
    return true;
}

int MemoryBackend::run(BackendHost& host, std::function<void()> ready) {
    {
        std::lock_guard lock(mutex_);
        loop_thread_ = std::this_thread::get_id();
        host_ = &host;
    }
    ready();
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return !queue_.empty() || exit_code_.has_value(); });
        if (exit_code_) break;
        auto task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
    stopped_ = true;
    queue_.clear();
    return *exit_code_;
}

void MemoryBackend::exit(int code) {
    {
        std::lock_guard lock(mutex_);
        if (!exit_code_) exit_code_ = code;
    }
    wake_.notify_all();
}

std::expected<void, Error> MemoryBackend::create_window(const WindowRecord& record,
                                                        const std::vector<RgbaImage>&) {
    std::lock_guard lock(mutex_);
    if (creation_error_) return std::unexpected(Error(*creation_error_));
    MemoryWindow window;
    window.record = record;
    window.visible = record.visible;
    window.always_on_top = record.always_on_top;
    windows_[record.label] = window;
    return {};
}

void MemoryBackend::apply(const std::string& window_label, WindowMessage message) {
    std::unique_lock lock(mutex_);
    auto it = windows_.find(window_label);
    if (it == windows_.end()) {
        lock.unlock();
        if (auto* ask = std::get_if<message::RawWindowHandle>(&message))
            ask->reply(std::unexpected(platform::WindowHandleError::Unavailable));
        return;
    }
    MemoryWindow& window = it->second;
    window.received.push_back(message.index());
    std::visit(
        [&window](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, message::Show>) window.visible = true;
            if constexpr (std::is_same_v<M, message::Hide>) window.visible = false;
            if constexpr (std::is_same_v<M, message::SetAlwaysOnTop>)
                window.always_on_top = m.value;
            if constexpr (std::is_same_v<M, message::SetIgnoreCursorEvents>)
                window.ignore_cursor_events = m.value;
        },
        message);
    lock.unlock();
    // A window without a native system has no handle to give.
    if (auto* ask = std::get_if<message::RawWindowHandle>(&message))
        ask->reply(std::unexpected(platform::WindowHandleError::NotSupported));
}

// Pages never change here, so every answer reaches the page that made the call.
void MemoryBackend::deliver_answer(const std::string& webview_label, std::uint64_t /*page*/,
                                   CallbackIds ids, bool ok, const std::string& json_text) {
    std::lock_guard lock(mutex_);
    answers_.push_back(MemoryAnswer{webview_label, ids, ok, json_text});
}

void MemoryBackend::run_script(const std::string&, const std::string&,
                               std::function<void(ScriptResult)> done) {
    done(std::unexpected(std::string("no page runs without a window system")));
}

std::optional<MemoryWindow> MemoryBackend::window(const std::string& label) const {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::nullopt;
    return it->second;
}

std::vector<MemoryAnswer> MemoryBackend::answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

std::vector<MemoryAnswer> MemoryBackend::take_answers() {
    std::lock_guard lock(mutex_);
    return std::exchange(answers_, {});
}

void MemoryBackend::fail_window_creation(std::string error_text) {
    std::lock_guard lock(mutex_);
    creation_error_ = std::move(error_text);
}

void MemoryBackend::close_window(const std::string& label) {
    post([this, label] {
        {
            std::lock_guard lock(mutex_);
            windows_.erase(label);
        }
        host_->window_destroyed(label);
    });
}

HttpReply MemoryBackend::inject_ipc(IpcRequest request) {
    auto reply = std::make_shared<std::promise<HttpReply>>();
    auto answer = reply->get_future();
    if (!post([this, reply, request = std::move(request)]() mutable {
            reply->set_value(host_->handle_ipc_request(std::move(request)));
        }))
        return HttpReply{503, {}, {}};
    return answer.get();
}

}  // namespace quorvant::framework
