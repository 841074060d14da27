/*
 * Builds an App on the in-memory window backend from a list of window labels, with an optional
 * setup step, and runs its loop on a thread that start() creates. The destructor asks the app to
 * exit and joins that thread, but only if start() ran.
 */
#include "heartbeat/memory_app.hpp"

#include <future>
#include <stdexcept>

namespace quorvant::test_support {

// Every window starts hidden and always on top; a failed build throws with the error's display
// text.
MemoryApp::MemoryApp(const std::vector<std::string>& window_labels, framework::SetupStep setup) {
    framework::ApplicationContext context;
    for (const auto& label : window_labels) {
        framework::WindowRecord record;
        record.label = label;
        record.visible = false;
        record.always_on_top = true;
        context.config.windows.push_back(record);
    }
    context.assets = std::make_unique<framework::NoAssets>();
    auto backend = std::make_unique<framework::MemoryBackend>();
    // The raw pointer is taken before the unique_ptr moves into build; the app owns the backend
    // from then on.
    backend_ = backend.get();
    auto builder = framework::Builder::default_builder();
    if (setup) builder.setup(std::move(setup));
    auto built = std::move(builder).build(std::move(context), std::move(backend));
    if (!built) throw std::runtime_error(built.error().display());
    app_.emplace(std::move(*built));
}

void MemoryApp::start() {
    std::promise<void> ready;
    auto started = ready.get_future();
    // The posted task runs only once the loop is running; ready lives on this stack frame, so
    // start must wait before it returns.
    backend_->post([&ready] { ready.set_value(); });
    loop_ = std::thread([this] { app_->run_loop(); });
    started.wait();
}

MemoryApp::~MemoryApp() {
    if (loop_.joinable()) {
        app_->handle().exit(0);
        loop_.join();
    }
}

}  // namespace quorvant::test_support
