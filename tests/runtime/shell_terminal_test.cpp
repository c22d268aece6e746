// The bdds shell on a pseudo-terminal prompts "?- " for each clause and "|    " for each
// continuation line, before waiting for it; fed the same lines through a pipe it prints only
// the answers. Ctrl-C stops a running query, and at the prompt ends the shell.
// The terminal neither echoes nor turns "\n" into "\r\n", so the transcript is the shell's own bytes.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kInput =
    "bdd_true(X).\n"
    "bdd_variable(0,\n"
    "  Y).\n"
    "bdd_true(A). bdd_false(B).\n"
    "% a comment line\n"
    "\n"
    "bdd_print(1).\n";

// Reads fd until end of file or EIO (the child closed the terminal); false if nothing comes for a minute.
bool read_all(int fd, std::string& out) {
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) return false;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

int wait_exit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads fd until `out` holds `size` bytes; false if nothing comes for a minute.
bool read_until(int fd, std::string& out, std::size_t size) {
    char buf[4096];
    while (out.size() < size) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) return false;
        const ssize_t n = read(fd, buf, std::min(sizeof buf, size - out.size()));
        if (n <= 0) return false;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// Starts the shell on a new pseudo-terminal that gives lines and ^D as a terminal does, but
// neither echoes nor turns "\n" into "\r\n"; with signals, ^C is SIGINT to the shell. Returns
// the child's pid (negative when forkpty failed) and the terminal's fd in fd.
pid_t shell_on_terminal(int& fd, bool signals) {
    termios raw{};
    cfmakeraw(&raw);
    raw.c_lflag |= ICANON | (signals ? ISIG : 0);
    raw.c_cc[VINTR] = 3;
    raw.c_cc[VEOF] = 4;
    raw.c_cc[VMIN] = 1;
    const pid_t pid = forkpty(&fd, nullptr, &raw, nullptr);
    if (pid == 0) {
        execl(BDDS_SHELL, "bdds", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// A conversation: each line is typed only once the shell has written what comes before it,
// so a prompt left in a buffer shows as a hang.
TEST(ShellTerminal, PromptsOnATerminal) {
    int fd = -1;
    const pid_t pid = shell_on_terminal(fd, false);
    ASSERT_GE(pid, 0);
    const struct {
        const char* shown;
        const char* typed;
    } steps[] = {
        {"?- ", "bdd_true(X).\n"},
        {"X = 1.\n?- ", "bdd_variable(0,\n"},
        {"|    ", "  Y).\n"},
        {"Y = 65536.\n?- ", "bdd_true(A). bdd_false(B).\n"},
        {"A = 1.\nB = 0.\n?- ", "% a comment line\n"},
        {"?- ", "\n"},
        {"?- ", "bdd_print(1).\n"},
        {"TRUE\ntrue.\n?- ", "\x04"},
        {"\n", ""},
    };
    std::string want, out;
    bool ok = true;
    for (const auto& step : steps) {
        want += step.shown;
        ok = read_until(fd, out, want.size()) && out == want;
        if (!ok) break;
        const std::size_t n = std::strlen(step.typed);
        ASSERT_EQ(write(fd, step.typed, n), static_cast<ssize_t>(n));
    }
    if (ok) ok = read_all(fd, out);  // then the shell ends, writing nothing more
    if (!ok) kill(pid, SIGKILL);
    close(fd);
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_EQ(out, want);
}

// Ctrl-C typed while a long call runs ends that query with an error and the shell goes on;
// typed at the prompt it ends the shell. The call is a renaming whose result doubles with
// each of 60 pairs of variables: it would not end.
TEST(ShellTerminal, CtrlCEndsTheQueryThenTheShell) {
    int fd = -1;
    const pid_t pid = shell_on_terminal(fd, true);
    ASSERT_GE(pid, 0);
    // (x1 ∧ x2) ∨ (x3 ∧ x4) ∨ ..., one pair a line, then renamed so each pair's halves are far apart.
    std::vector<std::string> lines;
    std::string map = "m(";
    for (int i = 1; i <= 60; ++i) {
        const std::string n = std::to_string(i), p = std::to_string(i - 1);
        lines.push_back("bdd_variable(" + std::to_string(2 * i - 1) + ",A" + n + "),bdd_variable(" +
                        std::to_string(2 * i) + ",B" + n + "),bdd_and(A" + n + ",B" + n + ",C" + n +
                        "),bdd_or(" + (i == 1 ? std::string("0") : "F" + p) + ",C" + n + ",F" + n + "),\n");
        map += (i == 1 ? "" : ",") + std::to_string(i) + "," + std::to_string(64 + i);
    }
    lines.push_back("bdd_rename(F60," + map + "),R).\n");
    std::string want, out;
    bool ok = true;
    for (std::size_t i = 0; i < lines.size() && ok; ++i) {
        want += i == 0 ? "?- " : "|    ";
        ok = read_until(fd, out, want.size()) && out == want;
        if (ok) {
            ASSERT_EQ(write(fd, lines[i].data(), lines[i].size()), static_cast<ssize_t>(lines[i].size()));
        }
    }
    const struct {
        const char* typed;
        const char* shown;
    } steps[] = {
        {"\x03", "ERROR: error(system_error(interrupted),context(bdd_rename/3,_))\n?- "},
        {"bdd_true(X).\n", "X = 1.\n?- "},
    };
    for (const auto& step : steps) {
        if (!ok) break;
        usleep(300000);  // the query runs by now; a Ctrl-C before would end the shell instead
        ASSERT_EQ(write(fd, step.typed, std::strlen(step.typed)),
                  static_cast<ssize_t>(std::strlen(step.typed)));
        want += step.shown;
        ok = read_until(fd, out, want.size()) && out == want;
    }
    if (ok) {
        ASSERT_EQ(write(fd, "\x03", 1), 1);
    }
    if (ok) ok = read_all(fd, out);
    if (!ok) kill(pid, SIGKILL);
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    EXPECT_EQ(out, want);
}

TEST(ShellTerminal, NoPromptFromAPipe) {
    int in[2], out_pipe[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out_pipe), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out_pipe[1], 1);
        close(in[0]), close(in[1]), close(out_pipe[0]), close(out_pipe[1]);
        execl(BDDS_SHELL, "bdds", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out_pipe[1]);
    const std::string input = kInput;
    ASSERT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in[1]);
    std::string out;
    const bool ended = read_all(out_pipe[0], out);
    if (!ended) kill(pid, SIGKILL);
    close(out_pipe[0]);
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_EQ(out, "X = 1.\nY = 65536.\nA = 1.\nB = 0.\nTRUE\ntrue.\n");
}

}  // namespace
