// Renaming against the renamed truth table: random maps that reverse the order, merge
// variables and project some out; ite_var and its one-sided forms against (v ∧ g) ∨ (¬v ∧ h);
// the inverse map, tagging and rename-apart; and the checks that keep bad targets from
// reaching make_node, made before any node exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "oracle/oracle.hpp"
#include "oracle/projection_oracle.hpp"
#include "oracle/seeded.hpp"
#include "projection/projection.hpp"

namespace bdds {
namespace {

using oracle::from_table;
using oracle::show;
using oracle::table;

// Map entries that renameArray must never read: any read would reach make_node's checks.
constexpr int kPoison = 1 << 20;

// f as an ite-free table: variables listed ascending, their table beside them.
struct function {
    std::vector<int> vars;
    // Bit i of an index into the table is the value of vars[i], so k variables need 2^k entries.
    table t;
    // The reference belongs to the store that was current when it was built. After another initRep
    // the same number may name a different function, so a function must not be carried into a new
    // store.
    bdd f;
};
// Draws between 1 and max_vars variables, so max_vars must be at least 1. A random table need not
// depend on all of them, which is why tests that care about the variables f really tests ask
// oracle::support rather than reading vars.
function random_function(oracle::rng& r, int max_vars) {
    function fn;
    fn.vars = oracle::random_vars(r, 1 + static_cast<int>(r.below(static_cast<std::uint64_t>(max_vars))));
    fn.t = oracle::random_table(r, static_cast<int>(fn.vars.size()));
    fn.f = from_table(fn.t, fn.vars);
    return fn;
}

// Turns the oracle's answer into a node of the current store. Equal functions share one reference
// there, so the tests can compare results with plain equality.
bdd expected(const oracle::function_table& ft) { return from_table(ft.t, ft.vars); }

TEST(RenameArray, EqualsTheRenamedTable) {
    oracle::seeded_rng r(32001);
    for (int round = 0; round < 3; ++round) {
        initRep();
        for (int n = 0; n < 300; ++n) {
            const function fn = random_function(r, 12);
            // Few targets, so variables merge; their order is unrelated to the sources'.
            const std::vector<int> targets =
                oracle::random_vars(r, 1 + static_cast<int>(r.below(fn.vars.size() + 1)));
            // In about a third of the cases the bound is one of f's own variables, so those above
            // it are projected out. Otherwise it is 127, 128 or 129, at or past the last variable,
            // and must not be taken for a valid index into the map.
            const int max =
                r.below(3) == 0 ? fn.vars[r.below(fn.vars.size())] : 127 + static_cast<int>(r.below(3));
            std::vector<int> map(MAXVAR, kPoison);
            // Variables of f above max keep the poison, because they are projected out without
            // consulting their entry. About one filled entry in six is -1, which projects out a
            // variable within the bound.
            for (int x : fn.vars)
                if (x <= max)
                    map[static_cast<std::size_t>(x)] =
                        r.below(6) == 0 ? -1 : targets[r.below(targets.size())];
            const bdd got = renameArray(fn.f, max, map.data());
            ASSERT_EQ(got, expected(oracle::rename_table(fn.t, fn.vars, max, map)))
                << "f=" << show(fn.t) << " max=" << max;
        }
        check_store();
    }
}

TEST(IteVar, AllThreeFormsEqualTheIfThenElseTable) {
    oracle::seeded_rng r(32002);
    initRep();
    for (int n = 0; n < 300; ++n) {
        const std::vector<int> vars = oracle::random_vars(r, 1 + static_cast<int>(r.below(10)));
        // v among the variables of the branches, or anywhere else.
        const int v = r.below(2) == 0 ? vars[r.below(vars.size())] : static_cast<int>(r.below(MAXVAR));
        // Both branches are widened to this one variable list, so that their tables line up index
        // for index even when v is not among the branches' own variables.
        const std::vector<int> all = oracle::union_vars(vars, {v});
        std::vector<int> below;  // the variables above v: a branch over them lies wholly below v
        for (int x : vars)
            if (x > v) below.push_back(x);
        // A branch over these variables can test v itself but nothing above it in the order.
        // ite_var then has to take the cofactor of that branch at v instead of using the branch
        // whole.
        const std::vector<int> at_v = oracle::union_vars(below, {v});
        // Branches of every kind: over any variables, wholly below v, or with v on top.
        struct operand {
            std::vector<int> vars;
            table t;
            bdd f;
            bool below_v;
        };
        std::vector<operand> ops;
        // Two operands of each kind let the double loop below pair distinct functions of the same
        // kind. It also pairs each operand with itself, which covers equal branches.
        for (const std::vector<int>* vs :
             std::vector<const std::vector<int>*>{&vars, &vars, &below, &below, &at_v, &at_v}) {
            const table t = oracle::random_table(r, static_cast<int>(vs->size()));
            // The last field compares addresses, not contents: an operand drawn over vars is left
            // unmarked even if its variables all happen to lie below v. The one-sided forms are
            // thus tried just where their precondition holds by construction.
            ops.push_back({*vs, oracle::widen(t, *vs, all), from_table(t, *vs), vs == &below});
        }
        // The position of v in the list gives its index bit. With all = {2, 5, 9} and v = 5 the
        // position is 1 and the bit is 2, so entries 2, 3, 6 and 7 are those where v is true.
        const std::size_t bit = std::size_t{1} << (std::find(all.begin(), all.end(), v) - all.begin());
        for (const operand& g : ops)
            for (const operand& h : ops) {
                table t(g.t.size());
                // Where v is true the entry comes from g, elsewhere from h. If a branch tests v
                // too, its half for the opposite value of v is never picked, just as in (v ∧ g) ∨
                // (¬v ∧ h).
                for (std::size_t i = 0; i < t.size(); ++i) t[i] = (i & bit) != 0 ? g.t[i] : h.t[i];
                const bdd want = from_table(t, all);
                ASSERT_EQ(ite_var(v, g.f, h.f), want)
                    << "v=" << v << " g=" << show(g.t) << " h=" << show(h.t);
                // ite_var_g needs g wholly below v but puts no such demand on h; ite_var_h is the
                // mirror image. Calling either with the wrong branch unrestricted would break its
                // precondition.
                if (g.below_v) {
                    ASSERT_EQ(ite_var_g(v, g.f, h.f), want) << "v=" << v;
                }
                if (h.below_v) {
                    ASSERT_EQ(ite_var_h(v, g.f, h.f), want) << "v=" << v;
                }
            }
    }
    check_store();
}

TEST(ReverseRenameArray, SendsTheVariableAtPositionIToI) {
    oracle::seeded_rng r(32003);
    initRep();
    for (int n = 0; n < 300; ++n) {
        const function fn = random_function(r, 10);
        const int count = static_cast<int>(r.below(10));
        std::vector<std::int32_t> list(static_cast<std::size_t>(count) + 1,
                                       kPoison);  // list[0] is never read
        // A variable that the list does not name keeps -1 and is projected out, the same meaning
        // -1 has in a forward map.
        std::vector<int> inverse(MAXVAR, -1);
        // Stays -1 when count is 0, so the oracle then projects out all variables.
        int max = -1;
        for (int i = 1; i <= count; ++i) {  // repeats happen: the later position wins
            const int x =
                r.below(4) == 0 ? static_cast<int>(r.below(MAXVAR)) : fn.vars[r.below(fn.vars.size())];
            list[static_cast<std::size_t>(i)] = x;
            // Overwriting makes the later position win. The list 7, 4, 7 ends with inverse[7] = 3
            // and inverse[4] = 2, and max is 7.
            inverse[static_cast<std::size_t>(x)] = i;
            max = std::max(max, x);
        }
        ASSERT_EQ(reverseRenameArray(fn.f, count, list.data()),
                  expected(oracle::rename_table(fn.t, fn.vars, max, inverse)))
            << "f=" << show(fn.t) << " n=" << count;
    }
    check_store();
}

TEST(Tagging, MovesEveryVariableUpBy64) {
    oracle::seeded_rng r(32004);
    initRep();
    std::vector<int> map(MAXVAR, kPoison);
    // The bound of tagging is 64 inclusive, so the last entry is 128, which is no variable.
    // Variables above 64 are projected out, and their entries stay poisoned.
    for (int i = 0; i <= 64; ++i) map[static_cast<std::size_t>(i)] = i + 64;
    for (int n = 0; n < 200; ++n) {
        const function fn = random_function(r, 10);
        // Variable 64 would be sent to 128 and the call refused. Skipping on vars is slightly
        // broader than needed, since the table may not depend on 64; the refusal has its own test.
        if (std::find(fn.vars.begin(), fn.vars.end(), 64) != fn.vars.end()) continue;
        ASSERT_EQ(bdd_tagging(fn.f), expected(oracle::rename_table(fn.t, fn.vars, 64, map)))
            << "f=" << show(fn.t);
    }
    check_store();
}

TEST(RenameApart, AddsTheOffsetUpToTheBoundOrRefusesTheTarget) {
    oracle::seeded_rng r(32005);
    initRep();
    int refused = 0, renamed = 0;
    for (int n = 0; n < 400; ++n) {
        const function fn = random_function(r, 8);
        const int bound = static_cast<int>(r.below(150)) - 3;  // up to 146: above 127 acts as 127
        const int offset = static_cast<int>(r.below(80)) - 20;
        std::vector<int> map(MAXVAR, -1);  // the table's other variables do not matter
        std::int64_t culprit = 0;
        bool bad = false;
        // The loop stops at the first bad target, so the culprit is that of the lowest refused
        // variable. If f tests 10, 100 and 120 and the offset is 40, 10 goes to 50 and the culprit
        // is 140, not 160. A target of -1 is legal and projects the variable out: with offset -20,
        // variable 19 passes and 18 is refused.
        for (int x : oracle::support(fn.t, fn.vars))  // the variables f tests, ascending
            if (x <= bound && !bad) {
                map[static_cast<std::size_t>(x)] = x + offset;
                bad = x + offset < -1 || x + offset > 127;
                culprit = x + offset;
            }
        // Taken before either branch runs, so that a refused call can be shown to have left the
        // node count unchanged.
        const int before = nodes_in_use();
        if (bad) {
            ++refused;
            try {
                bdd_rename_apart(fn.f, bound, offset);
                FAIL() << "no error for bound " << bound << " offset " << offset;
            } catch (const input_error& e) {
                EXPECT_EQ(e.fault, input_fault::domain_bdd_variable);
                EXPECT_EQ(e.culprit, culprit);
            }
            EXPECT_EQ(nodes_in_use(), before) << "a refused call made nodes";
        } else {
            ++renamed;
            ASSERT_EQ(bdd_rename_apart(fn.f, bound, offset),
                      expected(oracle::rename_table(fn.t, fn.vars, bound, map)))
                << "f=" << show(fn.t) << " bound=" << bound << " offset=" << offset;
        }
    }
    // Both outcomes must have occurred often enough, or the random draws would leave one branch of
    // the loop barely tested.
    EXPECT_GT(refused, 50);
    EXPECT_GT(renamed, 50);
    check_store();
}

// bdd_rename_apart remembers its results for the store: the same function asked again with
// the same or a neighbouring bound and offset must give the table's answer, fill the map as
// the call would, and a refused call stays refused; after bdd_start the same reference names
// another function.
TEST(RenameApart, RepeatedCallsAndANewStoreGiveTheTablesAnswer) {
    oracle::seeded_rng r(32006);
    initRep();
    std::vector<function> fs;
    for (int n = 0; n < 30; ++n) fs.push_back(random_function(r, 6));
    int refused = 0;
    for (int round = 0; round < 3; ++round)
        for (const function& fn : fs)
            for (int offset : {-1, 0, 1, 120})
                for (int bound : {-1, fn.vars[fn.vars.size() / 2] - 1, fn.vars[fn.vars.size() / 2], 200}) {
                    std::vector<int> map(MAXVAR, -1);
                    bool bad = false;
                    for (int x : oracle::support(fn.t, fn.vars))
                        if (x <= bound) {
                            map[static_cast<std::size_t>(x)] = x + offset;
                            // The upper end alone needs a test here: the smallest possible target
                            // is 0 - 1 = -1, which is allowed.
                            bad = bad || x + offset > 127;
                        }
                    if (bad) {
                        ++refused;
                        EXPECT_THROW(bdd_rename_apart(fn.f, bound, offset), input_error);
                        continue;
                    }
                    ASSERT_EQ(bdd_rename_apart(fn.f, bound, offset),
                              expected(oracle::rename_table(fn.t, fn.vars, bound, map)))
                        << "round " << round << " f=" << show(fn.t) << " bound=" << bound
                        << " offset=" << offset;
                    // rename_mapping must be filled even when the result itself was remembered
                    // from an earlier round. Entries whose target falls outside -1..127 are not
                    // compared; with offset 120 that leaves i = 0..7.
                    for (int i = 0; i <= std::min(bound, MAXVAR - 1); ++i)
                        if (i + offset >= -1 && i + offset <= 127) {
                            ASSERT_EQ(rename_mapping[i], i + offset);
                        }
                }
    EXPECT_GT(refused, 0);

    initRep();
    const bdd x2 = make_node(2, 1, 0), f = make_node(0, x2, 0);  // x0 ∧ x2
    const bdd r1 = bdd_rename_apart(f, 2, 10);  // before the expected nodes: a stale r2 then names one
    ASSERT_EQ(r1, glb(variableRep(10), variableRep(12)));
    initRep();
    const bdd y2 = make_node(2, 1, 0), g = make_node(0, 1, y2);  // x0 ∨ x2
    // The check below means something just when both references coincide; otherwise the second
    // call would ask about a new reference and could not meet the old result.
    ASSERT_TRUE(y2 == x2 && g == f) << "the store hands out its records in the same order";
    const bdd r2 = bdd_rename_apart(g, 2, 10);
    EXPECT_EQ(r2, lub(variableRep(10), variableRep(12)));
    check_store();
}

TEST(RenameApart, RefusesTargetsOutsideTheVariablesWithoutOverflow) {
    initRep();
    const bdd f = glb(variableRep(0), variableRep(100));
    struct row {
        const char* what;
        int n, offset;
        // Variable 0 is met first, so an extreme offset is itself the culprit. For variable 100
        // the sum 100 + INT_MAX does not fit an int, hence the 64-bit type.
        std::int64_t culprit;
    } rows[] = {
        {"largest offset", INT_MAX, INT_MAX, std::int64_t{INT_MAX}},
        {"smallest offset", INT_MAX, INT_MIN, std::int64_t{INT_MIN}},
        {"variable 100 past 127", 127, 28, 128},
        {"variable 0 below -1", 5, -2, -2},
    };
    for (const row& c : rows) {
        const int before = nodes_in_use();
        try {
            bdd_rename_apart(f, c.n, c.offset);
            // ADD_FAILURE lets the remaining rows run, where FAIL would return from the test.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const input_error& e) {
            EXPECT_EQ(e.fault, input_fault::domain_bdd_variable) << c.what;
            EXPECT_EQ(e.culprit, c.culprit) << c.what;
        }
        EXPECT_EQ(nodes_in_use(), before) << c.what;
    }
    // A bound far above 127 renames variables 65..127 too, and a target beyond the
    // variables is fine for a variable f does not test.
    EXPECT_EQ(bdd_rename_apart(f, INT_MAX, 27), glb(variableRep(27), variableRep(127)));
    // Variable 0 would land on -100, but this function tests 100 alone, which goes to 0.
    EXPECT_EQ(bdd_rename_apart(variableRep(100), 200, -100), variableRep(0));
    check_store();
}

TEST(Tagging, RefusesAFunctionOfVariable64) {
    initRep();
    const bdd f = glb(variableRep(3), variableRep(64));
    const int before = nodes_in_use();
    try {
        bdd_tagging(f);
        FAIL() << "no error";
    } catch (const input_error& e) {
        EXPECT_EQ(e.fault, input_fault::domain_bdd_variable);
        // Variable 3 goes to 67 without trouble; 64 + 64 = 128 is the target refused.
        EXPECT_EQ(e.culprit, 128);
    }
    EXPECT_EQ(nodes_in_use(), before);
    check_store();
}

TEST(Rename, EdgeCases) {
    initRep();
    const auto x = [](int v) { return variableRep(v); };
    const auto nx = [](int v) { return make_node(v, 0, 1); };
    // Each array is just long enough for the bound passed with it. merge[0] is poisoned because
    // the functions renamed with it test variables 1 and 2 only; both become 3, so x1 <-> x2 turns
    // into true and x1 ∧ ¬x2 into false.
    std::int32_t reverse[2] = {9, 2}, merge[3] = {kPoison, 3, 3}, drop[2] = {5, -1};
    // Positions count from 1: variable 7 becomes 1 and variable 4 becomes 2.
    std::int32_t list[3] = {kPoison, 7, 4};
    struct row {
        const char* law;
        // The calls run while the array is being built, all in one store, so the references in the
        // rows are still valid when compared afterwards.
        bdd got, want;
    } rows[] = {
        {"tagging x0 ∧ x5", bdd_tagging(glb(x(0), x(5))), glb(x(64), x(69))},
        {"tagging x70 projects it out", bdd_tagging(x(70)), 1},
        {"tagging false", bdd_tagging(0), 0},
        {"rename apart x0 ∧ x2 by 10", bdd_rename_apart(glb(x(0), x(2)), 2, 10), glb(x(10), x(12))},
        {"rename apart drops x3 above the bound", bdd_rename_apart(glb(x(0), x(3)), 2, 10), x(10)},
        {"rename apart by -1 projects x0 out", bdd_rename_apart(glb(x(0), nx(4)), 4, -1), nx(3)},
        {"rename apart below bound 0 makes a node true", bdd_rename_apart(x(0), -1, 5), 1},
        {"a reversing map", renameArray(glb(x(0), nx(1)), 1, reverse), glb(x(9), nx(2))},
        {"a merging map on x1 ∧ x2", renameArray(glb(x(1), x(2)), 2, merge), x(3)},
        {"a merging map on x1 <-> x2", renameArray(ite(x(1), x(2), nx(2)), 2, merge), 1},
        {"a merging map on x1 ∧ ¬x2", renameArray(glb(x(1), nx(2)), 2, merge), 0},
        {"an entry of -1", renameArray(glb(x(0), x(1)), 1, drop), x(5)},
        {"ite_var with equal branches", ite_var(4, x(9), x(9)), x(9)},
        {"ite_var(v, 1, 0) is v", ite_var(4, 1, 0), x(4)},
        {"ite_var(v, 0, 1) is not v", ite_var(4, 0, 1), nx(4)},
        {"reverse rename (7, 4) of x4 ∧ x7", reverseRenameArray(glb(x(4), x(7)), 2, list), glb(x(1), x(2))},
        {"reverse rename (7, 4) of x5", reverseRenameArray(x(5), 2, list), 1},
        {"reverse rename with n = 0", reverseRenameArray(glb(x(4), x(7)), 0, list), 1},
    };
    for (const row& c : rows) EXPECT_EQ(c.got, c.want) << c.law;
    check_store();
}

TEST(Rename, HostChecksFindBadTargetsOfTestedVariablesOnly) {
    initRep();
    const bdd f = glb(variableRep(2), lub(variableRep(5), variableRep(9)));  // tests 2, 5, 9
    std::vector<std::int32_t> map(MAXVAR, kPoison);
    struct row {
        const char* what;
        int max, var, target;
        bool ok;
    } rows[] = {
        {"target 128 of a tested variable", 127, 9, 128, false},
        {"target -2 of a tested variable", 9, 5, -2, false},
        {"target -1", 127, 5, -1, true},
        {"target 127", 127, 9, 127, true},
        {"a bad target above the bound", 8, 9, 500, true},
        {"a bad target of an untested variable", 127, 3, 500, true},
    };
    for (const row& c : rows) {
        // Resets the tested variables to harmless targets, so that the row's own entry is the one
        // thing that can be refused.
        for (int v : {2, 5, 9}) map[static_cast<std::size_t>(v)] = v + 1;
        map[static_cast<std::size_t>(c.var)] = c.target;
        std::int64_t culprit = 0;
        EXPECT_EQ(check_rename_targets(f, c.max, map.data(), culprit), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(culprit, c.target) << c.what;
        }
        // Matters for a row that sets an untested variable, since the loop above rewrites just 2,
        // 5 and 9.
        map[static_cast<std::size_t>(c.var)] = kPoison;
    }

    std::vector<std::int32_t> list(140, 0);
    std::int64_t culprit = 0;
    // A list entry names a source variable, so 128 is refused, and so is -1 below, although -1 is
    // legal as a target. The culprit is the entry itself.
    list[1] = 9, list[2] = 128;
    EXPECT_FALSE(check_reverse_rename(f, 2, list.data(), culprit));
    EXPECT_EQ(culprit, 128);
    list[2] = -1;
    EXPECT_FALSE(check_reverse_rename(f, 2, list.data(), culprit));
    EXPECT_EQ(culprit, -1);
    // Positions past 127 would be bad targets, but f does not test 100, so the list passes.
    for (int i = 1; i < 140; ++i) list[static_cast<std::size_t>(i)] = 100;  // positions name 100 only
    list[1] = 2, list[2] = 5, list[3] = 9;
    EXPECT_TRUE(check_reverse_rename(f, 139, list.data(), culprit));
    // Variable 5 now stands at positions 2 and 130, and the later one wins. The culprit is this
    // time the position, not the entry.
    list[130] = 5;  // variable 5 would become 130
    EXPECT_FALSE(check_reverse_rename(f, 139, list.data(), culprit));
    EXPECT_EQ(culprit, 130);
    check_store();
}

}  // namespace
}  // namespace bdds
