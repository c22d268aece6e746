// Workload 2 on bdds: the N-queens function built row by row with glb, lub and implies, in
// the order the workload fixes (rows first, then one constraint block per cell).
#include "bench/peers/bdds_side.hpp"
#include "bench/peers/peer_bench.hpp"

namespace peer {

using bdds::bdd;

queens_result queens_bdds(int n) {
    bdds::initRep();
    const double start = cpu_seconds();
    auto x = [n](int i, int j) { return bdds::variableRep(i * n + j); };
    auto no = [n](int i, int j) { return nvar(i * n + j); };
    bdd f = 1;
    for (int i = 0; i < n; ++i) {
        bdd row = 0;
        for (int j = 0; j < n; ++j) row = bdds::lub(row, x(i, j));
        f = bdds::glb(f, row);
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const bdd q = x(i, j);
            bdd a = 1, c = 1, d = 1, e = 1;
            for (int l = 0; l < n; ++l)
                if (l != j) a = bdds::glb(a, bdds::implies(q, no(i, l)));
            for (int k = 0; k < n; ++k)
                if (k != i) c = bdds::glb(c, bdds::implies(q, no(k, j)));
            for (int k = 0; k < n; ++k) {
                const int l = k - i + j;
                if (k != i && l >= 0 && l < n) d = bdds::glb(d, bdds::implies(q, no(k, l)));
            }
            for (int k = 0; k < n; ++k) {
                const int l = i + j - k;
                if (k != i && l >= 0 && l < n) e = bdds::glb(e, bdds::implies(q, no(k, l)));
            }
            f = bdds::glb(f, bdds::glb(bdds::glb(a, c), bdds::glb(d, e)));
        }
    }
    queens_result r;
    r.seconds = cpu_seconds() - start;
    r.made_nodes = bdds::nodes_in_use();
    r.final_nodes = node_count(f);
    double s = density(f);
    for (int k = 0; k < n * n; ++k) s *= 2;  // satcount over the n*n board variables
    r.solutions = s;
    return r;
}

}  // namespace peer
