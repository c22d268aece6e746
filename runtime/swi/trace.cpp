// The call recorder. A line is the predicate's name, each argument as it came in, `->`, and
// the outcome, separated by tabs: an unbound argument is `_`, integers and lists of integers
// are written directly, anything else as write_canonical/1 writes it. The outcome is the value the
// last argument got when it came in unbound, `true` for any other success, `false`, or
// error(E) with the exception E. Lines beginning with % are comments.
#include "runtime/swi/trace.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace bdds::swi::trace {

bool on = false;

namespace {

std::FILE* out = nullptr;
std::mutex lock;
bool last_unbound = false;  // the last argument of the call in progress came in unbound

int close_trace(int, void*) {
    if (out != nullptr) std::fclose(out);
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

void write_written(term_t t) {
    char* text = nullptr;
    if (PL_get_chars(t, &text, CVT_WRITE_CANONICAL | BUF_STACK | REP_UTF8))
        std::fputs(text, out);
    else
        std::fputs("'<unwritable>'", out);  // the line stays whole
}

void write_term(term_t t) {
    std::int64_t v;
    if (PL_is_variable(t)) {
        std::fputc('_', out);
    } else if (PL_is_integer(t) && PL_get_int64(t, &v)) {
        std::fprintf(out, "%" PRId64, v);
    } else if ((PL_is_pair(t) || PL_get_nil(t)) && is_int_list(t)) {
        const term_t list = PL_copy_term_ref(t), head = PL_new_term_ref();
        std::fputc('[', out);
        for (bool first = true; PL_get_list(list, head, list); first = false) {
            if (!first) std::fputc(',', out);
            if (PL_get_int64(head, &v))
                std::fprintf(out, "%" PRId64, v);
            else
                write_written(head);  // a big integer
        }
        std::fputc(']', out);
    } else {
        write_written(t);
    }
}

}  // namespace

void open_from_environment() {
    if (out != nullptr) return;
    const char* path = std::getenv("BDDS_TRACE");
    if (path == nullptr || *path == '\0') return;
    out = std::fopen(path, "w");
    if (out == nullptr) {
        PL_warning("bdds: cannot open the trace file %s named by BDDS_TRACE; not recording", path);
        return;
    }
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    std::fputs("% bdds trace: name, arguments as given, ->, outcome; tab-separated\n", out);
    PL_on_halt(close_trace, nullptr);
    on = true;
}

void before(const char* name, int arity, term_t t0) {
    lock.lock();
    const fid_t frame = PL_open_foreign_frame();
    std::fputs(name, out);
    for (int i = 0; i < arity; ++i) {
        std::fputc('\t', out);
        write_term(t0 + i);
    }
    last_unbound = arity > 0 && PL_is_variable(t0 + arity - 1);
    if (frame) PL_close_foreign_frame(frame);
}

void after(int arity, term_t t0, foreign_t outcome) {
    const fid_t frame = PL_open_foreign_frame();
    std::fputs("\t->\t", out);
    std::int64_t v;
    if (const term_t ex = PL_exception(0)) {
        std::fputs("error(", out);
        write_written(ex);
        std::fputc(')', out);
    } else if (!outcome) {
        std::fputs("false", out);
    } else if (last_unbound && PL_get_int64(t0 + arity - 1, &v)) {
        std::fprintf(out, "%" PRId64, v);
    } else {
        std::fputs("true", out);
    }
    std::fputc('\n', out);
    if (frame) PL_close_foreign_frame(frame);
    lock.unlock();
}

}  // namespace bdds::swi::trace
