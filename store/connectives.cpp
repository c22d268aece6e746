// The general connectives: ite, glb (conjunction), lub (disjunction), implication, and the
// conjunction of a variable array. ite, glb and lub are memoised in their computed caches;
// each recursion computes the else-side first.
#include <cstdlib>

#include "store/store.hpp"

namespace bdds {

namespace {

template <bdd (*op)(bdd, bdd)>
bdd apply_nodes(bdd lo, bdd hi) {
    const node& a = node_at(lo);
    const node& b = node_at(hi);
    if (a.value < b.value) {
        bdd e = op(a.fa, hi);
        return make_node(a.value, op(a.tr, hi), e);
    }
    if (b.value < a.value) {
        bdd e = op(lo, b.fa);
        return make_node(b.value, op(lo, b.tr), e);
    }
    bdd e = op(a.fa, b.fa);
    return make_node(a.value, op(a.tr, b.tr), e);
}

}  // namespace

bdd ite(bdd f, bdd g, bdd h) {
    if (f == 1) return g;            // ite(1, g, h) = g
    if (f == 0) return h;            // ite(0, g, h) = h
    if (g == 1 && h == 0) return f;  // ite(f, 1, 0) = f
    if (g == h) return g;            // ite(f, g, g) = g

    ite_entry& e = ite_computed_cache[ite_slot(f, g, h)];
    if (e.f == f && e.g == g && e.h == h) return e.result;

    int t = top_of(f);
    if (!IS_TERMINAL(g) && top_of(g) < t) t = top_of(g);
    if (!IS_TERMINAL(h) && top_of(h) < t) t = top_of(h);
    bdd f1, f0, g1, g0, h1, h0;
    cofactors(f, t, f1, f0);
    cofactors(g, t, g1, g0);
    cofactors(h, t, h1, h0);
    bdd else_side = ite(f0, g0, h0);
    bdd r = make_node(t, ite(f1, g1, h1), else_side);

    e = {f, g, h, r};
    return r;
}

bdd implies(bdd f, bdd g) { return ite(f, g, 1); }

bdd glb(bdd f, bdd g) {
    if (IS_TERMINAL(f)) return f == 1 ? g : 0;  // 1 ∧ g = g, 0 ∧ g = 0
    if (IS_TERMINAL(g)) return g == 1 ? f : 0;  // f ∧ 1 = f, f ∧ 0 = 0
    if (f == g) return f;                       // f ∧ f = f
    const bdd lo = f < g ? f : g;
    const bdd hi = f < g ? g : f;

    pair_entry& e = glb_computed_cache[glb_slot(lo, hi)];
    if (e.lo == lo && e.hi == hi) return e.result;

    const bdd r = apply_nodes<glb>(lo, hi);
    e = {lo, hi, r};
    return r;
}

bdd lub(bdd f, bdd g) {
    if (IS_TERMINAL(f)) return f == 1 ? 1 : g;  // 1 ∨ g = 1, 0 ∨ g = g
    if (IS_TERMINAL(g)) return g == 1 ? 1 : f;  // f ∨ 1 = 1, f ∨ 0 = f
    if (f == g) return f;                       // f ∨ f = f
    const bdd lo = f < g ? f : g;
    const bdd hi = f < g ? g : f;

    pair_entry& e = lub_computed_cache[lub_slot(lo, hi)];
    if (e.lo == lo && e.hi == hi) return e.result;

    const bdd r = apply_nodes<lub>(lo, hi);
    e = {lo, hi, r};
    return r;
}

int intcompare(const void* a, const void* b) {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

bdd glb_array(int n, int vars[]) {
    if (n <= 0) return 1;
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
