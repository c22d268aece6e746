// Brute-force judges for projection, renaming, bi-implications and entailment, over truth
// tables (row i assigns vars[j] the bit j of i, as in oracle.hpp), and builders of the
// functions with very many paths and few nodes that the memo tests and benchmarks use.
#pragma once

#include <cstdint>
#include <vector>

#include "oracle/oracle.hpp"

namespace bdds::oracle {

// Every variable above `thresh` quantified away; the table stays over the same vars.
table exists_above(const table& t, const std::vector<int>& vars, std::int64_t thresh);
// Variable v quantified away (the table itself when v is not listed).
table exists_var(const table& t, const std::vector<int>& vars, std::int64_t v);

// A table and the ascending variables it is over.
struct function_table {
    std::vector<int> vars;
    table t;
};
// f(vars) renamed: each x <= max goes to map[x] (a variable, or -1 for quantified away),
// every x above max is quantified away; variables sent to one target must agree.
// `map` is indexed by variable and has MAXVAR entries.
function_table rename_table(const table& t, const std::vector<int>& vars, std::int64_t max,
                            const std::vector<int>& map);
// The table of f over a superset `to` of its variables `from`.
table widen(const table& t, const std::vector<int>& from, const std::vector<int>& to);
std::vector<int> union_vars(const std::vector<int>& a, const std::vector<int>& b);

// The listed variables the table depends on: those a canonical BDD of it tests.
std::vector<int> support(const table& t, const std::vector<int>& vars);

// Whether every row where t holds sets v (v not listed: only when no row holds).
bool entails(const table& t, const std::vector<int>& vars, std::int64_t v);
// v <-> the conjunction of `elems` other than v, over vars (which list v and every element).
table iff_table(int v, const std::vector<int>& elems, const std::vector<int>& vars);

// The odd (or even) parity of the variables first..first+count-1: 2 nodes a variable,
// 2^(count-1) paths.
bdd parity(int first, int count, bool odd = true);
// The conjunction of x(first+2i) <-> x(first+2i+1) for i in `pairs` (ascending indices):
// 3 nodes a pair, 2^|pairs| paths.
bdd pair_chain(int first, const std::vector<int>& pairs);
// True when the number of true variables among first..first+count-1 is r modulo m:
// m nodes a variable at most.
bdd count_mod(int first, int count, int m, int r);
std::vector<int> range(int from, int to);  // from..to-1

}  // namespace bdds::oracle
