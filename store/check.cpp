// check_store: the store's invariants verified by brute force over every record and bucket.
// For tests and debugging only; it allocates and is linear in the store's size.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>

#include "store/store.hpp"

namespace bdds {

namespace {
[[noreturn]] void broken(const char* what, bdd r) {
    std::fflush(stdout);
    std::fprintf(stderr, "bdds: check_store: %s at reference %u\n", what, r);
    std::abort();
}
}  // namespace

void check_store() {
    std::set<std::tuple<int, bdd, bdd>> seen;
    long in_chains = 0;
    for (std::uint32_t b = 0; b < unique_buckets; ++b) {
        for (bdd r = unique_table[b]; r != 0; r = node_at(r).next) {
            if (IS_TERMINAL(r) || !is_live(r)) broken("chain holds a dead reference", r);
            const node& n = node_at(r);
            if (n.value < 0 || n.value >= MAXVAR) broken("variable out of range", r);
            if (n.tr == n.fa) broken("node not reduced", r);
            for (bdd c : {n.tr, n.fa}) {
                if (!is_live(c)) broken("child is not live", r);
                if (!IS_TERMINAL(c) && node_at(c).value <= n.value) broken("child not ordered", r);
            }
            if (bucket_of(n.value, n.tr, n.fa) != b) broken("node in the wrong bucket", r);
            if (!seen.emplace(n.value, n.tr, n.fa).second) broken("duplicate node", r);
            if (++in_chains > nodes_in_use()) broken("chains longer than the store", r);
        }
    }
    if (in_chains != nodes_in_use()) broken("a record is in no chain", 0);
    // Grown past kGrowFromPools pools, to a power of two (smaller than two buckets a record only
    // when memory ran out or at its largest size).
    const bool grown = unique_grown_mask != 0;
    if (grown && (pool_count <= kGrowFromPools || unique_buckets != unique_grown_mask + 1 ||
                  (unique_buckets & unique_grown_mask) != 0))
        broken("table grown to the wrong size", 0);
    if (!grown && unique_buckets != UNIQUE_TABLE_SIZE) broken("fixed table of the wrong size", 0);
    if (pool_count == 0 && (curr_pool != nullptr || curr_pool_ptr != nullptr))
        broken("empty store has a pool", 0);
}

}  // namespace bdds
