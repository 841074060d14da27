#include "platform/crash/system_contexts.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace quorvant::crash {
namespace {

// KEY=value lines, values optionally quoted.
std::map<std::string, std::string> read_os_release() {
    std::map<std::string, std::string> fields;
    std::ifstream file("/etc/os-release");
    if (!file) file.open("/usr/lib/os-release");
    std::string line;
    while (std::getline(file, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos || line.starts_with('#')) continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        fields[line.substr(0, eq)] = value;
    }
    return fields;
}

std::optional<long long> memory_bytes(int pages_name) {
    const long page = ::sysconf(_SC_PAGESIZE);
    const long pages = ::sysconf(pages_name);
    if (page <= 0 || pages <= 0) return std::nullopt;
    return static_cast<long long>(page) * pages;
}

}  // namespace

std::optional<long long> free_memory_bytes() { return memory_bytes(_SC_AVPHYS_PAGES); }

nlohmann::json system_contexts() {
    nlohmann::json os = {{"type", "os"}};
    nlohmann::json device = {{"type", "device"}};

    struct utsname uts {};
    if (::uname(&uts) == 0) {
        os["name"] = uts.sysname;
        os["kernel_version"] = uts.release;
        os["build"] = uts.version;
        device["arch"] = uts.machine;
    }
    const auto release = read_os_release();
    if (auto it = release.find("NAME"); it != release.end()) os["name"] = it->second;
    if (auto it = release.find("VERSION_ID"); it != release.end()) os["version"] = it->second;
    if (auto it = release.find("PRETTY_NAME"); it != release.end())
        os["raw_description"] = it->second;

    if (auto size = memory_bytes(_SC_PHYS_PAGES)) device["memory_size"] = *size;
    if (const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN); cpus > 0)
        device["processor_count"] = cpus;

    return {{"os", std::move(os)}, {"device", std::move(device)}};
}

}  // namespace quorvant::crash
