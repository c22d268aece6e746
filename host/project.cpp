// Projection onto the variables of a Prolog list: every variable of f that the list does
// not name is quantified away, in ascending order. The list is read and checked in full
// before the first quantification; like every list it holds at most kMappingSize elements,
// so a cyclic list ends the walk too.
#include "host/host.hpp"
#include "projection/projection.hpp"

namespace bdds {

void mark_vars(bdd f, std::int32_t flags[kFlagCount]) {
    const bitset vars = support_up_to(f, MAXVAR - 1);
    for (int v = 0; v < MAXVAR; ++v)
        if (bitset_member(vars, v)) flags[v] = 1;
}

bdd bdd_proj_onto_exists(bdd f, SP_term_ref vars) {
    const SP_term_ref cursor = SP_new_term_ref();
    const SP_term_ref head = SP_new_term_ref();
    std::int32_t flags[kFlagCount] = {};
    mark_vars(f, flags);
    SP_put_term(cursor, vars);
    for (int n = 0; SP_get_list(cursor, head, cursor); ++n) {
        std::int32_t v;
        if (!SP_get_integer(head, &v)) throw term_error(input_fault::type_integer, head);
        if (v < 0 || v >= kFlagCount) throw input_error{input_fault::domain_bdd_variable, v};
        if (n == kMappingSize) throw term_error(input_fault::long_list, vars);
        flags[v] = 0;
    }
    for (int v = 0; v < kFlagCount; ++v)
        if (flags[v] != 0) f = restrict(v, f);
    return f;
}

}  // namespace bdds
