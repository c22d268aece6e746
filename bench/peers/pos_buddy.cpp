// Workload 1 on BuDDy, the same draws in the same order as pos_bdds. Projection onto 0..t is
// bdd_exist (or bdd_appex, fused) over the cube of t+1..63: F never holds a variable above
// 63 between steps, and the shorter cube spares BuDDy work, not us. A reset is
// bdd_done + bdd_init, which also rebuilds the cubes and the two rename pairs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/peers/buddy_side.hpp"
#include "bench/peers/peer_bench.hpp"

namespace peer {

pos_result pos_buddy(bool fused, long steps, long reset_every, int nodes, int cache) {
    pos_result res;
    splitmix64 rng{12345};
    buddy_start(nodes, cache, 128);
    const double start = cpu_seconds();
    long step = 0;
    while (step < steps) {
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
            const long end = std::min(steps, step + reset_every);
            while (step < end) {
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
                    if (back != f || bdd_satcount(up) != bdd_satcount(f)) res.renames_ok = false;
                }
                if (step % 100 == 99) res.digest += std::ldexp(bdd_satcount(f), -128);
                ++step;
            }
            res.peak_nodes = std::max<long>(res.peak_nodes, bdd_getnodenum());
            bdd_freepair(up_pair);
            bdd_freepair(back_pair);
        }
        if (step < steps) {
            buddy_start(nodes, cache, 128);
            ++res.resets;
        }
    }
    res.seconds = cpu_seconds() - start;
    buddy_stop();
    return res;
}

}  // namespace peer
