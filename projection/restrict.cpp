// Restriction: one variable (`restrict`) or every variable above a threshold
// (`restrictThresh`) quantified away, the satisfiability of a conjunction (`exists_glb`) and
// the conjunction fused with thresholding (`restricted_glb`, memoised in rglb_computed_cache).
// All of them rest on one store invariant: a node is never the false function, so a subgraph
// whose variables are all quantified away is the true terminal. restrict and restrictThresh
// remember per node within a call (node_memo), exists_glb per pair of nodes (a reusable table
// stamped with epochs), so each call costs the number of nodes it reaches, not of paths.
#include <cstddef>
#include <vector>

#include "projection/projection.hpp"
#include "store/memo.hpp"

namespace bdds {

word rglb_slot(const cache_key<2>& k) { return cache_slot(k[0] + 2 * k[1]); }
computed_cache<2, rglb_result, rglb_slot> rglb_computed_cache{"rglb_computed_cache"};

namespace {

bdd restrict_rec(int v, bdd f, node_memo& memo) {
    if (IS_TERMINAL(f)) return f;  // ∃v. c = c
    const node& n = node_at(f);
    if (n.value > v) return f;  // v does not occur below a larger variable
    bdd r;
    if (memo.find(f, r)) return r;
    if (n.value == v) {
        r = lub(n.tr, n.fa);  // ∃v. f = f[v:=1] ∨ f[v:=0]
    } else {
        const bdd e = restrict_rec(v, n.fa, memo);
        r = make_node(n.value, restrict_rec(v, n.tr, memo), e);
    }
    memo.put(f, r);
    return r;
}

bdd restrict_thresh_rec(int t, bdd f, node_memo& memo) {
    if (IS_TERMINAL(f)) return f;  // a terminal has no variable to drop
    const node& n = node_at(f);
    if (n.value > t) return 1;  // every variable below goes; a node is satisfiable
    bdd r;
    if (memo.find(f, r)) return r;
    const bdd e = restrict_thresh_rec(t, n.fa, memo);
    r = make_node(n.value, restrict_thresh_rec(t, n.tr, memo), e);
    memo.put(f, r);
    return r;
}

// The pair memo of exists_glb: open addressing over a power-of-two table that lives across
// calls. A slot belongs to the current call when its stamp equals the call's epoch; the table
// doubles only when one call fills half of it.
struct pair_slot {
    std::uint32_t epoch;
    bdd lo, hi;
    int result;
};
std::vector<pair_slot> pair_table;
std::uint32_t pair_epoch;
std::size_t pair_count;

inline std::size_t pair_hash(bdd lo, bdd hi) {
    std::uint64_t h = (static_cast<std::uint64_t>(lo) << 32 | hi) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 20);
}

pair_slot& pair_find(bdd lo, bdd hi) {
    const std::size_t mask = pair_table.size() - 1;
    std::size_t i = pair_hash(lo, hi) & mask;
    while (pair_table[i].epoch == pair_epoch && (pair_table[i].lo != lo || pair_table[i].hi != hi))
        i = (i + 1) & mask;
    return pair_table[i];
}

void pair_grow() {
    std::vector<pair_slot> old(pair_table.size() * 2, pair_slot{0, 0, 0, 0});
    old.swap(pair_table);
    for (const pair_slot& s : old)
        if (s.epoch == pair_epoch) pair_find(s.lo, s.hi) = s;
}

void pair_begin_call() {
    if (pair_table.empty()) pair_table.assign(std::size_t{1} << 12, pair_slot{0, 0, 0, 0});
    if (++pair_epoch == 0) {  // wrapped: forget every stamp so no old slot can match again
        for (pair_slot& s : pair_table) s.epoch = 0;
        pair_epoch = 1;
    }
    pair_count = 0;
}

int exists_glb_rec(bdd f, bdd g) {
    if (f == 0 || g == 0) return 0;  // 0 ∧ g = f ∧ 0 = 0
    if (f == 1 || g == 1) return 1;  // the other one is a node, never false
    const auto [lo, hi] = order(f, g);
    {
        const pair_slot& s = pair_find(lo, hi);
        if (s.epoch == pair_epoch) return s.result;
    }
    // A search: the then-side first, as it may already find a satisfying assignment.
    const auto [top, f1, f0, g1, g0] = split(f, g);
    const int r = exists_glb_rec(f1, g1) == 1 ? 1 : exists_glb_rec(f0, g0);
    if (2 * (pair_count + 1) > pair_table.size()) pair_grow();
    pair_find(lo, hi) = {pair_epoch, lo, hi, r};
    ++pair_count;
    return r;
}

}  // namespace

bdd restrict(int v, bdd f) {
    node_memo memo;
    return restrict_rec(v, f, memo);
}

bdd restrictThresh(int t, bdd f) {
    node_memo memo;
    return restrict_thresh_rec(t, f, memo);
}

int exists_glb(bdd f, bdd g) {
    pair_begin_call();
    return exists_glb_rec(f, g);
}

bdd restricted_glb(int t, bdd f, bdd g) {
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

    const auto [top, l1, l0, h1, h0] = split(lo, hi);
    bdd r;
    if (top <= t) {
        const bdd else_side = restricted_glb(t, l0, h0);
        r = make_node(top, restricted_glb(t, l1, h1), else_side);
    } else {  // every variable goes: only satisfiability is left
        r = exists_glb(l1, h1) == 1 || exists_glb(l0, h0) == 1 ? 1 : 0;
    }

    rglb_computed_cache.store(e, k, {r, t});
    return r;
}

bdd bdd_restrict_var(int v, bdd f) { return restrict(v, f); }
bdd bdd_restrict(int t, bdd f) { return restrictThresh(t, f); }

}  // namespace bdds
