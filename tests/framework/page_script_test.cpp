// The page script's own check of its document's origin. The engine injects the script into every
// port of the application's host, and only the navigation policy keeps the window's top frame
// from going there, so the window cannot show the check at work: the script runs here instead,
// in a bare JavaScriptCore context that plays a document of each origin, with the few web
// built-ins the script takes at its start.

#include "framework/page_script.hpp"

#include <jsc/jsc.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace quorvant::framework {
namespace {

constexpr const char* KEY = "the-launch-key";

// `fetch` keeps the invoke key of each request it is handed.
constexpr const char* DOCUMENT_GLOBALS = R"JS(
globalThis.window = globalThis;
const keysSent = [];
globalThis.fetch = (address, init) => {
  keysSent.push(init.headers['Quorvant-Invoke-Key']);
  return new Promise(() => {});
};
let drawn = 0;
globalThis.crypto = {
  getRandomValues(array) {
    for (let i = 0; i < array.length; i += 1) array[i] = (drawn += 1);
    return array;
  },
};
)JS";

// Whatever page code of the document can get sent with the key.
constexpr const char* PAGE_CODE = R"JS(
try {
  window.__QUORVANT__.invoke('is_vault_paired');
} catch {
  // no page script to call
}
JSON.stringify(keysSent);
)JS";

struct Document {
    const char* name;
    const char* origin;
    nlohmann::json keys_sent;
};

void PrintTo(const Document& document, std::ostream* out) { *out << document.name; }

class PageScriptIn : public testing::TestWithParam<Document> {};

TEST_P(PageScriptIn, OnlyTheApplicationsOwnOriginGetsTheKey) {
    g_autoptr(JSCContext) context = jsc_context_new();
    // Runs `code` in the document; gives its value as text. The script must not throw: an early
    // end for the origin must be its own check's, not a built-in missing here.
    const auto run = [&](const std::string& code) {
        g_autoptr(JSCValue) value =
            jsc_context_evaluate(context, code.c_str(), static_cast<gssize>(code.size()));
        if (JSCException* thrown = jsc_context_get_exception(context)) {
            g_autofree char* report = jsc_exception_report(thrown);
            ADD_FAILURE() << report;
            jsc_context_clear_exception(context);
        }
        g_autofree char* text = jsc_value_to_string(value);
        return std::string(text);
    };
    run(DOCUMENT_GLOBALS);
    run("globalThis.location = { origin: " + nlohmann::json(GetParam().origin).dump() + " };");
    run(make_page_script(KEY));
    EXPECT_EQ(nlohmann::json::parse(run(PAGE_CODE)), GetParam().keys_sent);
}

INSTANTIATE_TEST_SUITE_P(
    PageScript, PageScriptIn,
    testing::Values(Document{"TheApplication", "quorvant://localhost", {KEY}},
                    Document{"AnotherPortOfTheApplicationsHost", "quorvant://localhost:1234",
                             nlohmann::json::array()},
                    Document{"ALoopbackServer", "http://localhost:1234", nlohmann::json::array()},
                    // a data: frame's, or a sandboxed frame's
                    Document{"AnOpaqueOrigin", "null", nlohmann::json::array()}),
    [](const testing::TestParamInfo<Document>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvant::framework
