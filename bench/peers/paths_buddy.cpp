// Workload 3 on BuDDy: bdd_exist one variable at a time, and with the prebuilt cube of the
// upper half. Each timed call runs in a freshly started kernel holding only the function.
#include <algorithm>
#include <vector>

#include "bench/peers/buddy_side.hpp"
#include "bench/peers/peer_bench.hpp"

namespace peer {

namespace {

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

bdd projected(paths_fn fn, int n) {
    if (fn != paths_fn::pairs) return bddtrue;
    bdd f = bddtrue;
    for (int i = 0; i < n / 4; ++i) f = f & bdd_biimp(bdd_ithvarpp(2 * i), bdd_ithvarpp(2 * i + 1));
    return f;
}

}  // namespace

paths_result paths_buddy(paths_fn fn, paths_op op, int n, int reps) {
    paths_result res;
    res.ok = op == paths_op::singles || op == paths_op::thresh;
    if (!res.ok) return res;  // BuDDy runs only the quantifications
    std::vector<double> times;
    for (int rep = 0; rep < reps; ++rep) {
        buddy_start(1 << 16, 16411, n);
        {
            const bdd f = build(fn, n);
            bdd cube = bddtrue;
            for (int v = n - 1; v >= n / 2; --v) cube = cube & bdd_ithvarpp(v);
            bdd r;
            const double start = wall_seconds();
            if (op == paths_op::singles) {
                r = f;
                for (int v = n / 2; v < n; ++v) r = bdd_exist(r, bdd_ithvarpp(v));
            } else {
                r = bdd_exist(f, cube);
            }
            times.push_back(wall_seconds() - start);
            if (r != projected(fn, n)) res.ok = false;
            if (rep == 0) {
                res.nodes = bdd_nodecount(f);
                res.paths = bdd_pathcount(f);
            }
        }
        buddy_stop();
    }
    std::sort(times.begin(), times.end());
    res.seconds = times[times.size() / 2];
    return res;
}

}  // namespace peer
