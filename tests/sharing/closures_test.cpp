// Up-closure, complement, down-closure and pairwise intersection against explicit set families
// over up to six variables (0..k-1 and scattered across 0..127); laws on wider random functions;
// functions with few nodes and astronomically many paths; the caches of upclose and bin.
#include <gtest/gtest.h>

#include <cstring>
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

TEST(ClosuresOracle, ClosuresAndComplementsOfOneFamily) {
    oracle::seeded_rng r(0x5EED4201);
    initRep();
    for (int k = 1; k <= 6; ++k)
        for (int round = 0; round < 300; ++round) {
            const std::vector<int> vars = round_vars(r, k, round);
            const family a = random_family(r, k);
            const bdd f = bdd_of(a, vars);
            const std::string fam = show_family(a, vars);
            EXPECT_EQ(upclose(f), bdd_of(oracle::union_closure(a, k), vars)) << "upclose of " << fam;
            EXPECT_EQ(coneg(f), bdd_of(oracle::complements(a, k), vars)) << "coneg of " << fam;
            EXPECT_EQ(bdd_down(f), bdd_of(oracle::intersection_closure(a, k), vars)) << "bdd_down of " << fam;
            EXPECT_EQ(bin_univ(f), bdd_of(oracle::subset_closure(a, k), vars)) << "bin_univ of " << fam;
        }
    check_store();
}

// coneg remembers its results for the life of the store: each store here reuses the last one's
// references for other functions, where a result kept past bdd_start would be wrong.
TEST(ClosuresOracle, ComplementsOfFreshStores) {
    oracle::seeded_rng r(0x5EED4204);
    for (int round = 0; round < 300; ++round) {
        initRep();
        const int k = 3 + round % 4;
        const std::vector<int> vars = round_vars(r, k, round);
        const family a = random_family(r, k), b = random_family(r, k);
        const bdd fa = bdd_of(a, vars), fb = bdd_of(b, vars);
        EXPECT_EQ(coneg(fa), bdd_of(oracle::complements(a, k), vars)) << "coneg of " << show_family(a, vars);
        EXPECT_EQ(bdd_down(fb), bdd_of(oracle::intersection_closure(b, k), vars))
            << "bdd_down of " << show_family(b, vars);
    }
    check_store();
}

TEST(ClosuresOracle, PairwiseIntersections) {
    oracle::seeded_rng r(0x5EED4202);
    initRep();
    for (int k = 1; k <= 6; ++k)
        for (int round = 0; round < 300; ++round) {
            const std::vector<int> vars = round_vars(r, k, round);
            const family a = random_family(r, k);
            const family b = round % 7 == 0 ? a : round % 7 == 1 ? oracle::all_sets(k) : random_family(r, k);
            const bdd fa = bdd_of(a, vars), fb = bdd_of(b, vars);
            EXPECT_EQ(bin(fa, fb), bdd_of(oracle::pairwise_intersections(a, b, k), vars))
                << "a: " << show_family(a, vars) << "\nb: " << show_family(b, vars);
        }
    check_store();
}

// Laws for every argument, on functions too wide for the oracle.
TEST(ClosuresIdentities, HoldForRandomFunctions) {
    oracle::seeded_rng r(0x5EED4203);
    for (int round = 0; round < 300; ++round) {
        if (round % 50 == 0) initRep();
        const std::vector<int> vars = oracle::random_vars(r, 12);
        const bdd f = oracle::random_formula(r, vars, 5);
        const bdd g = oracle::random_formula(r, vars, 5);
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_EQ(coneg(coneg(f)), f);
        EXPECT_EQ(bin(f, g), bin(g, f));
        EXPECT_EQ(bin(1, f), bin_univ(f));
        EXPECT_EQ(bin(f, 1), bin_univ(f));
        const bdd up = upclose(f), down = bdd_down(f);
        EXPECT_EQ(upclose(up), up);
        EXPECT_EQ(bdd_down(down), down);
        EXPECT_EQ(implies(f, up), 1u);
        EXPECT_EQ(implies(f, down), 1u);
        EXPECT_EQ(bin(down, down), down) << "closed under intersection";
        // Complements turn intersections into unions: with coneg(a), coneg(b) closed under
        // union, coneg(bin(a, b)) is their completion.
        const bdd a = down, b = bdd_down(g);
        EXPECT_EQ(coneg(bin(a, b)), complete(coneg(a), coneg(b)));
    }
    check_store();
}

TEST(ClosuresIdentities, UpcloseOfInitialSharingIsTrue) {
    initRep();
    for (int n = -1; n < MAXVAR; ++n) EXPECT_EQ(upclose(init_set_sharing(n)), 1u) << n;
    check_store();
}

TEST(ClosuresKnownAnswers, TwoVariables) {
    initRep();
    const bdd x1 = x(1), x2 = x(2);
    const bdd xor12 = ite(x1, neg(x2), x2), or12 = lub(x1, x2), and12 = glb(x1, x2);
    const bdd nor12 = glb(neg(x1), neg(x2));
    struct row {
        const char* law;
        bdd got, want;
    };
    const row rows[] = {
        {"upclose(x1 xor x2) = x1 ∨ x2", upclose(xor12), or12},
        {"upclose(x1 ∧ x2) = itself", upclose(and12), and12},
        {"upclose(¬x1 ∧ ¬x2) = itself", upclose(nor12), nor12},
        {"bdd_down(x1 xor x2) = ¬(x1 ∧ x2)", bdd_down(xor12), neg(and12)},
        {"bdd_down(x1 ∨ x2) = true", bdd_down(or12), 1},
        {"bdd_down(x1 ∧ x2) = itself", bdd_down(and12), and12},
        {"coneg(x1) = ¬x1", coneg(x1), neg(x1)},
        {"bin(x1, x2) = true", bin(x1, x2), 1},
        {"bin(x1, x1) = x1", bin(x1, x1), x1},
        {"bin_univ(x1) = true", bin_univ(x1), 1},
        {"bin_univ(¬x1) = ¬x1", bin_univ(neg(x1)), neg(x1)},
        {"bin_univ(x1 ∧ x2) = true", bin_univ(and12), 1},
    };
    for (const row& r : rows) EXPECT_EQ(r.got, r.want) << r.law;
    check_store();
}

