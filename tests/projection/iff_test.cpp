// Bi-implication conjunctions: the node shapes built by hand, the node count of one pass,
// random arrays against the truth table of v <-> ∧ array, the thresholded form, and
// abstract_unify / abstract_exit against the projected conjunction of truth tables.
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
// make_node takes the then-branch before the else-branch, so (0, 1) is true exactly when v is
// false.
bdd nx(int v) { return make_node(v, 0, 1); }
// Taking the vector by value allows braced lists at the call and gives data() a writable pointer.
bdd iff(int v, std::vector<std::int32_t> a) {
    return iff_conj_array(v, static_cast<int>(a.size()), a.data());
}

// Expected shapes are built in the same store as the results, so equal references mean the very
// same node.
TEST(IffConjArray, NodeShapes) {
    initRep();
    struct row {
        const char* shape;
        bdd got, want;
    } rows[] = {
        {"no elements: the variable", iff(4, {}), x(4)},
        {"only v listed: the variable", iff(3, {3}), x(3)},
        //      1
        //     / \.
        //    3   ¬5        (then-edges to the left)
        //   / \.
        //  5   ¬5
        {"(5, [1, 3])", iff(5, {1, 3}), make_node(1, make_node(3, x(5), nx(5)), nx(5))},
        //      2
        //     / \.
        //    5   5         the conjunction chain and its negation
        //   / \  / \.
        //  7   0 7  1
        {"(2, [5, 7])", iff(2, {5, 7}),
         make_node(2, make_node(5, make_node(7, 1, 0), 0), make_node(5, make_node(7, 0, 1), 1))},
        {"(3, [1, 3, 5]): v is left out", iff(3, {1, 3, 5}),
         make_node(1, make_node(3, make_node(5, 1, 0), make_node(5, 0, 1)), nx(3))},
        {"only smaller elements", iff(9, {0, 127 - 120}), make_node(0, make_node(7, x(9), nx(9)), nx(9))},
        {"the last variable", iff(126, {127}), make_node(126, x(127), nx(127))},
    };
    for (const row& c : rows) EXPECT_EQ(c.got, c.want) << c.shape;
    check_store();
}

// U is the elements above v, L those below it. The chain for U and its negation take |U| nodes
// each and v takes one; a non-empty L adds a node per element and the ¬v node their else-edges
// share. For v = 4 and [0, 4, 8, 9] that is 2 + 2 + 1 + 1 + 1 = 7; the listed 4 costs nothing.
TEST(IffConjArray, MakesOneNodePerStepInAFreshStore) {
    struct row {
        int v;
        std::vector<std::int32_t> a;
        int nodes;  // 2|U| + 1, plus |L| + 1 when L is not empty
    } rows[] = {{4, {}, 1}, {4, {4}, 1}, {4, {9, 10, 11}, 7}, {4, {0, 2}, 4}, {4, {0, 4, 8, 9}, 7}};
    for (const row& c : rows) {
        // nodes_in_use covers the whole store, so leftovers of the previous row would spoil the
        // count.
        initRep();
        iff(c.v, c.a);
        EXPECT_EQ(nodes_in_use(), c.nodes) << "v=" << c.v << " with " << c.a.size() << " elements";
    }
}

