// Workload 3 on bdds: functions of few nodes and 2^(n/2) or more paths, and the operations
// that must cost per node, not per path. Each timed call runs on a fresh store holding only
// the function, so no computed cache remembers an earlier repetition.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/peers/bdds_side.hpp"
#include "bench/peers/peer_bench.hpp"
#include "projection/projection.hpp"
#include "sharing/sharing.hpp"
#include "store/memo.hpp"

namespace peer {

using bdds::bdd;

const char* paths_name(paths_fn f) {
    switch (f) {
        case paths_fn::parity:
            return "parity";
        case paths_fn::pairs:
            return "pairs";
        case paths_fn::or_pairs:
            return "or-pairs";
    }
    return "?";
}

const char* paths_op_name(paths_op op) {
    switch (op) {
        case paths_op::singles:
            return "restrict, one variable at a time";
        case paths_op::thresh:
            return "restrictThresh";
        case paths_op::rename_shift:
            return "renameArray, every variable moved up";
        case paths_op::rename:
            return "renameArray, order reversed";
        case paths_op::proj_onto:
            return "proj_onto_exists (mark_vars + restrict)";
        case paths_op::restricted_glb:
            return "restricted_glb with x_{n-1}";
        case paths_op::down:
            return "bdd_down";
    }
    return "?";
}

namespace {

bdd neg(bdd f) { return bdds::ite(f, 0, 1); }

bdd build(paths_fn fn, int n) {
    bdd f;
    switch (fn) {
        case paths_fn::parity: {
            // From the top: f = x_{n-1}, then f = x_i xor f, with make_node on both parities of
            // each level. ite(f, 0, 1) cannot negate it: its cache slot uses f >> 4, so the 16
            // consecutive references of a chain share one slot and the recursion goes by paths.
            f = bdds::variableRep(n - 1);
            bdd odd = nvar(n - 1);  // the negation of f
            for (int i = n - 2; i >= 0; --i) {
                const bdd next = bdds::make_node(i, odd, f);
                odd = bdds::make_node(i, f, odd);
                f = next;
            }
            return f;
        }
        case paths_fn::pairs:
            f = 1;
            for (int i = 0; i < n / 2; ++i) {
                const bdd a = bdds::variableRep(2 * i), b = bdds::variableRep(2 * i + 1);
                f = bdds::glb(f, bdds::ite(a, b, neg(b)));
            }
            return f;
        case paths_fn::or_pairs:
            f = 0;
            for (int i = 0; i < n / 2; ++i)
                f = bdds::lub(f, bdds::glb(bdds::variableRep(2 * i), bdds::variableRep(2 * i + 1)));
            return f;
    }
    return 0;
}

// What quantifying the upper half away leaves: true, or for pairs its first n/4 pairs.
bdd projected(paths_fn fn, int n) {
    if (fn != paths_fn::pairs) return 1;
    bdd f = 1;
    for (int i = 0; i < n / 4; ++i) {
        const bdd a = bdds::variableRep(2 * i), b = bdds::variableRep(2 * i + 1);
        f = bdds::glb(f, bdds::ite(a, b, neg(b)));
    }
    return f;
}

// Closure under intersection: the odd sets give every set but the full one (n even); the
// pairs are closed already; sets holding some pair give every set.
bdd closed_down(paths_fn fn, int n, bdd f) {
    if (fn == paths_fn::pairs) return f;
    if (fn == paths_fn::or_pairs) return 1;
    bdd all = 1;
    for (int i = n - 1; i >= 0; --i) all = bdds::make_node(i, all, 0);
    return neg(all);
}

void mark(bdd f, std::int32_t flags[], bdds::node_memo& seen) {
    bdd unused;
    while (f > 1 && !seen.find(f, unused)) {
        seen.put(f, 1);
        const bdds::node& nd = bdds::node_at(f);
        flags[nd.value] = 1;
        mark(nd.fa, flags, seen);
        f = nd.tr;
    }
}

}  // namespace

paths_result paths_bdds(paths_fn fn, paths_op op, int n, int reps) {
    paths_result res;
    res.ok = true;
    std::vector<double> times;
    std::int32_t reverse[bdds::MAXVAR], shift[bdds::MAXVAR], back[bdds::MAXVAR];
    const int up = bdds::MAXVAR - n;
    for (int i = 0; i < bdds::MAXVAR; ++i) back[i] = i >= up ? i - up : -1;
    for (int i = 0; i < n; ++i) reverse[i] = n - 1 - i, shift[i] = i + up;
    for (int rep = 0; rep < reps; ++rep) {
        bdds::initRep();
        const bdd f = build(fn, n);
        const bdd last = bdds::variableRep(n - 1);
        bdd r = 0;
        const double start = wall_seconds();
        switch (op) {
            case paths_op::singles:
                r = f;
                for (int v = n / 2; v < n; ++v) r = bdds::restrict(v, r);
                break;
            case paths_op::thresh:
                r = bdds::restrictThresh(n / 2 - 1, f);
                break;
            case paths_op::rename_shift:
                r = bdds::renameArray(f, n - 1, shift);
                break;
            case paths_op::rename:
                r = bdds::renameArray(f, n - 1, reverse);
                break;
            case paths_op::proj_onto: {
                std::int32_t flags[255] = {};
                {
                    bdds::node_memo seen;
                    mark(f, flags, seen);
                }
                for (int v = 0; v < n / 2; ++v) flags[v] = 0;  // the kept list 0..n/2-1
                r = f;
                for (int v = 0; v < 255; ++v)
                    if (flags[v] != 0) r = bdds::restrict(v, r);
                break;
            }
            case paths_op::restricted_glb:
                r = bdds::restricted_glb(n / 2 - 1, f, last);
                break;
            case paths_op::down:
                r = bdds::bdd_down(f);
                break;
        }
        times.push_back(wall_seconds() - start);
        bool ok;
        switch (op) {
            case paths_op::rename:
                ok = r == f;
                break;  // each function is symmetric under reversal
            case paths_op::rename_shift:
                ok = node_count(r) == node_count(f) && bdds::renameArray(r, bdds::MAXVAR - 1, back) == f;
                break;
            case paths_op::down:
                ok = r == closed_down(fn, n, f);
                break;
            default:
                ok = r == projected(fn, n);
        }
        if (!ok) res.ok = false;
        if (rep == 0) {
            res.nodes = node_count(f);
            res.paths = path_count(f);
        }
    }
    std::sort(times.begin(), times.end());
    res.seconds = times[times.size() / 2];
    return res;
}

}  // namespace peer
