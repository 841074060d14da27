// The generator run as the build runs it, on small web builds made here.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary directory, named by process id and test name, so concurrent
// runs don't share files. Its dist subdirectory is the web build fed to the generator.
class TableGeneratorTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("quorvant-table-gen-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run that never reached TearDown.
        fs::remove_all(root_);
        fs::create_directories(root_ / "dist");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Writes each file under dist and creates its directories. Binary mode keeps the bytes exactly
    // as given.
    void write(const std::map<std::string, std::string>& files) {
        for (const auto& [path, content] : files) {
            const fs::path file = root_ / "dist" / path;
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << content;
        }
    }

    // The generator's exit status; its output source in `source`.
    int generate(std::string& source) {
        const fs::path output = root_ / "table.cpp";
        // QUORVANT_ASSET_TABLE_GEN is the generator's path, defined for this build. The arguments
        // are single-quoted for the shell, and standard error goes to a file instead of the test
        // output.
        const std::string command = std::string(QUORVANT_ASSET_TABLE_GEN) + " '" +
                                    (root_ / "dist").string() + "' '" + output.string() + "' 2>'" +
                                    (root_ / "errors").string() + "'";
        // std::system returns a wait status rather than the bare exit code, so the tests only
        // compare it with zero.
        const int status = std::system(command.c_str());
        // If the generator wrote no output, the stream fails to open and source ends up empty.
        std::ifstream in(output);
        std::stringstream text;
        text << in.rdbuf();
        source = text.str();
        return status;
    }

    fs::path root_;
};

const std::string PAGE =
    R"(<!doctype html><script type="module" src="/assets/index-1.js"></script>)";

TEST_F(TableGeneratorTest, RefusesABuildWithoutItsModuleScript) {
    // Refused: a build without index.html, a page without a module script, and a page whose script
    // /assets/index-1.js is absent.
    const std::vector<std::map<std::string, std::string>> builds = {
        {{"favicon.svg", "<svg/>"}},
        {{"index.html", "<!doctype html><p>no script</p>"}},
        {{"index.html", PAGE}},
    };
    for (const auto& build : builds) {
        // Resets dist so each build starts without the previous build's files.
        fs::remove_all(root_ / "dist");
        fs::create_directories(root_ / "dist");
        write(build);
        std::string source;
        EXPECT_NE(generate(source), 0) << build.begin()->first;
        EXPECT_TRUE(source.empty());
    }
}

TEST_F(TableGeneratorTest, WritesEveryFileInPathOrder) {
    write({{"index.html", PAGE},
           {"assets/index-1.js", "export {}"},
           {"b.txt", "b"},
           {"a b\"c.txt", "odd name"}});
    std::string source;
    ASSERT_EQ(generate(source), 0);
    // "/a b" sorts before "/assets" because a space is below 's'. The raw strings keep the
    // backslash, so the quote must appear escaped in the generated source.
    const std::vector<std::string> rows = {R"({"/a b\"c.txt", )", R"({"/assets/index-1.js", )",
                                           R"({"/b.txt", )", R"({"/index.html", )"};
    std::size_t at = 0;
    for (const auto& row : rows) {
        // Searching from the last match checks the order as well as the presence of each row.
        const std::size_t found = source.find(row, at);
        ASSERT_NE(found, std::string::npos) << row << " in order in\n" << source;
        at = found;
    }
}

TEST_F(TableGeneratorTest, AnEmptyBuildGivesAnEmptyTable) {
    std::string source;
    ASSERT_EQ(generate(source), 0);
    // An empty dist is accepted and yields a table with no entries and an empty script hash.
    EXPECT_NE(source.find("EMBEDDED_ASSET_TABLE{{}, \"\"}"), std::string::npos) << source;
}

}  // namespace
