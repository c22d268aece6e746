// bdd_down on sharing-sized functions: over n = 32..128 variables, the conjunction of n/8
// bi-implications and n/16 negated variables, placed by a fixed seed. x ↔ (y ∧ z), as abstract
// unification leaves them, is already closed under intersection; x ↔ (y ∨ z) is not, so there
// bdd_down has something to add. The store is rebuilt outside the timed region, so each iteration
// pays for every node and cache entry it needs. Counters: nodes of the argument and the result.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sharing/sharing.hpp"

namespace {

using bdds::bdd;

struct splitmix {
    std::uint64_t s;
    std::uint64_t below(std::uint64_t n) {
        s += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (z ^ (z >> 31)) % n;
    }
};

bdd sharing_function(int n, int window, bool with_or, std::uint64_t seed) {
    splitmix r{seed};
    bdd f = 1;
    for (int i = 0; i < n / 8; ++i) {
        // The right-hand side lies within `window` variables after x, as in one clause's variables.
        const int v = static_cast<int>(r.below(n));
        const int a = (v + 1 + static_cast<int>(r.below(window))) % n;
        const int b = (v + 1 + static_cast<int>(r.below(window))) % n;
        const bdd rhs = with_or ? bdds::lub(bdds::variableRep(a), bdds::variableRep(b))
                                : bdds::glb(bdds::variableRep(a), bdds::variableRep(b));
        const bdd x = bdds::variableRep(v);
        f = bdds::glb(f, bdds::ite(x, rhs, bdds::implies(rhs, 0)));  // x ↔ rhs
    }
    for (int i = 0; i < n / 16; ++i)
        f = bdds::glb(f, bdds::implies(bdds::variableRep(static_cast<int>(r.below(n))), 0));
    return f;
}

int size_of(bdd f, std::vector<bool>& seen) {
    if (bdds::IS_TERMINAL(f)) return 0;
    const std::size_t i = ((f >> 16) - 1) * bdds::POOL_SIZE + (f & 0xFFFFu);
    if (i >= seen.size()) seen.resize(i + 1);
    if (seen[i]) return 0;
    seen[i] = true;
    const bdds::node& n = bdds::node_at(f);
    return 1 + size_of(n.tr, seen) + size_of(n.fa, seen);
}

int size_of(bdd f) {
    std::vector<bool> seen;
    return size_of(f, seen);
}

void BM_bdd_down(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int window = static_cast<int>(state.range(1));
    const bool with_or = state.range(2) != 0;
    const std::uint64_t seed = static_cast<std::uint64_t>(state.range(3));
    bdd f = 0, down = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bdds::initRep();
        f = sharing_function(n, window, with_or, seed);
        state.ResumeTiming();
        down = bdds::bdd_down(f);
        benchmark::DoNotOptimize(down);
    }
    state.counters["arg_nodes"] = size_of(f);
    state.counters["result_nodes"] = size_of(down);
}

BENCHMARK(BM_bdd_down)
    ->ArgsProduct({{32, 64, 96, 128}, {8, 16}, {0, 1}, {1, 2}})
    ->ArgNames({"vars", "window", "or", "seed"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
