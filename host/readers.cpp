// The term readers and the entry functions that take a Prolog term. Readers write into the
// static `mapping`; every check that host input needs happens here, before any node is made,
// so the operations behind these entries only ever see variables 0..MAXVAR-1.
#include <algorithm>

#include "host/host.hpp"
#include "projection/projection.hpp"

namespace bdds {

std::int32_t mapping[kMappingSize];

int explode_term(SP_term_ref term, std::int32_t array[], std::int32_t* count, SP_term_ref* bad) {
    const SP_term_ref t = SP_new_term_ref();
    SP_word name;
    if (!SP_get_functor(term, &name, count)) return 0;
    if (*count > kMappingSize - 1) throw input_error{input_fault::max_arity, 0};
    for (int i = *count; i >= 1; --i) {
        SP_get_arg(i, term, t);
        if (!SP_get_integer(t, &array[i])) {
            if (bad != nullptr) *bad = t;
            return 0;
        }
    }
    return 1;
}

void list_to_array(SP_term_ref list, std::int32_t array[], std::int32_t* count) {
    const SP_term_ref head = SP_new_term_ref();
    const SP_term_ref tail = SP_new_term_ref();
    *count = 0;
    if (!SP_get_list(list, head, tail)) return;
    do {
        std::int32_t v;
        if (!SP_get_integer(head, &v)) throw term_error(input_fault::type_integer, head);
        if (*count == kMappingSize) throw term_error(input_fault::long_list, list);
        array[(*count)++] = v;
    } while (SP_get_list(tail, head, tail));
}

namespace {

[[noreturn]] void bad_variable(std::int64_t v) { throw input_error{input_fault::domain_bdd_variable, v}; }

// A variable argument V that stands apart from the list of variables beside it: a bad V
// blames its own argument, argno, a bad element the list's (the entry's default).
void check_variable_argument(int v, int argno) {
    if (!is_variable(v)) throw input_error{input_fault::domain_bdd_variable, v, false, argno};
}

// Reads a list of variables into mapping[0..n-1] as a set: ascending, each once.
int read_variable_set(SP_term_ref vars) {
    std::int32_t n;
    list_to_array(vars, mapping, &n);
    for (int i = 0; i < n; ++i)
        if (!is_variable(mapping[i])) bad_variable(mapping[i]);
    std::sort(mapping, mapping + n);
    return static_cast<int>(std::unique(mapping, mapping + n) - mapping);
}

// Reads a compound term's integer arguments into mapping[1..n]; returns n.
int read_map(SP_term_ref map) {
    std::int32_t n;
    SP_term_ref bad = -1;
    if (!explode_term(map, mapping, &n, &bad)) {
        if (bad >= 0) throw term_error(input_fault::type_integer, bad);
        throw term_error(input_fault::type_callable, map);
    }
    return n;
}

void check_targets(bdd f, int max, const std::int32_t map[]) {
    std::int64_t culprit;
    if (!check_rename_targets(f, max, map, culprit)) bad_variable(culprit);
}

}  // namespace

bdd bdd_rename(bdd f, SP_term_ref map) {
    const int n = read_map(map);
    mapping[0] = -1;  // a term map describes variables 1..n; variable 0 is projected out
    check_targets(f, n, mapping);
    return renameArray(f, n, mapping);
}

bdd bdd_reverse_rename(bdd f, SP_term_ref map) {
    const int n = read_map(map);
    std::int64_t culprit;
    if (!check_reverse_rename(f, n, mapping, culprit)) bad_variable(culprit);
    return reverseRenameArray(f, n, mapping);
}

bdd bdd_iff_conj_list(int v, SP_term_ref vars) {
    check_variable_argument(v, 1);
    const int n = read_variable_set(vars);
    return iff_conj_array(v, n, mapping);
}

bdd bdd_and_list(SP_term_ref vars) {
    const int n = read_variable_set(vars);
    return glb_array(n, mapping);
}

bdd bdd_abstract_unify_list(bdd f, int v, SP_term_ref vars, int thresh) {
    check_variable_argument(v, 2);
    const int n = read_variable_set(vars);
    return abstract_unify(f, v, n, mapping, thresh);
}

bdd bdd_abstract_exit_term(bdd f, bdd g, SP_term_ref map, int thresh) {
    const int n = read_map(map);
    mapping[0] = -1;
    check_targets(g, n, mapping);
    return abstract_exit(f, g, n, mapping, thresh);
}

}  // namespace bdds
