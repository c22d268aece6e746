// Completion: pairwise unions of set families (complete, complete_or), the superset closure
// (complete_one, complete_one_or) and the initial set-sharing function.
// complete gives the pairwise unions only when both arguments are closed under union, since its
// a == b shortcut relies on that; complete_or(a, b, c) is lub(c, complete(a, b)) for all arguments,
// and the superset closures are exact for all. Each call probes its cache once, after its
// terminal cases; the accumulator threaded through the recursive calls fixes what is stored.
#include "sharing/sharing.hpp"

namespace bdds {

// complete and complete_or add a reference unshifted: it already is a record index.
word complete_one_or_slot(const cache_key<2>& k) { return cache_slot(k[0] + 2 * k[1]); }
word complete_one_slot(const cache_key<1>& k) { return cache_slot(k[0]); }
word complete_or_slot(const cache_key<3>& k) { return cache_slot(k[1] + k[0] + 2 * k[2]); }
word complete_slot(const cache_key<2>& k) { return cache_slot(k[0] + 2 * k[1]); }

computed_cache<2, bdd, complete_one_or_slot> complete_one_or_computed_cache{"complete_one_or_computed_cache"};
computed_cache<1, bdd, complete_one_slot> complete_one_computed_cache{"complete_one_computed_cache"};
computed_cache<3, bdd, complete_or_slot> complete_or_computed_cache{"complete_or_computed_cache"};
computed_cache<2, bdd, complete_slot> complete_computed_cache{"complete_computed_cache"};

bdd init_set_sharing(int n) {
    if (n <= 1) return 1;                // at most one of at most one variable: no constraint
    if (n > MAXVAR - 1) n = MAXVAR - 1;  // there is no variable beyond MAXVAR-1 to constrain
    bdd none = 1;                        // no variable of i+1..n is true
    bdd atmost = 1;                      // at most one variable of i..n is true
    int i = n;
    do {
        none = make_node(i, 0, none);
        --i;
        atmost = make_node(i, none, atmost);
    } while (i > 1);
    return atmost;
}

bdd complete_one(bdd f) {
    if (IS_TERMINAL(f)) return f;  // the superset closure of the empty and of the full family is itself

    const cache_key<1> k{f};
    auto& e = complete_one_computed_cache.probe(k);
    if (e.holds(k)) return e.result;

    const auto [top, f1, f0] = split(f);
    const bdd F = complete_one(f0);
    const bdd T = complete_one_or(f1, F);  // a set with top is above a member with or without it
    const bdd r = is_node(T, F, f1, f0) ? f : make_node(top, T, F);

    complete_one_computed_cache.store(e, k, r);
    return r;
}

bdd complete_one_or(bdd x, bdd y) {
    if (y == 1) return 1;                // 1 ∨ ↑x = 1
    if (y == 0) return complete_one(x);  // 0 ∨ ↑x = ↑x
    if (x == 1) return 1;                // y ∨ ↑1 = 1
    if (x == 0) return y;                // y ∨ ↑0 = y, closed or not

    const cache_key<2> k{x, y};
    auto& e = complete_one_or_computed_cache.probe(k);
    if (e.holds(k)) return e.result;

    const auto [top, at, x1, x0, y1, y0] = split(x, y);
    const bdd F = complete_one_or(x0, y0);
    bdd T;
    if (at & at_first) {  // a set with top is above a member of x with top, or of x without it
        T = complete_one_or(x1, at & at_second ? complete_one_or(x0, y1) : F);
    } else {  // only y tests top
        T = complete_one_or(x, y1);
    }
    const bdd r = is_node(T, F, y1, y0) ? y : is_node(T, F, x1, x0) ? x : make_node(top, T, F);

    complete_one_or_computed_cache.store(e, k, r);
    return r;
}

bdd complete(bdd a, bdd b) {
    if (a == b) return a;            // a ⊔ a = a when a is closed under union
    if (a == 0 || b == 0) return 0;  // 0 ⊔ b = a ⊔ 0 = 0
    const auto [lo, hi] = order(a, b);

    const cache_key<2> k{lo, hi};
    auto& e = complete_computed_cache.probe(k);
    if (e.holds(k)) return e.result;

    // The true terminal tests no variable; lo and hi are not both true, as lo != hi.
    const auto [top, at, l1, l0, h1, h0] = split(lo, hi);
    const bdd F = complete(l0, h0);
    bdd T;
    if (at == (at_first | at_second)) {
        bdd acc = complete(l1, h0);
        acc = complete_or(l1, h1, acc);
        T = complete_or(l0, h1, acc);
    } else {  // the side without top is its own cofactor: the else-child seeds the then-child
        T = complete_or(l1, h1, F);
    }
    const bdd r = is_node(T, F, h1, h0) ? hi : is_node(T, F, l1, l0) ? lo : make_node(top, T, F);

    complete_computed_cache.store(e, k, r);
    return r;
}

namespace {

// Most calls of complete_or end in a terminal case; taking those inline at every call site
// spares them a frame. complete_or_node does the rest: the probe, the recursion, make_node.
bdd complete_or_node(bdd a, bdd b, bdd c);

inline bdd complete_or_step(bdd a, bdd b, bdd c) {
    if (c == 1) return 1;                      // 1 ∨ x = 1
    if (a == b) return lub(a, c);              // c ∨ (a ⊔ a) = c ∨ a
    if (a == 0 || b == 0) return c;            // c ∨ (0 ⊔ b) = c
    if (a == 1) return complete_one_or(b, c);  // c ∨ (1 ⊔ b) = c ∨ ↑b
    if (b == 1) return complete_one_or(a, c);  // c ∨ (a ⊔ 1) = c ∨ ↑a
    if (c == 0) return complete(a, b);         // 0 ∨ (a ⊔ b) = a ⊔ b
    return complete_or_node(a, b, c);
}

bdd complete_or_node(bdd a, bdd b, bdd c) {
    const auto [lo, hi] = order(a, b);

    const cache_key<3> k{lo, hi, c};
    auto& e = complete_or_computed_cache.probe(k);
    if (e.holds(k)) return e.result;

    // An argument not at the top is its own cofactor, so one formula serves either of lo, hi.
    const auto [top, at, l1, l0, h1, h0, c1, c0] = split(lo, hi, c);
    bdd T, F;
    if (!(at & (at_first | at_second))) {  // only c tests top
        F = complete_or_step(lo, hi, c0);
        T = complete_or_step(lo, hi, c1);
    } else if ((at & (at_first | at_second)) == (at_first | at_second)) {  // c may or may not
        bdd acc = complete_or_step(l1, h1, c1);
        acc = complete_or_step(l1, h0, acc);
        T = complete_or_step(l0, h1, acc);
        F = complete_or_step(l0, h0, c0);
    } else if (at & at_third) {  // one of lo, hi and c test top
        const bdd acc = complete_or_step(l0, h0, c1);
        T = complete_or_step(l1, h1, acc);
        F = complete_or_step(l0, h0, c0);
    } else {  // only one of lo, hi tests top: the else-child seeds the then-child
        F = complete_or_step(l0, h0, c);
        T = complete_or_step(l1, h1, F);
    }
    // The result is often an argument already (c, when the unions add nothing to it): that
    // spares the table search that would find it.
    const bdd r = is_node(T, F, c1, c0)   ? c
                  : is_node(T, F, h1, h0) ? hi
                  : is_node(T, F, l1, l0) ? lo
                                          : make_node(top, T, F);

    complete_or_computed_cache.store(e, k, r);
    return r;
}

}  // namespace

bdd complete_or(bdd a, bdd b, bdd c) { return complete_or_step(a, b, c); }

}  // namespace bdds
