// Stands in for getrandom(2) when preloaded, for calls made by the program itself; libraries
// that seed themselves while they load get the real one. QUORVANT_TEST_GETRANDOM=throw makes it
// throw a C++ exception, anything else makes it fail with EPERM, as a sandbox that forbids it
// would.

#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {

bool called_from_a_library(void* return_address) {
    Dl_info info{};
    return dladdr(return_address, &info) != 0 && info.dli_fname != nullptr &&
           std::string_view(info.dli_fname).find(".so") != std::string_view::npos;
}

}  // namespace

extern "C" ssize_t getrandom(void* buffer, std::size_t length, unsigned int flags) {
    if (called_from_a_library(__builtin_return_address(0)))
        return ::syscall(SYS_getrandom, buffer, length, flags);
    const char* mode = std::getenv("QUORVANT_TEST_GETRANDOM");
    if (mode != nullptr && std::string_view(mode) == "throw")
        throw std::runtime_error("the random source threw");
    errno = EPERM;
    return -1;
}