// Two nodes a pair of variables, 2^64 or 3^64 paths over all 128 variables: only walks that
// remember their results per node (coneg, bin_univ) or in their caches get through.
//   pairs_iff:  ∧ (x2i ↔ x2i+1)    the unions of pairs: closed under union, intersection, coneg
//   pairs_nand: ∧ ¬(x2i ∧ x2i+1)   closed under subsets, so under intersection too
// With one-slot caches upclose and bin retrace every path, so that build checks 8 pairs.
TEST(ClosuresManyPaths, CostFollowsNodesNotPaths) {
    initRep();
    const int pairs = COMPUTED_TABLE_SIZE == 1 ? 8 : MAXVAR / 2;
    bdd pairs_iff = 1, pairs_nand = 1;
    for (int i = pairs - 1; i >= 0; --i) {
        pairs_iff = make_node(2 * i, make_node(2 * i + 1, pairs_iff, 0), make_node(2 * i + 1, 0, pairs_iff));
        pairs_nand = make_node(2 * i, make_node(2 * i + 1, 0, pairs_nand), pairs_nand);
    }
    EXPECT_EQ(coneg(pairs_iff), pairs_iff);
    EXPECT_EQ(upclose(pairs_iff), pairs_iff);
    EXPECT_EQ(bdd_down(pairs_iff), pairs_iff);
    EXPECT_EQ(bin_univ(pairs_iff), 1u);
    EXPECT_EQ(bin_univ(pairs_nand), pairs_nand);
    EXPECT_EQ(bdd_down(pairs_nand), pairs_nand);
    EXPECT_EQ(coneg(coneg(pairs_nand)), pairs_nand);
    EXPECT_EQ(bin(pairs_nand, pairs_nand), pairs_nand);
    // Complemented, the nand pairs become "at least one of each pair": closed under union.
    const bdd pairs_or = coneg(pairs_nand);
    EXPECT_EQ(upclose(pairs_or), pairs_or);
    EXPECT_EQ(bin(pairs_iff, pairs_nand), pairs_nand) << "every independent set is a pair union's subset";
    check_store();
}

// After initRep the references below name nothing: a call that read one would fault.
TEST(ClosuresTerminalCases, DecideBeforeReading) {
    initRep();
    const bdd f = glb(x(1), x(2));
    initRep();
    for (bdd t : {0u, 1u}) {
        EXPECT_EQ(upclose(t), t);
        EXPECT_EQ(coneg(t), t);
        EXPECT_EQ(bdd_down(t), t);
        EXPECT_EQ(bin_univ(t), t);
    }
    EXPECT_EQ(bin(0, f), 0u);
    EXPECT_EQ(bin(f, 0), 0u);
    EXPECT_EQ(bin(1, 1), 1u);
    EXPECT_EQ(bin(0, 1), 0u);
    EXPECT_TRUE(cache_is_empty("upclose_computed_cache"));
    EXPECT_TRUE(cache_is_empty("bin_computed_cache"));
}

TEST(ClosuresCaches, UpcloseJoinsItsClosedBranchesThroughCompleteOr) {
    if (COMPUTED_TABLE_SIZE == 1) GTEST_SKIP() << "a one-slot cache keeps only the last entry";
    initRep();
    const bdd x3 = x(3), x4 = x(4);
    upclose(ite(x(1), x3, x4));
    const auto& e = complete_or_computed_cache.probe({x3, x4, x3});
    EXPECT_TRUE(e.holds({x3, x4, x3})) << "R = complete_or(T, F, T), x3 made first";
}

TEST(ClosuresCaches, BinStopsAtTrueAndStoresNothingThen) {
    initRep();
    const bdd x1 = x(1), x2 = x(2);
    EXPECT_EQ(bin(x1, x2), 1u);
    EXPECT_FALSE(bin_computed_cache.probe({x1, x2}).holds({x1, x2})) << "a true then-child returns at once";
}

TEST(ClosuresCaches, BinSkipsTheRemainingPairsOnceTheElseChildIsTrue) {
    if (COMPUTED_TABLE_SIZE == 1) GTEST_SKIP() << "a one-slot cache keeps only the last entry";
    initRep();
    // a = (1 ? 2 : ¬5 ∧ 6), b = (1 ? 3 : 4): bin(a1, b0) = bin(x2, x4) is true already,
    // so bin(a0, b1), which would be stored, is never asked.
    const bdd a0 = glb(neg(x(5)), x(6)), b1 = x(3);
    const bdd a = ite(x(1), x(2), a0), b = ite(x(1), b1, x(4));
    EXPECT_EQ(bin(a, b), 1u);
    const bdd lo = a0 < b1 ? a0 : b1, hi = a0 < b1 ? b1 : a0;
    const auto& e = bin_computed_cache.probe({lo, hi});
    EXPECT_FALSE(e.holds({lo, hi}));
    EXPECT_EQ(bin(a0, b1), neg(x(5)));
    EXPECT_TRUE(e.holds({lo, hi})) << "the pair is one that is stored when asked";
}

}  // namespace
}  // namespace bdds
