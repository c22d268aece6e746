// Connectives against BuDDy: glb, lub, implies and ite called directly, bdd_and/3, bdd_or/3 and
// bdd_implies/3 through their stubs, and the conjunction of a list of variables (glb_array and
// bdd_and_list/2, whose list is a set: any order, repeats, improper tails).
#include <algorithm>

#include "differential/harness.hpp"
#include "projection/projection.hpp"

namespace bdds::differential {
namespace {

using peer_op = peer::fn (*)(peer::fn, peer::fn);

// Both sides get the same two operands in the same order, which matters for implication, the one
// operation passed here that is not symmetric.
void binary(engine& e, const char* name, bdd (*ours)(bdd, bdd), peer_op theirs) {
    const both f = e.pick(), g = e.pick();
    e.check(name, ours(f.ours, g.ours), theirs(f.theirs, g.theirs));
}

// Our operands travel as plain integers, since a bdd is a 32-bit reference; the third argument
// receives the result.
void binary_predicate(engine& e, const char* name, peer_op theirs) {
    const both f = e.pick(), g = e.pick();
    const call_answer a = call(name, {int_arg(f.ours), int_arg(g.ours), out_arg()});
    e.check_call(std::string(name) + "/3", a, theirs(f.theirs, g.theirs));
}

// A few variables in random order, some of them twice.
std::vector<int> random_bag(engine& e) {
    std::vector<int> vars = e.random_set(static_cast<int>(e.below(9)));
    // Taken before the loop because push_back lengthens vars: an appended copy is never copied
    // again, so each starting element gains at most one repeat.
    const std::size_t n = vars.size();
    for (std::size_t i = 0; i < n; ++i)
        if (e.chance(20)) vars.push_back(vars[i]);
    // A shuffle from the back: with i = 3, vars[2] is swapped with an element at index 0 to 2. A
    // bag of none or one is left as it is.
    for (std::size_t i = vars.size(); i > 1; --i) std::swap(vars[i - 1], vars[e.below(i)]);
    return vars;
}

// An empty bag gives true, matching the 1 that glb_array returns for n <= 0. Repeats and order do
// not change the result.
peer::fn conjunction_of(const std::vector<int>& vars) {
    peer::fn f = peer::constant(true);
    for (int v : vars) f = peer::conj(f, peer::var(v));
    return f;
}

const std::vector<operation> table = {
    {"glb", 6, [](engine& e) { binary(e, "glb", glb, peer::conj); }},
    {"lub", 6, [](engine& e) { binary(e, "lub", lub, peer::disj); }},
    {"implies", 3, [](engine& e) { binary(e, "implies", implies, peer::imp); }},
    {"bdd_and", 3, [](engine& e) { binary_predicate(e, "bdd_and", peer::conj); }},
    {"bdd_or", 3, [](engine& e) { binary_predicate(e, "bdd_or", peer::disj); }},
    {"bdd_implies", 2, [](engine& e) { binary_predicate(e, "bdd_implies", peer::imp); }},
    {"ite", 3,
     [](engine& e) {
         const both f = e.pick(), g = e.pick(), h = e.pick();
         e.check("ite", ite(f.ours, g.ours, h.ours), peer::ite(f.theirs, g.theirs, h.theirs));
     }},
    {"glb_array", 2,
     [](engine& e) {
         std::vector<int> vars = random_bag(e);
         // Computed from the bag before glb_array gets it, as that call sorts vars in place.
         const peer::fn expected = conjunction_of(vars);
         e.check("glb_array(" + show_list(vars) + ")", glb_array(static_cast<int>(vars.size()), vars.data()),
                 expected);
     }},
    {"bdd_and_list", 2,
     [](engine& e) {
         const std::vector<int> vars = random_bag(e);
         // Either a proper list ending in [] or an improper one, ending in an unbound variable or
         // the atom foo.
         const std::string tail = e.chance(20) ? (e.chance(50) ? "_" : "foo") : "[]";
         const call_answer a =
             call("bdd_and_list",
                  {list_arg(std::vector<std::int64_t>(vars.begin(), vars.end()), tail), out_arg()});
         // The expected function depends on the listed variables alone, so an improper tail must
         // give the same conjunction as [].
         e.check_call("bdd_and_list(" + show_list(vars) + " | " + tail + ")", a, conjunction_of(vars));
     }},
};

}  // namespace

// Copied from table, which is defined earlier in this same file and is therefore initialised
// first.
const std::vector<operation> connective_operations = table;

}  // namespace bdds::differential
