// `bdds [FILE...]`: loads libbdds.so (beside the executable, or $BDDS_LIBRARY), then runs the
// queries of each FILE in turn, standard input for `-` or when no FILE is given, in one
// session, prompting with "?- " when standard input is a terminal. Exit status 1 when a syntax error was met
// or a FILE could not be opened, else 0.
#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "runtime/embedded/embedded.hpp"

int main(int argc, char** argv) {
    using namespace bdds::embedded;
    install_console();
    shell sh(the_host());
    std::string why;
    if (auto r = load_resource(default_resource_path(), why)) {
        sh.add_predicates(*r);
    } else {
        std::fprintf(stderr, "bdds: warning: %s; only the built-in predicates are available\n", why.c_str());
    }
    int status = 0;
    // On a terminal the shell prompts, as a Prolog top level does; from a pipe or a file it does not.
    const bool terminal = isatty(fileno(stdin)) != 0;
    auto run_stdin = [&] {
        if (!sh.run(stdin, "<stdin>", terminal)) status = 1;
    };
    if (argc < 2) run_stdin();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-") == 0) {
            run_stdin();
            continue;
        }
        std::FILE* f = std::fopen(argv[i], "r");
        if (f == nullptr) {
            std::fflush(stdout);
            std::fprintf(stderr, "bdds: cannot open %s: %s\n", argv[i], std::strerror(errno));
            status = 1;
            continue;
        }
        if (!sh.run(f, argv[i])) status = 1;
        std::fclose(f);
    }
    std::fflush(stdout);
    return status;
}
