// What make_node costs as the store grows: past its first pool the unique table grows with
// the store, so a chain holds about half a record whatever the size. Builds a random graph level by level
// from variable 127 up (each node's children are earlier nodes, so every key is ordered), and reports, for
// each stretch of the growth, the CPU time of a make_node that makes a node and of one that finds an existing
// node (the same key asked again).
//   unique_table_bench [MILLIONS]      (default 16: 16 million nodes, 256 MB)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/peers/peer_bench.hpp"
#include "store/store.hpp"

using peer::cpu_seconds;
using peer::splitmix64;

int main(int argc, char** argv) {
    const long millions = argc > 1 ? std::max(1L, std::atol(argv[1])) : 16;
    const std::size_t total = static_cast<std::size_t>(millions) * 1000000;
    const std::size_t per_level = total / 100 + 1;  // 100 levels and more: variables 126 down
    bdds::initRep();
    std::vector<bdds::bdd> made = {bdds::make_node(127, 1, 0)};
    made.reserve(total + 1);
    std::vector<bdds::bdd> keys;  // variable and children of each stretch's new nodes, to ask again
    splitmix64 rng{2024};
    std::printf(
        "| nodes in the store | nodes a bucket | ns a new node | ns a found node | s to build them all "
        "|\n|---:|---:|---:|---:|---:|\n");
    int var = 126;
    double built = 0;
    std::size_t level_start = made.size(), level_attempts = 0;
    for (std::size_t report = 65536; made.size() < total; report = std::min(2 * report, total)) {
        keys.clear();
        const std::size_t before = made.size();
        const double t0 = cpu_seconds();
        while (made.size() < report) {
            // A new level once this one is full, or once its few possible keys are all made.
            const std::size_t below = level_start + 2;
            if (made.size() - level_start >= per_level || ++level_attempts > 4 * below * below) {
                level_start = made.size(), level_attempts = 0;
                if (--var < 0) break;
                continue;
            }
            const bdds::bdd tr = made[rng.next() % level_start];
            bdds::bdd fa = rng.next() % 8 == 0 ? 0 : made[rng.next() % level_start];
            if (fa == tr) fa = 1;
            if (fa == tr) continue;
            const int in_use = bdds::nodes_in_use();
            const bdds::bdd r = bdds::make_node(var, tr, fa);
            if (bdds::nodes_in_use() != in_use)
                made.push_back(r), keys.insert(keys.end(), {static_cast<bdds::bdd>(var), tr, fa});
        }
        const double stretch = cpu_seconds() - t0;
        built += stretch;
        const double t_new = stretch / static_cast<double>(made.size() - before);
        const double t1 = cpu_seconds();
        const int in_use = bdds::nodes_in_use();
        const std::size_t step = 3 * std::max<std::size_t>(1, keys.size() / 3 / 100000);  // 100,000 at most
        for (std::size_t i = 0; i < keys.size(); i += step)
            (void)bdds::make_node(static_cast<int>(keys[i]), keys[i + 1], keys[i + 2]);
        const double t_found = (cpu_seconds() - t1) / static_cast<double>((keys.size() + step - 1) / step);
        if (bdds::nodes_in_use() != in_use) return std::printf("a key asked again made a node\n"), 1;
        std::printf("| %zu | %.1f | %.0f | %.0f | %.1f |\n", made.size(),
                    static_cast<double>(made.size()) / bdds::unique_buckets, 1e9 * t_new, 1e9 * t_found,
                    built);
        std::fflush(stdout);
        if (var < 0) break;
    }
    return 0;
}
