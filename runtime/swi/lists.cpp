// List arguments as SWI-Prolog users expect them (must_be(list, L)): checked before the stub
// runs, so a list that is unbound or ends in an unbound tail raises instantiation_error, and
// one that ends in anything but [] (or is cyclic) type_error(list, L), each in the context of
// the predicate. The library itself, like the shell and the original host, reads a list up
// to its first tail that is not a list cell. Which arguments are lists comes from the
// library's predicate table, read at compile time.
#include <array>
#include <cstring>

#include "host/predicates.hpp"
#include "runtime/swi/swi_host.hpp"

namespace bdds::swi {

namespace {

struct list_row {
    const char* name;
    int arity;
    unsigned lists;  // bit j: argument j + 1 is a list
};

constexpr auto kListRows = [] {
    std::array<list_row, std::size(kPredicates)> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        unsigned lists = 0;
        for (int j = 0; kPredicates[i].modes[j] != '\0'; ++j)
            if (kPredicates[i].modes[j] == kModeList) lists |= 1u << j;
        rows[i] = {kPredicates[i].name, kPredicates[i].arity, lists};
    }
    return rows;
}();

bool raise_list_error(term_t list, bool partial, const char* name, int arity) {
    const term_t ex = PL_new_term_ref();
    const bool made =
        partial ? PL_unify_term(ex, PL_FUNCTOR_CHARS, "error", 2, PL_CHARS, "instantiation_error",
                                PL_FUNCTOR_CHARS, "context", 2, PL_FUNCTOR_CHARS, "/", 2, PL_CHARS, name,
                                PL_INT, arity, PL_VARIABLE)
                : PL_unify_term(ex, PL_FUNCTOR_CHARS, "error", 2, PL_FUNCTOR_CHARS, "type_error", 2, PL_CHARS,
                                "list", PL_TERM, list, PL_FUNCTOR_CHARS, "context", 2, PL_FUNCTOR_CHARS, "/",
                                2, PL_CHARS, name, PL_INT, arity, PL_VARIABLE);
    if (made) PL_raise_exception(ex);
    return false;  // when the term could not be made, SWI's own exception (no memory) is pending
}

}  // namespace

unsigned list_arguments(const char* name, int arity) {
    for (const list_row& r : kListRows)
        if (r.arity == arity && std::strcmp(r.name, name) == 0) return r.lists;
    return 0;
}

bool check_lists(unsigned lists, term_t t0, const char* name, int arity) {
    for (int j = 0; lists != 0; ++j, lists >>= 1) {
        if ((lists & 1u) == 0) continue;
        const term_t list = t0 + static_cast<term_t>(j);
        switch (PL_skip_list(list, 0, nullptr)) {
            case PL_LIST:
                break;
            case PL_PARTIAL_LIST:
                return raise_list_error(list, true, name, arity);
            default:  // ends in another term, or cyclic
                return raise_list_error(list, false, name, arity);
        }
    }
    return true;
}

}  // namespace bdds::swi
