// An interactive swipl on a pseudo-terminal: Ctrl-C typed while a bdds call runs brings
// SWI-Prolog's interrupt prompt at once, `a` aborts the call, and the store then answers
// (before, the abort could leave the store lock held and the next call hung). Output is
// matched by substrings: the line editor adds its own escape sequences.
// Usage: swi_interrupt_pty SWIPL LIBRARY_DIR FOREIGN_DIR
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int fd = -1;
std::string out;

// Reads until `what` appears at or after `from`, then moves `from` past it; false if 20 s
// pass without it.
bool wait_for(const char* what, std::size_t& from) {
    char buf[4096];
    for (int waited = 0; out.find(what, from) == std::string::npos;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            if ((waited += 100) > 20000) return false;
            continue;
        }
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        out.append(buf, static_cast<std::size_t>(n));
    }
    from = out.find(what, from) + std::strlen(what);
    return true;
}

bool type(const std::string& s) { return write(fd, s.data(), s.size()) == static_cast<ssize_t>(s.size()); }

// (x1 ∧ x2) ∨ ... over 60 pairs, renamed so that each pair's halves are far apart: it would not end.
constexpr const char* kLongQuery =
    "numlist(1,60,L), foldl([I,F0,F]>>(A is 2*I-1, B is 2*I, bdd_variable(A,X), bdd_variable(B,Y), "
    "bdd_and(X,Y,C), bdd_or(F0,C,F)), L, 0, G), findall(X, (between(1,120,P), (P mod 2 =:= 1 -> X is "
    "(P+1)//2 "
    "; X is 64+P//2)), Xs), M =.. [m|Xs], bdd_rename(G, M, _).\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SWIPL LIBRARY_DIR FOREIGN_DIR\n", argv[0]);
        return 2;
    }
    const std::string library = std::string("library=") + argv[2],
                      foreign = std::string("foreign=") + argv[3];
    const pid_t pid = forkpty(&fd, nullptr, nullptr, nullptr);
    if (pid < 0) return std::perror("forkpty"), 2;
    if (pid == 0) {
        execl(argv[1], "swipl", "-q", "--no-packs", "-p", library.c_str(), "-p", foreign.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const char* failed = nullptr;
    std::size_t mark = 0;
    auto step = [&](const std::string& typed, const char* shown, const char* what) {
        if (failed != nullptr) return;
        if (!typed.empty() && !type(typed)) failed = what;
        if (failed == nullptr && !wait_for(shown, mark)) failed = what;
    };
    step("", "?- ", "the first prompt");
    step("use_module(library(bdds)).\n", "true.", "loading library(bdds)");
    step("", "?- ", "the prompt after loading");
    if (failed == nullptr) {
        type(kLongQuery);
        usleep(500000);  // the call runs by now
    }
    step("\x03", "Action", "the interrupt prompt during the long call");
    step("a", "?- ", "the prompt after the abort");
    step("bdd_variable(3, X).\n", "X = ", "a call after the abort");
    step("halt.\n", "halt", "halt");
    if (failed != nullptr) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    if (failed != nullptr) {
        std::fprintf(stderr, "swipl on a terminal: no %s; the terminal showed:\n%s\n", failed, out.c_str());
        return 1;
    }
    std::printf("swipl on a terminal: Ctrl-C, abort, then the store answers\n");
    return 0;
}