TEST(IffConjArray, EqualsTheTableOfTheBiImplication) {
    oracle::seeded_rng r(33001);
    initRep();
    for (int n = 0; n < 400; ++n) {
        const std::vector<int> vars = oracle::random_vars(r, 1 + static_cast<int>(r.below(12)));
        const int v = vars[r.below(vars.size())];
        std::vector<std::int32_t> a;  // a strictly ascending subset, v in it or not
        // Filtering vars in order keeps the array ascending; v itself survives one time in three.
        for (int e : vars)
            if (r.below(3) != 0 && (e != v || r.below(2) == 0)) a.push_back(e);
        const int k = static_cast<int>(a.size());
        const std::vector<int> elems(a.begin(), a.end());
        const bdd want = from_table(oracle::iff_table(v, elems, vars), vars);
        ASSERT_EQ(iff_conj_array(v, k, a.data()), want) << "v=" << v << " n=" << k;
        ASSERT_EQ(testing_iff_conj_array(v, k, a.data()), want) << "v=" << v << " n=" << k;

        const int t = r.below(4) == 0 ? -1 : vars[r.below(vars.size())];
        std::vector<int> kept;
        // Elements above t are dropped as if they were true, which is not quantification: with v =
        // 2, array [1, 7] and t = 4 the result is x2 <-> x1, whereas quantifying x7 would leave
        // only x2 -> x1. When v itself lies above t the result is true, since some value of v
        // satisfies the equivalence.
        for (int e : elems)
            if (e <= t) kept.push_back(e);
        const bdd restricted = v > t ? 1 : from_table(oracle::iff_table(v, kept, vars), vars);
        ASSERT_EQ(restricted_iff_conj_array(v, k, a.data(), t), restricted) << "v=" << v << " t=" << t;
    }
    check_store();
}

TEST(IffConjArray, RestrictedEdgeCases) {
    initRep();
    // b lies wholly above t = 4, so its conjunction is empty, hence true, and x2 <-> true is x2.
    std::int32_t a[4] = {1, 3, 7, 9}, b[2] = {7, 9};
    EXPECT_EQ(restricted_iff_conj_array(6, 4, a, 4), 1);
    EXPECT_EQ(restricted_iff_conj_array(2, 4, a, 4), iff(2, {1, 3}));
    EXPECT_EQ(restricted_iff_conj_array(2, 2, b, 4), x(2));
    check_store();
}

#if defined(BDDS_ASSERTIONS)
// Elements are read from the last to the first, each compared with the one read before: [7, 5]
// passes at 5 and fails at 7. Equal neighbours break both order tests, so the expected != text
// also pins that test as the first to run.
TEST(IffConjArrayDeathTest, OrderTestsStopTheProcessWithTheirOwnText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(iff(2, {7, 5}), "\\(vi\\) < prev");
    EXPECT_DEATH(iff(2, {5, 5}), "\\(vi\\) != prev");
    EXPECT_DEATH(iff(9, {4, 1}), "\\(vi\\) < prev");  // the lower loop
    EXPECT_DEATH(iff(2, {128}), "\\(vi\\) != prev");  // prev starts at 128
    // The one-sided forms demand that the named branch be a terminal or start strictly after the
    // tested variable; 3 comes before 5, and 5 does not come after itself.
    EXPECT_DEATH(ite_var_g(5, x(3), 1), "IS_TERMINAL\\(g\\) \\|\\| f < g->value");
    EXPECT_DEATH(ite_var_h(5, 1, x(5)), "IS_TERMINAL\\(h\\) \\|\\| f < h->value");
}
#endif

TEST(AbstractUnify, EqualsTheProjectedConjunctionWithTheBiImplication) {
    oracle::seeded_rng r(33002);
    initRep();
    for (int n = 0; n < 300; ++n) {
        const std::vector<int> vars = oracle::random_vars(r, 1 + static_cast<int>(r.below(11)));
        const table tf = oracle::random_table(r, static_cast<int>(vars.size()));
        const bdd f = r.below(10) == 0 ? static_cast<bdd>(r.below(2)) : from_table(tf, vars);
        // f may be a constant unrelated to tf, so its table is rebuilt from f itself; a tf that
        // happens to be constant gives the same table again. The reference keeps the temporary
        // alive for the iteration.
        const table& ft = IS_TERMINAL(f) ? table(tf.size(), f == 1) : tf;
        const int v = vars[r.below(vars.size())];
        std::vector<std::int32_t> a;
        for (int e : vars)
            if (r.below(2) == 0) a.push_back(e);
        // With -1 every variable is quantified and only satisfiability remains; 127 quantifies
        // none; otherwise the cut falls at one of the variables.
        const int t = r.below(5) == 0 ? -1 : r.below(5) == 0 ? 127 : vars[r.below(vars.size())];
        const table both = oracle::map_table(ft, oracle::iff_table(v, {a.begin(), a.end()}, vars),
                                             [](bool p, bool q) { return p && q; });
        ASSERT_EQ(abstract_unify(f, v, static_cast<int>(a.size()), a.data(), t),
                  from_table(oracle::exists_above(both, vars, t), vars))
            << "f=" << show(ft) << " v=" << v << " t=" << t;
    }
    check_store();
}

