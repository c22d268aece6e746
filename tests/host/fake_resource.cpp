// A tiny foreign resource with bdds's shape, loaded by both hosts' tests (tests/swi/fake_test.pl
// through the SWI binding, tests/runtime through the embedded host and the shell):
// sp_main_bdds, three tables ended by a null stub, and stubs that follow the library's stub
// pattern (block of references, status word, conversions in order, glue_error, unify, reset).
// Each stub exercises host functions in a way a host must get right.
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/host_interface.h"

#if !defined(_WIN32)
#pragma weak glue_put_text  // the embedded host has no output of its own
#endif

namespace {

SP_call_frame* frame_of(SP_word* w) { return reinterpret_cast<SP_call_frame*>(*w); }

// The end of every stub: status word back to 1, every reference given back.
int finish(SP_call_frame* f, SP_term_ref block, int outcome) {
    if (f->status == 0) {
        outcome = 0;
        f->status = 1;
    }
    SP_reset_term_refs(block);
    return outcome;
}

// fake_add(A, B, R): R is A + B as a 32-bit word.
int stub_add(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(1);
    f->status = 1;
    int32_t a, b;
    if (!glue_get_integer(f->args[0], &a))
        return glue_error("fake_add", 3, 1, BDDS_EXPECTED_INTEGER, f->args[0]), finish(f, block, 0);
    if (!glue_get_integer(f->args[1], &b))
        return glue_error("fake_add", 3, 2, BDDS_EXPECTED_INTEGER, f->args[1]), finish(f, block, 0);
    f->slots[block] = f->args[2];
    const int32_t r = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    return finish(f, block, glue_make_integer(block, r));
}

// fake_sum(List, R): the sum of a list's integers, walked through a cursor as the
// projection walks its list; a non-integer element is reported by its reference.
int stub_sum(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(2);
    f->status = 1;
    f->slots[block] = f->args[0];
    f->slots[block + 1] = f->args[1];
    const SP_term_ref cursor = SP_new_term_ref();
    const SP_term_ref head = SP_new_term_ref();
    SP_put_term(cursor, block);
    int32_t sum = 0, v;
    while (SP_get_list(cursor, head, cursor)) {
        if (!SP_get_integer(head, &v)) {
            glue_error("fake_sum", 2, 0, BDDS_TYPE_INTEGER | BDDS_CULPRIT_REF, static_cast<SP_word>(head));
            return finish(f, block, 0);
        }
        sum += v;
    }
    return finish(f, block, glue_make_integer(block + 1, sum));
}

// fake_args(Term, R): R = 1000 * arity + the sum of the integer arguments, read last to
// first as explode_term reads them; a term without a functor is reported by reference.
int stub_args(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(2);
    f->status = 1;
    f->slots[block] = f->args[0];
    f->slots[block + 1] = f->args[1];
    const SP_term_ref t = SP_new_term_ref();
    SP_word name;
    int32_t arity, v, sum = 0;
    if (!SP_get_functor(block, &name, &arity)) {
        glue_error("fake_args", 2, 0, BDDS_TYPE_CALLABLE | BDDS_CULPRIT_REF, static_cast<SP_word>(block));
        return finish(f, block, 0);
    }
    for (int i = arity; i >= 1; --i) {
        SP_get_arg(i, block, t);
        if (!SP_get_integer(t, &v)) {
            glue_error("fake_args", 2, 0, BDDS_TYPE_INTEGER | BDDS_CULPRIT_REF, static_cast<SP_word>(t));
            return finish(f, block, 0);
        }
        sum += v;
    }
    return finish(f, block, glue_make_integer(block + 1, 1000 * arity + sum));
}

// fake_text(Text, R): R is the length in bytes of the text.
int stub_text(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(2);
    f->status = 1;
    char* text = nullptr;
    if (!glue_get_string(f->args[0], &text))
        return glue_error("fake_text", 2, 1, BDDS_EXPECTED_TEXT, f->args[0]), finish(f, block, 0);
    f->slots[block] = f->args[0];
    f->slots[block + 1] = f->args[1];
    return finish(f, block, glue_make_integer(block + 1, static_cast<int32_t>(std::strlen(text))));
}

// fake_raise(Code, Value): reports Code with Value as the culprit value.
int stub_raise(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(0);
    f->status = 1;
    int32_t code, value;
    if (!glue_get_integer(f->args[0], &code) || !glue_get_integer(f->args[1], &value))
        return finish(f, block, 0);
    glue_error("fake_raise", 2, 0, code | BDDS_CULPRIT_VALUE,
               static_cast<SP_word>(static_cast<intptr_t>(value)));
    return finish(f, block, 1);
}

// fake_raise_wide(Code): reports Code with a culprit value outside 32 bits (2^40 + 5), in
// the word, or by address when Code has BDDS_CULPRIT_WIDE (as a 32-bit library does).
int stub_raise_wide(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(0);
    f->status = 1;
    int32_t code;
    if (!glue_get_integer(f->args[0], &code)) return finish(f, block, 0);
    const int64_t wide = (static_cast<int64_t>(1) << 40) + 5;
    const SP_word word = (code & BDDS_CULPRIT_WIDE) ? reinterpret_cast<SP_word>(&wide)
                                                    : static_cast<SP_word>(static_cast<intptr_t>(wide));
    glue_error("fake_raise_wide", 1, 0, code | BDDS_CULPRIT_VALUE, word);
    return finish(f, block, 1);
}

// fake_raise_term(Code, Culprit): reports Code with the argument term as culprit, or,
// when Code has BDDS_CULPRIT_REF, with the slot that holds it.
int stub_raise_term(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(1);
    f->status = 1;
    int32_t code;
    if (!glue_get_integer(f->args[0], &code)) return finish(f, block, 0);
    f->slots[block] = f->args[1];
    const SP_word culprit = (code & BDDS_CULPRIT_REF) ? static_cast<SP_word>(block) : f->args[1];
    glue_error("fake_raise_term", 2, 2, code, culprit);
    return finish(f, block, 1);
}

// fake_fresh(R): a fresh reference holds [] (R = 1), not an unbound variable.
int stub_fresh(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(1);
    f->status = 1;
    f->slots[block] = f->args[0];
    const SP_term_ref t = SP_new_term_ref();
    const SP_term_ref h = SP_new_term_ref();
    SP_word name;
    int32_t arity = -1, v;
    const bool nil =
        !SP_get_list(t, h, h) && !SP_get_integer(t, &v) && SP_get_functor(t, &name, &arity) && arity == 0;
    return finish(f, block, glue_make_integer(block, nil ? 1 : 0));
}

// fake_reset_keeps_args(I, R): gives back its block early, takes new references and then
// reads its arguments again. A host that reset to the argument term stored in the block's
// first slot would hand out the argument's own term_t again and the [] put there would
// overwrite I.
int stub_reset_keeps_args(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(2);
    f->status = 1;
    f->slots[block] = f->args[0];
    f->slots[block + 1] = f->args[1];
    SP_reset_term_refs(block);
    for (int i = 0; i < 4; ++i) SP_new_term_ref();
    int32_t v;
    if (!glue_get_integer(f->args[0], &v))
        return glue_error("fake_reset_keeps_args", 2, 1, BDDS_EXPECTED_INTEGER, f->args[0]),
               finish(f, block, 0);
    const SP_term_ref out = SP_new_term_refs(1);
    f->slots[out] = f->args[1];
    return finish(f, block, glue_make_integer(out, v));
}

// bdd_print_fake(I): prints "fake I\n" through the host's glue_put_text, in two pieces. A
// negative I prints and then raises domain_error(bdd, I): the host must drop that text.
int stub_print(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(0);
    f->status = 1;
    int32_t v;
    if (!glue_get_integer(f->args[0], &v))
        return glue_error("bdd_print_fake", 1, 1, BDDS_EXPECTED_INTEGER, f->args[0]), finish(f, block, 0);
    char number[16];
    const int n = std::snprintf(number, sizeof number, "%d\n", v);
#if !defined(_WIN32)
    if (&glue_put_text != nullptr)
#endif
    {
        glue_put_text("fake ", 5);
        glue_put_text(number, static_cast<size_t>(n));
    }
    if (v < 0)
        return glue_error("bdd_print_fake", 1, 1, BDDS_DOMAIN_BDD | BDDS_CULPRIT_VALUE,
                          static_cast<SP_word>(static_cast<intptr_t>(v))),
               finish(f, block, 0);
    return finish(f, block, 1);
}

// fake_bump(R): a deliberately racy read-modify-write of a global counter; R is the new
// value. Without the host's lock, threads calling it together lose updates.
int32_t counter = 0;
int stub_bump(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref block = SP_new_term_refs(1);
    f->status = 1;
    f->slots[block] = f->args[0];
    const int32_t seen = counter;
    if ((seen & 15) == 0) std::this_thread::yield();
    counter = seen + 1;
    return finish(f, block, glue_make_integer(block, counter));
}

// fake_leak: takes a term reference and never gives it back.
int stub_leak(SP_word* w) {
    frame_of(w)->status = 1;
    SP_new_term_ref();
    return 1;
}

SP_stub funcs[] = {stub_add,        stub_sum,   stub_args,
                   stub_text,       stub_raise, stub_raise_wide,
                   stub_raise_term, stub_fresh, stub_reset_keeps_args,
                   stub_print,      stub_bump,  stub_leak,
                   nullptr};
const char* names[] = {"fake_add",
                       "fake_sum",
                       "fake_args",
                       "fake_text",
                       "fake_raise",
                       "fake_raise_wide",
                       "fake_raise_term",
                       "fake_fresh",
                       "fake_reset_keeps_args",
                       "bdd_print_fake",
                       "fake_bump",
                       "fake_leak",
                       nullptr};
int32_t arities[] = {3, 2, 2, 2, 2, 1, 2, 1, 2, 1, 1, 0, -1};
int32_t vars0, vars1;

}  // namespace

extern "C" void sp_main_bdds(SP_word* f, SP_word* n, SP_word* a, SP_word* v0, SP_word* tag, SP_word* sixth,
                             SP_word* seventh, SP_word* v1) {
    *f = reinterpret_cast<SP_word>(funcs);
    *n = reinterpret_cast<SP_word>(names);
    *a = reinterpret_cast<SP_word>(arities);
    *v0 = reinterpret_cast<SP_word>(&vars0);
    *tag = BDDS_INTERFACE_TAG;
    *sixth = 0;
    *seventh = 0;
    if (v1 == v0 + 1) *v1 = reinterpret_cast<SP_word>(&vars1);
}
