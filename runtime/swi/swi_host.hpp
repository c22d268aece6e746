// The SWI-Prolog host of bdds: one stub call at a time runs inside a `call_scope`, which
// owns the term-slot table that the stub's frame points at. A slot holds an SWI term_t;
// the stub may overwrite a slot with an argument term, so the binding keeps, beside each
// slot, the term_t it allocated itself and resets only to those.
#pragma once

#include <SWI-Prolog.h>

#include <cstdint>
#include <string>

#include "host/host_interface.h"

namespace bdds::swi {

constexpr int kMaxArity = 16;  // the library's predicates take at most 4 arguments
constexpr int kSlots = 64;     // a stub and its readers take at most a handful of references

// The term slots of one stub call. Slot i holds a term_t; owned[i] is the term_t that
// SP_new_term_refs/SP_new_term_ref put there, whatever the stub later stored over it.
struct call_scope {
    call_scope(term_t t0, int arity);
    ~call_scope();
    call_scope(const call_scope&) = delete;
    call_scope& operator=(const call_scope&) = delete;

    SP_term_ref take(int count, bool nil);  // count consecutive fresh slots
    void reset(SP_term_ref first);          // gives back first and every later slot
    bool valid(SP_term_ref r) const { return r >= 0 && r < top; }

    SP_word args[kMaxArity];
    SP_word slots[kSlots];
    term_t owned[kSlots];
    SP_call_frame frame;
    SP_word frame_word;              // what the stub's parameter points at: the frame's address
    bool refused_file_name = false;  // glue_get_string met a NUL: the next text report says so
    std::string printed;             // text of glue_put_text not yet written (output.cpp)
    bool output_failed = false;      // writing it failed: the stream's error is pending

private:
    SP_term_ref top = 0;
    call_scope* outer;  // the call this one runs inside (a stream hook's), or null
};

// The scope of the stub call running now (the store lock's holder's; its nested calls stack
// on it), or null outside calls.
call_scope* current_call();

// Printed text (output.cpp): write_printed writes what the running call has kept on the
// thread's current_output (false, with the stream's error raised, when that fails);
// drop_printed forgets it. glue_put_text writes as it goes, a chunk at a time.
bool write_printed();
void drop_printed();

// The store lock (install.cpp): while the holder writes printed text, Prolog that its stream
// runs may call bdds again on the same thread; open_to_holder(true) allows that, (false) ends it.
void open_to_holder(bool open);

// Reads an integer term from -2^31 to max (at most 2^32-1) as the library's 32-bit word,
// the upper half wrapping to the negative int32 with the same bits; anything else fails.
bool get_int32(term_t t, std::int32_t* value, std::int64_t max);

// The list arguments of the named predicate, bit j for argument j + 1 (lists.cpp).
unsigned list_arguments(const char* name, int arity);
// Raises must_be(list, L)'s error for the first list argument that is not a proper list;
// false when it did.
bool check_lists(unsigned lists, term_t t0, const char* name, int arity);

// Registers bdds_version/1 in the module being loaded (version.cpp).
void register_version();

}  // namespace bdds::swi
