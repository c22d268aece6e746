// Entailment against truth tables: var_entailed for variables of f, variables it lacks and
// numbers outside 0..127; vars_entailed as the set of all 128 answers, with its word layout
// and the view it hands out from its cache.
#include <gtest/gtest.h>

#include <vector>

#include "oracle/oracle.hpp"
#include "oracle/projection_oracle.hpp"
#include "oracle/seeded.hpp"
#include "oracle/support.hpp"
#include "projection/projection.hpp"

namespace bdds {
namespace {

using oracle::from_table;
using oracle::show;
using oracle::table;

using oracle::x;

// Builds the expected set from a list of variables; order and repeats in the list make no
// difference.
bitset set_of(std::vector<int> vars) {
    bitset s = emptyset;
    for (int v : vars) bitset_add(s, v);
    return s;
}

TEST(Entailment, VarEntailedAndVarsEntailedEqualTheTable) {
    oracle::seeded_rng r(34001);
    // Counts the positive answers over all rounds, so that the final check can tell that the
    // comparison did not pass on negative answers alone.
    int entailed = 0;
    for (int round = 0; round < 3; ++round) {
        initRep();
        for (int n = 0; n < 300; ++n) {
            const std::vector<int> vars = oracle::random_vars(r, 1 + static_cast<int>(r.below(12)));
            // Not const, because the loop below clears each row in which a forced variable is
            // false. Forcing the variable at j = 1 in an eight-row table clears rows 0, 1, 4 and
            // 5.
            table t = oracle::random_table(r, static_cast<int>(vars.size()));
            // Force some variables true so that entailment is common.
            for (std::size_t j = 0; j < vars.size(); ++j)
                if (r.below(3) == 0)
                    for (std::size_t i = 0; i < t.size(); ++i) t[i] = t[i] && ((i >> j) & 1) != 0;
            const bdd f = from_table(t, vars);
            // The expected set asks the table about all 128 variables, not just those in vars: a
            // table left with no true row entails every one of them.
            bitset want = emptyset;
            for (int v = 0; v < MAXVAR; ++v)
                if (oracle::entails(t, vars, v)) bitset_add(want, v);
            // Numbers outside the variable range go through bdd_entailed, along with one random
            // number inside it that f may or may not depend on.
            for (int v : {-1, -100, 128, 1000, static_cast<int>(r.below(MAXVAR))})
                ASSERT_EQ(bdd_entailed(f, v), oracle::entails(t, vars, v) ? 1 : 0)
                    << "v=" << v << " f=" << show(t);
            for (int v : vars) {
                ASSERT_EQ(var_entailed(f, v), bitset_member(want, v) ? 1 : 0)
                    << "v=" << v << " f=" << show(t);
                entailed += bitset_member(want, v);
            }
            // Copied by value on purpose: vars_entailed returns a reference to storage that a
            // later call may reuse.
            const bitset got = vars_entailed(f);  // computed, or from the cache for a repeated f
            ASSERT_TRUE(bitset_equal(got, want)) << "f=" << show(t);
            ASSERT_TRUE(bitset_equal(vars_entailed(f), want)) << "again, f=" << show(t);
        }
        check_store();
    }
    EXPECT_GT(entailed, 300);
}

TEST(Entailment, EdgeCases) {
    initRep();
    const bdd x3x5 = glb(x(3), x(5));
    // The equivalence is built as "if x3 then x5 else not x5", with implies(g, 0) as the negation.
    // It ties the two variables together but fixes neither, so neither may be reported.
    const bdd x3iffx5 = ite(x(3), x(5), implies(x(5), 0));
    const bdd f = glb(x(2), ite(x(4), x(6), implies(x(6), 0)));
    struct row {
        // The got fields are computed while the table is being initialised, so the store and the
        // functions above must already exist at this point.
        const char* law;
        int got, want;
    } rows[] = {
        {"false entails v", var_entailed(0, 17), 1},
        {"false entails a number outside the variables", var_entailed(0, -4), 1},
        {"true entails nothing", var_entailed(1, 17), 0},
        {"x3 ∧ x5 entails x5", var_entailed(x3x5, 5), 1},
        {"x3 ∧ x5 entails x3", var_entailed(x3x5, 3), 1},
        {"x3 ∧ x5 does not entail x4", var_entailed(x3x5, 4), 0},
        {"x3 ∨ x5 does not entail x5", var_entailed(lub(x(3), x(5)), 5), 0},
        {"x3 <-> x5 does not entail x5", var_entailed(x3iffx5, 5), 0},
        {"x5 does not entail x3", var_entailed(x(5), 3), 0},
        {"x2 ∧ (x4 <-> x6) entails x2", bdd_entailed(f, 2), 1},
        {"x2 ∧ (x4 <-> x6) does not entail x4", bdd_entailed(f, 4), 0},
    };
    for (const row& c : rows) EXPECT_EQ(c.got, c.want) << c.law;

    bitset all;
    bitset_fill(all);
    EXPECT_TRUE(bitset_equal(vars_entailed(0), all));
    EXPECT_TRUE(bitset_equal(vars_entailed(1), emptyset));
    EXPECT_TRUE(bitset_equal(vars_entailed(glb(x(1), x(2))), set_of({1, 2})));
    EXPECT_TRUE(bitset_equal(vars_entailed(lub(x(1), x(2))), emptyset));
    EXPECT_TRUE(bitset_equal(vars_entailed(glb(x(1), lub(x(2), x(3)))), set_of({1})));

    // Variable 127 is the top bit of word 3, variable 32 the low bit of word 1.
    const bitset& edges = vars_entailed(glb(x(32), x(127)));
    // The words are read through the returned reference, so no other vars_entailed call should
    // come between that call and these checks.
    EXPECT_EQ(edges.word[0], 0u);
    EXPECT_EQ(edges.word[1], 1u);
    EXPECT_EQ(edges.word[2], 0u);
    EXPECT_EQ(edges.word[3], 0x80000000u);
    check_store();
}

TEST(Entailment, ARepeatedCallHandsOutTheCacheEntry) {
    initRep();
    const bdd f = glb(x(3), ite(x(5), x(7), implies(x(7), 0)));
    const bitset& first = vars_entailed(f);
    // Addresses are compared, not contents: a result that had to be computed is handed out in the
    // shared tmp_bitset. Its contents are checked before the second call.
    EXPECT_EQ(&first, &tmp_bitset);
    EXPECT_TRUE(bitset_equal(first, set_of({3})));
    const bitset& second = vars_entailed(f);
    // The repeated call must return the result field inside the cache entry for the key {f}, not a
    // copy, so a caller who keeps the reference sees whatever that entry holds later.
    EXPECT_EQ(&second, &vars_entailed_computed_cache.probe({f}).result);
    EXPECT_TRUE(bitset_equal(second, set_of({3})));
    check_store();
}

}  // namespace
}  // namespace bdds
