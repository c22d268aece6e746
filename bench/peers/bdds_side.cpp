// Density, node and path counts for the bdds side. A memo slot holds an index into a scratch
// vector of doubles that lives across calls, so nothing is allocated once it has grown.
#include "bench/peers/bdds_side.hpp"

#include <vector>

#include "store/memo.hpp"

namespace peer {

using bdds::bdd;

namespace {

std::vector<double> scratch;

template <bool paths>
double weigh(bdd f, bdds::node_memo& memo) {
    if (f <= 1) return static_cast<double>(f);
    bdd slot;
    if (memo.find(f, slot)) return scratch[slot];
    const bdds::node& n = bdds::node_at(f);
    const double e = weigh<paths>(n.fa, memo);
    const double t = weigh<paths>(n.tr, memo);
    const double r = paths ? t + e : 0.5 * (t + e);
    memo.put(f, static_cast<bdd>(scratch.size()));
    scratch.push_back(r);
    return r;
}

long count(bdd f, bdds::node_memo& memo) {
    if (f <= 1) return 0;
    bdd seen;
    if (memo.find(f, seen)) return 0;
    memo.put(f, 1);
    const bdds::node& n = bdds::node_at(f);
    return 1 + count(n.fa, memo) + count(n.tr, memo);
}

}  // namespace

double density(bdd f) {
    scratch.clear();
    bdds::node_memo memo;
    return weigh<false>(f, memo);
}

double path_count(bdd f) {
    scratch.clear();
    bdds::node_memo memo;
    return weigh<true>(f, memo);
}

long node_count(bdd f) {
    bdds::node_memo memo;
    return count(f, memo);
}

}  // namespace peer
