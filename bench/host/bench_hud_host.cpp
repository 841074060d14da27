// The host's start-up and loop as the product runs them (crash reporting off), with one probe
// thread added: it waits for the page's load event, optionally has the page call `show_hud`
// as a page of the product would, and prints one line with the page's own timings, so that a
// script outside can tell when the page is there and how long it took.
//
// Usage: bench_hud_host [--show]
// Prints: "bench: loaded <navigation start> <first byte> <load event end> <shown> <visibility>",
// the first three in milliseconds since the Unix epoch as the page's clock tells them, the last
// the page's own idea of whether it is seen when it loaded.

#include "app/commands.hpp"
#include "app/hud_label.hpp"
#include "app/setup.hpp"
#include "context/asset_bundle.hpp"
#include "context/generated_context.hpp"
#include "framework/app.hpp"
#include "framework/gtk/run.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace {

namespace q = quorvant;
using namespace std::chrono_literals;

// Null until the load event has finished, then the navigation's times on the epoch clock.
constexpr const char* LOAD_PROBE = R"(
  const nav = performance.getEntriesByType('navigation')[0];
  if (!nav || document.readyState !== 'complete' || !nav.loadEventEnd) return null;
  const at = (t) => performance.timeOrigin + t;
  return [at(nav.startTime), at(nav.responseStart), at(nav.loadEventEnd), document.visibilityState];
)";

constexpr const char* SHOW_FROM_PAGE = R"(
  try { await window.__QUORVANT__.invoke('show_hud', {}); return true; } catch (e) { return String(e); }
)";

std::optional<nlohmann::json> run_in_page(const q::framework::AppHandle& app, const char* body) {
    const auto window = app.get_webview_window(q::app::HUD_WINDOW_LABEL);
    if (!window) return std::nullopt;
    auto result = std::make_shared<std::promise<q::framework::ScriptResult>>();
    auto answer = result->get_future();
    window->run_script(body,
                       [result](q::framework::ScriptResult r) { result->set_value(std::move(r)); });
    if (answer.wait_for(5s) != std::future_status::ready) return std::nullopt;
    const auto text = answer.get();
    if (!text) return std::nullopt;
    return nlohmann::json::parse(*text, nullptr, false);
}

void probe(q::framework::AppHandle app, bool show) {
    nlohmann::json times;
    for (;;) {
        // Polling costs the page a script run per round; the times themselves come from the
        // page's clock, so the interval only delays the report.
        if (auto answer = run_in_page(app, LOAD_PROBE); answer && answer->is_array()) {
            times = *answer;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::string shown = "hidden";
    if (show) {
        const auto answer = run_in_page(app, SHOW_FROM_PAGE);
        shown = answer && *answer == true
                    ? "shown"
                    : "show_hud failed: " + (answer ? answer->dump() : "no answer");
    }
    std::printf("bench: loaded %.1f %.1f %.1f %s %s\n", times[0].get<double>(),
                times[1].get<double>(), times[2].get<double>(), shown.c_str(),
                times[3].get<std::string>().c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const bool show = argc > 1 && std::string_view(argv[1]) == "--show";
    auto builder = q::framework::Builder::default_builder();
    builder.invoke_handler(q::app::dispatch_command).setup([show](q::framework::App& app) {
        auto done = q::app::setup_hud(app);
        std::thread(probe, app.handle(), show).detach();
        return done;
    });
    auto context = q::context::run_context_thread(
        std::make_unique<q::context::AssetBundle>(q::context::make_embedded_asset_bundle()));
    const auto failure = q::framework::gtk::run(std::move(builder), std::move(context));
    std::fprintf(stderr, "%s\n", failure.display().c_str());
    return 1;
}
