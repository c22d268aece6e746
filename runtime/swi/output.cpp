// bdd_print's text in SWI-Prolog. glue_put_text keeps it while the stub runs under the store
// lock; write_printed then writes it on the calling thread's current_output, after the lock
// is released, so that a stream whose hooks run Prolog (which may call bdds again) cannot
// deadlock on it. It goes a code at a time through SWI's stream layer, so the stream's
// encoding, its line position and its buffering are those of any other Prolog output.
#include <SWI-Stream.h>

#include <string>

#include "runtime/swi/swi_host.hpp"

namespace bdds::swi {

namespace {
thread_local std::string printed;
thread_local bool lost = false;  // a piece of text could not be kept: no memory
}  // namespace

bool write_printed(bool write) {
    if (!write) {
        lost = false;
        printed.clear();
        return true;
    }
    if (lost) {
        lost = false;
        std::string().swap(printed);
        return PL_resource_error("memory");
    }
    if (printed.empty()) return true;
    // The stream's hooks may run Prolog that prints through bdds again, into `printed`.
    std::string text;
    text.swap(printed);
    IOSTREAM* s = PL_acquire_stream(Scurrent_output);
    bool ok = s != nullptr;
    if (ok) {
        for (const char c : text)
            if (Sputcode(static_cast<unsigned char>(c), s) < 0) break;
        ok = PL_release_stream(s);  // raises the stream's error, if it has one
    }
    text.clear();
    if (printed.empty() && text.capacity() <= (1u << 20)) printed.swap(text);  // keep the buffer
    return ok;
}

}  // namespace bdds::swi

extern "C" void glue_put_text(const char* text, size_t length) {
    try {
        bdds::swi::printed.append(text, length);
    } catch (...) {
        bdds::swi::lost = true;
    }
}
