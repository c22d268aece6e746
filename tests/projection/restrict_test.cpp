// Restriction against truth tables: restrict and restrictThresh are existential
// quantification, exists_glb is satisfiability of the conjunction, and restricted_glb is
// restrictThresh of glb over threshold sequences that take every branch of the cache's
// reuse rule. Results are compared by reference with the canonical BDD of the expected table.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "oracle/oracle.hpp"
#include "oracle/projection_oracle.hpp"
#include "oracle/seeded.hpp"
#include "projection/projection.hpp"
#include "store/memo.hpp"

namespace bdds {
namespace {

using oracle::from_table;
using oracle::show;
using oracle::table;

// A threshold near the variables of f: one of them, a neighbour, or beyond either end.
int pick_threshold(oracle::rng& r, const std::vector<int>& vars) {
    switch (r.below(6)) {
        case 0:
            return static_cast<int>(r.below(3)) - 3;  // -3..-1: keeps nothing
        case 1:
            return 127 + static_cast<int>(r.below(100));  // keeps everything
        default:
            return vars[r.below(vars.size())] + static_cast<int>(r.below(3)) - 1;
    }
}

TEST(Restrict, QuantifiesOneVariableLikeTheTable) {
    oracle::seeded_rng r(31001);
    initRep();
    for (int n = 0; n < 400; ++n) {
        const std::vector<int> vars = oracle::random_vars(r, 1 + static_cast<int>(r.below(12)));
        const table t = oracle::random_table(r, static_cast<int>(vars.size()));
        const bdd f = from_table(t, vars);
        // Mostly a variable of f; sometimes one it lacks, inside or outside 0..127.
        const int choices[] = {vars[r.below(vars.size())], static_cast<int>(r.below(MAXVAR)), -7, 128,
                               1 << 30};
        const int v = choices[r.below(8) < 4 ? 0 : 1 + r.below(4)];
        const bdd got = bdd_restrict_var(v, f);
        ASSERT_EQ(got, from_table(oracle::exists_var(t, vars, v), vars)) << "v=" << v << " f=" << show(t);
        if (std::find(vars.begin(), vars.end(), v) == vars.end()) {
            ASSERT_EQ(got, f) << "v=" << v;
        }
    }
    check_store();
}

TEST(Restrict, ThresholdQuantifiesEveryVariableAboveIt) {
    oracle::seeded_rng r(31002);
    initRep();
    for (int n = 0; n < 400; ++n) {
        const std::vector<int> vars = oracle::random_vars(r, 1 + static_cast<int>(r.below(12)));
        const table t = oracle::random_table(r, static_cast<int>(vars.size()));
        const bdd f = from_table(t, vars);
        const int thresh = pick_threshold(r, vars);
        ASSERT_EQ(bdd_restrict(thresh, f), from_table(oracle::exists_above(t, vars, thresh), vars))
            << "t=" << thresh << " f=" << show(t);
    }
    check_store();
}

TEST(Restrict, EdgeCases) {
    initRep();
    const bdd x1 = variableRep(1), x3 = variableRep(3), x4 = variableRep(4), x5 = variableRep(5);
    const bdd v = variableRep(7), w = variableRep(9);
    const bdd f = glb(lub(x1, x3), implies(x4, x5));
    struct row {
        const char* law;
        bdd got, want;
    } rows[] = {
        {"projecting V out of V is true", bdd_restrict_var(7, v), 1},
        {"projecting v out of v and w leaves w", restrict(7, glb(v, w)), w},
        {"projecting v out of v <-> w is true", restrict(7, ite(v, w, implies(w, 0))), 1},
        {"a variable f lacks leaves f itself", restrict(2, f), f},
        {"a variable outside 0..127 leaves f itself", restrict(-1, f), f},
        {"thresholding false", restrictThresh(-5, 0), 0},
        {"thresholding true", restrictThresh(200, 1), 1},
        {"a negative threshold makes a node true", restrictThresh(-1, f), 1},
        {"threshold 127 keeps f itself", restrictThresh(127, f), f},
        {"conjunction with false", restricted_glb(3, f, 0), 0},
        {"conjunction with true is thresholding", restricted_glb(3, 1, f), restrictThresh(3, f)},
        {"x1 <-> x5 with x5, up to 3, is x1", restricted_glb(3, ite(x1, x5, implies(x5, 0)), x5), x1},
        {"x5 with not x5 is false for t = 9", restricted_glb(9, x5, make_node(5, 0, 1)), 0},
        {"x5 with not x5 is false for t = 2", restricted_glb(2, x5, make_node(5, 0, 1)), 0},
        {"x5 with not x5 is false for t = -1", restricted_glb(-1, x5, make_node(5, 0, 1)), 0},
        {"x5 and not x5 has no common model", static_cast<bdd>(exists_glb(x5, make_node(5, 0, 1))), 0},
        {"x3 and x4 have a common model", static_cast<bdd>(exists_glb(x3, x4)), 1},
    };
    for (const row& c : rows) EXPECT_EQ(c.got, c.want) << c.law;
    check_store();
}

// restrict remembers its results for the store: asked again, in any order and with
// neighbouring variables, it must still give the table's answer; after bdd_start the same
// reference names another function and the earlier result must not come back.
TEST(Restrict, RepeatedCallsAndANewStoreGiveTheTablesAnswer) {
    oracle::seeded_rng r(31003);
    initRep();
    struct asked {
        std::vector<int> vars;
        table t;
        bdd f;
    };
    std::vector<asked> fs;
    for (int n = 0; n < 40; ++n) {
        asked a;
        a.vars = oracle::random_vars(r, 1 + static_cast<int>(r.below(8)));
        a.t = oracle::random_table(r, static_cast<int>(a.vars.size()));
        a.f = from_table(a.t, a.vars);
        fs.push_back(a);
    }
    for (int round = 0; round < 3; ++round)
        for (const asked& a : fs)
            for (int v : a.vars)
                for (int w : {v - 1, v, v + 1})
                    ASSERT_EQ(restrict(w, a.f), from_table(oracle::exists_var(a.t, a.vars, w), a.vars))
                        << "round " << round << " v=" << w << " f=" << show(a.t);

    initRep();
    const bdd x2 = make_node(2, 1, 0), f = make_node(1, x2, 0);  // x1 ∧ x2
    ASSERT_EQ(restrict(1, f), x2);
    initRep();
    const bdd y2 = make_node(2, 1, 0), g = make_node(1, 1, y2);  // x1 ∨ x2
    ASSERT_TRUE(y2 == x2 && g == f) << "the store hands out its records in the same order";
    EXPECT_EQ(restrict(1, g), 1u);
    check_store();
}

TEST(Restrict, ExistsGlbIsSatisfiabilityOfTheConjunction) {
    oracle::seeded_rng r(31003);
    initRep();
    int unsatisfiable = 0;
    for (int n = 0; n < 600; ++n) {
        const std::vector<int> vars = oracle::random_vars(r, 1 + static_cast<int>(r.below(12)));
        const int k = static_cast<int>(vars.size());
        const table a = oracle::random_table(r, k);
        // A sparse second operand, or the negation of a weakening of the first, so both
        // answers occur often.
        table b = oracle::random_table(r, k);
        if (r.below(2) == 0)
            for (std::size_t i = 0; i < b.size(); ++i) b[i] = !a[i] && b[i];
        bool want = false;
        for (std::size_t i = 0; i < a.size(); ++i) want = want || (a[i] && b[i]);
        unsatisfiable += !want;
        const bdd f = from_table(a, vars), g = from_table(b, vars);
        ASSERT_EQ(exists_glb(f, g), want ? 1 : 0) << show(a) << " and " << show(b);
        ASSERT_EQ(exists_glb(g, f), want ? 1 : 0) << show(b) << " and " << show(a);
    }
    EXPECT_GT(unsatisfiable, 100);
}

// Which branch of the reuse rule a call of restricted_glb on two distinct nodes will take.
enum reuse { same_threshold, larger_stored, smaller_stored, miss, kinds };
reuse classify(int t, bdd f, bdd g) {
    const bdd lo = std::min(f, g), hi = std::max(f, g);
    const auto& e = rglb_computed_cache.probe({lo, hi});
    if (!e.holds({lo, hi})) return miss;
    const int s = e.result.threshold;
    return s == t ? same_threshold : s > t ? larger_stored : smaller_stored;
}

TEST(RestrictedGlb, EqualsThresholdedConjunctionOverThresholdSequences) {
    oracle::seeded_rng r(31004);
    int seen[kinds] = {};
    for (int round = 0; round < 3; ++round) {
        initRep();
        for (int n = 0; n < 150; ++n) {
            // Operands over overlapping variable sets.
            const std::vector<int> va = oracle::random_vars(r, 1 + static_cast<int>(r.below(7)));
            const std::vector<int> vb = oracle::random_vars(r, 1 + static_cast<int>(r.below(7)));
            const std::vector<int> vars = oracle::union_vars(va, vb);
            const table ta = oracle::random_table(r, static_cast<int>(va.size()));
            const table tb = oracle::random_table(r, static_cast<int>(vb.size()));
            const bdd f = from_table(ta, va), g = from_table(tb, vb);
            const table both = oracle::map_table(oracle::widen(ta, va, vars), oracle::widen(tb, vb, vars),
                                                 [](bool x, bool y) { return x && y; });
            for (int step = 0; step < 8; ++step) {
                const int t = pick_threshold(r, vars);
                const bool swap = r.below(2) == 0;
                if (!IS_TERMINAL(f) && !IS_TERMINAL(g) && f != g) ++seen[classify(t, f, g)];
                const bdd got = swap ? restricted_glb(t, g, f) : restricted_glb(t, f, g);
                ASSERT_EQ(got, from_table(oracle::exists_above(both, vars, t), vars))
                    << "t=" << t << " f=" << show(ta) << " g=" << show(tb) << " step " << step;
                ASSERT_EQ(got, restrictThresh(t, glb(f, g))) << "t=" << t;
            }
        }
        check_store();
    }
    // The sequences must have gone through every branch of the rule.
    for (int k = 0; k < kinds; ++k) EXPECT_GT(seen[k], 20) << "branch " << k;
}

TEST(RestrictedGlb, SmallerThresholdReusesTheEntryAndLargerReplacesIt) {
    initRep();
    // f = x1 <-> (x4 ∧ x6), g = x2 ∨ x6 ∨ ¬x4: distinct nodes that share variables.
    const bdd x1 = variableRep(1), x2 = variableRep(2), x4 = variableRep(4), x6 = variableRep(6);
    const bdd f = ite(x1, glb(x4, x6), implies(glb(x4, x6), 0));
    const bdd g = lub(lub(x2, x6), implies(x4, 0));
    const bdd lo = std::min(f, g), hi = std::max(f, g);
    const auto& entry = rglb_computed_cache.probe({lo, hi});
    const rglb_result& e = entry.result;

    const bdd at5 = restricted_glb(5, f, g);
    ASSERT_TRUE(entry.holds({lo, hi}));
    EXPECT_EQ(e.threshold, 5);
    EXPECT_EQ(e.result, at5);

    const bdd at3 = restricted_glb(3, g, f);
    EXPECT_EQ(at3, restrictThresh(3, at5));
    EXPECT_EQ(at3, restrictThresh(3, glb(f, g)));
    EXPECT_EQ(e.threshold, 5) << "a smaller threshold must not replace the entry";
    EXPECT_EQ(e.result, at5);

    const bdd at7 = restricted_glb(7, f, g);
    EXPECT_EQ(at7, glb(f, g));
    EXPECT_EQ(e.threshold, 7);
    EXPECT_EQ(e.result, at7);
    check_store();
}

// The per-call memos stamp entries with an epoch; when the epoch wraps, every older stamp
// must go, or an entry of an earlier call would match the first call after the wrap.
TEST(Memos, EpochWrapForgetsEveryOlderEntry) {
    initRep();
    const bdd x3 = make_node(3, 1, 0);
    memo_epoch = 0;
    ASSERT_EQ(restrict(3, x3), 1u);  // remembered at epoch 1: x3 -> true
    memo_epoch = UINT32_MAX;
    EXPECT_EQ(restrict(4, x3), x3);  // epoch 1 again, after the wrap

    // A pair's result holds only for the store it was made in: after bdd_start the same two
    // references name other functions.
    initRep();
    const bdd a = make_node(3, 1, 0), b = make_node(4, 1, 0);
    pair_epoch = 0;
    ASSERT_EQ(exists_glb(a, b), 1);  // remembered at epoch 1
    initRep();
    const bdd c = make_node(5, 1, 0), d = make_node(5, 0, 1);
    ASSERT_TRUE(c == a && d == b) << "the store hands out its records in the same order";
    pair_epoch = UINT32_MAX;
    EXPECT_EQ(exists_glb(c, d), 0);
    check_store();
}

// restricted_glb asks several satisfiability questions below its threshold; they share one
// pair memo, so one call starts one epoch.
TEST(Memos, OneRestrictedGlbCallIsOneEpoch) {
    initRep();
    const bdd f = ite(make_node(1, 1, 0), make_node(5, 1, 0), make_node(6, 1, 0));
    const bdd g = ite(make_node(1, 1, 0), make_node(6, 1, 0), make_node(5, 0, 1));
    const std::uint32_t before = pair_epoch;
    EXPECT_EQ(restricted_glb(-1, f, g), 1u);
    EXPECT_EQ(pair_epoch, before + 1);
}

}  // namespace
}  // namespace bdds
