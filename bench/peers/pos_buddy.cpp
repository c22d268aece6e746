// Workload 1 on BuDDy, the same draws in the same order as pos_bdds. Projection onto 0..t is
// bdd_exist (or bdd_appex, fused) over the cube of t+1..63: F never holds a variable above
// 63 between steps, and the shorter cube spares BuDDy work, not us. One call runs one segment
// between resets; the reset is bdd_done + bdd_init and rebuilds the cubes and rename pairs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/peers/buddy_side.hpp"
#include "bench/peers/peer_bench.hpp"

namespace peer {

void pos_buddy(bool fused, pos_run& run, long steps, int nodes, int cache) {
    splitmix64& rng = run.rng;
    const double start = cpu_seconds();
    buddy_start(nodes, cache, 128);
    {
        std::vector<bdd> above(64);  // above[t]: the cube of the variables t+1..63
        above[63] = bddtrue;
        for (int t = 62; t >= 0; --t) above[t] = above[t + 1] & bdd_ithvarpp(t + 1);
        bddPair* up_pair = bdd_newpair();
        bddPair* back_pair = bdd_newpair();
        for (int i = 0; i < 64; ++i) {
            bdd_setpair(up_pair, i, i + 64);
            bdd_setpair(back_pair, i + 64, i);
        }
        bdd f = bddtrue;
        for (const long end = run.step + steps; run.step < end; ++run.step) {
            const long step = run.step;
            const int t = 16 + rng.below(48);
            const int nc = 3 + rng.below(4);
            for (int c = 0; c < nc; ++c) {
                const int v = rng.below(64);
                const int k = rng.below(5);
                bdd conj = bddtrue;
                for (int i = 0; i < k; ++i) conj = conj & bdd_ithvarpp(rng.below(64));
                const bdd g = bdd_biimp(bdd_ithvarpp(v), conj);
                if (fused && c == nc - 1)
                    f = bdd_appex(f, g, bddop_and, above[t]);
                else
                    f = f & g;
            }
            if (!fused) f = bdd_exist(f, above[t]);
            if (step % 1000 == 999) {
                const bdd up = bdd_replace(f, up_pair);
                const bdd back = bdd_replace(up, back_pair);
                if (back != f || bdd_satcount(up) != bdd_satcount(f)) run.renames_ok = false;
            }
            if (step % 100 == 99) run.digest += std::ldexp(bdd_satcount(f), -128);
        }
        run.peak_nodes = std::max<long>(run.peak_nodes, bdd_getnodenum());
        bdd_freepair(up_pair);
        bdd_freepair(back_pair);
    }
    run.seconds += cpu_seconds() - start;
    run.collections += buddy_collections();
}

}  // namespace peer
