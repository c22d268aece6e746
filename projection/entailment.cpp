// Entailment of variables: var_entailed asks whether f entails one variable (memoised per
// (function, variable) in var_entailed_computed_cache), vars_entailed gives the set of all
// of them (memoised per function in vars_entailed_computed_cache). A node is never the false
// function, so a node that does not test v cannot entail it; and the set of a node is the
// intersection of its children's sets, plus its own variable when its else-child is false.
#include <type_traits>

#include "projection/projection.hpp"

namespace bdds {

bitset tmp_bitset;

namespace {
// A cache entry's four set words are handed out as a bitset view; the layouts must agree.
static_assert(sizeof(bitset) == sizeof(vars_entailed_entry::set) && std::is_standard_layout_v<bitset>);
inline const bitset& as_bitset(const word (&set)[4]) { return *reinterpret_cast<const bitset*>(set); }
}  // namespace

int var_entailed(bdd f, int v) {
    if (f == 0) return 1;  // false entails everything
    if (f == 1) return 0;  // true entails no variable

    var_entailed_entry& e = var_entailed_computed_cache[var_entailed_slot(f, v)];
    if (e.f == f && e.v == v) return static_cast<int>(e.result);

    const node& n = node_at(f);
    int r;
    if (n.value < v)
        r = var_entailed(n.tr, v) == 1 ? var_entailed(n.fa, v) : 0;
    else if (n.value == v)
        r = n.fa == 0 ? 1 : 0;  // setting v false must make f false
    else
        r = 0;  // f does not depend on v and is satisfiable

    e = {f, v, static_cast<word>(r)};
    return r;
}

const bitset& vars_entailed(bdd f) {
    if (f == 0) {  // false entails every variable
        bitset_fill(tmp_bitset);
        return tmp_bitset;
    }
    if (f == 1) {  // true entails none
        bitset_clear(tmp_bitset);
        return tmp_bitset;
    }

    vars_entailed_entry& e = vars_entailed_computed_cache[vars_entailed_slot(f)];
    if (e.f == f) return as_bitset(e.set);

    const node& n = node_at(f);
    bitset s = vars_entailed(n.tr);  // a copy: the else-side call overwrites tmp_bitset
    bitset_intersect(s, vars_entailed(n.fa));
    if (n.fa == 0) bitset_add(s, n.value);

    e.f = f;
    for (int w = 0; w < 4; ++w) e.set[w] = s.word[w];
    tmp_bitset = s;
    return tmp_bitset;
}

int bdd_entailed(bdd f, int v) { return var_entailed(f, v); }

}  // namespace bdds
