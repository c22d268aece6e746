// bdd_print's text in SWI-Prolog, on the calling thread's current_output, written while the
// print walks: glue_put_text keeps at most a chunk (kChunk bytes and a line) and writes it
// out when it is full, so memory stays constant whatever the size of the text. It goes a
// code at a time through SWI's stream layer, so the stream's encoding, its line position and
// its buffering are those of any other Prolog output.
//
// The store lock stays held meanwhile, opened to this thread: a stream hook may call bdds
// again. If such a call empties the store (bdd_start), the print stops with
// domain_error(bdd, F) before it reads another node; the lines written so far are whole and
// right. A stream error stops the print too (the interrupt poll says stop), with that error.
#include <SWI-Stream.h>

#include <string>

#include "runtime/swi/swi_host.hpp"

namespace bdds::swi {

namespace {

constexpr std::size_t kChunk = 1 << 14;

// The call's kept text, written and forgotten; false with the stream's error pending.
bool write_out(call_scope* call) {
    if (call->output_failed) return false;
    if (call->printed.empty()) return true;
    // A hook's own print through bdds keeps its text in its own call scope.
    std::string text;
    text.swap(call->printed);
    open_to_holder(true);
    IOSTREAM* s = PL_acquire_stream(Scurrent_output);
    bool ok = s != nullptr;
    if (ok) {
        for (const char c : text)
            if (Sputcode(static_cast<unsigned char>(c), s) < 0) break;
        ok = PL_release_stream(s);  // raises the stream's error, if it has one
    }
    open_to_holder(false);
    text.clear();
    if (call->printed.empty()) call->printed.swap(text);  // keep the buffer for the next chunk
    call->output_failed = !ok;
    return ok;
}

}  // namespace

bool write_printed() { return write_out(current_call()); }

void drop_printed() { std::string().swap(current_call()->printed); }

}  // namespace bdds::swi

extern "C" void glue_put_text(const char* text, size_t length) {
    bdds::swi::call_scope* call = bdds::swi::current_call();
    if (call->output_failed) return;  // the poll stops the print; nothing more is written
    try {
        if (call->printed.capacity() < bdds::swi::kChunk) call->printed.reserve(bdds::swi::kChunk + 1024);
        call->printed.append(text, length);
    } catch (...) {
        PL_resource_error("memory");
        call->output_failed = true;
        return;
    }
    if (call->printed.size() >= bdds::swi::kChunk) bdds::swi::write_out(call);
}

// Stop the running call when a signal handler raised an exception (a time limit, an abort,
// Ctrl-C's menu) or its printed text could not be written.
extern "C" int glue_interrupted(void) {
    const bdds::swi::call_scope* call = bdds::swi::current_call();
    if (call != nullptr && call->output_failed) return 1;
    return PL_handle_signals() < 0 ? 1 : 0;
}
