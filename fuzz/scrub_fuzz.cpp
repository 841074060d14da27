// libFuzzer target for the text scrubber: any bytes must give the result of the direct reading
// of the three passes (the oracle), and that result must be valid UTF-8 that the JSON writer
// accepts, since it goes out in crash and telemetry reports.

#include "app/scrub.hpp"
#include "platform/unicode/unicode.hpp"
#include "scrub_oracle.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "scrub_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string out = quorvant::app::scrub_sensitive_text(input);
    if (out != quorvant::scrub_oracle::scrub_sensitive_text(input)) {
        fail("the scrubber and the direct reading of its passes disagree");
    }
    if (!quorvant::platform::unicode::is_valid_utf8(out)) {
        fail("output is not valid UTF-8");
    }
    // Throws, and so aborts the run, on anything the JSON writer would refuse to send.
    static_cast<void>(nlohmann::json(out).dump());

    quorvant::crash::Event event;
    event.message = std::string(input);
    event.exceptions.push_back({.type = "E",
                                .value = std::string(input),
                                .module = std::nullopt,
                                .stacktrace = nullptr,
                                .mechanism = nullptr});
    const quorvant::crash::Event scrubbed = quorvant::app::scrub_crash_event_shim(std::move(event));
    if (scrubbed.message != out || scrubbed.exceptions.size() != 1 ||
        scrubbed.exceptions[0].value != out || scrubbed.exceptions[0].type != "E") {
        fail("crash event scrubbed differently from its text");
    }
    return 0;
}
