// The brute-force judge every test shares: evaluate a BDD under an assignment, tabulate it
// over a list of variables, build a BDD from a table, and seeded random functions and
// random operation sequences whose truth tables are computed alongside.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/store.hpp"

namespace bdds::oracle {

// splitmix64, so runs repeat from a printed seed.
struct rng {
    std::uint64_t s;
    std::uint64_t next();
    std::uint64_t below(std::uint64_t n) { return next() % n; }
};

// The seed of a randomised test: BDDS_SEED from the environment, else `fallback`.
std::uint64_t test_seed(std::uint64_t fallback);

// Row i of a table assigns vars[j] the bit j of i; every variable not listed is false.
using table = std::vector<bool>;

bool eval(bdd f, const std::function<bool(int)>& value_of);
table truth_table(bdd f, const std::vector<int>& vars);
// The canonical BDD of a table, built by Shannon expansion with make_node alone; vars ascending.
bdd from_table(const table& t, const std::vector<int>& vars);

std::vector<int> first_vars(int k);           // 0..k-1
std::vector<int> random_vars(rng& r, int k);  // k distinct ascending variables of 0..127
table random_table(rng& r, int k);            // density varies from sparse to dense
table map_table(const table& a, const table& b, const std::function<bool(bool, bool)>& op);
table exists_table(const table& t, int pos);  // quantify vars[pos] away
std::string show(const table& t);

// A random expression over vars built with ite/glb/lub/implies, with its table.
std::pair<bdd, table> random_expression(rng& r, const std::vector<int>& vars, int depth);

// Number of satisfying rows of f over the listed variables.
std::uint64_t count_rows(bdd f, const std::vector<int>& vars);

// Makes exactly `count` new nodes on the variables 100..127 and returns them in order made.
std::vector<bdd> make_new_nodes(int count);

}  // namespace bdds::oracle
