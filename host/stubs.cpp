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

// Argument modes, one letter an argument: i integer in (signed 32 bits), b integer in that
// must name a live function (the unsigned word of a reference), s text in, t term in, o
// integer out. A plain integer is read through a term slot with SP_get_integer, whose range
// is signed, so 2^31..2^32-1 never wrap to a negative number; a reference through
// glue_get_integer, which takes its unsigned range.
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

// One stub call's reports: the first goes to the host, and any report fails the call,
// whatever the host does with the status word.
struct reporter {
    const char* name;
    int arity;
    bool reported = false;

    void operator()(int argno, int code, SP_word culprit) {
        if (!reported) glue_error(name, arity, argno, code, culprit);
        reported = true;
    }
    // A culprit value goes in the word itself, or by address where a word is too narrow for it.
    void value(int argno, int code, std::int64_t v) {
        if constexpr (sizeof(std::intptr_t) < sizeof(std::int64_t)) {
            if (v < INTPTR_MIN || v > INTPTR_MAX) {
                (*this)(argno, code | BDDS_CULPRIT_WIDE, reinterpret_cast<SP_word>(&v));
                return;
            }
        }
        (*this)(argno, code, static_cast<SP_word>(static_cast<std::intptr_t>(v)));
    }
};

// `entry_arg` is the argument that the entry function's input errors concern (0: none).
template <typename Entry>
int run_stub(SP_word* frame_word, const char* name, const char* modes, int entry_arg, Entry entry) {
    auto* frame = reinterpret_cast<SP_call_frame*>(*frame_word);
    int arity = 0, refs = 0;
    for (const char* m = modes; *m != '\0'; ++m, ++arity) refs += *m != kBdd;
    const SP_term_ref block = SP_new_term_refs(refs);
    frame->status = 1;
    reporter report{name, arity};
    values v{};
    int ints = 0, next_ref = 0, next_slot = 0, out_ref = -1;

    for (int j = 0; j < arity && !report.reported; ++j) {
        const SP_word arg = frame->args[j];
        const SP_term_ref slot = block + (modes[j] == kBdd ? 0 : next_slot++);
        switch (modes[j]) {
            case kBdd:
                if (!glue_get_integer(arg, &v.i[ints]))
                    report(j + 1, BDDS_EXPECTED_INTEGER, arg);
                else if (!is_live(static_cast<bdd>(v.i[ints])))
                    report(j + 1, BDDS_DOMAIN_BDD, arg);
                ++ints;
                break;
            case kInt:
                frame->slots[slot] = arg;
                if (!SP_get_integer(slot, &v.i[ints])) report(j + 1, BDDS_EXPECTED_INTEGER, arg);
                ++ints;
                break;
            case kText: {
                char* text = nullptr;
                if (!glue_get_string(arg, &text)) {
                    report(j + 1, BDDS_EXPECTED_TEXT, arg);
                } else {
                    v.text = text;
                    frame->slots[slot] = arg;
                    v.ref[next_ref++] = slot;
                }
                break;
            }
            case kOut:
                out_ref = static_cast<int>(slot);
                [[fallthrough]];
            case kTerm:
                frame->slots[slot] = arg;
                v.ref[next_ref++] = slot;
                break;
        }
    }

    if (!report.reported && frame->status != 0) {
        try {
            v.result = entry(v);
        } catch (const input_error& e) {
            report.value(entry_arg, input_error_code(e.fault), e.culprit);
        } catch (const host_error& e) {
            report(e.argno != 0 ? e.argno : entry_arg, e.code, e.culprit);
        } catch (...) {  // std::bad_alloc, or a scratch table that cannot grow: out of room
            report(0, BDDS_RESOURCE_MEMORY, 0);
        }
    }
    int outcome = !report.reported && frame->status != 0;
    if (outcome && out_ref >= 0 && !glue_make_integer(out_ref, v.result)) outcome = 0;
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
    return run_stub(w, "bdd_rename", "bto", 2, [](values& v) { return R(bdd_rename(B(v.i[0]), v.ref[0])); });
}
int bdds_stub_1(SP_word* w) {
    return run_stub(w, "bdd_tagging", "bo", 1, [](values& v) { return R(bdd_tagging(B(v.i[0]))); });
}
int bdds_stub_2(SP_word* w) {
    return run_stub(w, "bdd_rename_apart", "biio", 3,
                    [](values& v) { return R(bdd_rename_apart(B(v.i[0]), v.i[1], v.i[2])); });
}
int bdds_stub_3(SP_word* w) {
    return run_stub(w, "bdd_maximum", "o", 0, [](values&) { return bdd_maximum(); });
}
int bdds_stub_4(SP_word* w) {
    return run_stub(w, "bdd_reverse_rename", "bto", 2,
                    [](values& v) { return R(bdd_reverse_rename(B(v.i[0]), v.ref[0])); });
}
int bdds_stub_5(SP_word* w) {
    return run_stub(w, "bdd_proj_onto_exists", "bto", 2,
                    [](values& v) { return R(bdd_proj_onto_exists(B(v.i[0]), v.ref[0])); });
}
int bdds_stub_6(SP_word* w) {
    return run_stub(w, "bdd_iff", "ito", 2, [](values& v) { return R(bdd_iff_conj_list(v.i[0], v.ref[0])); });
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
    return run_stub(w, "bdd_print", "b", 0, [](values& v) { return bdd_print(B(v.i[0]), host_output()), 0; });
}
int bdds_stub_8(SP_word* w) {
    return run_stub(w, "bdd_print_dot", "sb", 1, [](values& v) {
        const int err = bdd_print_dot(v.text, B(v.i[0]));
        if (err != 0) {
            int code = BDDS_OPEN_PERMISSION;
            if (err < 0)
                code = BDDS_IO_WRITE;
            else if (err == ENOENT || err == ENOTDIR)
                code = BDDS_OPEN_EXISTENCE;
            throw host_error{code | BDDS_CULPRIT_REF, static_cast<SP_word>(v.ref[0])};
        }
        return 0;
    });
}
int bdds_stub_9(SP_word* w) {
    return run_stub(w, "bdd_and", "bbo", 0, [](values& v) { return R(bdd_and(B(v.i[0]), B(v.i[1]))); });
}
int bdds_stub_10(SP_word* w) {
    return run_stub(w, "bdd_and_list", "to", 1, [](values& v) { return R(bdd_and_list(v.ref[0])); });
}
int bdds_stub_11(SP_word* w) {
    return run_stub(w, "bdd_or", "bbo", 0, [](values& v) { return R(bdd_or(B(v.i[0]), B(v.i[1]))); });
}
int bdds_stub_12(SP_word* w) {
    return run_stub(w, "bdd_down", "bo", 0, [](values& v) { return R(bdd_down(B(v.i[0]))); });
}
int bdds_stub_13(SP_word* w) {
    return run_stub(w, "bdd_implies", "bbo", 0,
                    [](values& v) { return R(bdd_implies(B(v.i[0]), B(v.i[1]))); });
}
int bdds_stub_14(SP_word* w) {
    return run_stub(w, "bdd_start", "", 0, [](values&) { return initRep(), 0; });
}
int bdds_stub_15(SP_word* w) {
    return run_stub(w, "bdd_finish", "", 0, [](values&) { return concludeRep(), 0; });
}
int bdds_stub_16(SP_word* w) {
    return run_stub(w, "bdd_restrict_var", "ibo", 0,
                    [](values& v) { return R(bdd_restrict_var(v.i[0], B(v.i[1]))); });
}
int bdds_stub_17(SP_word* w) {
    return run_stub(w, "bdd_entailed", "bio", 0, [](values& v) { return bdd_entailed(B(v.i[0]), v.i[1]); });
}
int bdds_stub_18(SP_word* w) {
    return run_stub(w, "bdd_restrict", "ibo", 0,
                    [](values& v) { return R(bdd_restrict(v.i[0], B(v.i[1]))); });
}
int bdds_stub_19(SP_word* w) {
    return run_stub(w, "bdd_variable", "io", 1, [](values& v) { return R(bdd_variable(v.i[0])); });
}
int bdds_stub_20(SP_word* w) {
    return run_stub(w, "bdd_true", "o", 0, [](values&) { return R(bdd_true()); });
}
int bdds_stub_21(SP_word* w) {
    return run_stub(w, "bdd_false", "o", 0, [](values&) { return R(bdd_false()); });
}

}  // namespace bdds
