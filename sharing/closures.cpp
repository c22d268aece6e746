// Closures of set families: upclose (under union), coneg (complement of every member),
// bdd_down (under intersection, as coneg ∘ upclose ∘ coneg), bin (pairwise intersections) and
// bin_univ (subset closure). upclose and bin are memoised in their computed caches; coneg and
// bin_univ keep no cache but remember their results per node within one top-level call
// (node_memo), so their cost follows the nodes of the argument, not its paths.
// bin and bin_univ stop as soon as a partial result is the true terminal.
#include "sharing/sharing.hpp"
#include "store/memo.hpp"

namespace bdds {

namespace {

bdd coneg_rec(bdd f, node_memo& memo) {
    if (IS_TERMINAL(f)) return f;  // the empty and the full family are their own complements

    bdd r;
    if (memo.find(f, r)) return r;
    const node& n = node_at(f);
    const bdd T = coneg_rec(n.tr, memo);
    const bdd F = coneg_rec(n.fa, memo);
    r = make_node(n.value, F, T);  // complementing swaps the sets with and without top
    memo.put(f, r);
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

    single_entry& e = upclose_computed_cache[upclose_slot(f)];
    if (e.f == f) return e.result;

    const node& n = node_at(f);
    const bdd T = upclose(n.tr);
    const bdd F = upclose(n.fa);
    // A union keeps top when some part has it; the parts without top are unions of members of F.
    const bdd R = complete_or(T, F, T);
    const bdd r = make_node(n.value, R, F);
    e = {f, r};
    return r;
}

bdd coneg(bdd f) {
    node_memo memo;
    return coneg_rec(f, memo);
}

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
    const bdd lo = a < b ? a : b;
    const bdd hi = a < b ? b : a;

    pair_entry& e = bin_computed_cache[bin_slot(lo, hi)];
    if (e.lo == lo && e.hi == hi) return e.result;

    const node& l = node_at(lo);
    const node& h = node_at(hi);
    bdd r;
    if (l.value == h.value) {
        const bdd T = bin(l.tr, h.tr);  // both sides keep top
        bdd E = bin(l.tr, h.fa);        // at least one side lacks it
        if (E != 1) E = lub(E, bin(l.fa, h.tr));
        if (E != 1) E = lub(E, bin(l.fa, h.fa));
        r = make_node(l.value, T, E);
    } else {
        const bdd p = l.value < h.value ? lo : hi;
        const bdd q = p == lo ? hi : lo;
        const node& pn = node_at(p);
        const bdd T = bin(pn.tr, q);  // q stands for itself on both sides of top
        if (T == 1) return 1;         // then the else-child is true too; nothing is stored
        const bdd E = lub(T, bin(pn.fa, q));
        r = make_node(pn.value, T, E);
    }
    e = {lo, hi, r};
    return r;
}

}  // namespace bdds
