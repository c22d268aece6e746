// glue_error: a stub's report becomes a real SWI-Prolog exception
// error(Formal, context(Name/Arity, _)), and the frame's status word is cleared so the
// stub fails. The culprit is an argument term, a term slot (BDDS_CULPRIT_REF) or a signed
// value that may lie outside 32 bits (BDDS_CULPRIT_VALUE); codes without one pass 0.
#include "runtime/swi/swi_host.hpp"

namespace bdds::swi {

namespace {

// Puts the culprit in t, which stays unbound when the code carries none; false when that
// fails (an exception is then pending).
bool put_culprit(term_t t, int code, SP_word culprit) {
    if (code & BDDS_CULPRIT_VALUE)
        return PL_put_int64(t, static_cast<int64_t>(static_cast<intptr_t>(culprit)));
    if (code & BDDS_CULPRIT_REF) {
        const SP_term_ref r = static_cast<SP_term_ref>(culprit);
        return !current_call()->valid(r) || PL_put_term(t, static_cast<term_t>(current_call()->slots[r]));
    }
    return culprit == 0 || PL_put_term(t, static_cast<term_t>(culprit));
}

// Formal = name(Culprit), or instantiation_error when the culprit is unbound.
bool put_type(term_t formal, const char* kind, term_t c) {
    if (PL_is_variable(c)) return PL_put_atom_chars(formal, "instantiation_error");
    return PL_unify_term(formal, PL_FUNCTOR_CHARS, "type_error", 2, PL_CHARS, kind, PL_TERM, c);
}

bool put_formal(term_t formal, int code, term_t c) {
    switch (code & ~(BDDS_CULPRIT_VALUE | BDDS_CULPRIT_REF)) {
        case BDDS_EXPECTED_INTEGER:
        case BDDS_TYPE_INTEGER:
            return put_type(formal, "integer", c);
        case BDDS_EXPECTED_TEXT:
            if (current_call()->refused_file_name)
                return PL_unify_term(formal, PL_FUNCTOR_CHARS, "domain_error", 2, PL_CHARS, "file_name",
                                     PL_TERM, c);
            return put_type(formal, "atom", c);
        case BDDS_TYPE_CALLABLE:
            return put_type(formal, "callable", c);
        case BDDS_DOMAIN_BDD:
            return PL_unify_term(formal, PL_FUNCTOR_CHARS, "domain_error", 2, PL_CHARS, "bdd", PL_TERM, c);
        case BDDS_DOMAIN_BDD_VARIABLE:
            return PL_unify_term(formal, PL_FUNCTOR_CHARS, "domain_error", 2, PL_CHARS, "bdd_variable",
                                 PL_TERM, c);
        case BDDS_MAX_ARITY:
            return PL_unify_term(formal, PL_FUNCTOR_CHARS, "representation_error", 1, PL_CHARS, "max_arity");
        case BDDS_RESOURCE_MEMORY:
            return PL_unify_term(formal, PL_FUNCTOR_CHARS, "resource_error", 1, PL_CHARS, "memory");
        case BDDS_OPEN_PERMISSION:
            return PL_unify_term(formal, PL_FUNCTOR_CHARS, "permission_error", 3, PL_CHARS, "open", PL_CHARS,
                                 "source_sink", PL_TERM, c);
        case BDDS_OPEN_EXISTENCE:
            return PL_unify_term(formal, PL_FUNCTOR_CHARS, "existence_error", 2, PL_CHARS, "source_sink",
                                 PL_TERM, c);
        case BDDS_LONG_LIST:
            if (PL_skip_list(c, 0, nullptr) == PL_CYCLIC_TERM) return put_type(formal, "list", c);
            return PL_unify_term(formal, PL_FUNCTOR_CHARS, "representation_error", 1, PL_CHARS, "max_arity");
        case BDDS_INTERNAL_FAULT:
            return PL_unify_term(formal, PL_FUNCTOR_CHARS, "system_error", 1, PL_CHARS,
                                 "bdds_internal_fault");
        case BDDS_IO_WRITE:
            return PL_unify_term(formal, PL_FUNCTOR_CHARS, "io_error", 2, PL_CHARS, "write", PL_TERM, c);
    }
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
    call->frame.status = 0;
    const term_t c = PL_new_term_ref();
    if (!bdds::swi::put_culprit(c, code, culprit)) return;  // an exception (no memory) is pending
    const term_t formal = PL_new_term_ref();
    const term_t ex = PL_new_term_ref();
    if (!bdds::swi::put_formal(formal, code, c)) return;  // an exception (no memory) is pending already
    if (!PL_unify_term(ex, PL_FUNCTOR_CHARS, "error", 2, PL_TERM, formal, PL_FUNCTOR_CHARS, "context", 2,
                       PL_FUNCTOR_CHARS, "/", 2, PL_CHARS, name, PL_INT, arity, PL_VARIABLE))
        return;
    PL_raise_exception(ex);
}
