// libFuzzer target for serving application paths: any URL text is normalised, looked up with
// its fallbacks and decoded. With "/index.html" in the table every request must be answered
// 200 with one of the table's files and a content type.

#include "context/asset_bundle.hpp"
#include "framework/asset_protocol.hpp"

#include <brotli/encode.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The fuzzed table is built below; the executable embeds no web build of its own.
const quorvant::context::AssetTable quorvant::context::EMBEDDED_ASSET_TABLE{};

namespace {

using quorvant::context::AssetBundle;
using quorvant::context::AssetEntry;

[[noreturn]] void fail(const char* what, std::string_view url) {
    std::fprintf(stderr, "asset_fuzz: %s for %.*s\n", what, static_cast<int>(url.size()),
                 url.data());
    std::abort();
}

struct File {
    std::string path;
    std::string content;
    std::vector<std::uint8_t> stored;
};

std::vector<std::uint8_t> compress(std::string_view content) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, content.size(),
                               reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                               out.data()))
        fail("compressing the table", content);
    out.resize(size);
    return out;
}

struct Table {
    std::vector<File> files;
    std::vector<AssetEntry> entries;
    std::unique_ptr<AssetBundle> bundle;

    Table() {
        files = {{"/index.html", "<!doctype html><html><body>page</body></html>", {}},
                 {"/assets/index-A1.js", "export const a = 1;", {}},
                 {"/favicon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", {}},
                 {"/fonts/inter.woff2", std::string("wOF2\0\1\0\0", 8) + "font", {}},
                 {"/guide/index.html", "<!doctype html><p>guide</p>", {}},
                 {"/caf\xC3\xA9 menu.css", "body{}", {}},
                 {"/damaged.js", "never decoded", {}}};
        for (File& file : files) file.stored = compress(file.content);
        files.back().stored.resize(files.back().stored.size() / 2);
        // One entry leaves its decoded size unknown, as the table may.
        for (const File& file : files)
            entries.push_back(
                {file.path, file.stored, file.path == "/favicon.svg" ? 0 : file.content.size()});
        bundle =
            std::make_unique<AssetBundle>(entries, std::vector<quorvant::framework::CspHash>{});
    }
};

const Table& table() {
    static const Table* the_table = new Table();
    return *the_table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Half the inputs are paths under the application origin, so the lookup gets most of them.
    const bool under_origin = size > 0 && (data[0] & 1) != 0;
    const std::string url =
        under_origin ? "quorvant://localhost" + std::string(text.substr(1)) : std::string(text);

    std::size_t notes = 0;
    const auto reply = quorvant::framework::serve_application_request(
        *table().bundle, url, "quorvant://localhost", [&notes](std::string_view) { ++notes; });
    if (reply.status != 200) fail("not served", url);
    if (notes > 3) fail("more fallback notes than fallbacks", url);

    std::string type;
    for (const auto& [name, value] : reply.headers)
        if (name == "Content-Type") type = value;
    if (type.empty()) fail("no content type", url);

    const std::string body(reply.body.begin(), reply.body.end());
    bool known = false;
    for (const File& file : table().files)
        known = known || (body == file.content && file.path != "/damaged.js");
    if (!known) fail("served something that is not a whole file of the table", url);
    return 0;
}
