#pragma once
// An application on the in-memory window backend whose loop runs on a thread of the test.

#include "framework/app.hpp"
#include "framework/memory_backend.hpp"

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvant::test_support {

class MemoryApp {
public:
    MemoryApp(const std::vector<std::string>& window_labels, framework::SetupStep setup = {});
    ~MemoryApp();
    MemoryApp(const MemoryApp&) = delete;
    MemoryApp& operator=(const MemoryApp&) = delete;

    // Runs the loop: windows are created and the setup step has run when this returns.
    void start();

    framework::AppHandle handle() const { return app_->handle(); }
    framework::MemoryBackend& backend() { return *backend_; }

private:
    framework::MemoryBackend* backend_ = nullptr;
    std::optional<framework::App> app_;
    std::thread loop_;
};

}  // namespace quorvant::test_support
