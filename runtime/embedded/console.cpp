// The shell's stdout: a stdio stream over file descriptor 1 that remembers whether the last
// byte it passed on was a newline, so an answer line can start on a line of its own whatever
// the query printed. It replaces `stdout` itself, so what the loaded resource prints with
// printf and what the shell prints go through one buffer, in the order they happened.
// On Windows the resource shares msvcrt.dll's own stdout, so that stream stays, given a
// large buffer whose last byte tells the same.
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>

#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {

#ifdef _WIN32
namespace {

bool installed = false;

}  // namespace

// A console keeps msvcrt's write-through stdout, and its answers follow output directly.
void install_console() {
    std::fflush(stdout);
    if (_isatty(_fileno(stdout))) return;
    installed = std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16) == 0;
}

// msvcrt keeps at least the last byte buffered when it empties a full buffer, so an empty
// buffer was flushed on purpose: at the start, or where the shell flushes, after an answer
// line or before its message about a file or a syntax error.
bool console_at_line_start() {
    if (!installed || stdout->_ptr <= stdout->_base) return true;
    return stdout->_ptr[-1] == '\n';
}

// After the flush the buffer is empty, which reads as the start of a line.
void console_prompt(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void console_end_of_input() {
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

#else
namespace {

bool installed = false;
bool at_line_start = true;  // as of the last byte handed to fd 1

ssize_t console_write(void*, const char* buf, size_t size) {
    if (size > 0) at_line_start = buf[size - 1] == '\n';
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(1, buf + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

void install_console() {
    std::fflush(stdout);
    cookie_io_functions_t io{nullptr, console_write, nullptr, nullptr};
    std::FILE* f = fopencookie(nullptr, "w", io);
    if (f == nullptr) return;  // keep the plain stdout; answers then follow output directly
    std::setvbuf(f, nullptr, isatty(1) ? _IOLBF : _IOFBF, 1 << 16);
    stdout = f;
    installed = true;
}

// Bytes still in the stream's buffer (glibc's FILE fields) come after those handed out.
bool console_at_line_start() {
    if (!installed) return true;
    if (stdout->_IO_write_ptr > stdout->_IO_write_base) return stdout->_IO_write_ptr[-1] == '\n';
    return at_line_start;
}

// The user's line, echoed by the terminal, ends with its newline: the answer starts a line.
void console_prompt(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
    at_line_start = true;
}

// The terminal does not echo the end of input: end the prompt's line.
void console_end_of_input() {
    std::fputc('\n', stdout);
    std::fflush(stdout);
    at_line_start = true;
}

#endif

}  // namespace bdds::embedded