TEST(AbstractExit, EqualsTheProjectedConjunctionWithTheRenamedFunction) {
    oracle::seeded_rng r(33003);
    initRep();
    for (int n = 0; n < 300; ++n) {
        const std::vector<int> vf = oracle::random_vars(r, 1 + static_cast<int>(r.below(6)));
        const std::vector<int> vg = oracle::random_vars(r, 1 + static_cast<int>(r.below(8)));
        const table tf = oracle::random_table(r, static_cast<int>(vf.size()));
        const table tg = oracle::random_table(r, static_cast<int>(vg.size()));
        const bdd f = from_table(tf, vf), g = from_table(tg, vg);
        // Targets partly among f's variables, so the renamed g and f interact.
        const std::vector<int> targets = oracle::union_vars(vf, oracle::random_vars(r, 3));
        const int max = r.below(3) == 0 ? vg[r.below(vg.size())] : 127;
        // Entries the call must not read stay far outside the variables: those of variables g does
        // not list, and those above max, which are projected out without a target.
        std::vector<int> map(MAXVAR, 1 << 20);
        for (int v : vg)
            if (v <= max)
                map[static_cast<std::size_t>(v)] = r.below(5) == 0 ? -1 : targets[r.below(targets.size())];
        const oracle::function_table renamed = oracle::rename_table(tg, vg, max, map);
        // Both tables are widened to this common list so that equal row numbers mean equal
        // assignments before they are combined.
        const std::vector<int> all = oracle::union_vars(vf, renamed.vars);
        const int t = r.below(5) == 0 ? -1 : all[r.below(all.size())];
        const table both =
            oracle::map_table(oracle::widen(tf, vf, all), oracle::widen(renamed.t, renamed.vars, all),
                              [](bool p, bool q) { return p && q; });
        ASSERT_EQ(abstract_exit(f, g, max, map.data(), t),
                  from_table(oracle::exists_above(both, all, t), all))
            << "f=" << show(tf) << " g=" << show(tg) << " t=" << t;
    }
    check_store();
}

TEST(AbstractUnify, EdgeCases) {
    initRep();
    std::int32_t a[3] = {1, 4, 6}, one[1] = {2};
    std::int32_t map[3] = {-1, 8, 3};
    // Thresholding f at 3 frees x8, so the then-branch becomes true and x1 ∨ ¬x3 remains. In the
    // last row g = 1 tests no variable, so map has no effect.
    const bdd f = ite(x(1), x(8), nx(3));
    struct row {
        const char* law;
        bdd got, want;
    } rows[] = {
        {"with true and threshold 127: the bi-implication", abstract_unify(1, 5, 3, a, 127),
         iff(5, {1, 4, 6})},
        {"threshold -1 with false", abstract_unify(0, 5, 3, a, -1), 0},
        {"threshold -1 with a contradiction", abstract_unify(glb(x(5), nx(2)), 5, 1, one, -1), 0},
        {"threshold -1 with a consistent f", abstract_unify(glb(x(5), x(2)), 5, 1, one, -1), 1},
        {"exit with true is thresholding", abstract_exit(f, 1, 2, map, 3), restrictThresh(3, f)},
    };
    for (const row& c : rows) EXPECT_EQ(c.got, c.want) << c.law;
    check_store();
}

}  // namespace
}  // namespace bdds
