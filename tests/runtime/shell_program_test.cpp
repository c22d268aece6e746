// The bdds shell as a program: its options, files it cannot read, and memory running out,
// one row each: arguments, standard input, and the exit status and output expected.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bdds_version.h"

namespace {

namespace fs = std::filesystem;

struct outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the shell with `args` on `input`, its address space capped at `memory_limit` bytes
// when that is not 0.
outcome run_shell(const std::vector<std::string>& args, const fs::path& input, rlim_t memory_limit = 0) {
    const fs::path dir = fs::temp_directory_path() / ("bdds_program_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "out", err = dir / "err";
    const pid_t pid = fork();
    if (pid == 0) {
        if (memory_limit != 0) {
            const rlimit limit{memory_limit, memory_limit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (!std::freopen(input.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout) ||
            !std::freopen(err.c_str(), "w", stderr))
            _exit(127);
        std::vector<char*> argv{const_cast<char*>(BDDS_SHELL)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(BDDS_SHELL, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    fs::remove_all(dir);
    return o;
}

class ShellProgram : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("bdds_program_files_" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all);
        for (const auto& e : fs::directory_iterator(dir)) fs::permissions(e.path(), fs::perms::owner_all);
        fs::remove_all(dir);
    }
    fs::path file(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }
};

TEST_F(ShellProgram, OptionsAndFilesItCannotRead) {
    const fs::path queries = file("q.pl", "X = ran.\n");
    const fs::path unreadable = file("unreadable.pl", "X = ran.\n");
    fs::permissions(unreadable, fs::perms::none);
    // Where permissions do not stop this process (root), a file that refuses every reader.
    std::string denied = unreadable.string();
    if (access(denied.c_str(), R_OK) == 0) denied = "/proc/sys/vm/drop_caches";
    const bool can_deny = access(denied.c_str(), R_OK) != 0 && errno == EACCES;

    struct row {
        std::vector<std::string> args;
        int status;
        std::string out;  // the whole of standard output
        std::string err;  // a part of standard error
    };
    const std::string usage_start = "Usage: bdds [OPTION]... [FILE]...\n";
    const std::vector<row> rows = {
        {{"--help"}, 0, "", ""},
        {{"-h", queries.string()}, 0, "", ""},
        {{"--version"}, 0, std::string("bdds ") + BDDS_VERSION + "\n", ""},
        {{"--bogus", queries.string()},
         2,
         "",
         "bdds: unknown option --bogus (bdds --help lists the options)\n"},
        {{"--", queries.string()}, 0, "X = ran.\n", ""},
        {{dir.string(), queries.string()},
         1,
         "X = ran.\n",
         "bdds: cannot open " + dir.string() + ": Is a directory\n"},
        {{denied, queries.string()},
         1,
         "X = ran.\n",
         "bdds: cannot open " + denied + ": Permission denied\n"},
    };
    for (const row& r : rows) {
        if (r.args[0] == denied && !can_deny) continue;
        const outcome o = run_shell(r.args, queries);
        const std::string what = r.args[0];
        EXPECT_EQ(o.status, r.status) << what;
        if (r.args[0].starts_with("-h") || r.args[0] == "--help") {
            EXPECT_TRUE(o.out.starts_with(usage_start)) << what << ": " << o.out;
            for (const char* option : {"--help", "--version", "--", "BDDS_LIBRARY", "Exit status"})
                EXPECT_NE(o.out.find(option), std::string::npos) << what << " lists " << option;
        } else {
            EXPECT_EQ(o.out, r.out) << what;
        }
        EXPECT_NE(o.err.find(r.err), std::string::npos) << what << ": " << o.err;
        if (r.err.empty()) {
            EXPECT_EQ(o.err.find("bdds:"), std::string::npos) << what << ": " << o.err;
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;  // it reserves far more address space than any cap
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Memory running out while a query is read (a long list, a long atom) or answered (a small
// graph written as a huge tree) ends that query with resource_error(memory), and the shell
// goes on with the next one.
TEST_F(ShellProgram, MemoryRunningOutEndsOneQuery) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address-space cap does not work under AddressSanitizer";
    std::string list = "X = [1";
    for (int i = 0; i < 1'000'000; ++i) list += ",1";
    std::string atom = "Y = '" + std::string(40'000'000, 'a') + "'.\n";
    // A small text whose answer is a tree of 2^23 leaves: writing it runs out.
    std::string tree = "W = f(_A1, _A1)";
    for (int i = 1; i < 23; ++i)
        tree += ", _A" + std::to_string(i) + " = f(_A" + std::to_string(i + 1) + ", _A" +
                std::to_string(i + 1) + ")";
    tree += ", _A23 = a.\n";
    const fs::path input = file("big.pl", list + "].\n" + atom + tree + "Z = after.\nbdd_variable(3, V).\n");
    const outcome o = run_shell({}, input, rlim_t{64} << 20);
    const std::string no_memory = "ERROR: error(resource_error(memory),_)\n";
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, no_memory + no_memory + no_memory + "Z = after.\nV = 65536.\n") << o.err;
}

}  // namespace
