// Workload 1 on bdds: a Pos analysis in miniature. Each step conjoins 3 to 6 random
// bi-implications x_v <-> (conjunction of up to 4 variables) into F and projects F onto the
// variables 0..t; every 100th step adds F's density to the digest, every 1000th renames F up
// by 64 and back. One call runs one segment between resets, on a fresh store.
#include <algorithm>
#include <cstdint>

#include "bench/peers/bdds_side.hpp"
#include "bench/peers/peer_bench.hpp"
#include "projection/projection.hpp"

namespace peer {

using bdds::bdd;

namespace {

// x_v <-> (x_a1 ∧ ... ∧ x_ak) for the drawn a's as one node chain. iff_conj_array leaves v
// out of the conjunction, which changes the function when v was drawn: then v <-> (v ∧ rest)
// is v -> rest, built from the conjunction of the rest.
bdd iff_of_set(int v, int k, std::int32_t drawn[]) {
    int m = 0;  // insertion into a sorted set; k is at most 4
    bool has_v = false;
    for (int i = 0; i < k; ++i) {
        const std::int32_t x = drawn[i];
        has_v = has_v || x == v;
        int j = m;
        while (j > 0 && drawn[j - 1] > x) --j;
        if (j > 0 && drawn[j - 1] == x) continue;
        for (int l = m; l > j; --l) drawn[l] = drawn[l - 1];
        drawn[j] = x;
        ++m;
    }
    if (!has_v) return bdds::iff_conj_array(v, m, drawn);
    int rest[4];
    int r = 0;
    for (int i = 0; i < m; ++i)
        if (drawn[i] != v) rest[r++] = drawn[i];
    return bdds::implies(bdds::variableRep(v), bdds::glb_array(r, rest));
}

}  // namespace

void pos_bdds(pos_variant variant, pos_run& run, long steps) {
    const bool fused = variant == pos_variant::fused || variant == pos_variant::iff_fused;
    const bool by_iff = variant == pos_variant::iff_unfused || variant == pos_variant::iff_fused;
    std::int32_t up_map[64], back_map[128];
    for (int i = 0; i < 64; ++i) up_map[i] = i + 64;
    for (int i = 0; i < 128; ++i) back_map[i] = i < 64 ? -1 : i - 64;

    splitmix64& rng = run.rng;
    const double start = cpu_seconds();
    bdds::initRep();
    bdd f = 1;
    for (const long end = run.step + steps; run.step < end; ++run.step) {
        const long step = run.step;
        const int t = 16 + rng.below(48);
        const int nc = 3 + rng.below(4);
        for (int c = 0; c < nc; ++c) {
            const int v = rng.below(64);
            const int k = rng.below(5);
            bdd g;
            if (by_iff) {
                std::int32_t drawn[4];
                for (int i = 0; i < k; ++i) drawn[i] = rng.below(64);
                g = iff_of_set(v, k, drawn);
            } else {
                bdd conj = 1;
                for (int i = 0; i < k; ++i) conj = bdds::glb(conj, bdds::variableRep(rng.below(64)));
                g = bdds::ite(bdds::variableRep(v), conj, bdds::ite(conj, 0, 1));
            }
            if (fused && c == nc - 1)
                f = bdds::restricted_glb(t, f, g);
            else
                f = bdds::glb(f, g);
        }
        if (!fused) f = bdds::restrictThresh(t, f);
        if (step % 1000 == 999) {
            const bdd up = bdds::renameArray(f, 63, up_map);
            const bdd back = bdds::renameArray(up, 127, back_map);
            if (back != f || density(up) != density(f)) run.renames_ok = false;
        }
        if (step % 100 == 99) run.digest += density(f);
    }
    run.seconds += cpu_seconds() - start;
    run.peak_nodes = std::max<long>(run.peak_nodes, bdds::nodes_in_use());
}

}  // namespace peer
