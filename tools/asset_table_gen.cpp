// Packs every file of a finished web build into one C++ source: each file Brotli-compressed
// under its absolute URL path, in path order, plus the content-security hash of the module
// script that the page document loads.
//
// usage: quorvant_asset_table_gen [--symbol NAME] <web build folder> <output .cpp>

#include "csp_hash.hpp"
#include "module_script.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using quorvant::tools::csp_sha256_source;
using quorvant::tools::find_module_script;

namespace {

constexpr int BROTLI_QUALITY = 11;
constexpr int BROTLI_WINDOW_BITS = 22;

struct Asset {
    std::string path;  // "/fonts/inter-latin.woff2"
    std::vector<std::uint8_t> content;
    std::vector<std::uint8_t> stored;
};

std::expected<std::vector<std::uint8_t>, std::string> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::unexpected("cannot open " + file.string());
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected("cannot read " + file.string());
    return bytes;
}

std::expected<std::vector<std::uint8_t>, std::string> compress(
    const std::vector<std::uint8_t>& content) {
    std::vector<std::uint8_t> stored(BrotliEncoderMaxCompressedSize(content.size()));
    std::size_t stored_size = stored.size();
    if (stored.empty() || BrotliEncoderCompress(BROTLI_QUALITY, BROTLI_WINDOW_BITS,
                                                BROTLI_MODE_GENERIC, content.size(), content.data(),
                                                &stored_size, stored.data()) != BROTLI_TRUE) {
        return std::unexpected(std::string("Brotli compression failed"));
    }
    stored.resize(stored_size);
    return stored;
}

std::expected<std::vector<Asset>, std::string> collect(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return std::unexpected(folder.string() + " is not a folder");
    std::vector<Asset> assets;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        Asset asset;
        asset.path = "/" + it->path().lexically_relative(folder).generic_string();
        auto content = read_file(it->path());
        if (!content) return std::unexpected(content.error());
        asset.content = std::move(*content);
        assets.push_back(std::move(asset));
    }
    if (error) return std::unexpected("cannot walk " + folder.string() + ": " + error.message());
    // Byte order of the paths: the table is searched by binary search.
    std::ranges::sort(assets, {}, &Asset::path);
    for (auto& asset : assets) {
        auto stored = compress(asset.content);
        if (!stored) return std::unexpected(asset.path + ": " + stored.error());
        asset.stored = std::move(*stored);
    }
    return assets;
}

std::expected<std::string, std::string> module_script_hash(const std::vector<Asset>& assets) {
    const auto page = std::ranges::find(assets, std::string_view("/index.html"), &Asset::path);
    if (page == assets.end())
        return std::unexpected(std::string("the web build has no index.html"));
    const auto script_path = find_module_script(std::string_view(
        reinterpret_cast<const char*>(page->content.data()), page->content.size()));
    if (!script_path) return std::unexpected(script_path.error());
    const auto script = std::ranges::find(assets, *script_path, &Asset::path);
    if (script == assets.end()) {
        return std::unexpected("index.html loads " + *script_path +
                               ", which the web build does not hold");
    }
    return csp_sha256_source(script->content);
}

std::string string_literal(std::string_view text) {
    std::string literal = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Octal escapes stop after three digits, so a following digit cannot join them.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            literal += escape;
        } else {
            literal += c;
        }
    }
    return literal + "\"";
}

bool is_identifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    return std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

std::string render(const std::vector<Asset>& assets, std::string_view script_hash,
                   std::string_view symbol) {
    std::ostringstream out;
    out << "// Generated by quorvant_asset_table_gen from the web build. Do not edit.\n"
        << "#include \"context/asset_table.hpp\"\n\n"
        << "#include <cstdint>\n\n"
        << "namespace quorvant::context {\n";
    if (!assets.empty()) out << "namespace {\n\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        out << "// " << assets[i].path << ": " << assets[i].content.size() << " bytes, "
            << assets[i].stored.size() << " stored\n";
        out << "constexpr std::uint8_t stored_" << i << "[] = {";
        for (std::size_t j = 0; j < assets[i].stored.size(); ++j) {
            out << (j % 24 == 0 ? "\n    " : " ") << static_cast<unsigned>(assets[i].stored[j])
                << ',';
        }
        out << "\n};\n\n";
    }
    if (!assets.empty()) {
        out << "constexpr AssetEntry entries[] = {\n";
        for (std::size_t i = 0; i < assets.size(); ++i) {
            out << "    {" << string_literal(assets[i].path) << ", stored_" << i << ", "
                << assets[i].content.size() << "},\n";
        }
        out << "};\n\n}  // namespace\n\n";
    }
    out << "extern const AssetTable " << symbol << ";\n"
        << "const AssetTable " << symbol << "{" << (assets.empty() ? "{}" : "entries") << ", "
        << string_literal(script_hash) << "};\n\n"
        << "}  // namespace quorvant::context\n";
    return out.str();
}

// Written aside and renamed, so a failed run never leaves half a table behind.
std::expected<void, std::string> write_output(const fs::path& output, const std::string& text) {
    std::error_code error;
    if (output.has_parent_path()) fs::create_directories(output.parent_path(), error);
    fs::path partial = output;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) return std::unexpected("cannot write " + partial.string());
    }
    fs::rename(partial, output, error);
    if (error) return std::unexpected("cannot replace " + output.string() + ": " + error.message());
    return {};
}

int fail(std::string_view message) {
    std::fprintf(stderr, "quorvant_asset_table_gen: %.*s\n", static_cast<int>(message.size()),
                 message.data());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string_view symbol = "EMBEDDED_ASSET_TABLE";
    if (args.size() >= 2 && args[0] == "--symbol") {
        symbol = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2 || !is_identifier(symbol)) {
        return fail(
            "usage: quorvant_asset_table_gen [--symbol NAME] <web build folder> <output .cpp>");
    }
    const auto assets = collect(fs::path(args[0]));
    if (!assets) return fail(assets.error());

    // An empty folder stands for a web build that does not exist yet: the table is empty too.
    std::string script_hash;
    if (!assets->empty()) {
        auto hash = module_script_hash(*assets);
        if (!hash) return fail(hash.error());
        script_hash = std::move(*hash);
    }
    if (auto written = write_output(fs::path(args[1]), render(*assets, script_hash, symbol));
        !written) {
        return fail(written.error());
    }
    return 0;
}
