// bdd_down on sharing-sized functions: over n = 32..128 variables, the conjunction of n/8
// bi-implications and n/16 negated variables, placed by a fixed seed. x ↔ (y ∧ z), as abstract
// unification leaves them, is already closed under intersection; x ↔ (y ∨ z) is not, so there
// bdd_down has something to add. The store is rebuilt outside the timed region, so each iteration
// pays for every node and cache entry it needs. Counters: nodes of the argument and the result.
// BM_amgu_down takes the argument that library(bdds_sharing)'s abstract unification X = t hands
// bdd_down: a family of g random groups over the clause variables 0..k-1 in the dual reading (a
// model is the group of its false variables, every other variable true), conjoined with
// ¬(x ∧ ⋀vars(t)). BM_amgu_upclose times the same closure the direct way, upclose of the
// family itself (its coneg made before the timer): what the two conegs of bdd_down cost.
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

// The dual function of g random non-empty groups over 0..k-1 and the empty group, conjoined with
// ¬(x ∧ y ∧ z) for three clause variables: what abstract unification closes.
bdd amgu_argument(int k, int g, std::uint64_t seed) {
    splitmix r{seed};
    const auto model_of = [](std::uint64_t members) {  // the members false, every other variable true
        bdd m = 1;
        for (int v = bdds::MAXVAR - 1; v >= 0; --v) {
            const bdd x = bdds::variableRep(v);
            m = bdds::glb(m, v < 64 && ((members >> v) & 1u) ? bdds::implies(x, 0) : x);
        }
        return m;
    };
    bdd family = model_of(0);
    for (int i = 0; i < g; ++i)
        family = bdds::lub(family, model_of(1 + r.below((std::uint64_t{1} << k) - 1)));
    bdd key = 1;
    for (int i = 0; i < 3; ++i) key = bdds::glb(key, bdds::variableRep(static_cast<int>(r.below(k))));
    return bdds::glb(family, bdds::implies(key, 0));
}

void BM_amgu_down(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0)), g = static_cast<int>(state.range(1));
    bdd f = 0, down = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bdds::initRep();
        f = amgu_argument(k, g, 1);
        state.ResumeTiming();
        down = bdds::bdd_down(f);
        benchmark::DoNotOptimize(down);
    }
    state.counters["arg_nodes"] = size_of(f);
    state.counters["result_nodes"] = size_of(down);
}

void BM_amgu_upclose(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0)), g = static_cast<int>(state.range(1));
    bdd groups = 0, closed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bdds::initRep();
        groups = bdds::coneg(amgu_argument(k, g, 1));
        state.ResumeTiming();
        closed = bdds::upclose(groups);
        benchmark::DoNotOptimize(closed);
    }
    state.counters["arg_nodes"] = size_of(groups);
    state.counters["result_nodes"] = size_of(closed);
}

BENCHMARK(BM_amgu_down)
    ->ArgsProduct({{8, 16, 24}, {8, 32, 128}})
    ->ArgNames({"clause_vars", "groups"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_amgu_upclose)
    ->ArgsProduct({{8, 16, 24}, {8, 32, 128}})
    ->ArgNames({"clause_vars", "groups"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_bdd_down)
    ->ArgsProduct({{32, 64, 96, 128}, {8, 16}, {0, 1}, {1, 2}})
    ->ArgNames({"vars", "window", "or", "seed"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
