// Graph export: bdd_print_dot, bdd_to_dot, dot_printOut, restore_nodes_values.
// The nodes are written in post-order, each decision node once: the writing pass marks a node
// by adding kVisited to its `value` (variables stay below it), and the restoring pass takes
// every mark off again. bdd_to_dot marks nothing unless the file is open, and once it has
// marked it always restores, so no mark outlives an export. Neither pass makes a node.
// A write or close that fails (a full disk), or an interruption (each node counts as a line
// of work for the host's poll), removes the partial file if it is a regular one. Memory stays
// constant: stdio's buffer and a recursion as deep as the variables.
#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>

#include "output/output.hpp"

namespace bdds {

namespace {

constexpr int kVisited = 128;
static_assert(kVisited >= MAXVAR, "a mark must not be taken for a variable");

inline unsigned ref(bdd r) { return static_cast<unsigned>(r); }

// Takes the marks off below f however the scope is left.
struct unmark_on_exit {
    bdd f;
    ~unmark_on_exit() { restore_nodes_values(f); }
};

}  // namespace

void dot_printOut(std::FILE* file, bdd f) {
    if (f == 1) {
        std::fprintf(file, "true_node [label=1, shape=box, width=.1, height=.1, style=filled];\n");
        return;
    }
    if (f == 0) {
        std::fprintf(file, "false_node [label=0, shape=box, width=.1, height=.1, style=filled];\n");
        return;
    }
    node& n = node_at(f);
    if (n.value >= kVisited) return;  // declared already, with everything below it
    n.value += kVisited;
    count_work(kPollPerLine);
    if (IS_TERMINAL(n.tr)) {
        std::fprintf(file,
                     "true_leaf%u [label=%u, shape=box, width=.1, height=.1, fontsize=12, style=filled];\n",
                     ref(f), ref(n.tr));
        std::fprintf(file, "\"node%u\" -> \"true_leaf%u\" [label=1, color=blue, fontsize=8];\n", ref(f),
                     ref(f));
    } else {
        dot_printOut(file, n.tr);
        std::fprintf(file, "\"node%u\" -> \"node%u\" [label=1, color=blue, fontsize=8];\n", ref(f),
                     ref(n.tr));
    }
    if (IS_TERMINAL(n.fa)) {
        std::fprintf(file,
                     "false_leaf%u [label=%u, shape=box, width=.1, height=.1, fontsize=12, style=filled];\n",
                     ref(f), ref(n.fa));
        std::fprintf(file, "\"node%u\" -> \"false_leaf%u\" [label=0, color=red, fontsize=8];\n", ref(f),
                     ref(f));
    } else {
        dot_printOut(file, n.fa);
        std::fprintf(file, "\"node%u\" -> \"node%u\" [label=0, color=red, fontsize=8];\n", ref(f), ref(n.fa));
    }
    std::fprintf(file, "node%u [label=V%d , fontsize=12, style=filled, color=green];\n", ref(f),
                 n.value - kVisited);
}

void restore_nodes_values(bdd f) {
    if (IS_TERMINAL(f)) return;
    node& n = node_at(f);
    if (n.value < kVisited) return;  // never marked, or restored already with all below it
    n.value -= kVisited;
    restore_nodes_values(n.tr);
    restore_nodes_values(n.fa);
}

namespace {
#ifdef _WIN32
bool too_long_for_windows(const char* name) {
    constexpr std::size_t kMaxPath = 260, kMaxComponent = 255;
    std::size_t total = 0, component = 0;
    for (const char* c = name; *c != '\0'; ++c, ++total) {
        component = *c == '/' || *c == '\\' ? 0 : component + 1;
        if (component > kMaxComponent) return true;
    }
    return total >= kMaxPath;
}
#endif

// Opened without waiting: a FIFO that no process reads is refused at once (ENXIO), where a
// plain open would wait for a reader with the store lock held; once open, writes block as
// usual.
std::FILE* open_for_writing(const char* name) {
#ifdef _WIN32
    // Windows opens a folder as EACCES and a name past MAX_PATH or NAME_MAX as ENOENT; say what
    // POSIX says, so the error is the one SWI-Prolog's open/3 gives there.
    struct stat info;
    if (stat(name, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    if (too_long_for_windows(name)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    return std::fopen(name, "w");
#else
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return file;
#endif
}
}  // namespace

int bdd_to_dot(const char* name, bdd f) {
    errno = 0;
    std::FILE* file = open_for_writing(name);
    if (file == nullptr) return errno != 0 ? errno : EIO;
    struct stat info;
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    int err = 0;
    try {
        const unmark_on_exit unmark{f};
        std::fprintf(file, "digraph g {\n");
        std::fprintf(file, "subgraph cluster0 {\n");
        std::fprintf(file, "node [shape = circle]\n");
        dot_printOut(file, f);
        std::fprintf(file, "}\n");
        std::fprintf(file, "}\n");
        errno = 0;
        if (std::fflush(file) != 0 || std::ferror(file)) err = errno != 0 ? errno : EIO;
    } catch (...) {  // interrupted: no partial graph stays behind
        std::fclose(file);
        if (regular) std::remove(name);
        throw;
    }
    errno = 0;
    if (std::fclose(file) != 0 && err == 0) err = errno != 0 ? errno : EIO;
    if (err == 0) return 0;
    if (regular) std::remove(name);  // a partial graph is no graph; a device (/dev/full) stays
    return -err;
}

int bdd_print_dot(const char* name, bdd f) { return bdd_to_dot(name, f); }

}  // namespace bdds
