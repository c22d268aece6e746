// The 22 predicate stubs. Each converts its arguments in order, calls one entry function,
// unifies the result and gives back every term reference taken during the call. Bad input
// ends as one glue_error report; no exception leaves a stub.
#include "host/stubs.hpp"

#include <cerrno>
#include <new>

#include "host/host.hpp"
#include "output/output.hpp"
#include "projection/projection.hpp"
#include "sharing/sharing.hpp"

namespace bdds {

namespace {

// Argument modes, one letter an argument: i integer in, b integer in that must name a live
// function, s text in, t term in, o integer out.
constexpr char kInt = 'i', kBdd = 'b', kText = 's', kTerm = 't', kOut = 'o';

struct values {
    std::int32_t i[4];   // integer-in arguments, in order
    const char* text;    // the text-in argument
    SP_term_ref ref[2];  // term-in and integer-out references, in order
    std::int32_t result;
};

constexpr int input_error_code(input_fault f) {
    switch (f) {
        case input_fault::domain_bdd:
            return BDDS_DOMAIN_BDD | BDDS_CULPRIT_VALUE;
        case input_fault::domain_bdd_variable:
            return BDDS_DOMAIN_BDD_VARIABLE | BDDS_CULPRIT_VALUE;
        case input_fault::max_arity:
            break;
    }
    return BDDS_MAX_ARITY;
}

// A culprit value goes in the word itself, or by address where a word is too narrow for it.
void report_value(const char* name, int arity, int code, std::int64_t value) {
    if constexpr (sizeof(std::intptr_t) < sizeof(std::int64_t)) {
        if (value < INTPTR_MIN || value > INTPTR_MAX) {
            glue_error(name, arity, 0, code | BDDS_CULPRIT_WIDE, reinterpret_cast<SP_word>(&value));
            return;
        }
    }
    glue_error(name, arity, 0, code, static_cast<SP_word>(static_cast<std::intptr_t>(value)));
}

template <typename Entry>
int run_stub(SP_word* frame_word, const char* name, const char* modes, Entry entry) {
    auto* frame = reinterpret_cast<SP_call_frame*>(*frame_word);
    int arity = 0, refs = 0;
    for (const char* m = modes; *m != '\0'; ++m, ++arity) refs += *m == kTerm || *m == kOut || *m == kText;
    const SP_term_ref block = SP_new_term_refs(refs);
    frame->status = 1;
    int outcome = 1;
    values v{};
    int ints = 0, next_ref = 0, out_ref = -1;

    for (int j = 0; j < arity && outcome; ++j) {
        const SP_word arg = frame->args[j];
        switch (modes[j]) {
            case kInt:
            case kBdd:
                if (!glue_get_integer(arg, &v.i[ints])) {
                    glue_error(name, arity, j + 1, BDDS_EXPECTED_INTEGER, arg);
                    outcome = 0;
                } else if (modes[j] == kBdd && !is_live(static_cast<bdd>(v.i[ints]))) {
                    glue_error(name, arity, j + 1, BDDS_DOMAIN_BDD, arg);
                    outcome = 0;
                }
                ++ints;
                break;
            case kText: {
                char* text = nullptr;
                if (!glue_get_string(arg, &text)) {
                    glue_error(name, arity, j + 1, BDDS_EXPECTED_TEXT, arg);
                    outcome = 0;
                } else {
                    v.text = text;
                    frame->slots[block + next_ref] = arg;
                    v.ref[next_ref] = block + next_ref;
                    ++next_ref;
                }
                break;
            }
            case kOut:
                out_ref = static_cast<int>(block + next_ref);
                [[fallthrough]];
            case kTerm:
                frame->slots[block + next_ref] = arg;
                v.ref[next_ref] = block + next_ref;
                ++next_ref;
                break;
        }
    }

    if (outcome) {
        try {
            v.result = entry(v);
        } catch (const input_error& e) {
            report_value(name, arity, input_error_code(e.fault), e.culprit);
        } catch (const host_error& e) {
            glue_error(name, arity, 0, e.code, e.culprit);
        } catch (...) {  // std::bad_alloc, or a scratch table that cannot grow: out of room
            glue_error(name, arity, 0, BDDS_RESOURCE_MEMORY, 0);
        }
        if (frame->status != 0 && out_ref >= 0 && !glue_make_integer(out_ref, v.result)) outcome = 0;
    }
    if (frame->status == 0) {
        outcome = 0;
        frame->status = 1;
    }
    SP_reset_term_refs(block);
    return outcome;
}

inline bdd B(std::int32_t i) { return static_cast<bdd>(i); }
inline std::int32_t R(bdd r) { return static_cast<std::int32_t>(r); }

}  // namespace

// The modes of each predicate's arguments, in order, and the entry function it calls.
int bdds_stub_0(SP_word* w) {
    return run_stub(w, "bdd_rename", "bto", [](values& v) { return R(bdd_rename(B(v.i[0]), v.ref[0])); });
}
int bdds_stub_1(SP_word* w) {
    return run_stub(w, "bdd_tagging", "bo", [](values& v) { return R(bdd_tagging(B(v.i[0]))); });
}
int bdds_stub_2(SP_word* w) {
    return run_stub(w, "bdd_rename_apart", "biio",
                    [](values& v) { return R(bdd_rename_apart(B(v.i[0]), v.i[1], v.i[2])); });
}
int bdds_stub_3(SP_word* w) {
    return run_stub(w, "bdd_maximum", "o", [](values&) { return bdd_maximum(); });
}
int bdds_stub_4(SP_word* w) {
    return run_stub(w, "bdd_reverse_rename", "bto",
                    [](values& v) { return R(bdd_reverse_rename(B(v.i[0]), v.ref[0])); });
}
int bdds_stub_5(SP_word* w) {
    return run_stub(w, "bdd_proj_onto_exists", "bto",
                    [](values& v) { return R(bdd_proj_onto_exists(B(v.i[0]), v.ref[0])); });
}
int bdds_stub_6(SP_word* w) {
    return run_stub(w, "bdd_iff", "ito", [](values& v) { return R(bdd_iff_conj_list(v.i[0], v.ref[0])); });
}
#if !defined(_WIN32)
#pragma weak glue_put_text
#endif

namespace {
// The host's own output where it has one (the reference is weak), else stdout.
text_sink host_output() {
#if !defined(_WIN32)
    if (&glue_put_text != nullptr)
        return [](const char* text, std::size_t length) { glue_put_text(text, length); };
#endif
    return nullptr;
}
}  // namespace

int bdds_stub_7(SP_word* w) {
    return run_stub(w, "bdd_print", "b", [](values& v) { return bdd_print(B(v.i[0]), host_output()), 0; });
}
int bdds_stub_8(SP_word* w) {
    return run_stub(w, "bdd_print_dot", "sb", [](values& v) {
        const int err = bdd_print_dot(v.text, B(v.i[0]));
        if (err != 0) {
            const int code = err == ENOENT || err == ENOTDIR ? BDDS_OPEN_EXISTENCE : BDDS_OPEN_PERMISSION;
            throw host_error{code | BDDS_CULPRIT_REF, static_cast<SP_word>(v.ref[0])};
        }
        return 0;
    });
}
int bdds_stub_9(SP_word* w) {
    return run_stub(w, "bdd_and", "bbo", [](values& v) { return R(bdd_and(B(v.i[0]), B(v.i[1]))); });
}
int bdds_stub_10(SP_word* w) {
    return run_stub(w, "bdd_and_list", "to", [](values& v) { return R(bdd_and_list(v.ref[0])); });
}
int bdds_stub_11(SP_word* w) {
    return run_stub(w, "bdd_or", "bbo", [](values& v) { return R(bdd_or(B(v.i[0]), B(v.i[1]))); });
}
int bdds_stub_12(SP_word* w) {
    return run_stub(w, "bdd_down", "bo", [](values& v) { return R(bdd_down(B(v.i[0]))); });
}
int bdds_stub_13(SP_word* w) {
    return run_stub(w, "bdd_implies", "bbo", [](values& v) { return R(bdd_implies(B(v.i[0]), B(v.i[1]))); });
}
int bdds_stub_14(SP_word* w) {
    return run_stub(w, "bdd_start", "", [](values&) { return initRep(), 0; });
}
int bdds_stub_15(SP_word* w) {
    return run_stub(w, "bdd_finish", "", [](values&) { return concludeRep(), 0; });
}
int bdds_stub_16(SP_word* w) {
    return run_stub(w, "bdd_restrict_var", "ibo",
                    [](values& v) { return R(bdd_restrict_var(v.i[0], B(v.i[1]))); });
}
int bdds_stub_17(SP_word* w) {
    return run_stub(w, "bdd_entailed", "bio", [](values& v) { return bdd_entailed(B(v.i[0]), v.i[1]); });
}
int bdds_stub_18(SP_word* w) {
    return run_stub(w, "bdd_restrict", "ibo", [](values& v) { return R(bdd_restrict(v.i[0], B(v.i[1]))); });
}
int bdds_stub_19(SP_word* w) {
    return run_stub(w, "bdd_variable", "io", [](values& v) { return R(bdd_variable(v.i[0])); });
}
int bdds_stub_20(SP_word* w) {
    return run_stub(w, "bdd_true", "o", [](values&) { return R(bdd_true()); });
}
int bdds_stub_21(SP_word* w) {
    return run_stub(w, "bdd_false", "o", [](values&) { return R(bdd_false()); });
}

}  // namespace bdds
