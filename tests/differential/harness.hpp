// The differential harness: a population of functions held twice, by the store and by BuDDy,
// random operations applied to both, and an exact comparison of every result by a memoised
// parallel walk of the two graphs (with the identity order, equal functions have isomorphic
// reduced graphs, so the walk must pair nodes one to one). Predicates are called through their
// stubs in the embedded host, as a Prolog program calls them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "differential/peer.hpp"
#include "oracle/oracle.hpp"
#include "store/store.hpp"

namespace bdds::differential {

struct both {
    bdd ours;
    peer::fn theirs;
};

// Empty when the store's graph of `ours` is isomorphic to BuDDy's graph of `theirs`, else why not.
std::string compare(bdd ours, peer::fn theirs);
std::vector<int> support_of(bdd f);  // ascending
int size_of(bdd f);                  // nodes reachable from f
double satcount_of(bdd f);           // over the 128 variables

// BuDDy's image of f under a rename map: variables above max, and those whose target is -1,
// quantified away; every other variable x of f becomes target(x), simultaneously.
peer::fn expected_rename(peer::fn f, int max, const std::function<int(int)>& target);
// ∃ of every variable above t (for any int t).
peer::fn expected_restrict_above(peer::fn f, int t);
std::vector<int> vars_above(int t);

// A predicate call through its stub. Arguments are integers, lists or compound terms of
// integers, any term given as text, or the output variable; the outcome and the integer bound
// to the output (or the error term, written canonically) come back.
struct arg {
    enum kind { integer, list, compound, text, out } k;
    std::int64_t value = 0;
    std::vector<std::int64_t> items;  // list elements or compound arguments
    std::string tail_or_name;         // the list's tail ("[]" when empty) or the functor's name
};
arg int_arg(std::int64_t v);
arg list_arg(std::vector<std::int64_t> items, std::string tail = "[]");
arg term_arg(std::string name, std::vector<std::int64_t> args);
arg out_arg();
struct call_answer {
    enum { success, failure, error } outcome;
    std::int64_t result = 0;
    std::string error_term;  // written canonically
};
call_answer call(const std::string& name, const std::vector<arg>& args);

// One random sequence at one width: its population, its randomness and its figures.
class engine {
public:
    engine(std::uint64_t seed, int sequence, int width);

    oracle::rng r;
    const std::uint64_t seed;
    const int sequence;
    const int width;  // variables 0..width-1 are used
    long operations = 0;
    int largest = 0;  // nodes of the largest result compared
    int mismatches = 0;

    std::uint64_t below(std::uint64_t n) { return r.below(n); }
    bool chance(int percent) { return static_cast<int>(r.below(100)) < percent; }
    int random_var() { return static_cast<int>(r.below(static_cast<std::uint64_t>(width))); }
    // k distinct variables of 0..width-1, ascending.
    std::vector<int> random_set(int k);
    both variable(int v);
    both random_small();  // a few clauses of a few literals, joined by ∧ and ∨
    // A member of the population; `max_support` bounds its variables where a renaming out of
    // order could otherwise blow it up exponentially.
    both pick();
    both pick_with_support_at_most(int max_support);

    // Compares one result and, when it is of a useful size, lets it join the population.
    void check(const std::string& what, bdd ours, peer::fn theirs);
    // The same for a predicate's answer, which must be a success binding the result.
    void check_call(const std::string& what, const call_answer& a, peer::fn theirs);
    void check_value(const std::string& what, std::int64_t ours, std::int64_t theirs);
    void check_text(const std::string& what, const std::string& ours, const std::string& expected);

private:
    std::vector<both> population_;
    void admit(const both& b, int size);
    std::string where(const std::string& what) const;
};

// The operation families; each entry applies one random operation to both engines and checks.
struct operation {
    const char* name;
    int weight;
    void (*run)(engine&);
};
extern const std::vector<operation> connective_operations;
extern const std::vector<operation> projection_operations;
extern const std::vector<operation> renaming_operations;
extern const std::vector<operation> iff_entailment_operations;

std::string show_list(const std::vector<int>& v);

}  // namespace bdds::differential
