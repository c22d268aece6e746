// Projection against BuDDy's existential quantification: restrict and bdd_restrict_var/3 for one
// variable (any number, in the function or not), restrictThresh and bdd_restrict/3 for every
// variable above a threshold, restricted_glb and exists_glb, and bdd_proj_onto_exists/3 onto a
// list that may repeat variables, name variables the function lacks or 128..254, or end
// improperly.
#include <algorithm>

#include "differential/harness.hpp"
#include "projection/projection.hpp"

namespace bdds::differential {
namespace {

// Mostly a variable of f, sometimes any variable or a number outside 0..127.
int some_variable(engine& e, const both& f) {
    const std::vector<int> vars = support_of(f.ours);
    // Variables of f are favoured because projecting one that f lacks leaves f unchanged.
    if (!vars.empty() && e.chance(70)) return vars[e.below(vars.size())];
    if (e.chance(85)) return e.random_var();
    // The list takes numbers on both sides of the range, including the two extreme ints, which
    // exposes arithmetic that overflows near them.
    static const int outside[] = {-1, -7, 128, 200, -2147483647 - 1, 2147483647};
    return outside[e.below(6)];
}

// Mostly inside the function's range of variables, sometimes beyond either end.
int some_threshold(engine& e) {
    // Yields -1 to width - 1: with width 8, -1 projects every variable away and 7 leaves the
    // function as it is.
    if (e.chance(90)) return static_cast<int>(e.below(static_cast<std::uint64_t>(e.width) + 1)) - 1;
    static const int outside[] = {-2, -1000, 127, 128, 5000, 2147483647};
    return outside[e.below(6)];
}

// A number outside the store's range expects f unchanged, expressed as quantification over the
// empty set. It must not reach BuDDy, where a negative variable is an error and aborts the run.
peer::fn exist_one(const both& f, int v) {
    return v >= 0 && v < MAXVAR ? peer::exist(f.theirs, {v}) : peer::exist(f.theirs, {});
}

// Stub and direct call of one operation share the same expected value, so a difference in just one
// of them points to the argument handling or to the projection itself.
const std::vector<operation> table = {
    {"restrict", 4,
     [](engine& e) {
         const both f = e.pick();
         const int v = some_variable(e, f);
         e.check("restrict(" + std::to_string(v) + ", f)", restrict(v, f.ours), exist_one(f, v));
     }},
    {"bdd_restrict_var", 2,
     [](engine& e) {
         const both f = e.pick();
         const int v = some_variable(e, f);
         const call_answer a = call("bdd_restrict_var", {int_arg(v), int_arg(f.ours), out_arg()});
         e.check_call("bdd_restrict_var(" + std::to_string(v) + ", f)", a, exist_one(f, v));
     }},
    {"restrictThresh", 4,
     [](engine& e) {
         const both f = e.pick();
         const int t = some_threshold(e);
         e.check("restrictThresh(" + std::to_string(t) + ", f)", restrictThresh(t, f.ours),
                 expected_restrict_above(f.theirs, t));
     }},
    {"bdd_restrict", 2,
     [](engine& e) {
         const both f = e.pick();
         const int t = some_threshold(e);
         // Node numbers travel to the stub as plain integers, with the threshold first.
         const call_answer a = call("bdd_restrict", {int_arg(t), int_arg(f.ours), out_arg()});
         e.check_call("bdd_restrict(" + std::to_string(t) + ", f)", a, expected_restrict_above(f.theirs, t));
     }},
    {"restricted_glb", 5,
     [](engine& e) {
         const both f = e.pick(), g = e.pick();
         const int t = some_threshold(e);
         // BuDDy conjoins and quantifies in one step; f and g may be the same member of the
         // population.
         e.check("restricted_glb(" + std::to_string(t) + ", f, g)", restricted_glb(t, f.ours, g.ours),
                 peer::and_exist(f.theirs, g.theirs, vars_above(t)));
     }},
    {"exists_glb", 3,
     [](engine& e) {
         const both f = e.pick(), g = e.pick();
         // The conjunction is satisfiable exactly when it is not false, and the result is compared
         // as 0 or 1.
         const bool sat = !peer::equal(peer::conj(f.theirs, g.theirs), peer::constant(false));
         e.check_value("exists_glb(f, g)", exists_glb(f.ours, g.ours), sat);
     }},
    {"bdd_proj_onto_exists", 4,
     [](engine& e) {
         const both f = e.pick();
         const std::vector<int> vars = support_of(f.ours);
         std::vector<std::int64_t> list;
         for (int v : vars)
             if (e.chance(50)) list.push_back(v);
         // Adds up to two variables of any kind, which f may lack or the list may already hold.
         for (int k = static_cast<int>(e.below(3)); k > 0; --k) list.push_back(e.random_var());
         // Adds a number from 128 to 254, which no function of the store depends on, so the
         // expected result is unaffected.
         if (e.chance(20)) list.push_back(128 + static_cast<int>(e.below(127)));
         if (!list.empty() && e.chance(20)) list.push_back(list[e.below(list.size())]);
         // Shuffles the list, so the predicate cannot count on ascending order.
         for (std::size_t i = list.size(); i > 1; --i) std::swap(list[i - 1], list[e.below(i)]);
         const std::string tail = e.chance(15) ? "_" : "[]";
         std::vector<int> gone;
         // Just variables of f missing from the list need quantifying. For f over 1, 4 and 6 and
         // the list 6, 130, 1, 6 that leaves 4; repeats, foreign numbers and an unbound tail make
         // no difference.
         for (int v : vars)
             if (std::find(list.begin(), list.end(), v) == list.end()) gone.push_back(v);
         const call_answer a =
             call("bdd_proj_onto_exists", {int_arg(f.ours), list_arg(list, tail), out_arg()});
         e.check_call(
             "bdd_proj_onto_exists(f, " + show_list(std::vector<int>(list.begin(), list.end())) + ")", a,
             peer::exist(f.theirs, gone));
     }},
};

}  // namespace

// Copied after the table above is filled, but code that runs during another file's static
// initialisation may still find it empty.
const std::vector<operation> projection_operations = table;

}  // namespace bdds::differential
