// The loader: opens a foreign resource with dlopen, registers it through sp_main_bdds as a
// host does (eight words, the 8th directly after the 4th in one array) and learns its
// predicates only from the three tables it hands back, walked up to the null stub. The
// resource's unresolved host functions bind to the ones this executable exports. On Windows
// it opens bdds.dll with LoadLibrary, and the resource imports them from sprt38.dll.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdlib>

#include "bdds_version.h"
#include "runtime/embedded/embedded.hpp"

#ifdef _WIN32
// The three dlfcn calls the loader makes, over LoadLibrary and GetProcAddress.
namespace {
constexpr int RTLD_NOW = 0, RTLD_LOCAL = 0;
void* dlopen(const char* path, int) { return reinterpret_cast<void*>(::LoadLibraryA(path)); }
void* dlsym(void* handle, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle), name));
}
const char* dlerror() {
    static std::string why;
    why = "LoadLibrary failed with Windows error " + std::to_string(::GetLastError());
    return why.c_str();
}
}  // namespace
#endif

namespace bdds::embedded {
namespace {

using sp_main_fn = void (*)(SP_word*, SP_word*, SP_word*, SP_word*, SP_word*, SP_word*, SP_word*, SP_word*);

constexpr std::size_t kMaxTableEntries = 4096;  // a table without its terminator stops here
constexpr int kMaxArity = 255;

}  // namespace

std::string default_resource_path() {
    if (const char* env = std::getenv("BDDS_LIBRARY"); env != nullptr && *env != '\0') return env;
#ifdef _WIN32
    char exe[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (n == 0 || n >= sizeof exe) return "bdds.dll";
    std::string dir(exe, n);
    const auto slash = dir.find_last_of("\\/");
    return (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "\\bdds.dll";
#else
    // An installed shell has no libbdds.so beside it: the dynamic loader finds the SONAME
    // through the shell's RUNPATH ($ORIGIN/../lib) or the system's library path.
    const std::string installed = "libbdds.so." + std::to_string(BDDS_VERSION_MAJOR);
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return installed;
    std::string dir(exe, static_cast<std::size_t>(n));
    const auto slash = dir.rfind('/');
    std::string beside =
        (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/libbdds.so";
    return ::access(beside.c_str(), F_OK) == 0 ? beside : installed;
#endif
}

std::optional<resource> load_resource(const std::string& path, std::string& why) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* e = ::dlerror();
        why = e ? e : ("cannot open " + path);
        return std::nullopt;
    }
    ::dlerror();
    auto* sp_main = reinterpret_cast<sp_main_fn>(::dlsym(handle, "sp_main_bdds"));
    if (sp_main == nullptr) {
        why = path + " defines no sp_main_bdds";
        return std::nullopt;  // the handle stays open: closing a half-used library gains nothing
    }
    // words[3] and words[4] are the 4th and 8th: consecutive, as the 8th-word rule wants.
    SP_word words[8] = {};
    const SP_word unwritten = ~SP_word{0};
    words[4] = unwritten;
    sp_main(&words[0], &words[1], &words[2], &words[3], &words[5], &words[6], &words[7], &words[4]);

    resource r;
    r.handle = handle;
    r.tag = static_cast<std::uint32_t>(words[5]);
    r.vars1_written = words[4] != unwritten;
    if (r.tag != BDDS_INTERFACE_TAG) {
        why = path + ": sp_main_bdds wrote interface tag " + std::to_string(r.tag) + ", not " +
              std::to_string(BDDS_INTERFACE_TAG);
        return std::nullopt;
    }
    const auto* funcs = reinterpret_cast<const SP_stub*>(words[0]);
    const auto* names = reinterpret_cast<const char* const*>(words[1]);
    const auto* arities = reinterpret_cast<const std::int32_t*>(words[2]);
    if (funcs == nullptr || names == nullptr || arities == nullptr) {
        why = path + ": sp_main_bdds handed back a null table";
        return std::nullopt;
    }
    for (std::size_t i = 0; funcs[i] != nullptr; ++i) {
        if (i == kMaxTableEntries) {
            why = path + ": the stub table has no null terminator within " + std::to_string(kMaxTableEntries);
            return std::nullopt;
        }
        if (names[i] == nullptr || arities[i] < 0 || arities[i] > kMaxArity) {
            why = path + ": entry " + std::to_string(i) + " of the tables has no name or a bad arity";
            return std::nullopt;
        }
        r.predicates.push_back({names[i], arities[i], funcs[i]});
    }
    return r;
}

}  // namespace bdds::embedded
