#pragma once
// One real host for a whole test program: the GTK loop owns the main thread, the tests run on
// another thread and reach the page through scripts and the window through X11.

#include "framework/handles.hpp"
#include "support/waiting.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace quorvant::test_support {

class Host {
public:
    framework::AppHandle app;
    std::string invoke_key;

    // Runs `body` as an async function in window hud's page and returns its result.
    nlohmann::json eval(const std::string& body,
                        std::chrono::milliseconds timeout = PATIENCE) const;
    // Calls a command from page script: {"ok": value} or {"err": value}.
    nlohmann::json invoke(const std::string& command,
                          const nlohmann::json& args = nlohmann::json::object()) const;
    // The arguments of the last call of `command` that reached the command handler, a byte body
    // as JSON binary; null before any.
    nlohmann::json last_arguments(const std::string& command) const;
    // Everything the process wrote to standard output so far.
    std::string stdout_text() const;
    // The X11 window of `hud`.
    unsigned long hud_xid() const;
};

const Host& host();

}  // namespace quorvant::test_support
