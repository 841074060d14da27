// A process that starts the crash-reporting client and then dies in the way its first argument
// names, so the tests can watch what reaches the collector and how the process ends.
//   crash_probe fatal|thread-throws|terminate <dsn>

#include "redact_ids.hpp"

#include "platform/crash/client.hpp"
#include "platform/fatal.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

using namespace quorvant;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    try {
        crash::Options options;
        options.release = "quorvant-desktop@0.1.0";
        options.before_send = crash::test::redact_ids;
        auto guard = crash::init(argv[2], std::move(options));
        if (!guard) {
            std::fprintf(stderr, "init failed: %s\n", guard.error().c_str());
            return 3;
        }
        const std::string text = std::string("failed for ") + crash::test::SECRET_ID;
        if (mode == "fatal") platform::fatal(text);
        if (mode == "thread-throws") std::thread([&] { throw std::runtime_error(text); }).join();
        if (mode == "terminate") std::terminate();
    } catch (const platform::FatalError&) {
        return 101;
    }
    return 4;
}
