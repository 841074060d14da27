// Scrubbing texts built to be the worst case of the passes: every word a distinct span that
// qualifies, so a literal reading of the passes sweeps the whole text once per word. The direct
// reading (the fuzz target's oracle) runs on the smaller sizes only, as the reference.

#include "app/scrub.hpp"
#include "scrub_oracle.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// Distinct 17-digit numbers, one per word.
std::string distinct_snowflakes(std::size_t bytes) {
    std::string text;
    for (std::uint64_t n = 10'000'000'000'000'000; text.size() < bytes; n += 7919) {
        text += std::to_string(n);
        text += ' ';
    }
    text.resize(bytes);
    return text;
}

// Distinct 64-digit hex strings, one per word.
std::string distinct_hex64(std::size_t bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (std::uint64_t n = 1; text.size() < bytes; ++n) {
        std::string word(48, 'a');
        for (std::uint64_t v = n * 0x9E3779B97F4A7C15u, i = 0; i < 16; ++i, v >>= 4)
            word += DIGITS[v & 15];
        text += word;
        text += ' ';
    }
    text.resize(bytes);
    return text;
}

// Distinct 20-digit numbers as words, and after them one long run of digits that holds each of
// them, so every span's occurrences must be found inside the run as well.
std::string spans_inside_one_run(std::size_t bytes) {
    std::string words;
    std::string run;
    for (std::uint64_t n = 10'000'000'000'000'000'000u; words.size() + run.size() < bytes;
         n += 104729) {
        const std::string number = std::to_string(n);
        words += number + ' ';
        run += number.substr(3) + number;  // partial copies in between
    }
    return (words + run).substr(0, bytes);
}

template <std::string (*Make)(std::size_t)>
void BM_Scrub(benchmark::State& state) {
    const std::string text = Make(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(quorvant::app::scrub_sensitive_text(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

template <std::string (*Make)(std::size_t)>
void BM_ScrubOracle(benchmark::State& state) {
    const std::string text = Make(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvant::scrub_oracle::scrub_sensitive_text(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr std::int64_t SMALL = 64 << 10;
constexpr std::int64_t MEGABYTE = 1 << 20;

BENCHMARK(BM_Scrub<distinct_snowflakes>)->Arg(SMALL)->Arg(MEGABYTE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scrub<distinct_hex64>)->Arg(SMALL)->Arg(MEGABYTE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scrub<spans_inside_one_run>)->Arg(SMALL)->Arg(MEGABYTE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrubOracle<distinct_snowflakes>)->Arg(SMALL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrubOracle<distinct_hex64>)->Arg(SMALL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrubOracle<spans_inside_one_run>)->Arg(SMALL)->Unit(benchmark::kMillisecond);

}  // namespace
