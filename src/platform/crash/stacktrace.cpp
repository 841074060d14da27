#include "platform/crash/stacktrace.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace quorvant::crash {
namespace {

std::string hex_address(const void* address) {
    char text[2 + 16 + 1];
    std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(address));
    return text;
}

std::string base_name(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string demangled(const char* symbol) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(symbol);
}

nlohmann::json capture_stacktrace(std::size_t skip) {
    constexpr int MAX_FRAMES = 128;
    void* addresses[MAX_FRAMES];
    const int count = ::backtrace(addresses, MAX_FRAMES);
    // Frame 0 is this function itself.
    const std::size_t first = skip + 1;

    nlohmann::json frames = nlohmann::json::array();
    for (int i = count - 1; i >= 0 && static_cast<std::size_t>(i) >= first; --i) {
        nlohmann::json frame = {{"instruction_addr", hex_address(addresses[i])}};
        Dl_info info{};
        if (::dladdr(addresses[i], &info) != 0) {
            // The module's file name without its folder, which may name the user.
            if (info.dli_fname != nullptr) frame["package"] = base_name(info.dli_fname);
            if (info.dli_fbase != nullptr) frame["image_addr"] = hex_address(info.dli_fbase);
            if (info.dli_sname != nullptr) frame["function"] = demangled(info.dli_sname);
            if (info.dli_saddr != nullptr) frame["symbol_addr"] = hex_address(info.dli_saddr);
        }
        frames.push_back(std::move(frame));
    }
    return {{"frames", std::move(frames)}};
}

}  // namespace quorvant::crash
