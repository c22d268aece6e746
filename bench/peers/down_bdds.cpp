// Workload 4 on bdds: bdd_down on set-sharing functions, with no peer. A function over nv
// variables is the conjunction of 2 to 5 bi-implications x_v <-> (x_a ∧ ...), one to three
// a's, and of 0 to 3 negated variables: what abstract unification leaves in a sharing
// analysis. Such a family is closed under intersection already, so bdd_down returns it; the
// disjunction of two of them (`joined`, as at a join of two branches) usually is not.
// The draws of one call come before its timing; the store lives for all calls of one size,
// as in one analysis, so computed caches carry over from call to call.
#include <cstdint>

#include "bench/peers/bdds_side.hpp"
#include "bench/peers/peer_bench.hpp"
#include "projection/projection.hpp"
#include "sharing/sharing.hpp"

namespace peer {

using bdds::bdd;

namespace {

bdd draw(splitmix64& rng, int nv) {
    bdd f = 1;
    const int bis = 2 + rng.below(4);
    for (int b = 0; b < bis; ++b) {
        const int v = rng.below(nv);
        const int k = 1 + rng.below(3);
        std::int32_t set[3];
        int m = 0;
        for (int i = 0; i < k; ++i) {  // a sorted set without v
            const std::int32_t x = rng.below(nv);
            int j = m;
            while (j > 0 && set[j - 1] > x) --j;
            if (x == v || (j > 0 && set[j - 1] == x)) continue;
            for (int l = m; l > j; --l) set[l] = set[l - 1];
            set[j] = x;
            ++m;
        }
        f = bdds::glb(f, bdds::iff_conj_array(v, m, set));
    }
    const int negs = rng.below(4);
    for (int i = 0; i < negs; ++i) f = bdds::glb(f, nvar(rng.below(nv)));
    return f;
}

}  // namespace

down_result down_bdds(int nv, bool joined, int calls, std::uint64_t seed) {
    down_result res;
    splitmix64 rng{seed};
    bdds::initRep();
    double total = 0, in_nodes = 0, out_nodes = 0;
    for (int c = 0; c < calls; ++c) {
        bdd f = draw(rng, nv);
        if (joined) f = bdds::lub(f, draw(rng, nv));
        const double start = wall_seconds();
        const bdd d = bdds::bdd_down(f);
        total += wall_seconds() - start;
        const long nf = node_count(f), nd = node_count(d);
        in_nodes += static_cast<double>(nf);
        out_nodes += static_cast<double>(nd);
        res.digest = res.digest * 0x100000001B3ull + static_cast<std::uint64_t>(nd);
        // Closure under intersection holds f and is closed: f implies d, and down(d) = d.
        if (c % 16 == 0 && (bdds::glb(f, d) != f || bdds::bdd_down(d) != d)) res.ok = false;
    }
    res.calls = calls;
    res.seconds_per_call = total / calls;
    res.mean_in_nodes = in_nodes / calls;
    res.mean_out_nodes = out_nodes / calls;
    return res;
}

}  // namespace peer
