// Closures of set families: upclose (under union), coneg (complement of every member),
// bdd_down (under intersection, as coneg ∘ upclose ∘ coneg), bin (pairwise intersections) and
// bin_univ (subset closure). upclose and bin are memoised in their computed caches; coneg and
// bin_univ keep no cache but remember their results per node (coneg for the life of the
// store, bin_univ within one top-level call), so their cost follows the nodes of the
// argument, not its paths.
// bin and bin_univ stop as soon as a partial result is the true terminal.
#include "sharing/sharing.hpp"
#include "store/memo.hpp"

namespace bdds {

word upclose_slot(const cache_key<1>& k) { return cache_slot(k[0]); }
word bin_slot(const cache_key<2>& k) { return cache_slot(k[0] + 2 * k[1]); }
computed_cache<1, bdd, upclose_slot> upclose_computed_cache{"upclose_computed_cache"};
computed_cache<2, bdd, bin_slot> bin_computed_cache{"bin_computed_cache"};

namespace {

// coneg at a node depends on that node alone and is its own inverse, so its memo lives as
// long as the store and takes both directions: bdd_down's second coneg, and the next call's
// first, find much of their work done.
store_memo coneg_memo;

bdd coneg_rec(bdd f) {
    if (IS_TERMINAL(f)) return f;  // the empty and the full family are their own complements

    if (const bdd known = coneg_memo.find(f); known != 0) return known;
    const node& n = node_at(f);
    const bdd T = coneg_rec(n.tr);
    const bdd F = coneg_rec(n.fa);
    const bdd r = make_node(n.value, F, T);  // complementing swaps the sets with and without top
    coneg_memo.put(f, r);
    coneg_memo.put(r, f);
    return r;
}

bdd bin_univ_rec(bdd f, node_memo& memo) {
    if (IS_TERMINAL(f)) return f;  // the empty and the full family are closed under subsets

    bdd r;
    if (memo.find(f, r)) return r;
    const node& n = node_at(f);
    const bdd T = bin_univ_rec(n.tr, memo);
    if (T == 1) {
        r = 1;  // the sets without top include every set below a member with it
    } else {
        r = make_node(n.value, T, lub(T, bin_univ_rec(n.fa, memo)));
    }
    memo.put(f, r);
    return r;
}

}  // namespace

bdd upclose(bdd f) {
    if (IS_TERMINAL(f)) return f;  // the empty and the full family are closed under union

    const cache_key<1> k{f};
    auto& e = upclose_computed_cache.probe(k);
    if (e.holds(k)) return e.result;

    const auto [top, f1, f0] = split(f);
    const bdd T = upclose(f1);
    const bdd F = upclose(f0);
    // A union keeps top when some part has it; the parts without top are unions of members of F.
    const bdd R = complete_or(T, F, T);
    const bdd r = is_node(R, F, f1, f0) ? f : make_node(top, R, F);  // f already closed

    upclose_computed_cache.store(e, k, r);
    return r;
}

bdd coneg(bdd f) { return coneg_rec(f); }

bdd bdd_down(bdd f) {
    const bdd g = coneg(f);
    const bdd h = upclose(g);
    return coneg(h);
}

bdd bin_univ(bdd f) {
    node_memo memo;
    return bin_univ_rec(f, memo);
}

bdd bin(bdd a, bdd b) {
    if (a == 0 || b == 0) return 0;  // nothing to intersect with the empty family
    if (a == 1) return bin_univ(b);  // intersections with every set: the subsets of b's members
    if (b == 1) return bin_univ(a);
    const auto [lo, hi] = order(a, b);

    const cache_key<2> k{lo, hi};
    auto& e = bin_computed_cache.probe(k);
    if (e.holds(k)) return e.result;

    const auto [top, at, l1, l0, h1, h0] = split(lo, hi);
    bdd r;
    if (at == (at_first | at_second)) {
        const bdd T = bin(l1, h1);  // both sides keep top
        bdd E = bin(l1, h0);        // at least one side lacks it
        if (E != 1) E = lub(E, bin(l0, h1));
        if (E != 1) E = lub(E, bin(l0, h0));
        r = make_node(top, T, E);
    } else {  // the side without top stands for itself on both sides of it
        const bdd T = bin(l1, h1);
        if (T == 1) return 1;  // then the else-child is true too; nothing is stored
        const bdd E = lub(T, bin(l0, h0));
        r = make_node(top, T, E);
    }

    bin_computed_cache.store(e, k, r);
    return r;
}

}  // namespace bdds
