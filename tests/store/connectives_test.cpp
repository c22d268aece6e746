// The connectives against truth tables: exhaustively over all functions of few variables,
// and over seeded random expressions on variables scattered across 0..127. Canonicity:
// a result must be the very node that from_table builds for its table.
#include <gtest/gtest.h>

#include <vector>

#include "oracle/oracle.hpp"
#include "oracle/projection_oracle.hpp"
#include "oracle/seeded.hpp"
#include "oracle/support.hpp"
#include "store/store.hpp"

namespace bdds {
namespace {

using oracle::from_table;
using oracle::map_table;
using oracle::show;
using oracle::table;
using oracle::truth_table;

// Lists every boolean function of k variables as a truth table, by counting through all 2^(2^k)
// bit patterns: 16 tables for k = 2, 256 for k = 3. The shift by rows needs rows below 64, so k
// must stay under 6.
std::vector<table> all_tables(int k) {
    std::vector<table> out;
    const std::size_t rows = std::size_t{1} << k;
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << rows); ++bits) {
        table t(rows);
        // Row i takes bit i of the counter. With k = 2, bits = 6 (binary 0110) gives the table 0,
        // 1, 1, 0, which is exclusive or.
        for (std::size_t i = 0; i < rows; ++i) t[i] = ((bits >> i) & 1) != 0;
        out.push_back(t);
    }
    return out;
}

TEST(Connectives, AllPairsOfThreeVariableFunctions) {
    initRep();
    const std::vector<int> vars = {2, 31, 64};
    const std::vector<table> tables = all_tables(3);
    std::vector<bdd> f;
    for (const table& t : tables) f.push_back(from_table(t, vars));
    for (std::size_t i = 0; i < f.size(); ++i)
        for (std::size_t j = 0; j < f.size(); ++j) {
            // The tables are pairwise distinct, so two references may be equal only on the
            // diagonal. This checks both halves of canonicity: no function has two nodes, and no
            // node stands for two functions.
            EXPECT_EQ(f[i] == f[j], i == j);
            const table &a = tables[i], &b = tables[j];
            // The comparison is between references, not tables, so a result with the right
            // function in a duplicate node would still fail.
            EXPECT_EQ(glb(f[i], f[j]),
                      from_table(map_table(a, b, [](bool x, bool y) { return x && y; }), vars))
                << show(a) << " and " << show(b);
            EXPECT_EQ(lub(f[i], f[j]),
                      from_table(map_table(a, b, [](bool x, bool y) { return x || y; }), vars))
                << show(a) << " or " << show(b);
            EXPECT_EQ(implies(f[i], f[j]),
                      from_table(map_table(a, b, [](bool x, bool y) { return !x || y; }), vars))
                << show(a) << " -> " << show(b);
        }
    check_store();
}

TEST(Connectives, IteOverAllTriplesOfTwoVariableFunctions) {
    initRep();
    // The two ends of the variable range, with nothing between them.
    const std::vector<int> vars = {0, 127};
    const std::vector<table> tables = all_tables(2);
    std::vector<bdd> f;
    for (const table& t : tables) f.push_back(from_table(t, vars));
    for (std::size_t i = 0; i < f.size(); ++i)
        for (std::size_t j = 0; j < f.size(); ++j)
            for (std::size_t k = 0; k < f.size(); ++k) {
                table t(4);
                // The expected table is chosen row by row: where the condition's row is true the
                // second operand's value counts, otherwise the third's.
                for (std::size_t r = 0; r < 4; ++r) t[r] = tables[i][r] ? tables[j][r] : tables[k][r];
                EXPECT_EQ(ite(f[i], f[j], f[k]), from_table(t, vars))
                    << "ite(" << show(tables[i]) << ", " << show(tables[j]) << ", " << show(tables[k]) << ")";
            }
}

TEST(Connectives, RandomExpressionsAcrossResets) {
    oracle::seeded_rng r(20261218);
    for (int round = 0; round < 4; ++round) {
        // Only the store starts again; the generator runs on, so later rounds do not replay the
        // first round's draws. References from an earlier round must not be used after this.
        initRep();
        for (int n = 0; n < 600; ++n) {
            const std::vector<int> vars = oracle::random_vars(r, 1 + static_cast<int>(r.below(10)));
            const auto [f, t] = oracle::random_expression(r, vars, 5);
            // The function is checked before the node, so a wrong result is reported as such and
            // the next line fails only for a right function in the wrong node.
            ASSERT_EQ(truth_table(f, vars), t) << "round " << round << " expression " << n;
            ASSERT_EQ(f, from_table(t, vars)) << "not canonical: " << show(t);
        }
        check_store();
    }
}

