// Functions with few nodes and astronomically many paths: the parity of 100 variables
// (200 nodes, 2^99 paths) and the conjunction of x2i <-> x2i+1 for i < 50 (150 nodes, 2^50
// paths). Restricting, thresholding and renaming them finishes only because each call visits
// a node once; the expected results are built directly, node by node.
#include <gtest/gtest.h>

#include <vector>

#include "oracle/oracle.hpp"
#include "oracle/projection_oracle.hpp"
#include "projection/projection.hpp"

namespace bdds {
namespace {

using oracle::pair_chain;
using oracle::parity;
using oracle::range;

std::vector<int> without(std::vector<int> v, int i) {
    v.erase(v.begin() + i);
    return v;
}

TEST(ManyPaths, RestrictAndThreshold) {
    initRep();
    const bdd p = parity(0, 100);
    ASSERT_EQ(nodes_in_use(), 200);
    const bdd chain = pair_chain(0, range(0, 50));
    ASSERT_EQ(nodes_in_use(), 200 + 150 - 3);  // x99, ¬x99 and x98 <-> x99 are shared
    for (int v = 0; v < 100; v += 7) {
        EXPECT_EQ(restrict(v, p), 1) << "the parity with one variable free is satisfiable either way";
        EXPECT_EQ(restrict(v, chain), pair_chain(0, without(range(0, 50), v / 2))) << "v=" << v;
        // Up to 2i keeps pair i's first variable only, so pair i goes too; up to 2i + 1 keeps it.
        EXPECT_EQ(restrictThresh(v, chain), pair_chain(0, range(0, (v + 1) / 2))) << "t=" << v;
    }
    EXPECT_EQ(restrict(100, p), p);
    EXPECT_EQ(restrictThresh(98, p), 1);
    EXPECT_EQ(restrictThresh(99, p), p);
    check_store();
}

TEST(ManyPaths, ExistsGlbOfTwoCountersVisitsThousandsOfPairs) {
    initRep();
    // Over 100 variables, a count that is 0 modulo 11 and 6 modulo 13 would be 110: impossible.
    // Before the search gives up, k + 1 pairs of nodes meet at level k: over 5000 in all.
    const bdd elevens = oracle::count_mod(0, 100, 11, 0);
    EXPECT_EQ(exists_glb(elevens, oracle::count_mod(0, 100, 13, 6)), 0);
    EXPECT_EQ(exists_glb(oracle::count_mod(0, 100, 13, 6), elevens), 0);
    EXPECT_EQ(exists_glb(elevens, oracle::count_mod(0, 100, 13, 1)), 1);  // 66 true variables
    EXPECT_EQ(exists_glb(elevens, oracle::count_mod(0, 110, 13, 6)), 1);  // 99 true, then 11 of 100..109
    check_store();
}

TEST(ManyPaths, Rename) {
    initRep();
    const bdd p = parity(0, 100);
    const bdd chain = pair_chain(0, range(0, 50));
    EXPECT_EQ(bdd_rename_apart(p, 99, 28), parity(28, 100));
    EXPECT_EQ(bdd_rename_apart(chain, 127, 28), pair_chain(28, range(0, 50)));

    // x2i and x2i+1 both become i: each pair turns into y <-> y, each parity step into y ⊕ y.
    std::int32_t merge[MAXVAR];
    for (int v = 0; v < 100; ++v) merge[v] = v / 2;
    EXPECT_EQ(renameArray(chain, 99, merge), 1);
    EXPECT_EQ(renameArray(p, 99, merge), 0);

    // Dropping the second variable of every even-numbered pair frees those pairs.
    std::int32_t drop[MAXVAR];
    std::vector<int> odd_pairs;
    for (int v = 0; v < 100; ++v) drop[v] = (v % 4 == 1) ? -1 : v;
    for (int i = 1; i < 50; i += 2) odd_pairs.push_back(i);
    EXPECT_EQ(renameArray(chain, 99, drop), pair_chain(0, odd_pairs));
    check_store();
}

TEST(ManyPaths, RenameReversingTheOrder) {
    if (COMPUTED_TABLE_SIZE == 1)
        GTEST_SKIP()
            << "a reversing map rebuilds every level through ite_var, whose one-slot cache cannot keep up";
    initRep();
    // x -> 99 - x sends the pair (2i, 2i+1) to (2j+1, 2j) with j = 49 - i, and parity to itself.
    std::int32_t reverse[MAXVAR];
    for (int v = 0; v < 100; ++v) reverse[v] = 99 - v;
    const bdd p = parity(0, 100);
    const bdd chain = pair_chain(0, range(0, 50));
    EXPECT_EQ(renameArray(p, 99, reverse), p);
    EXPECT_EQ(renameArray(chain, 99, reverse), chain);
    check_store();
}

}  // namespace
}  // namespace bdds
