// What the page receives when it asks its own origin for things, in the real webview.

#include "integration/host_harness.hpp"

#include <gtest/gtest.h>

namespace quorvant::testing {
namespace {

struct Fetched {
    int status;
    std::string type;
    std::string start;  // the body's first characters
    std::size_t length;
};

Fetched fetch(const std::string& path, const std::string& method = "GET") {
    auto result = host().eval(
        "const r = await fetch(" + nlohmann::json(path).dump() + ", { method: " +
        nlohmann::json(method).dump() +
        " });\n"
        "const body = new Uint8Array(await r.arrayBuffer());\n"
        "return { status: r.status, type: r.headers.get('content-type'),"
        " start: String.fromCharCode(...body.slice(0, 15)), length: body.length };");
    return {result["status"], result["type"], result["start"], result["length"]};
}

struct Case {
    std::string path;
    std::string method;
    std::string type;
    std::string starts_with;
};

TEST(PageServing, TheOriginAnswersFromTheEmbeddedTable) {
    const std::string page = host().eval(
        "return (await (await fetch('/index.html')).text()).slice(0, 15)");
    const std::string script = host().eval(
        "return document.querySelector('script[type=module]').getAttribute('src')");
    const std::string style = host().eval(
        "return document.querySelector('link[rel=stylesheet]').getAttribute('href')");
    const std::vector<Case> cases = {
        {"/index.html", "GET", "text/html", page},
        {"/", "GET", "text/html", page},
        {"/index", "GET", "text/html", page},
        {"/index.html/", "GET", "text/html", page},
        {"/index.html?tab=friends#x", "GET", "text/html", page},
        {script, "GET", "text/javascript", ""},
        {style, "GET", "text/css", ""},
        {"/favicon.svg", "GET", "image/svg+xml", "<svg"},
        {"/%66avicon.svg", "GET", "image/svg+xml", "<svg"},
        {"/quorvant_app_icon.svg", "GET", "image/svg+xml", "<svg"},
        {"/quorvant_symbol.svg", "GET", "image/svg+xml", "<svg"},
        {"/fonts/inter-latin.woff2", "GET", "application/font-woff", "wOF2"},
        {"/fonts/jetbrains-mono-latin.woff2", "GET", "application/font-woff", "wOF2"},
        {"/fonts/missing.woff2", "GET", "text/html", page},
        {"/api/telemetry/report", "POST", "text/html", page},
        {"/api/friends", "GET", "text/html", page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        const Fetched got = fetch(c.path, c.method);
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.type, c.type);
        EXPECT_GT(got.length, 0u);
        EXPECT_EQ(got.start.substr(0, c.starts_with.size()), c.starts_with);
    }
}

TEST(PageServing, ThePageMountsItsShell) {
    // The shell mounts into #root; an uncaught error while loading leaves it empty.
    EXPECT_TRUE(eventually([] {
        return host().eval("return document.getElementById('root')?.childElementCount ?? 0") > 0;
    }));
    EXPECT_EQ(host().eval("return location.search"), "");
}

}  // namespace
}  // namespace quorvant::testing
