// The call recorder. A line is the predicate's name, each argument as it came in, `->`, and
// the outcome, separated by tabs: an unbound argument is `_`, integers and lists of integers
// are written directly, anything else as write_canonical/1 writes it. The outcome is the value the
// last argument got when it came in unbound, `true` for any other success, `false`, or
// error(E) with the exception E. Lines beginning with % are comments.
//
// The file is opened without truncating and locked (flock) before it is emptied, so a second
// process given the same file, which would interleave buffers or truncate the first's
// records, is refused instead and records nothing.
#include "runtime/swi/trace.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace bdds::swi::trace {

bool on = false;

namespace {

std::FILE* out = nullptr;
std::mutex lock;                      // held only to hand a whole line to `out`
bool failed = false;                  // a write failed: nothing more is written
std::atomic<bool> unreported{false};  // ... and that is not said yet

int close_trace(int, void*) {
    const std::lock_guard<std::mutex> hold(lock);
    if (out != nullptr && std::fclose(out) != 0 && !failed)
        std::fprintf(stderr, "bdds: the trace file named by BDDS_TRACE could not be written to its end: %s\n",
                     std::strerror(errno));
    out = nullptr;
    on = false;
    return 0;
}

// A proper list whose elements are all integers (a cyclic list is none).
bool is_int_list(term_t t) {
    if (PL_skip_list(t, 0, nullptr) != PL_LIST) return false;
    const term_t list = PL_copy_term_ref(t), head = PL_new_term_ref();
    while (PL_get_list(list, head, list))
        if (!PL_is_integer(head)) return false;
    return true;
}

void put_int(std::string& s, std::int64_t v) {
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%" PRId64, v);
    s.append(buf, static_cast<std::size_t>(n));
}

void put_written(std::string& s, term_t t) {
    char* text = nullptr;
    if (PL_get_chars(t, &text, CVT_WRITE_CANONICAL | BUF_STACK | REP_UTF8))
        s += text;
    else
        s += "'<unwritable>'";  // the line stays whole
}

void put_term(std::string& s, term_t t) {
    std::int64_t v;
    if (PL_is_variable(t)) {
        s += '_';
    } else if (PL_is_integer(t) && PL_get_int64(t, &v)) {
        put_int(s, v);
    } else if ((PL_is_pair(t) || PL_get_nil(t)) && is_int_list(t)) {
        const term_t list = PL_copy_term_ref(t), head = PL_new_term_ref();
        s += '[';
        for (bool first = true; PL_get_list(list, head, list); first = false) {
            if (!first) s += ',';
            if (PL_get_int64(head, &v))
                put_int(s, v);
            else
                put_written(s, head);  // a big integer
        }
        s += ']';
    } else {
        put_written(s, t);
    }
}

void refuse(const char* path, const char* why) {
    PL_warning("bdds: the trace file %s named by BDDS_TRACE %s; not recording", path, why);
}

}  // namespace

void open_from_environment() {
    if (out != nullptr) return;
    const char* path = std::getenv("BDDS_TRACE");
    if (path == nullptr || *path == '\0') return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return refuse(path, "cannot be opened");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return refuse(path, "is being recorded to by another process");
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return refuse(path, "cannot be emptied");
    }
    out = ::fdopen(fd, "w");
    if (out == nullptr) {
        ::close(fd);
        return refuse(path, "cannot be opened");
    }
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    std::fputs("% bdds trace: name, arguments as given, ->, outcome; tab-separated\n", out);
    if (std::fflush(out) != 0) {  // a device that takes nothing (/dev/full) shows it here
        std::fclose(out);
        out = nullptr;
        return refuse(path, "cannot be written");
    }
    PL_on_halt(close_trace, nullptr);
    on = true;
}

void start(line& l, const char* name, int arity, term_t t0) {
    const fid_t frame = PL_open_foreign_frame();
    l.text = name;
    for (int i = 0; i < arity; ++i) {
        l.text += '\t';
        put_term(l.text, t0 + i);
    }
    l.last_unbound = arity > 0 && PL_is_variable(t0 + arity - 1);
    if (frame) PL_close_foreign_frame(frame);
}

void finish(line& l, int arity, term_t t0, foreign_t outcome) {
    const fid_t frame = PL_open_foreign_frame();
    l.text += "\t->\t";
    std::int64_t v;
    if (const term_t ex = PL_exception(0)) {
        l.text += "error(";
        put_written(l.text, ex);
        l.text += ')';
    } else if (!outcome) {
        l.text += "false";
    } else if (l.last_unbound && PL_get_int64(t0 + arity - 1, &v)) {
        put_int(l.text, v);
    } else {
        l.text += "true";
    }
    l.text += '\n';
    if (frame) PL_close_foreign_frame(frame);
    const std::lock_guard<std::mutex> hold(lock);
    if (out == nullptr || failed) return;
    if (std::fwrite(l.text.data(), 1, l.text.size(), out) != l.text.size() || std::ferror(out)) {
        failed = true;
        unreported = true;
    }
}

void report_failure() {
    if (unreported.exchange(false))
        PL_warning("bdds: the trace file named by BDDS_TRACE could not be written; recording stopped");
}

}  // namespace bdds::swi::trace
