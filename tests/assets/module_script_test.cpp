/*
 * Checks find_module_script, which returns the path of the single external module script a page
 * loads, made absolute, or an error. Attribute order, quoting and case don't matter. A ./ or bare
 * relative source is made absolute and its query is dropped. Non-module scripts, comments, inline
 * modules and text inside other scripts are passed over. A page is refused if it has no such
 * script or two of them, or if the source is off-site, protocol-relative, climbs above the root or
 * names a directory.
 */
#include "module_script.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using quorvant::tools::find_module_script;

struct PageCase {
    std::string_view html;
    std::string_view script;  // empty: the page is refused
};

class ModuleScriptTest : public testing::TestWithParam<PageCase> {};

TEST_P(ModuleScriptTest, FindsThePagesOneModuleScript) {
    const auto& c = GetParam();
    const auto found = find_module_script(c.html);
    // value_or shows what was found when a refusal was expected. The ASSERT in the other branch
    // stops the test before *found is read from an error.
    if (c.script.empty()) {
        EXPECT_FALSE(found) << c.html << " gave " << found.value_or("");
    } else {
        ASSERT_TRUE(found) << c.html << ": " << found.error();
        EXPECT_EQ(*found, c.script);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ModuleScriptTest,
    testing::Values(
        PageCase{
            R"(<head><script type="module" crossorigin src="/assets/index-C55-U2KY.js"></script>
                 <link rel="stylesheet" crossorigin href="/assets/index-BTl1ZpaZ.css"></head>)",
            "/assets/index-C55-U2KY.js"},
        PageCase{R"(<script src='/assets/a.js' type='module'></script>)", "/assets/a.js"},
        PageCase{R"(<SCRIPT TYPE=" Module " SRC=/assets/a.js></SCRIPT>)", "/assets/a.js"},
        PageCase{R"(<script type=module src=./assets/a.js?v=2></script>)", "/assets/a.js"},
        PageCase{R"(<script type="module" src="assets/a.js" />)", "/assets/a.js"},
        PageCase{
            R"(<script src="/legacy.js"></script><script type="module" src="/assets/a.js"></script>)",
            "/assets/a.js"},
        // Commented out, inline, quoted inside another script, or not a script tag: not loaded.
        PageCase{
            R"(<!-- <script type="module" src="/old.js"></script> --><script type="module" src="/a.js"></script>)",
            "/a.js"},
        PageCase{
            R"(<script type="module">import "/x.js"</script><script type="module" src="/a.js"></script>)",
            "/a.js"},
        PageCase{
            R"(<script>var s = '<script type="module" src="/x.js">';</script><script type="module" src="/a.js"></script>)",
            "/a.js"},
        PageCase{
            R"(<scripts type="module" src="/x.js"><script type="module" src="/a.js"></script>)",
            "/a.js"},
        PageCase{R"(<script type="text/javascript" src="/a.js"></script>)", ""},
        PageCase{R"(<html><body></body></html>)", ""},
        PageCase{
            R"(<script type="module" src="/a.js"></script><script type="module" src="/b.js"></script>)",
            ""},
        PageCase{R"(<script type="module" src="https://cdn.example/a.js"></script>)", ""},
        PageCase{R"(<script type="module" src="//cdn.example/a.js"></script>)", ""},
        PageCase{R"(<script type="module" src="/assets/../../a.js"></script>)", ""},
        PageCase{R"(<script type="module" src="/assets/"></script>)", ""}));

}  // namespace
