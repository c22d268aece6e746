// Bi-implications v <-> (a1 ∧ ... ∧ ak) built node by node from a strictly ascending array,
// consumed from its end: first the chains of the listed variables above v (the conjunction
// and its negation), then the node of v, then one node per listed variable below v whose
// else-edge is the shared ¬v. No cache and no connective is involved: every make_node gets
// final children. abstract_unify and abstract_exit fuse such a function (or a renamed one)
// with a conjunction and a threshold through restricted_glb.
#include "projection/projection.hpp"

namespace bdds {

namespace {

// Each loop starts prev at MAXVAR, so the tests also catch an element of 128 or more.
inline void check_order(int vi, int& prev) {
    BDDS_ASSERT((vi) != prev, "(vi) != prev");
    BDDS_ASSERT((vi) < prev, "(vi) < prev");
    prev = vi;
}

// Both builders in one: `checked` adds the order tests of each loop.
template <bool checked>
bdd build_iff(int v, int n, const std::int32_t array[]) {
    bdd t = 1, f = 0;  // the conjunction so far and its negation
    int i = n - 1;
    for (int prev = MAXVAR; i >= 0 && array[i] > v; --i) {
        if constexpr (checked) check_order(array[i], prev);
        t = make_node(array[i], t, 0);
        f = make_node(array[i], f, 1);
    }
    if (i >= 0 && array[i] == v) --i;  // v ↔ (v ∧ c) is v ↔ c
    bdd r = make_node(v, t, f);
    if (i < 0) return r;
    const bdd not_v = make_node(v, 0, 1);
    for (int prev = MAXVAR; i >= 0; --i) {
        if constexpr (checked) check_order(array[i], prev);
        r = make_node(array[i], r, not_v);  // a false listed variable makes v false
    }
    return r;
}

}  // namespace

bdd iff_conj_array(int v, int n, const std::int32_t array[]) { return build_iff<true>(v, n, array); }

// The same nodes without the order tests. An element equal to v is left out here too, so
// v never lands beneath its own node.
bdd testing_iff_conj_array(int v, int n, const std::int32_t array[]) { return build_iff<false>(v, n, array); }

bdd restricted_iff_conj_array(int v, int n, const std::int32_t array[], int t) {
    if (v > t) return 1;  // v itself goes, and the bi-implication with it
    int k = n;
    while (k > 0 && array[k - 1] > t) --k;
    return iff_conj_array(v, k, array);
}

bdd abstract_unify(bdd f, int v, int n, const std::int32_t array[], int t) {
    const bdd b = iff_conj_array(v, n, array);
    return restricted_glb(t, f, b);
}

bdd abstract_exit(bdd f, bdd g, int max, const std::int32_t map[], int t) {
    const bdd renamed = renameArray(g, max, map);
    return restricted_glb(t, f, renamed);
}

}  // namespace bdds
