// glue_error: a stub's report becomes a real SWI-Prolog exception
// error(Formal, context(Name/Arity, _)), Formal made from the error table (host/error_terms.hpp),
// and the frame's status word is cleared so the stub fails.
#include "host/error_terms.hpp"
#include "runtime/swi/swi_host.hpp"

namespace bdds::swi {

namespace {

// Puts the culprit in t, which stays unbound when the code carries none; false when that
// fails (an exception is then pending).
bool put_culprit(term_t t, const culprit_word& c) {
    switch (c.kind) {
        case culprit_word::number:
            return PL_put_int64(t, c.value);
        case culprit_word::ref: {
            const SP_term_ref r = static_cast<SP_term_ref>(c.word);
            return !current_call()->valid(r) || PL_put_term(t, static_cast<term_t>(current_call()->slots[r]));
        }
        case culprit_word::term:
            break;
    }
    return c.word == 0 || PL_put_term(t, static_cast<term_t>(c.word));
}

bool put_form(term_t formal, const error_form& f, term_t c) {
    if (f.arity == 0) return PL_put_atom_chars(formal, f.functor);
    const term_t args = PL_new_term_refs(f.arity);
    for (int i = 0; i < f.arity; ++i)
        if (!(f.args[i] == nullptr ? PL_put_term(args + i, c) : PL_put_atom_chars(args + i, f.args[i])))
            return false;
    const atom_t name = PL_new_atom(f.functor);
    const bool ok = PL_cons_functor_v(formal, PL_new_functor(name, f.arity), args);
    PL_unregister_atom(name);
    return ok;
}

bool put_formal(term_t formal, int code, term_t c) {
    const error_form* f = error_form_of(code, [c](error_case k) {
        switch (k) {
            case error_case::unbound:
                return PL_is_variable(c) != 0;
            case error_case::refused_text:
                return current_call()->refused_file_name;
            case error_case::cyclic:
                return PL_skip_list(c, 0, nullptr) == PL_CYCLIC_TERM;
            case error_case::always:
                break;
        }
        return true;
    });
    if (f != nullptr) return put_form(formal, *f, c);
    // A code this host does not know: the library and the host disagree.
    return PL_unify_term(formal, PL_FUNCTOR_CHARS, "system_error", 1, PL_FUNCTOR_CHARS, "bdds_error_code", 1,
                         PL_INT, code);
}

}  // namespace

}  // namespace bdds::swi

extern "C" void glue_error(const char* name, int arity, int argno, int code, SP_word culprit) {
    (void)argno;  // the context names the predicate; SWI's error terms carry no argument number
    bdds::swi::call_scope* call = bdds::swi::current_call();
    if (call->frame.status == 0 && PL_exception(0)) return;  // the first report of a call stands
    if (code == BDDS_INTERRUPTED && PL_exception(0)) {       // the exception that asked it to stop
        call->frame.status = 0;
        return;
    }
    call->frame.status = 0;
    const term_t c = PL_new_term_ref();
    if (!bdds::swi::put_culprit(c, bdds::read_culprit(code, culprit))) return;  // no memory: pending
    const term_t formal = PL_new_term_ref();
    const term_t ex = PL_new_term_ref();
    if (!bdds::swi::put_formal(formal, code, c)) return;  // an exception (no memory) is pending already
    if (!PL_unify_term(ex, PL_FUNCTOR_CHARS, "error", 2, PL_TERM, formal, PL_FUNCTOR_CHARS, "context", 2,
                       PL_FUNCTOR_CHARS, "/", 2, PL_CHARS, name, PL_INT, arity, PL_VARIABLE))
        return;
    PL_raise_exception(ex);
}
