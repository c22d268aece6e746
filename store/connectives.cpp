// The general connectives: ite, glb (conjunction), lub (disjunction), implication, and the
// conjunction of a variable array. ite, glb and lub are memoised in their computed caches;
// each recursion computes the else-side first.
#include <algorithm>
#include <cstdlib>

#include "store/store.hpp"

namespace bdds {

// A reference is already a record index, so it is added unshifted (a shift would put
// consecutive nodes in one slot).
word ite_slot(const cache_key<3>& k) { return cache_slot(k[1] + k[0] + 2 * k[2]); }
word glb_slot(const cache_key<2>& k) { return cache_slot(k[0] + 2 * k[1]); }
word lub_slot(const cache_key<2>& k) { return cache_slot(k[0] + 2 * k[1]); }

computed_cache<3, bdd, ite_slot> ite_computed_cache{"ite_computed_cache"};
computed_cache<2, bdd, glb_slot> glb_computed_cache{"glb_computed_cache"};
computed_cache<2, bdd, lub_slot> lub_computed_cache{"lub_computed_cache"};

bdd ite(bdd f, bdd g, bdd h) {
    if (f == 1) return g;            // ite(1, g, h) = g
    if (f == 0) return h;            // ite(0, g, h) = h
    if (g == 1 && h == 0) return f;  // ite(f, 1, 0) = f
    if (g == h) return g;            // ite(f, g, g) = g

    const cache_key<3> k{f, g, h};
    auto& e = ite_computed_cache.probe(k);
    if (e.holds(k)) return e.result;

    const auto [top, at, f1, f0, g1, g0, h1, h0] = split(f, g, h);
    const bdd else_side = ite(f0, g0, h0);
    const bdd then_side = ite(f1, g1, h1);
    const bdd r = is_node(then_side, else_side, g1, g0)   ? g
                  : is_node(then_side, else_side, h1, h0) ? h
                                                          : make_node(top, then_side, else_side);

    ite_computed_cache.store(e, k, r);
    return r;
}

bdd implies(bdd f, bdd g) { return ite(f, g, 1); }

namespace {

// The memoised part of glb and lub, after their terminal cases: one probe under (lo, hi),
// the split on the top variable, the else-side first, make_node, store.
template <bdd (*op)(bdd, bdd), class cache>
bdd apply_pair(cache& c, bdd f, bdd g) {
    const auto [lo, hi] = order(f, g);
    const cache_key<2> k{lo, hi};
    auto& e = c.probe(k);
    if (e.holds(k)) return e.result;

    const auto [top, at, l1, l0, h1, h0] = split(lo, hi);
    const bdd else_side = op(l0, h0);
    const bdd then_side = op(l1, h1);
    const bdd r = is_node(then_side, else_side, l1, l0)   ? lo
                  : is_node(then_side, else_side, h1, h0) ? hi
                                                          : make_node(top, then_side, else_side);

    c.store(e, k, r);
    return r;
}

}  // namespace

bdd glb(bdd f, bdd g) {
    if (IS_TERMINAL(f)) return f == 1 ? g : 0;  // 1 ∧ g = g, 0 ∧ g = 0
    if (IS_TERMINAL(g)) return g == 1 ? f : 0;  // f ∧ 1 = f, f ∧ 0 = 0
    if (f == g) return f;                       // f ∧ f = f
    return apply_pair<glb>(glb_computed_cache, f, g);
}

bdd lub(bdd f, bdd g) {
    if (IS_TERMINAL(f)) return f == 1 ? 1 : g;  // 1 ∨ g = 1, 0 ∨ g = g
    if (IS_TERMINAL(g)) return g == 1 ? 1 : f;  // f ∨ 1 = 1, f ∨ 0 = f
    if (f == g) return f;                       // f ∨ f = f
    return apply_pair<lub>(lub_computed_cache, f, g);
}

int intcompare(const void* a, const void* b) {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

bdd glb_array(int n, int vars[]) {
    if (n <= 0) return 1;
    if (!std::is_sorted(vars, vars + n))  // lists arrive sorted as a rule; glibc's qsort allocates
        std::qsort(vars, static_cast<std::size_t>(n), sizeof(int), intcompare);
    bdd acc = 1;
    for (int i = n - 1; i >= 0; --i) {
        if (i + 1 < n && vars[i] == vars[i + 1]) continue;  // x ∧ x = x
        acc = make_node(vars[i], acc, 0);
    }
    return acc;
}

bdd copy(bdd f) { return f; }
int equiv(bdd f, bdd g) { return f == g ? 1 : 0; }

bdd bdd_and(bdd f, bdd g) { return glb(f, g); }
bdd bdd_or(bdd f, bdd g) { return lub(f, g); }
bdd bdd_implies(bdd f, bdd g) { return implies(f, g); }

}  // namespace bdds
