// Projection and renaming on functions with few nodes and very many paths: the parity of n
// variables (2n nodes, 2^(n-1) paths) and the conjunction of x2i <-> x2i+1 for i < n/2
// (3n/2 nodes, 2^(n/2) paths). Time per call should follow the nodes: about twice as long at
// 100 variables as at 50, although the paths grow by a factor of 2^50 or more.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "projection/projection.hpp"

namespace {

using bdds::bdd;

bdd parity(int count) {
    bdd odd = 0, even = 1;
    for (int v = count - 1; v >= 0; --v) {
        const bdd o = bdds::make_node(v, even, odd);
        even = bdds::make_node(v, odd, even);
        odd = o;
    }
    return odd;
}

bdd pair_chain(int count) {
    bdd r = 1;
    for (int a = count - 2; a >= 0; a -= 2)
        r = bdds::make_node(a, bdds::make_node(a + 1, r, 0), bdds::make_node(a + 1, 0, r));
    return r;
}

enum class shape { parity, chain };

// A fresh store holding the function; reports its nodes and the per-node cost.
bdd setup(benchmark::State& state, shape s, int n) {
    bdds::initRep();
    const bdd f = s == shape::parity ? parity(n) : pair_chain(n);
    const int nodes = bdds::nodes_in_use();
    state.counters["nodes"] = nodes;
    state.counters["log2_paths"] = s == shape::parity ? n - 1 : n / 2;
    state.counters["time_per_node"] = benchmark::Counter(
        nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    return f;
}

template <shape S>
void restrict_middle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bdd f = setup(state, S, n);
    for (auto _ : state) benchmark::DoNotOptimize(bdds::restrict(n / 2, f));
}

template <shape S>
void threshold_middle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bdd f = setup(state, S, n);
    for (auto _ : state) benchmark::DoNotOptimize(bdds::restrictThresh(n / 2 + 1, f));
}

template <shape S>
void rename_apart_to_the_top(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bdd f = setup(state, S, n);
    for (auto _ : state) benchmark::DoNotOptimize(bdds::bdd_rename_apart(f, n - 1, bdds::MAXVAR - n));
}

template <shape S>
void rename_reversed(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bdd f = setup(state, S, n);
    std::vector<std::int32_t> map(bdds::MAXVAR, -1);
    for (int v = 0; v < n; ++v) map[static_cast<std::size_t>(v)] = n - 1 - v;
    for (auto _ : state) benchmark::DoNotOptimize(bdds::renameArray(f, n - 1, map.data()));
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {26, 50, 76, 100}) b->Arg(n);
}

BENCHMARK(restrict_middle<shape::parity>)->Apply(sizes);
BENCHMARK(restrict_middle<shape::chain>)->Apply(sizes);
BENCHMARK(threshold_middle<shape::parity>)->Apply(sizes);
BENCHMARK(threshold_middle<shape::chain>)->Apply(sizes);
BENCHMARK(rename_apart_to_the_top<shape::parity>)->Apply(sizes);
BENCHMARK(rename_apart_to_the_top<shape::chain>)->Apply(sizes);
BENCHMARK(rename_reversed<shape::parity>)->Apply(sizes);
BENCHMARK(rename_reversed<shape::chain>)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
