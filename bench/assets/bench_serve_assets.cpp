// Serving every path of the embedded table, decoded afresh per request as the webview gets it.

#include "context/asset_bundle.hpp"
#include "framework/asset_protocol.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using quorvant::context::embedded_asset_table;

void BM_ServeWholeTable(benchmark::State& state) {
    const auto bundle = quorvant::context::make_embedded_asset_bundle();
    std::vector<std::string> urls;
    for (const auto& entry : embedded_asset_table.entries) urls.push_back("quorvant://localhost" + std::string(entry.path));
    if (urls.empty()) {
        state.SkipWithError("this build embeds no web build");
        return;
    }
    std::int64_t decoded = 0;
    for (auto _ : state) {
        for (const auto& url : urls) {
            auto response = quorvant::framework::serve_application_request(bundle, url, "quorvant://localhost");
            decoded += static_cast<std::int64_t>(response.body.size());
            benchmark::DoNotOptimize(response);
        }
    }
    state.SetBytesProcessed(decoded);
    state.counters["requests"] = benchmark::Counter(static_cast<double>(state.iterations() * urls.size()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ServeWholeTable)->Unit(benchmark::kMillisecond);

// One large and one small file alone: the per-request cost at either end.
void BM_ServeOne(benchmark::State& state, std::string_view pick) {
    const auto bundle = quorvant::context::make_embedded_asset_bundle();
    std::string url;
    for (const auto& entry : embedded_asset_table.entries) {
        if (entry.path.ends_with(pick)) url = "quorvant://localhost" + std::string(entry.path);
    }
    if (url.empty()) {
        state.SkipWithError("no such entry in this build");
        return;
    }
    std::int64_t decoded = 0;
    for (auto _ : state) {
        auto response = quorvant::framework::serve_application_request(bundle, url, "quorvant://localhost");
        decoded += static_cast<std::int64_t>(response.body.size());
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(decoded);
}
BENCHMARK_CAPTURE(BM_ServeOne, script, std::string_view(".js"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ServeOne, page_document, std::string_view("/index.html"))->Unit(benchmark::kMicrosecond);

}  // namespace
