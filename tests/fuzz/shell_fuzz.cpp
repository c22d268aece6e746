// libFuzzer target: one input is one goal script run by the bdds shell's reader and executor
// against the library's 22 predicates, linked in, on a fresh store. Beyond what the sanitizers
// catch, an input fails when a stub leaves term references or its status word behind (the
// shell's "bdds: stub fault:" report) or when the store's invariants do not hold afterwards.
//
// Files: the input runs in a scratch folder (BDDS_FUZZ_DIR, else a new one under /tmp), and
// writing is refused (EACCES) for paths with ".." and for absolute paths outside the folders
// of BDDS_FUZZ_WRITABLE, so bdd_print_dot/2 can only create files inside the scratch folder.
// Relative paths given to libFuzzer are taken from the scratch folder: give absolute ones.
// Standard output goes to /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/embedded/embedded.hpp"
#include "store/store.hpp"

extern "C" std::FILE* __real_fopen(const char* path, const char* mode);

namespace {

// Absolute folders that may be written: BDDS_FUZZ_WRITABLE, colon-separated (libFuzzer's own
// corpus and artifact folders; its writes go through fopen too).
bool writable(const char* path) {
    if (std::strstr(path, "..") != nullptr) return false;
    if (path[0] != '/' || std::strcmp(path, "/dev/null") == 0) return true;
    const char* allowed = std::getenv("BDDS_FUZZ_WRITABLE");
    for (const char* p = allowed; p != nullptr && *p != '\0';) {
        const char* end = std::strchr(p, ':');
        const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (n > 1 && std::strncmp(path, p, n) == 0 && path[n] == '/') return true;
        p = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}

}  // namespace

// Everything the process opens goes through here (the link wraps fopen).
extern "C" std::FILE* __wrap_fopen(const char* path, const char* mode) {
    if (path != nullptr && std::strpbrk(mode, "wa+") != nullptr && !writable(path)) {
        errno = EACCES;
        return nullptr;
    }
    return __real_fopen(path, mode);
}

namespace {

using namespace bdds::embedded;

shell* the_shell = nullptr;

void scratch_folder() {
    std::string dir;
    if (const char* d = std::getenv("BDDS_FUZZ_DIR"); d != nullptr && *d != '\0') {
        dir = d;
    } else {
        char tmpl[] = "/tmp/bdds-fuzz-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) std::abort();
        dir = tmpl;
    }
    if (::chdir(dir.c_str()) != 0) std::abort();
}

// The store's invariants over the records in use, at a cost in proportion to them: each node
// reduced, ordered, over live children, and found exactly once in its unique-table bucket.
// (check_store also walks all 65537 buckets, which coverage tracing makes slow: it runs on
// every 128th input.)
void check_records() {
    using namespace bdds;
    const int in_use = nodes_in_use();
    for (int i = 0; i < in_use; ++i) {
        const bdd r = (static_cast<bdd>(i / POOL_SIZE + 1) << 16) | static_cast<bdd>(i % POOL_SIZE);
        if (!is_live(r)) std::abort();
        const node& n = node_at(r);
        if (n.value < 0 || n.value >= MAXVAR || n.tr == n.fa) std::abort();
        for (bdd c : {n.tr, n.fa})
            if (!is_live(c) || (!IS_TERMINAL(c) && node_at(c).value <= n.value)) std::abort();
        int found = 0;
        for (bdd q = unique_table[bucket_of(n.value, n.tr, n.fa)]; q != 0; q = node_at(q).next) {
            if (!is_live(q)) std::abort();
            const node& m = node_at(q);
            if (m.value == n.value && m.tr == n.tr && m.fa == n.fa) ++found;
        }
        if (found != 1) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch_folder();
    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd < 0 || ::dup2(null_fd, 1) < 0) std::abort();
    ::close(null_fd);
    install_console();

    // The tables sp_main_bdds hands out, walked as the loader walks them.
    SP_word w[8] = {};
    sp_main_bdds(&w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]);
    const auto* funcs = reinterpret_cast<const SP_stub*>(w[0]);
    const auto* names = reinterpret_cast<const char* const*>(w[1]);
    const auto* arities = reinterpret_cast<const std::int32_t*>(w[2]);
    resource r;
    for (int i = 0; funcs[i] != nullptr; ++i) r.predicates.push_back({names[i], arities[i], funcs[i]});
    the_shell = new shell(the_host());
    the_shell->add_predicates(r);
    // 64 pools (4M nodes) an input at most, or BDDS_FUZZ_POOLS: growth past that is
    // resource_error(memory), raised wherever the operation happens to be.
    const char* pools = std::getenv("BDDS_FUZZ_POOLS");
    bdds::set_pool_limit(pools != nullptr && *pools != '\0' ? std::atoi(pools) : 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bdds::initRep();
    std::vector<char> text(data, data + size);
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    if (in == nullptr) std::abort();

    // Stub-fault reports and syntax errors go to stderr: keep them to look at.
    char* messages = nullptr;
    std::size_t length = 0;
    std::FILE* saved = stderr;
    stderr = open_memstream(&messages, &length);
    the_shell->run(in, "fuzz");
    std::fclose(in);
    std::fflush(stdout);
    std::fclose(stderr);
    stderr = saved;

    const bool fault = messages != nullptr && std::strstr(messages, "bdds: stub fault:") != nullptr;
    if (fault) std::fprintf(stderr, "the shell reported a stub fault:\n%s\n", messages);
    std::free(messages);
    if (fault) std::abort();
    if (the_host().top() != 0) {
        std::fprintf(stderr, "term references left taken after the script: %ld\n",
                     static_cast<long>(the_host().top()));
        std::abort();
    }
    check_records();
    static unsigned inputs = 0;
    if (++inputs % 128 == 0) bdds::check_store();
    return 0;
}
