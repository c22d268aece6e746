// The stub pattern of every predicate (registration.cpp makes one stub a row): it reads
// its arguments in order, calls its entry function, then unifies the result and gives back
// every term reference taken during the call. Bad input ends as one glue_error report; no
// exception leaves a stub.
#include "host/stubs.hpp"

#include <cerrno>
#include <cstring>
#include <new>

#include "host/predicates.hpp"

namespace bdds {

namespace {

constexpr int fault_code(input_fault f) {
    switch (f) {
        case input_fault::domain_bdd_variable:
            return BDDS_DOMAIN_BDD_VARIABLE;
        case input_fault::type_integer:
            return BDDS_TYPE_INTEGER;
        case input_fault::type_callable:
            return BDDS_TYPE_CALLABLE;
        case input_fault::long_list:
            return BDDS_LONG_LIST;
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
                (*this)(argno, code | BDDS_CULPRIT_VALUE | BDDS_CULPRIT_WIDE, reinterpret_cast<SP_word>(&v));
                return;
            }
        }
        (*this)(argno, code | BDDS_CULPRIT_VALUE, static_cast<SP_word>(static_cast<std::intptr_t>(v)));
    }
    void input(const input_error& e, int entry_arg) {
        const int argno = e.argno != 0 ? e.argno : entry_arg;
        if (e.fault == input_fault::max_arity)
            (*this)(argno, BDDS_MAX_ARITY, 0);
        else if (e.culprit_is_term)
            (*this)(argno, fault_code(e.fault) | BDDS_CULPRIT_REF, static_cast<SP_word>(e.culprit));
        else
            value(argno, fault_code(e.fault), e.culprit);
    }
};

}  // namespace

// One stub call: the term references it takes, what it has read, and where the result goes.
struct stub_call {
    SP_call_frame* frame;
    const predicate& p;
    SP_term_ref block;
    reporter report;
    stub_values v{};
    int out_ref = -1;

    stub_call(SP_word* frame_word, const predicate& row)
        : frame(reinterpret_cast<SP_call_frame*>(*frame_word)),
          p(row),
          block(SP_new_term_refs(refs_taken(row))),
          report{row.name, row.arity} {
        frame->status = 1;
    }
    // Every argument but a reference goes through a term slot.
    static int refs_taken(const predicate& row) {
        int refs = 0;
        for (const char* m = row.modes; *m != '\0'; ++m) refs += *m != kModeBdd;
        return refs;
    }
    bool running() const { return !report.reported && frame->status != 0; }

    void read_arguments();
    std::int32_t call_entry();
    int finish(std::int32_t result);
};

// A plain integer (mode i) is read through a term slot with SP_get_integer, whose range is
// signed, so 2^31..2^32-1 never wrap to a negative number; a reference (mode b) through
// glue_get_integer, which takes its unsigned range.
void stub_call::read_arguments() {
    int ints = 0, next_ref = 0, next_slot = 0;
    for (int j = 0; j < p.arity && !report.reported; ++j) {
        const SP_word arg = frame->args[j];
        const char mode = p.modes[j];
        const SP_term_ref slot = block + (mode == kModeBdd ? 0 : next_slot++);
        if (mode != kModeBdd) frame->slots[slot] = arg;
        switch (mode) {
            case kModeBdd:
                if (!glue_get_integer(arg, &v.i[ints]))
                    report(j + 1, BDDS_EXPECTED_INTEGER, arg);
                else if (!is_live(static_cast<bdd>(v.i[ints])))
                    report(j + 1, BDDS_DOMAIN_BDD, arg);
                ++ints;
                break;
            case kModeInt:
                if (!SP_get_integer(slot, &v.i[ints])) report(j + 1, BDDS_EXPECTED_INTEGER, arg);
                ++ints;
                break;
            case kModeText: {
                char* text = nullptr;
                if (!glue_get_string(arg, &text)) {
                    report(j + 1, BDDS_EXPECTED_TEXT, arg);
                } else {
                    v.text = text;
                    v.ref[next_ref++] = slot;
                }
                break;
            }
            case kModeOut:
                out_ref = static_cast<int>(slot);
                [[fallthrough]];
            default:  // a list or a map, read by the entry
                v.ref[next_ref++] = slot;
                break;
        }
    }
}

// The entry's result; whatever it throws becomes the call's one report.
std::int32_t stub_call::call_entry() {
    try {
        return p.entry(v);
    } catch (const input_error& e) {
        report.input(e, p.entry_arg);
    } catch (const host_error& e) {
        report(p.entry_arg, e.code | BDDS_CULPRIT_REF, static_cast<SP_word>(e.file));
    } catch (const std::bad_alloc&) {
        report(0, BDDS_RESOURCE_MEMORY, 0);
    } catch (const interrupted&) {
        report(0, BDDS_INTERRUPTED, 0);
    } catch (const store_emptied&) {  // the host emptied the store while it took printed text
        const char* b = std::strchr(p.modes, kModeBdd);
        const int j = b != nullptr ? static_cast<int>(b - p.modes) : 0;
        report(j + 1, BDDS_DOMAIN_BDD, frame->args[j]);
    } catch (...) {  // neither bad input nor memory: a fault of the library itself
        report(0, BDDS_INTERNAL_FAULT, 0);
    }
    return 0;
}

// Unifies the output, puts the status word back and gives back every term reference.
int stub_call::finish(std::int32_t result) {
    int outcome = running();
    if (outcome && out_ref >= 0 && !glue_make_integer(out_ref, result)) outcome = 0;
    if (frame->status == 0) {
        outcome = 0;
        frame->status = 1;
    }
    SP_reset_term_refs(block);
    return outcome;
}

int run_stub(SP_word* frame_word, const predicate& p) {
    stub_call call(frame_word, p);
    call.read_arguments();
    const std::int32_t result = call.running() ? call.call_entry() : 0;
    return call.finish(result);
}

#if !defined(_WIN32)
#pragma weak glue_put_text
#pragma weak glue_interrupted

// The store asks the host to stop only where the host can be asked (the reference is weak).
[[maybe_unused]] const bool interrupt_poll_set = (interrupt_poll = &glue_interrupted, true);
#endif

// The host's own output where it has one (the reference is weak), else stdout.
text_sink host_output() {
#if !defined(_WIN32)
    if (&glue_put_text != nullptr)
        return [](const char* text, std::size_t length) { glue_put_text(text, length); };
#endif
    return nullptr;
}

// Why the DOT file could not be opened, as SWI-Prolog's open/3 has it for each errno: no
// access to it, a read-only file system; a name too long, a loop of symbolic links; too many
// files open; anything else (no such file or folder, a directory, a FIFO with no reader, a
// busy executable) is a file that does not exist as one to write.
namespace {
int open_error_code(int err) {
    switch (err) {
        case EACCES:
        case EROFS:
            return BDDS_OPEN_PERMISSION;
        case ENAMETOOLONG:
            return BDDS_OPEN_PATH_LENGTH;
        case ELOOP:
            return BDDS_OPEN_SYMLINKS;
        case EMFILE:
        case ENFILE:
            return BDDS_OPEN_FILES;
        default:
            return BDDS_OPEN_EXISTENCE;
    }
}
}  // namespace

std::int32_t print_dot_entry(stub_values& v) {
    const int err = bdd_print_dot(v.text, static_cast<bdd>(v.i[0]));
    if (err == 0) return 0;
    throw host_error{err < 0 ? BDDS_IO_WRITE : open_error_code(err), v.ref[0]};
}

}  // namespace bdds
