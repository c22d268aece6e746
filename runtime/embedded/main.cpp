// `bdds [OPTION]... [FILE]...`: loads libbdds.so (beside the executable, or $BDDS_LIBRARY), then
// runs the queries of each FILE in turn, standard input for `-` or when no FILE is given, in
// one session, prompting with "?- " when standard input is a terminal. The usage text below
// lists the options and the exit statuses.
#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "bdds_version.h"
#include "runtime/embedded/embedded.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: bdds [OPTION]... [FILE]...\n"
    "Runs the Prolog queries of each FILE in turn (standard input for -, or when no FILE is\n"
    "given) in one session of the bdds library, and prints each query's answer as a Prolog\n"
    "top level does. On a terminal it prompts for each query.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "      --         every later argument is a FILE, even one that starts with -\n"
    "\n"
    "Environment:\n"
    "  BDDS_LIBRARY   the library to load (default: libbdds.so beside this program)\n"
    "\n"
    "Exit status: 0; 1 when a FILE could not be read or a query had a syntax error;\n"
    "2 for an unknown option; halt(N) ends the run at once with N, halt with the status so far.\n";

// Opens a file to read queries from; a directory, which stdio would open and read as empty
// or fail on, is refused up front with the reason.
std::FILE* open_queries(const char* path) {
    struct stat st {};
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {  // Windows would say EACCES
        errno = EISDIR;
        return nullptr;
    }
    return std::fopen(path, "r");
}

void say_cannot(const char* what, const char* path, int err) {
    std::fflush(stdout);
    std::fprintf(stderr, "bdds: cannot %s %s: %s\n", what, path, std::strerror(err));
}

// The FILE arguments, standard input (-) when there are none; or the exit status at once,
// after --help, --version or an unknown option.
std::optional<int> read_options(int argc, char** argv, std::vector<const char*>& files) {
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!options || a[0] != '-' || a[1] == '\0') {  // a FILE, or - for standard input
            files.push_back(a);
        } else if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(a, "--version") == 0) {
            std::printf("bdds %s\n", BDDS_VERSION);
            return 0;
        } else if (std::strcmp(a, "--") == 0) {
            options = false;
        } else {
            std::fprintf(stderr, "bdds: unknown option %s (bdds --help lists the options)\n", a);
            return 2;
        }
    }
    if (files.empty()) files.push_back("-");
    return std::nullopt;
}

// Runs each file in turn until one halts; false when one could not be read or had a syntax error.
bool run_files(bdds::embedded::shell& sh, const std::vector<const char*>& files) {
    bool clean = true;
    // On a terminal the shell prompts, as a Prolog top level does; from a pipe or a file it does not.
    const bool terminal = isatty(fileno(stdin)) != 0;
    auto run = [&](std::FILE* in, const char* name, bool interactive) {
        if (!sh.run(in, name, interactive)) clean = false;
        if (std::ferror(in)) {
            say_cannot("read", name, errno);
            clean = false;
        }
    };
    for (const char* file : files) {
        if (sh.halted()) break;
        if (std::strcmp(file, "-") == 0) {
            run(stdin, "<stdin>", terminal);
            continue;
        }
        std::FILE* f = open_queries(file);
        if (f == nullptr) {
            say_cannot("open", file, errno);
            clean = false;
            continue;
        }
        run(f, file, false);
        std::fclose(f);
    }
    return clean;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bdds::embedded;
    std::vector<const char*> files;
    if (const std::optional<int> status = read_options(argc, argv, files)) return *status;
    install_console();
    shell sh(the_host());
    std::string why;
    if (auto r = load_resource(default_resource_path(), why)) {
        sh.add_predicates(*r);
    } else {
        std::fprintf(stderr, "bdds: warning: %s; only the built-in predicates are available\n", why.c_str());
    }
    const bool clean = run_files(sh, files);
    std::fflush(stdout);
    return sh.halt_status().value_or(clean ? 0 : 1);
}