TEST(Connectives, RandomFunctionsWithTheirTables) {
    oracle::seeded_rng r(7);
    initRep();
    for (int n = 0; n < 300; ++n) {
        const std::vector<int> vars = oracle::random_vars(r, 4 + static_cast<int>(r.below(9)));
        const int k = static_cast<int>(vars.size());
        // Declarators are initialised from left to right, so the three tables are drawn in a fixed
        // order and a failure can be repeated.
        const table a = oracle::random_table(r, k), b = oracle::random_table(r, k),
                    c = oracle::random_table(r, k);
        const bdd f = from_table(a, vars), g = from_table(b, vars), h = from_table(c, vars);
        table t(a.size());
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = a[i] ? b[i] : c[i];
        ASSERT_EQ(ite(f, g, h), from_table(t, vars));
        ASSERT_EQ(glb(f, g), from_table(map_table(a, b, [](bool x, bool y) { return x && y; }), vars));
        ASSERT_EQ(lub(g, h), from_table(map_table(b, c, [](bool x, bool y) { return x || y; }), vars));
        ASSERT_EQ(glb(f, g), glb(g, f));
    }
    check_store();
}

TEST(Connectives, Laws) {
    initRep();
    const bdd x1 = variableRep(1), x2 = variableRep(2);
    const bdd f = lub(glb(x1, x2), variableRep(9));
    // There is no separate negation here: F -> 0 is true exactly where F is false.
    const bdd not_f = implies(f, 0);
    struct row {
        const char* law;
        bdd got, want;
    };
    // Every operation runs while this array is being filled, in row order and in one store, so
    // later rows may meet results cached by earlier ones.
    const row rows[] = {
        {"F and 1 = F", bdd_and(f, 1), f},
        {"F and 0 = 0", bdd_and(f, 0), 0},
        {"F and F = F", bdd_and(f, f), f},
        {"F or 0 = F", bdd_or(f, 0), f},
        {"F or 1 = 1", bdd_or(f, 1), 1},
        {"F or F = F", bdd_or(f, f), f},
        {"F -> 0 = not F", bdd_implies(f, 0), not_f},
        {"0 -> G = 1", bdd_implies(0, f), 1},
        {"1 -> G = G", bdd_implies(1, f), f},
        {"F -> F = 1", bdd_implies(f, f), 1},
        {"F and not F = 0", glb(f, not_f), 0},
        {"F or not F = 1", lub(f, not_f), 1},
        {"x1 and not x1 = 0", glb(x1, ite(x1, 0, 1)), 0},
        {"ite(f, 1, 0) = f", ite(f, 1, 0), f},
        {"ite(f, g, g) = g", ite(f, x2, x2), x2},
        {"copy(f) = f", copy(f), f},
    };
    for (const row& r : rows) EXPECT_EQ(r.got, r.want) << r.law;
    EXPECT_EQ(equiv(glb(x1, x2), glb(x2, x1)), 1);
    // The two functions agree when x1 = x2 = 0, yet 0 is expected: equiv answers whether its
    // operands are the same function and does not build their biconditional.
    EXPECT_EQ(equiv(glb(x1, x2), lub(x1, x2)), 0);
}

TEST(Connectives, GlbArray) {
    initRep();
    // An empty conjunction is true, and a null array is accepted when the count is 0.
    EXPECT_EQ(glb_array(0, nullptr), 1u);
    int vars[] = {3, 1, 2};
    const bdd chain = glb_array(3, vars);
    // The call sorts the caller's array in place, so 3, 1, 2 comes back as 1, 2, 3.
    EXPECT_EQ(vars[0], 1);
    EXPECT_EQ(vars[1], 2);
    EXPECT_EQ(vars[2], 3);
    EXPECT_EQ(chain, bdd_and(bdd_and(variableRep(3), variableRep(1)), variableRep(2)));
    // The smallest variable is at the root, and each false branch goes straight to 0.
    EXPECT_EQ(chain, make_node(1, make_node(2, make_node(3, 1, 0), 0), 0));
    // Duplicates must collapse: 2, 1, 2, 1 gives the same node as x1 and x2.
    int repeated[] = {2, 1, 2, 1};
    EXPECT_EQ(glb_array(4, repeated), glb(variableRep(1), variableRep(2)));
    int single[] = {127};
    EXPECT_EQ(glb_array(1, single), variableRep(127));
    check_store();
}

}  // namespace
}  // namespace bdds

namespace bdds {
namespace {

TEST(Connectives, ChainsOfConsecutiveNodesDoNotShareCacheSlots) {
    // The two nodes of a level are made one after the other. Were their ite slots shared,
    // negating a long chain would redo every path; here every node's negation must stay cached.
    if (COMPUTED_TABLE_SIZE == 1) GTEST_SKIP() << "with one slot every call shares it";
    initRep();
    const bdd f = oracle::parity(80, 20, true);
    ASSERT_EQ(nodes_in_use(), 40);
    const bdd even = oracle::parity(80, 20, false);
    EXPECT_EQ(implies(f, 0), even);
    // Negating f starts from one root only. The second call starts from the other, so both nodes
    // of the top level get an entry too.
    EXPECT_EQ(implies(even, 0), f);
    // The loop below relies on the 40 nodes having consecutive references from the first slot of
    // the first pool, which holds because the store was reset just before.
    const bdd first = reference(1, 0);
    for (bdd r = first; r < first + 40; ++r) {
        // Negation is looked up as ite(r, 0, 1). The slot may hold another triple, so all three
        // operands are compared.
        const word* e = oracle::cache_entry("ite_computed_cache", {r, 0, 1});
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e[0] == r && e[1] == 0 && e[2] == 1) << "the negation of node " << r << " was evicted";
    }
}

}  // namespace
}  // namespace bdds
