// The shell's term reader on one clause: a list of n distinct variables, and the same list
// naming one variable n times. Variables are looked up by name in a hash, so both grow
// linearly: 100,000 distinct variables read in milliseconds (a list lookup took ~75 s).
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/embedded/embedded.hpp"

namespace {

std::string clause(int n, bool distinct) {
    std::string s = "L = [";
    for (int i = 0; i < n; ++i) {
        if (i > 0) s += ',';
        s += distinct ? "V" + std::to_string(i) : std::string("V");
    }
    return s + "].";
}

void read_clause(benchmark::State& state, bool distinct) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = clause(n, distinct);
    bdds::embedded::term_store terms;
    const bdds::embedded::heap_mark mark = terms.mark();
    for (auto _ : state) {
        const bdds::embedded::read_result r = bdds::embedded::read_from_string(text, terms);
        if (r.status != bdds::embedded::read_result::term ||
            r.variables.size() != static_cast<std::size_t>(distinct ? n : 1) + 1)
            state.SkipWithError("clause not read as expected");
        terms.reset(mark);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DistinctVariables(benchmark::State& state) { read_clause(state, true); }
void BM_OneVariableRepeated(benchmark::State& state) { read_clause(state, false); }

BENCHMARK(BM_DistinctVariables)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneVariableRepeated)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
