// Completion against explicit set families over up to six variables, both 0..k-1 and scattered
// across 0..127; the identities that hold for every argument, on larger random functions;
// init_set_sharing's shape; which cache entries a call fills and which a repeated call hits.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "oracle/families.hpp"
#include "oracle/oracle.hpp"
#include "oracle/seeded.hpp"
#include "oracle/support.hpp"
#include "sharing/sharing.hpp"

namespace bdds {
namespace {

using oracle::bdd_of;
using oracle::family;
using oracle::random_family;
using oracle::rng;
using oracle::show_family;

using oracle::cache_is_empty;
using oracle::neg;
using oracle::round_vars;
using oracle::x;

TEST(CompleteOracle, PairwiseUnionsOfFamiliesClosedUnderUnion) {
    oracle::seeded_rng r(0x5EED4101);
    initRep();
    for (int k = 1; k <= 6; ++k)
        for (int round = 0; round < 300; ++round) {
            const std::vector<int> vars = round_vars(r, k, round);
            const family a = oracle::union_closure(random_family(r, k), k);
            const family b = round % 5 == 0 ? a : oracle::union_closure(random_family(r, k), k);
            const family c = random_family(r, k);  // the accumulator need not be closed
            const bdd fa = bdd_of(a, vars), fb = bdd_of(b, vars), fc = bdd_of(c, vars);
            const family ab = oracle::pairwise_unions(a, b, k);
            EXPECT_EQ(complete(fa, fb), bdd_of(ab, vars))
                << "a: " << show_family(a, vars) << "\nb: " << show_family(b, vars);
            EXPECT_EQ(complete_or(fa, fb, fc), bdd_of(ab | c, vars))
                << "a: " << show_family(a, vars) << "\nb: " << show_family(b, vars)
                << "\nc: " << show_family(c, vars);
        }
    check_store();
}

TEST(CompleteOracle, SupersetClosureOfEveryFamily) {
    oracle::seeded_rng r(0x5EED4102);
    initRep();
    for (int k = 1; k <= 6; ++k)
        for (int round = 0; round < 300; ++round) {
            const std::vector<int> vars = round_vars(r, k, round);
            const family a = random_family(r, k), y = random_family(r, k);
            const bdd fa = bdd_of(a, vars), fy = bdd_of(y, vars);
            const family up = oracle::superset_closure(a, k);
            EXPECT_EQ(complete_one(fa), bdd_of(up, vars)) << "f: " << show_family(a, vars);
            EXPECT_EQ(complete_one_or(fa, fy), bdd_of(up | y, vars))
                << "x: " << show_family(a, vars) << "\ny: " << show_family(y, vars);
        }
    check_store();
}

// Laws for every argument, closed under union or not, on functions too wide for the oracle.
TEST(CompleteIdentities, HoldForRandomFunctions) {
    oracle::seeded_rng r(0x5EED4103);
    for (int round = 0; round < 300; ++round) {
        if (round % 50 == 0) initRep();
        const std::vector<int> vars = oracle::random_vars(r, 10);
        const bdd a = oracle::random_formula(r, vars, 4);
        const bdd b = oracle::random_formula(r, vars, 4);
        const bdd c = oracle::random_formula(r, vars, 4);
        SCOPED_TRACE(testing::Message() << "round " << round);
        const bdd ab = complete(a, b);
        EXPECT_EQ(complete(b, a), ab);
        EXPECT_EQ(complete_or(a, b, c), lub(c, ab));
        EXPECT_EQ(complete_or(b, a, c), lub(c, ab));
        EXPECT_EQ(complete(1, a), complete_one(a));
        EXPECT_EQ(complete(a, 1), complete_one(a));
        EXPECT_EQ(complete_one_or(a, c), lub(c, complete_one(a)));
        // Completing two families closed under union gives one closed under union.
        const bdd ua = upclose(a), ub = upclose(b);
        const bdd u = complete(ua, ub);
        EXPECT_EQ(upclose(u), u);
        EXPECT_EQ(implies(u, glb(complete_one(ua), complete_one(ub))), 1u) << "X ∪ Y is above X and Y";
    }
    check_store();
}

TEST(CompleteIdentities, ShortcutsOnFamiliesNotClosedUnderUnion) {
    initRep();
    const bdd x1 = x(1), x2 = x(2), x5 = x(5);
    const bdd exactly_one = ite(x1, neg(x2), x2);  // {1} and {2}: their union {1,2} is missing
    struct row {
        const char* law;
        bdd got, want;
    };
    const row rows[] = {
        {"complete(f, f) = f, not its pairwise unions", complete(exactly_one, exactly_one), exactly_one},
        {"complete(f, g) pairs {1} with {2}", complete(exactly_one, x5), glb(lub(x1, x2), x5)},
        {"complete_or(a, a, c) = lub(a, c)", complete_or(exactly_one, exactly_one, x5), lub(exactly_one, x5)},
        {"complete_one_or(false, y) = y", complete_one_or(0, exactly_one), exactly_one},
        {"complete(x1, x2) = x1 ∧ x2", complete(x1, x2), glb(x1, x2)},
        {"complete(x1, ¬x1) = x1", complete(x1, neg(x1)), x1},
        {"complete_one(¬x1) = true: the empty set is a member", complete_one(neg(x1)), 1},
        {"complete_one(x1) = x1", complete_one(x1), x1},
    };
    for (const row& r : rows) EXPECT_EQ(r.got, r.want) << r.law;
    check_store();
}

// After initRep the references below name nothing: a call that read one would fault.
TEST(CompleteTerminalCases, DecideBeforeReadingOrProbing) {
    initRep();
    const bdd f = glb(x(1), x(2)), g = x(3);
    initRep();
    EXPECT_EQ(complete_or(f, g, 1), 1u);
    EXPECT_EQ(complete_or(0, f, g), g);
    EXPECT_EQ(complete_or(f, 0, g), g);
    EXPECT_EQ(complete(f, f), f);
    EXPECT_EQ(complete(0, f), 0u);
    EXPECT_EQ(complete(f, 0), 0u);
    EXPECT_EQ(complete_one_or(f, 1), 1u);
    EXPECT_EQ(complete_one_or(1, f), 1u);
    EXPECT_EQ(complete_one_or(0, f), f);
    EXPECT_EQ(complete_one(0), 0u);
    EXPECT_EQ(complete_one(1), 1u);
    EXPECT_EQ(complete_or(1, 1, 0), 1u);
    EXPECT_EQ(complete(1, 1), 1u);
    for (const char* name : {"complete_or_computed_cache", "complete_computed_cache",
                             "complete_one_or_computed_cache", "complete_one_computed_cache"})
        EXPECT_TRUE(cache_is_empty(name)) << name;
}

TEST(InitSetSharing, AtMostOneOfVariablesOneToN) {
    initRep();
    for (int n : {-2147483647 - 1, -5, 0, 1}) EXPECT_EQ(init_set_sharing(n), 1u) << n;
    for (int n = 2; n <= 9; ++n) {
        const std::vector<int> vars = oracle::first_vars(n + 1);  // 0 is listed but never tested
        const oracle::table t = oracle::truth_table(init_set_sharing(n), vars);
        for (std::size_t s = 0; s < t.size(); ++s)
            EXPECT_EQ(t[s], std::popcount(s >> 1) <= 1) << "n " << n << " set " << s;
    }
    // Across word boundaries: every assignment with at most one of 1..127 true, some with two.
    const bdd all = init_set_sharing(127);
    for (int v = 0; v < MAXVAR; ++v) {
        EXPECT_TRUE(oracle::eval(all, [&](int u) { return u == v || u == 0; })) << v;
        if (v > 1) {
            EXPECT_FALSE(oracle::eval(all, [&](int u) { return u == v || u == v - 1; })) << v;
        }
    }
    EXPECT_TRUE(oracle::eval(all, [](int u) { return u == 0; }));
    EXPECT_EQ(init_set_sharing(128), all) << "no variable lies beyond 127";
    EXPECT_EQ(init_set_sharing(2147483647), all);
    check_store();
}

TEST(InitSetSharing, MakesItsNodesInOrder) {
    initRep();
    const bdd r = init_set_sharing(3);
    ASSERT_EQ(nodes_in_use(), 4);
    //   (1)           d = make_node(1, c, b), made last
    //  /    \.
    // (2)c   (2)b     c = make_node(2, false, a), b = make_node(2, a, true)
    //   \    /
    //    (3)a         a = make_node(3, false, true), made first
    const bdd a = 65536, b = 65537, c = 65538, d = 65539;
    EXPECT_EQ(r, d);
    const struct {
        bdd ref;
        int value;
        bdd tr, fa;
    } want[] = {{a, 3, 0, 1}, {b, 2, a, 1}, {c, 2, 0, a}, {d, 1, c, b}};
    for (const auto& w : want) {
        EXPECT_EQ(node_at(w.ref).value, w.value) << w.ref;
        EXPECT_EQ(node_at(w.ref).tr, w.tr) << w.ref;
        EXPECT_EQ(node_at(w.ref).fa, w.fa) << w.ref;
    }
}

// The partial results threaded through the recursion are the keys that reach the cache.
TEST(CompleteCaches, AccumulatorsReachTheCacheInOrder) {
    if (COMPUTED_TABLE_SIZE == 1) GTEST_SKIP() << "a one-slot cache keeps only the last entry";
    initRep();
    const bdd x3 = x(3), x4 = x(4), x5 = x(5), x6 = x(6);
    const auto holds = [](bdd p, bdd q, bdd c) {
        const bdd lo = p < q ? p : q, hi = p < q ? q : p;
        return complete_or_computed_cache.probe({lo, hi, c}).holds({lo, hi, c});
    };

    // Both test 1: T = complete_or(a0, b1, complete_or(a1, b1, complete(a1, b0))).
    const bdd a = ite(x(1), x3, x4), b = ite(x(1), x5, x6);
    complete(a, b);
    const bdd acc = lub(glb(x3, x6), glb(x3, x5));  // complete_or(a1, b1, complete(a1, b0))
    EXPECT_TRUE(holds(x3, x5, glb(x3, x6)));
    EXPECT_TRUE(holds(x4, x5, acc));
    EXPECT_FALSE(holds(x4, x5, glb(x3, x6))) << "a0 with b1 comes last, onto both earlier pairs";

    // Only p tests 1: the else-child F = complete_or(p0, q, c) seeds T = complete_or(p1, q, F).
    // p0 is made well before p, so that the two keys fall in different slots.
    initRep();
    const bdd p0 = x(4);
    oracle::make_new_nodes(32);
    const bdd p = ite(x(1), x(3), p0), q = x(5), c = x(6);
    complete_or(p, q, c);
    const bdd F = lub(x(6), glb(x(4), x(5)));
    EXPECT_TRUE(holds(x(4), x(5), x(6)));
    EXPECT_TRUE(holds(x(3), x(5), F));
    EXPECT_FALSE(holds(x(3), x(5), x(6)));
}

}  // namespace
}  // namespace bdds
