// Bi-implications and entailment against BuDDy: iff_conj_array and its testing and thresholded
// forms, bdd_iff/3 with lists in any order, abstract_unify and abstract_exit against
// ∃(above t). f ∧ B, var_entailed and bdd_entailed/3 (any variable number) against f ⇒ v, and
// vars_entailed against the 128 single questions.
#include <algorithm>

#include "differential/harness.hpp"
#include "projection/projection.hpp"

namespace bdds::differential {
namespace {

// An empty list gives true, so expected_iff with nothing left on the right side reduces to v
// itself.
peer::fn conjunction_of(const std::vector<int>& vars) {
    peer::fn f = peer::constant(true);
    for (int v : vars) f = peer::conj(f, peer::var(v));
    return f;
}

// v <-> the conjunction of the listed variables other than v.
peer::fn expected_iff(int v, const std::vector<int>& vars) {
    // Dropping v changes the function: v <-> (v and B) would mean just v -> B, while the expected
    // value is v <-> B. A list holding v alone gives v.
    std::vector<int> rest;
    for (int x : vars)
        if (x != v) rest.push_back(x);
    return peer::biimp(peer::var(v), conjunction_of(rest));
}

// An ascending array of variables, around v or not, now and then holding v itself.
std::vector<int> ascending(engine& e, int v, bool may_hold_v) {
    std::vector<int> vars = e.random_set(static_cast<int>(e.below(10)));
    // The random set may contain v, so it is removed first; otherwise v could appear where the
    // caller excluded it, or twice after the push below.
    vars.erase(std::remove(vars.begin(), vars.end(), v), vars.end());
    if (may_hold_v && e.chance(30)) {
        vars.push_back(v);
        std::sort(vars.begin(), vars.end());
    }
    return vars;
}

// f entails v when f -> v is a tautology. A number outside the store's range is entailed by false
// alone, and this must be settled before peer::var, where 128 would name a scratch variable.
bool entails(peer::fn f, int v) {
    if (v < 0 || v >= MAXVAR) return peer::equal(f, peer::constant(false));
    return peer::equal(peer::imp(f, peer::var(v)), peer::constant(true));
}

int some_variable(engine& e, bdd f) {
    const std::vector<int> vars = support_of(f);
    // Variables of f are favoured because a random one is often absent from f and then gives
    // little chance of entailment.
    if (!vars.empty() && e.chance(70)) return vars[e.below(vars.size())];
    if (e.chance(90)) return e.random_var();
    // The last entry is the smallest int, written as a difference because 2147483648 does not fit
    // an int.
    static const int outside[] = {-1, 128, 1000, -2147483647 - 1};
    return outside[e.below(4)];
}

int some_threshold(engine& e) {
    // Yields -1 to width inclusive: with width 8, -1 puts every variable above the threshold,
    // while 7 and 8 put none of the used ones there.
    return static_cast<int>(e.below(static_cast<std::uint64_t>(e.width) + 2)) - 1;
}

// Every entry draws its operands from the engine, computes the store's answer and BuDDy's
// separately, and hands both to a check method. The text passed along names the operands for the
// failure report.
const std::vector<operation> table = {
    {"iff_conj_array", 4,
     [](engine& e) {
         const int v = e.random_var();
         const std::vector<int> vars = ascending(e, v, true);
         e.check("iff_conj_array(" + std::to_string(v) + ", " + show_list(vars) + ")",
                 iff_conj_array(v, static_cast<int>(vars.size()), vars.data()), expected_iff(v, vars));
     }},
    {"testing_iff_conj_array", 1,
     [](engine& e) {
         const int v = e.random_var();
         // Here v is kept out of the array, unlike in the other array operations.
         const std::vector<int> vars = ascending(e, v, false);
         e.check("testing_iff_conj_array(" + std::to_string(v) + ", " + show_list(vars) + ")",
                 testing_iff_conj_array(v, static_cast<int>(vars.size()), vars.data()),
                 expected_iff(v, vars));
     }},
    {"restricted_iff_conj_array", 2,
     [](engine& e) {
         const int v = e.random_var(), t = some_threshold(e);
         const std::vector<int> vars = ascending(e, v, true);
         // Variables above t are dropped from the list, which differs from quantifying them. For v
         // = 3, variables 1 and 5 and t = 4 the expected value is 3 <-> 1, whereas quantifying 5
         // out of 3 <-> (1 and 5) would give 3 -> 1. When v itself is above t, the expectation is
         // true.
         std::vector<int> kept;
         for (int x : vars)
             if (x <= t) kept.push_back(x);
         e.check("restricted_iff_conj_array(" + std::to_string(v) + ", " + show_list(vars) + ", " +
                     std::to_string(t) + ")",
                 restricted_iff_conj_array(v, static_cast<int>(vars.size()), vars.data(), t),
                 v > t ? peer::constant(true) : expected_iff(v, kept));
     }},
    {"bdd_iff", 3,
     [](engine& e) {
         const int v = e.random_var();
         std::vector<int> vars = ascending(e, v, true);
         // The length is fixed before copies are appended, so each original element is duplicated
         // at most once and the copies are not considered again.
         const std::size_t n = vars.size();
         for (std::size_t i = 0; i < n; ++i)
             if (e.chance(20)) vars.push_back(vars[i]);
         // A shuffle by swapping from the end. The expected value needs no adjustment, because
         // conjunction ignores order and repetition.
         for (std::size_t i = vars.size(); i > 1; --i) std::swap(vars[i - 1], vars[e.below(i)]);
         const call_answer a =
             call("bdd_iff",
                  {int_arg(v), list_arg(std::vector<std::int64_t>(vars.begin(), vars.end())), out_arg()});
         e.check_call("bdd_iff(" + std::to_string(v) + ", " + show_list(vars) + ")", a,
                      expected_iff(v, vars));
     }},
    {"abstract_unify", 4,
     [](engine& e) {
         const both f = e.pick();
         // The mask folds numbers outside the range back into it, -1 to 127, 128 to 0 and 1000 to
         // 104, so the array function gets a variable it can index.
         const int v = some_variable(e, f.ours) & (MAXVAR - 1), t = some_threshold(e);
         const std::vector<int> vars = ascending(e, v, true);
         e.check("abstract_unify(f, " + std::to_string(v) + ", " + show_list(vars) + ", " +
                     std::to_string(t) + ")",
                 abstract_unify(f.ours, v, static_cast<int>(vars.size()), vars.data(), t),
                 peer::and_exist(f.theirs, expected_iff(v, vars), vars_above(t)));
     }},
    {"abstract_exit", 4,
     [](engine& e) {
         const both f = e.pick(), g = e.pick();
         const int t = some_threshold(e);
         // An order-preserving map (a shift with its overflow projected) keeps g's size in hand.
         const int k = static_cast<int>(e.below(65)) - 32;
         std::int32_t map[MAXVAR];
         // With k = 30 variable 97 moves to 127, while 98 would move to 128 and is marked -1, to
         // be quantified away.
         for (int x = 0; x < MAXVAR; ++x) map[x] = x + k >= 0 && x + k < MAXVAR ? x + k : -1;
         // Mostly the whole map is in force; otherwise the variables of g above max are projected
         // whatever the map says.
         const int max = e.chance(80) ? MAXVAR - 1 : e.random_var();
         const peer::fn renamed = expected_rename(g.theirs, max, [&](int x) { return map[x]; });
         e.check("abstract_exit(f, g, shift " + std::to_string(k) + ", max " + std::to_string(max) + ", " +
                     std::to_string(t) + ")",
                 abstract_exit(f.ours, g.ours, max, map, t),
                 peer::and_exist(f.theirs, renamed, vars_above(t)));
     }},
    {"var_entailed", 3,
     [](engine& e) {
         const both f = e.pick();
         const int v = some_variable(e, f.ours);
         e.check_value("var_entailed(f, " + std::to_string(v) + ")", var_entailed(f.ours, v),
                       entails(f.theirs, v));
     }},
    {"bdd_entailed", 2,
     [](engine& e) {
         const both f = e.pick();
         const int v = some_variable(e, f.ours);
         const call_answer a = call("bdd_entailed", {int_arg(f.ours), int_arg(v), out_arg()});
         // A call that fails or raises an error becomes -1, which equals neither 0 nor 1 and
         // therefore shows up as a mismatch.
         e.check_value("bdd_entailed(f, " + std::to_string(v) + ")",
                       a.outcome == call_answer::success ? a.result : -1, entails(f.theirs, v));
     }},
    {"vars_entailed", 2,
     [](engine& e) {
         both f = e.pick();
         // False entails every variable, a case the population seldom offers because admit does
         // not store constant results.
         if (e.chance(10)) f = {0, peer::constant(false)};
         const bitset s = vars_entailed(f.ours);
         // Both sets are written out as lists of numbers, so a failure shows which variables
         // differ and not just that some do.
         std::string ours, theirs;
         for (int v = 0; v < MAXVAR; ++v) {
             if (bitset_member(s, v)) ours += std::to_string(v) + " ";
             if (entails(f.theirs, v)) theirs += std::to_string(v) + " ";
         }
         e.check_text("vars_entailed(f)", ours, theirs);
     }},
};

}  // namespace

// The table has internal linkage, which lets other files reuse its name; this copy is the one the
// header declares. Within one file initialisation follows the order of definition, so the table is
// filled before it is copied.
const std::vector<operation> iff_entailment_operations = table;

}  // namespace bdds::differential
