// Restriction: one variable (`restrict`) or every variable above a threshold
// (`restrictThresh`) quantified away, the satisfiability of a conjunction (`exists_glb`) and
// the conjunction fused with thresholding (`restricted_glb`, memoised in rglb_computed_cache).
// All of them rest on one store invariant: a node is never the false function, so a subgraph
// whose variables are all quantified away is the true terminal. restrict and restrictThresh
// remember per node within a call (node_memo), exists_glb per pair of nodes (pair_memo, one
// for a whole restricted_glb call), so each call costs the number of nodes or pairs it
// reaches, not of paths.
#include "projection/projection.hpp"
#include "store/memo.hpp"

namespace bdds {

word rglb_slot(const cache_key<2>& k) { return cache_slot(k[0] + 2 * k[1]); }
computed_cache<2, rglb_result, rglb_slot> rglb_computed_cache{"rglb_computed_cache"};

namespace {

// restrict's results across calls, for the life of the store: a store only grows until
// initRep, so an entry of the current generation is what the walk would return again (the
// same reference, with no node made). Half of the calls of a recorded analysis repeat an
// earlier (v, f). Direct-mapped, the key compared in full.
struct restrict_result {
    std::uint32_t generation;
    std::int32_t v;
    bdd f;
    bdd result;
};
// One slot where every computed cache has one (the collision-testing build).
constexpr int kRestrictResultsLog = COMPUTED_TABLE_SIZE == 1 ? 0 : 16;
restrict_result restrict_results[std::size_t{1} << kRestrictResultsLog];

restrict_result& restrict_entry(int v, bdd f) {
    const std::uint64_t h =
        (std::uint64_t{f} << 7 | static_cast<std::uint32_t>(v & 127)) * 0x9E3779B97F4A7C15ull;
    return restrict_results[kRestrictResultsLog == 0 ? 0 : h >> ((64 - kRestrictResultsLog) % 64)];
}

bdd restrict_node(int v, bdd f, node_memo& memo);
bdd restrict_thresh_node(int t, bdd f, node_memo& memo);

// The terminal cases and the memo probe sit at the call, so a child that is its own result
// costs no call.
inline bdd restrict_rec(int v, bdd f, node_memo& memo) {
    if (IS_TERMINAL(f)) return f;        // ∃v. c = c
    if (node_at(f).value > v) return f;  // v does not occur below a larger variable
    bdd r;
    return memo.find(f, r) ? r : restrict_node(v, f, memo);
}

// f: a node testing v or a smaller variable, not in the memo yet.
bdd restrict_node(int v, bdd f, node_memo& memo) {
    const node& n = node_at(f);
    bdd r;
    if (n.value == v) {
        r = lub(n.tr, n.fa);  // ∃v. f = f[v:=1] ∨ f[v:=0]
    } else {
        const bdd e = restrict_rec(v, n.fa, memo);
        const bdd t = restrict_rec(v, n.tr, memo);
        r = is_node(t, e, n.tr, n.fa) ? f : make_node(n.value, t, e);
    }
    memo.put(f, r);
    return r;
}

inline bdd restrict_thresh_rec(int t, bdd f, node_memo& memo) {
    if (IS_TERMINAL(f)) return f;        // a terminal has no variable to drop
    if (node_at(f).value > t) return 1;  // every variable below goes; a node is satisfiable
    bdd r;
    return memo.find(f, r) ? r : restrict_thresh_node(t, f, memo);
}

// f: a node testing t or a smaller variable, not in the memo yet.
bdd restrict_thresh_node(int t, bdd f, node_memo& memo) {
    const node& n = node_at(f);
    const bdd e = restrict_thresh_rec(t, n.fa, memo);
    const bdd then_side = restrict_thresh_rec(t, n.tr, memo);
    const bdd r = is_node(then_side, e, n.tr, n.fa) ? f : make_node(n.value, then_side, e);
    memo.put(f, r);
    return r;
}

bdd exists_glb_rec(bdd f, bdd g, pair_memo& memo) {
    if (f == 0 || g == 0) return 0;  // 0 ∧ g = f ∧ 0 = 0
    if (f == 1 || g == 1) return 1;  // the other one is a node, never false
    const auto [lo, hi] = order(f, g);
    bdd r;
    if (memo.find(lo, hi, r)) return r;
    // A search: the then-side first, as it may already find a satisfying assignment.
    const auto [top, at, f1, f0, g1, g0] = split(f, g);
    r = exists_glb_rec(f1, g1, memo) == 1 ? 1 : exists_glb_rec(f0, g0, memo);
    memo.put(lo, hi, r);
    return r;
}

// One pair memo for the whole call: every satisfiability question below the threshold
// shares it.
bdd restricted_glb_rec(int t, bdd f, bdd g, pair_memo& memo) {
    if (f == 0) return 0;                     // 0 ∧ g = 0
    if (f == 1) return restrictThresh(t, g);  // 1 ∧ g = g
    if (g == 0) return 0;                     // f ∧ 0 = 0
    if (g == 1) return restrictThresh(t, f);  // f ∧ 1 = f
    if (f == g) return restrictThresh(t, f);  // f ∧ f = f
    const auto [lo, hi] = order(f, g);

    const cache_key<2> k{lo, hi};
    auto& e = rglb_computed_cache.probe(k);
    if (e.holds(k)) {
        if (e.result.threshold == t) return e.result.result;
        // Dropping the variables above s and then those above t < s drops those above t.
        if (e.result.threshold > t) return restrictThresh(t, e.result.result);
    }

    const auto [top, at, l1, l0, h1, h0] = split(lo, hi);
    bdd r;
    if (top <= t) {
        const bdd else_side = restricted_glb_rec(t, l0, h0, memo);
        const bdd then_side = restricted_glb_rec(t, l1, h1, memo);
        r = is_node(then_side, else_side, l1, l0)   ? lo
            : is_node(then_side, else_side, h1, h0) ? hi
                                                    : make_node(top, then_side, else_side);
    } else {  // every variable goes: only satisfiability is left
        r = exists_glb_rec(l1, h1, memo) == 1 || exists_glb_rec(l0, h0, memo) == 1 ? 1 : 0;
    }

    rglb_computed_cache.store(e, k, {r, t});
    return r;
}

}  // namespace

bdd restrict(int v, bdd f) {
    if (IS_TERMINAL(f) || node_at(f).value > v) return f;  // no walk, no memo epoch
    restrict_result& e = restrict_entry(v, f);
    if (e.generation == store_generation && e.v == v && e.f == f) return e.result;
    node_memo memo;  // a new epoch: f is in no memo yet
    const bdd r = restrict_node(v, f, memo);
    e = {store_generation, v, f, r};
    return r;
}

bdd restrictThresh(int t, bdd f) {
    if (IS_TERMINAL(f)) return f;
    if (node_at(f).value > t) return 1;
    node_memo memo;  // a new epoch: f is in no memo yet
    return restrict_thresh_node(t, f, memo);
}

int exists_glb(bdd f, bdd g) {
    pair_memo memo;
    return static_cast<int>(exists_glb_rec(f, g, memo));
}

bdd restricted_glb(int t, bdd f, bdd g) {
    pair_memo memo;
    return restricted_glb_rec(t, f, g, memo);
}

bdd bdd_restrict_var(int v, bdd f) { return restrict(v, f); }
bdd bdd_restrict(int t, bdd f) { return restrictThresh(t, f); }

}  // namespace bdds
