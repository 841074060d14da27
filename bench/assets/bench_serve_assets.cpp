// Serving every path of the embedded table, decoded afresh per request as the webview gets it,
// against what the decoder alone can do: a one-shot decode of the same stream into a buffer of
// its decoded size. Both run in one process, so the ratios printed at the end compare like with
// like on a busy machine.

#include "context/asset_bundle.hpp"
#include "framework/asset_protocol.hpp"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using quorvant::context::AssetEntry;
using quorvant::context::EMBEDDED_ASSET_TABLE;

constexpr std::string_view ORIGIN = "quorvant://localhost";
// Entries at least this large are also timed alone: below it the per-request overhead, not the
// decoding, is what a ratio would show.
constexpr std::size_t ALONE_FROM = 16 * 1024;

std::string url_of(const AssetEntry& entry) {
    return std::string(ORIGIN) + std::string(entry.path);
}

std::size_t decoded_size(const AssetEntry& entry) {
    const auto content = quorvant::context::decode_brotli(entry.stored);
    return content ? content->size() : 0;
}

// The reference: the decoder's own one-shot call into a buffer allocated once per request at
// the decoded size, as the fastest a request could possibly be served.
std::size_t decode_one_shot(const AssetEntry& entry, std::size_t size) {
    std::vector<std::uint8_t> content(size);
    std::size_t got = size;
    if (BrotliDecoderDecompress(entry.stored.size(), entry.stored.data(), &got, content.data()) !=
        BROTLI_DECODER_RESULT_SUCCESS)
        return 0;
    benchmark::DoNotOptimize(content.data());
    return got;
}

std::size_t serve(const quorvant::context::AssetBundle& bundle, const std::string& url) {
    auto response = quorvant::framework::serve_application_request(bundle, url, ORIGIN);
    benchmark::DoNotOptimize(response);
    return response.body.size();
}

void BM_ServeWholeTable(benchmark::State& state) {
    const auto bundle = quorvant::context::make_embedded_asset_bundle();
    std::vector<std::string> urls;
    for (const auto& entry : EMBEDDED_ASSET_TABLE.entries) urls.push_back(url_of(entry));
    if (urls.empty()) {
        state.SkipWithError("this build embeds no web build");
        return;
    }
    std::int64_t decoded = 0;
    for (auto _ : state) {
        for (const auto& url : urls) decoded += static_cast<std::int64_t>(serve(bundle, url));
    }
    state.SetBytesProcessed(decoded);
}

void BM_DecodeWholeTableOneShot(benchmark::State& state) {
    std::vector<std::size_t> sizes;
    for (const auto& entry : EMBEDDED_ASSET_TABLE.entries) sizes.push_back(decoded_size(entry));
    std::int64_t decoded = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < sizes.size(); ++i)
            decoded += static_cast<std::int64_t>(
                decode_one_shot(EMBEDDED_ASSET_TABLE.entries[i], sizes[i]));
    }
    state.SetBytesProcessed(decoded);
}

void BM_ServeOne(benchmark::State& state, const AssetEntry* entry) {
    const auto bundle = quorvant::context::make_embedded_asset_bundle();
    const std::string url = url_of(*entry);
    std::int64_t decoded = 0;
    for (auto _ : state) decoded += static_cast<std::int64_t>(serve(bundle, url));
    state.SetBytesProcessed(decoded);
}

void BM_DecodeOneShot(benchmark::State& state, const AssetEntry* entry) {
    const std::size_t size = decoded_size(*entry);
    std::int64_t decoded = 0;
    for (auto _ : state) decoded += static_cast<std::int64_t>(decode_one_shot(*entry, size));
    state.SetBytesProcessed(decoded);
}

// Collects the mean time per iteration of each run, so the ratios can be printed after the
// usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            seconds_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    // Reference time over measured time: 1.0 is as fast as the one-shot decode.
    void print_ratios(const std::vector<std::pair<std::string, std::string>>& pairs) const {
        std::printf(
            "\nserving speed as a fraction of a one-shot decode into a buffer of the decoded "
            "size\n");
        for (const auto& [served, reference] : pairs) {
            const auto s = seconds_.find(served);
            const auto r = seconds_.find(reference);
            if (s == seconds_.end() || r == seconds_.end() || s->second <= 0) continue;
            std::printf("  %-48s %.2f\n", served.c_str(), r->second / s->second);
        }
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::vector<std::pair<std::string, std::string>> pairs;
    // Served and reference alternate, so a burst of load on the machine lands on both alike.
    benchmark::RegisterBenchmark("serve/whole_table", BM_ServeWholeTable)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("one_shot/whole_table", BM_DecodeWholeTableOneShot)
        ->Unit(benchmark::kMillisecond);
    pairs.emplace_back("serve/whole_table", "one_shot/whole_table");
    for (const auto& entry : EMBEDDED_ASSET_TABLE.entries) {
        if (decoded_size(entry) < ALONE_FROM) continue;
        const std::string name(entry.path);
        benchmark::RegisterBenchmark(("serve" + name).c_str(), BM_ServeOne, &entry)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("one_shot" + name).c_str(), BM_DecodeOneShot, &entry)
            ->Unit(benchmark::kMicrosecond);
        pairs.emplace_back("serve" + name, "one_shot" + name);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios(pairs);
    benchmark::Shutdown();
    return 0;
}
