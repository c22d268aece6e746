// The twelve host functions of host_interface.h over SWI-Prolog's C interface, and the
// call scope that owns a stub call's term slots. Every function runs inside a stub call,
// under the binding's lock (install.cpp), so current_call() is never null here; calls of one
// thread nest only where a stream hook runs Prolog while a print writes its text. Integers
// cross as 32-bit words: -2^31..2^32-1 in as arguments (a reference comes back as the word
// it was handed out as), -2^31..2^31-1 inside lists and maps, the unsigned value out.
#include <climits>
#include <cstring>

#include "runtime/swi/swi_host.hpp"

namespace bdds::swi {

namespace {
// Only the holder of the store lock runs calls, and its nested calls stack here.
call_scope* running = nullptr;

// A slot the library names but never took reads as an unbound term, never as garbage.
term_t slot(SP_term_ref r) {
    call_scope* c = running;
    if (c->valid(r)) return static_cast<term_t>(c->slots[r]);
    return PL_new_term_ref();
}
}  // namespace

call_scope* current_call() { return running; }

call_scope::call_scope(term_t t0, int arity) {
    for (int i = 0; i < arity && i < kMaxArity; ++i) args[i] = static_cast<SP_word>(t0 + i);
    frame = SP_call_frame{slots, args, 1};
    frame_word = reinterpret_cast<SP_word>(&frame);
    outer = running;
    running = this;
}

call_scope::~call_scope() { running = outer; }

SP_term_ref call_scope::take(int count, bool nil) {
    if (count < 0) count = 0;
    if (count > kSlots - top) {
        // The library takes a handful at most. Past the table the call fails with an error;
        // its requests (1 or 2 at a time) are then served from the table's end.
        PL_resource_error("bdds_term_slots");
        frame.status = 0;
        reset(count >= kSlots ? 0 : kSlots - count);
    }
    const SP_term_ref first = top;
    const term_t t = nil ? PL_new_nil_ref() : PL_new_term_refs(count);
    for (int i = 0; i < count && top < kSlots; ++i, ++top) {
        owned[top] = t + static_cast<term_t>(i);
        slots[top] = static_cast<SP_word>(owned[top]);
    }
    return first;
}

void call_scope::reset(SP_term_ref first) {
    if (first < 0) first = 0;
    if (first >= top) return;
    // owned[first] is the oldest term_t taken since that slot: never an argument term.
    PL_reset_term_refs(owned[first]);
    top = first;
}

bool get_int32(term_t t, std::int32_t* value, std::int64_t max) {
    std::int64_t v;
    if (!PL_is_integer(t) || !PL_get_int64(t, &v)) return false;  // 3.0 and big integers fail
    if (v < INT32_MIN || v > max) return false;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
}

}  // namespace bdds::swi

using bdds::swi::running;
using bdds::swi::slot;

extern "C" {

SP_term_ref SP_new_term_refs(int count) { return running->take(count, false); }

// The original host's fresh reference holds [], where SWI's would be unbound.
SP_term_ref SP_new_term_ref(void) { return running->take(1, true); }

void SP_reset_term_refs(SP_term_ref first) { running->reset(first); }

void SP_put_term(SP_term_ref to, SP_term_ref from) {
    if (!PL_put_term(slot(to), slot(from))) running->frame.status = 0;
}

int SP_get_list(SP_term_ref list, SP_term_ref head, SP_term_ref tail) {
    return PL_get_list(slot(list), slot(head), slot(tail));
}

// List elements and map arguments are variable numbers, thresholds or -1: signed 32 bits.
int SP_get_integer(SP_term_ref ref, int32_t* value) {
    return bdds::swi::get_int32(slot(ref), value, INT32_MAX);
}

// SWI's [] is no atom, but to the library, as to standard Prolog, it is the atom []/0.
int SP_get_functor(SP_term_ref ref, SP_word* name, int32_t* arity) {
    const term_t t = slot(ref);
    atom_t a = 0;
    size_t n = 0;
    if (!PL_get_name_arity(t, &a, &n)) {
        if (!PL_get_nil(t)) return 0;
        n = 0;  // the name stays 0: the library never looks at it
    }
    *name = static_cast<SP_word>(a);
    *arity = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    return 1;
}

int SP_get_arg(int index, SP_term_ref term, SP_term_ref arg) {
    return index >= 1 && PL_get_arg(static_cast<size_t>(index), slot(term), slot(arg));
}

int glue_get_integer(SP_word arg, int32_t* value) {
    return bdds::swi::get_int32(static_cast<term_t>(arg), value, UINT32_MAX);
}

// Atoms and strings are text, in the encoding SWI uses for file names; the buffer lives
// until the predicate call returns. Text that encoding cannot hold gets SWI's own
// representation error, as open/3 would, and that report stands over the stub's. Text
// holding a NUL would name another file: it is refused, and the stub's report of the
// argument becomes domain_error(file_name, Arg), again as open/3 has it.
int glue_get_string(SP_word arg, char** text) {
    const term_t t = static_cast<term_t>(arg);
    constexpr unsigned kText = CVT_ATOM | CVT_STRING | REP_FN | BUF_STACK;
    size_t length = 0;
    if (PL_get_nchars(t, &length, text, kText)) {
        if (std::strlen(*text) == length) return 1;
        running->refused_file_name = true;
        return 0;
    }
    if ((PL_is_atom(t) || PL_is_string(t)) && !PL_get_nchars(t, &length, text, kText | CVT_EXCEPTION))
        running->frame.status = 0;
    return 0;
}

int glue_make_integer(SP_term_ref ref, int32_t value) {
    return PL_unify_int64(slot(ref), static_cast<int64_t>(static_cast<uint32_t>(value)));
}

}  // extern "C"
