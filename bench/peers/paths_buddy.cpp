// Workload 3 on BuDDy: bdd_exist one variable at a time and with the prebuilt cube of the
// upper half, and bdd_replace with the two maps bdds renames by. Each timed call runs in a
// freshly started kernel (128 variables, as ours) holding only the function.
#include <algorithm>
#include <vector>

#include "bench/peers/buddy_side.hpp"
#include "bench/peers/peer_bench.hpp"

namespace peer {

namespace {

// Parity starts at the last variable, so each xor places its new variable above all those already
// in f. For n = 4 the pairs are (x0, x1) and (x2, x3); an odd n leaves its last variable out of
// them.
bdd build(paths_fn fn, int n) {
    bdd f;
    switch (fn) {
        case paths_fn::parity:
            f = bdd_ithvarpp(n - 1);
            for (int i = n - 2; i >= 0; --i) f = bdd_ithvarpp(i) ^ f;
            return f;
        case paths_fn::pairs:
            f = bddtrue;
            for (int i = 0; i < n / 2; ++i) f = f & bdd_biimp(bdd_ithvarpp(2 * i), bdd_ithvarpp(2 * i + 1));
            return f;
        case paths_fn::or_pairs:
            f = bddfalse;
            for (int i = 0; i < n / 2; ++i) f = f | (bdd_ithvarpp(2 * i) & bdd_ithvarpp(2 * i + 1));
            return f;
    }
    return bddfalse;
}

// The expected f once variables n/2..n-1 are quantified away. A free upper variable can fix any
// parity, and for n of at least 4 one upper pair can satisfy or_pairs, so both become true. With n
// = 8, pairs keeps (0,1) and (2,3).
bdd projected(paths_fn fn, int n) {
    if (fn != paths_fn::pairs) return bddtrue;
    bdd f = bddtrue;
    for (int i = 0; i < n / 4; ++i) f = f & bdd_biimp(bdd_ithvarpp(2 * i), bdd_ithvarpp(2 * i + 1));
    return f;
}

}  // namespace

paths_result paths_buddy(paths_fn fn, paths_op op, int n, int reps) {
    paths_result res;
    res.ok = op == paths_op::singles || op == paths_op::thresh || op == paths_op::rename ||
             op == paths_op::rename_shift;
    if (!res.ok) return res;  // BuDDy runs the quantifications and the renamings
    std::vector<double> times;
    for (int rep = 0; rep < reps; ++rep) {
        buddy_start(1 << 16, 16411, 128);
        {
            // The inner block destroys f, cube and r before buddy_stop, since their destructors
            // release references in the running kernel.
            const bdd f = build(fn, n);
            bdd cube = bddtrue;
            for (int v = n - 1; v >= n / 2; --v) cube = cube & bdd_ithvarpp(v);
            bddPair* pair = bdd_newpair();
            const int up = 128 - n;
            // With n = 100, the shift sends 0..99 to 28..127, while the reversal sends 0 to 99.
            for (int v = 0; v < n; ++v) bdd_setpair(pair, v, op == paths_op::rename ? n - 1 - v : v + up);
            bdd r;
            const double start = wall_seconds();
            switch (op) {
                case paths_op::singles:
                    r = f;
                    for (int v = n / 2; v < n; ++v) r = bdd_exist(r, bdd_ithvarpp(v));
                    break;
                case paths_op::thresh:
                    r = bdd_exist(f, cube);
                    break;
                default:
                    // Only the two renamings get here, because other operations returned early.
                    r = bdd_replace(f, pair);
            }
            times.push_back(wall_seconds() - start);
            bdd_freepair(pair);
            switch (op) {
                case paths_op::rename:
                    // Once false, ok stays false through later repetitions.
                    res.ok = res.ok && r == f;
                    break;  // symmetric under reversal
                case paths_op::rename_shift:
                    res.ok = res.ok && bdd_nodecount(r) == bdd_nodecount(f);
                    break;
                default:
                    res.ok = res.ok && r == projected(fn, n);
            }
            if (rep == 0) {
                res.nodes = bdd_nodecount(f);
                res.paths = bdd_pathcount(f);
            }
        }
        buddy_stop();
    }
    std::sort(times.begin(), times.end());
    // The upper median: four repetitions give index 2, the third smallest. At least one repetition
    // is required.
    res.seconds = times[times.size() / 2];
    return res;
}

}  // namespace peer
