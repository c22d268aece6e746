// Workload 2 on BuDDy, through its C++ class, in the same order of operations as bdds.
#include "bench/peers/buddy_side.hpp"
#include "bench/peers/peer_bench.hpp"

namespace peer {

// Counts come straight from bdd_satcount, which counts over all declared variables: buddy_start
// declares exactly n * n, one per cell, so no scaling is needed.
queens_result queens_buddy(int n, int nodes, int cache) {
    buddy_start(nodes, cache, n * n);
    queens_result r;
    {
        // The inner block makes every bdd object release its reference before buddy_stop shuts the
        // kernel down. The timer starts after buddy_start, so setting up the kernel is not
        // measured.
        const double start = cpu_seconds();
        auto x = [n](int i, int j) { return bdd_ithvarpp(i * n + j); };
        auto no = [n](int i, int j) { return bdd_nithvarpp(i * n + j); };
        bdd f = bddtrue;
        for (int i = 0; i < n; ++i) {
            bdd row = bddfalse;
            for (int j = 0; j < n; ++j) row = row | x(i, j);
            f = f & row;
        }
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const bdd q = x(i, j);
                bdd a = bddtrue, c = bddtrue, d = bddtrue, e = bddtrue;
                for (int l = 0; l < n; ++l)
                    if (l != j) a = a & (q >> no(i, l));
                for (int k = 0; k < n; ++k)
                    if (k != i) c = c & (q >> no(k, j));
                for (int k = 0; k < n; ++k) {
                    // Same diagonal, where column minus row is constant: for cell (2, 3), row 0
                    // gives l = 1. Rows whose l falls off the board are skipped.
                    const int l = k - i + j;
                    if (k != i && l >= 0 && l < n) d = d & (q >> no(k, l));
                }
                for (int k = 0; k < n; ++k) {
                    const int l = i + j - k;
                    if (k != i && l >= 0 && l < n) e = e & (q >> no(k, l));
                }
                f = f & ((a & c) & (d & e));
            }
        }
        r.seconds = cpu_seconds() - start;
        // The node count stands for nodes made only if no collection has freed any; otherwise -1
        // marks it as unknown.
        r.made_nodes = buddy_collections() == 0 ? bdd_getnodenum() : -1;
        r.final_nodes = bdd_nodecount(f);
        r.solutions = bdd_satcount(f);
    }
    buddy_stop();
    return r;
}

}  // namespace peer
