// A tiny foreign resource for the loader and host tests: its own sp_main_bdds and tables,
// and four stubs written in the library's stub pattern over the twelve host functions,
// which stay unresolved here and bind to the test executable's.
//   fake_add(F, G, R)  integers in, R = F + G (32-bit, unsigned on the way out)
//   fake_sum(L, R)     a list of integers; a non-integer element is a type error (culprit by
//                      reference), a negative one a domain error (culprit by value)
//   fake_name(A, N)    text in, N = length of A
//   fake_leak          takes a term reference and never gives it back
#include <cstring>

#include "host/host_interface.h"

namespace {

SP_call_frame* frame_of(SP_word* w) { return reinterpret_cast<SP_call_frame*>(*w); }

int fake_add(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref r = SP_new_term_refs(1);
    f->status = 1;
    int ok = 1;
    int32_t a = 0, b = 0;
    if (!glue_get_integer(f->args[0], &a)) {
        glue_error("fake_add", 3, 1, BDDS_EXPECTED_INTEGER, f->args[0]);
        ok = 0;
    } else if (!glue_get_integer(f->args[1], &b)) {
        glue_error("fake_add", 3, 2, BDDS_EXPECTED_INTEGER, f->args[1]);
        ok = 0;
    } else {
        f->slots[r] = f->args[2];
        const auto sum = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
        if (f->status != 0 && !glue_make_integer(r, sum)) ok = 0;
    }
    if (f->status == 0) {
        ok = 0;
        f->status = 1;
    }
    SP_reset_term_refs(r);
    return ok;
}

int fake_sum(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref r = SP_new_term_refs(2);
    f->status = 1;
    f->slots[r] = f->args[0];
    f->slots[r + 1] = f->args[1];
    const SP_term_ref head = SP_new_term_ref();
    const SP_term_ref tail = SP_new_term_ref();
    SP_put_term(tail, r);
    int32_t sum = 0;
    while (f->status != 0 && SP_get_list(tail, head, tail)) {
        int32_t v = 0;
        if (!SP_get_integer(head, &v)) {
            glue_error("fake_sum", 2, 1, BDDS_TYPE_INTEGER | BDDS_CULPRIT_REF, static_cast<SP_word>(head));
        } else if (v < 0) {
            glue_error("fake_sum", 2, 1, BDDS_DOMAIN_BDD_VARIABLE | BDDS_CULPRIT_VALUE,
                       static_cast<SP_word>(static_cast<intptr_t>(v)));
        } else {
            sum += v;
        }
    }
    int ok = 1;
    if (f->status != 0 && !glue_make_integer(r + 1, sum)) ok = 0;
    if (f->status == 0) {
        ok = 0;
        f->status = 1;
    }
    SP_reset_term_refs(r);
    return ok;
}

int fake_name(SP_word* w) {
    SP_call_frame* f = frame_of(w);
    const SP_term_ref r = SP_new_term_refs(2);
    f->status = 1;
    int ok = 1;
    char* text = nullptr;
    if (!glue_get_string(f->args[0], &text)) {
        glue_error("fake_name", 2, 1, BDDS_EXPECTED_TEXT, f->args[0]);
        ok = 0;
    } else {
        f->slots[r] = f->args[0];
        f->slots[r + 1] = f->args[1];
        if (!glue_make_integer(r + 1, static_cast<int32_t>(std::strlen(text)))) ok = 0;
    }
    if (f->status == 0) {
        ok = 0;
        f->status = 1;
    }
    SP_reset_term_refs(r);
    return ok;
}

int fake_leak(SP_word* w) {
    frame_of(w)->status = 1;
    SP_new_term_ref();
    return 1;
}

SP_stub fake_funcs[] = {fake_add, fake_sum, fake_name, fake_leak, nullptr};
const char* fake_names[] = {"fake_add", "fake_sum", "fake_name", "fake_leak", nullptr};
int32_t fake_arities[] = {3, 2, 2, 0, -1};
int32_t vars0 = 0, vars1 = 0;

}  // namespace

extern "C" void sp_main_bdds(SP_word* funcs, SP_word* prednames, SP_word* arities, SP_word* v0, SP_word* tag,
                             SP_word* sixth, SP_word* seventh, SP_word* v1) {
    *funcs = reinterpret_cast<SP_word>(fake_funcs);
    *prednames = reinterpret_cast<SP_word>(fake_names);
    *arities = reinterpret_cast<SP_word>(fake_arities);
    *v0 = reinterpret_cast<SP_word>(&vars0);
    *tag = BDDS_INTERFACE_TAG;
    *sixth = 0;
    *seventh = 0;
    if (v1 == v0 + 1) *v1 = reinterpret_cast<SP_word>(&vars1);
}
