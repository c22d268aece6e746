// Entailment of variables: var_entailed asks whether f entails one variable (memoised per
// (function, variable) in var_entailed_computed_cache), vars_entailed gives the set of all
// of them (memoised per function in vars_entailed_computed_cache). A node is never the false
// function, so a node that does not test v cannot entail it; and the set of a node is the
// intersection of its children's sets, plus its own variable when its else-child is false.
#include "projection/projection.hpp"

namespace bdds {

bitset tmp_bitset;

word var_entailed_slot(const cache_key<2>& k) { return cache_slot(k[0] + k[1]); }
word vars_entailed_slot(const cache_key<1>& k) { return cache_slot(k[0]); }

computed_cache<2, word, var_entailed_slot> var_entailed_computed_cache{"var_entailed_computed_cache"};
computed_cache<1, bitset, vars_entailed_slot> vars_entailed_computed_cache{"vars_entailed_computed_cache"};

int var_entailed(bdd f, int v) {
    if (f == 0) return 1;  // false entails everything
    if (f == 1) return 0;  // true entails no variable

    const cache_key<2> k{f, static_cast<word>(v)};
    auto& e = var_entailed_computed_cache.probe(k);
    if (e.holds(k)) return static_cast<int>(e.result);

    const node& n = node_at(f);
    int r;
    if (n.value < v)
        r = var_entailed(n.tr, v) == 1 ? var_entailed(n.fa, v) : 0;
    else if (n.value == v)
        r = n.fa == 0 ? 1 : 0;  // setting v false must make f false
    else
        r = 0;  // f does not depend on v and is satisfiable

    var_entailed_computed_cache.store(e, k, static_cast<word>(r));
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

    const cache_key<1> k{f};
    auto& e = vars_entailed_computed_cache.probe(k);
    if (e.holds(k)) return e.result;

    const auto [top, f1, f0] = split(f);
    bitset s = vars_entailed(f1);  // a copy: the else-side call overwrites tmp_bitset
    bitset_intersect(s, vars_entailed(f0));
    if (f0 == 0) bitset_add(s, top);

    vars_entailed_computed_cache.store(e, k, s);
    tmp_bitset = s;
    return tmp_bitset;
}

int bdd_entailed(bdd f, int v) { return var_entailed(f, v); }

}  // namespace bdds
