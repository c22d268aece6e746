// Renaming against BuDDy's replace (one-to-one maps) and substitution (merging maps):
// renameArray with permutations, shifts, merges and -1 entries under any bound (entries for
// variables the function lacks are poison, so reading one would trip make_node's checks),
// reverseRenameArray, bdd_tagging/2, bdd_rename_apart/4, bdd_rename/3 and bdd_reverse_rename/3
// through their stubs with their errors, and ite_var with its one-sided forms.
#include <algorithm>
#include <numeric>

#include "differential/harness.hpp"
#include "projection/projection.hpp"

namespace bdds::differential {
namespace {

// Far above any valid variable number. The tests write it wherever the library has no business
// looking, so a stray read yields an impossible variable instead of a plausible wrong answer.
constexpr std::int32_t kPoison = 1 << 20;
constexpr int kOutOfOrderSupport = 14;  // a map out of order may blow a function up exponentially

bool in(const std::vector<int>& vars, int v) { return std::find(vars.begin(), vars.end(), v) != vars.end(); }

// The culprit is the number a variable would have been mapped to, not the variable itself: moving
// x3 by 200 names 203.
std::string error_text(const char* predicate, std::int64_t culprit) {
    return "error(domain_error(bdd_variable," + std::to_string(culprit) + "),context(" + predicate + ",_))";
}

std::string answer_text(const call_answer& a) {
    return a.outcome == call_answer::error     ? a.error_term
           : a.outcome == call_answer::success ? "success"
                                               : "false.";
}

// One map of each kind, over every variable; the caller poisons what f does not test.
void random_map(engine& e, std::int32_t map[MAXVAR], const char*& kind) {
    switch (e.below(4)) {
        case 0: {
            kind = "permutation";
            std::iota(map, map + MAXVAR, 0);
            // Fisher-Yates shuffle from the top down: slot i - 1 is swapped with a slot at or
            // below it, so the map stays one to one.
            for (int i = MAXVAR; i > 1; --i)
                std::swap(map[i - 1], map[e.below(static_cast<std::uint64_t>(i))]);
            break;
        }
        case 1: {
            kind = "shift";
            // The shift runs from -64 to 64. A target that leaves the range becomes -1, so with k
            // = 1 the variable MAXVAR - 1 is projected out instead of renamed.
            const int k = static_cast<int>(e.below(129)) - 64;
            for (int x = 0; x < MAXVAR; ++x) map[x] = x + k >= 0 && x + k < MAXVAR ? x + k : -1;
            break;
        }
        case 2: {
            kind = "merge";
            // So few targets for MAXVAR variables force several variables onto one.
            const std::vector<int> targets = e.random_set(1 + static_cast<int>(e.below(3)));
            for (int x = 0; x < MAXVAR; ++x) map[x] = targets[e.below(targets.size())];
            break;
        }
        default: {
            kind = "random targets and -1";
            for (int x = 0; x < MAXVAR; ++x)
                map[x] = e.chance(30) ? -1 : static_cast<std::int32_t>(e.below(MAXVAR));
            break;
        }
    }
}

void rename_array(engine& e) {
    const both f = e.pick_with_support_at_most(kOutOfOrderSupport);
    std::int32_t map[MAXVAR];
    const char* kind;
    random_map(e, map, kind);
    const std::vector<int> vars = support_of(f.ours);
    // The bound can be as low as -1, which puts even variable 0 above it.
    const int max = e.chance(70) ? MAXVAR - 1 : static_cast<int>(e.below(MAXVAR + 1)) - 1;
    std::int32_t given[MAXVAR];
    // Only the library gets the poisoned copy; the oracle reads the untouched map, so its lookup
    // is valid for whichever variable it asks about.
    for (int x = 0; x < MAXVAR; ++x) given[x] = in(vars, x) ? map[x] : kPoison;
    e.check(std::string("renameArray, ") + kind + " map, max " + std::to_string(max),
            renameArray(f.ours, max, given), expected_rename(f.theirs, max, [&](int x) { return map[x]; }));
}

void reverse_rename_array(engine& e) {
    const both f = e.pick_with_support_at_most(kOutOfOrderSupport);
    const std::vector<int> vars = support_of(f.ours);
    const int n = static_cast<int>(e.below(24));
    std::vector<std::int32_t> list(static_cast<std::size_t>(n) + 1, kPoison);  // list[0] is never read
    // Drawing mostly from the support makes the list hit variables f really tests, and drawing
    // with repetition produces the duplicates that position has to settle.
    for (int i = 1; i <= n; ++i)
        list[static_cast<std::size_t>(i)] = !vars.empty() && e.chance(70)
                                                ? vars[e.below(vars.size())]
                                                : static_cast<std::int32_t>(e.below(MAXVAR));
    // Inverts the list: with entries 5, 9, 5 at places 1 to 3, variable 5 goes to 3, variable 9 to
    // 2, and a variable not listed to -1.
    auto position = [&](int x) {
        int p = -1;
        for (int i = 1; i <= n; ++i)
            if (list[static_cast<std::size_t>(i)] == x) p = i;  // the later position wins
        return p;
    };
    // The oracle's bound is MAXVAR - 1, not n: n limits places in the list, while f may test any
    // variable.
    e.check("reverseRenameArray, n " + std::to_string(n), reverseRenameArray(f.ours, n, list.data()),
            expected_rename(f.theirs, MAXVAR - 1, position));
}

void tagging(engine& e) {
    both f = e.pick();
    // Both sides are conjoined with x64 so that they still denote the same function.
    if (e.chance(15)) f = {glb(f.ours, variableRep(64)), peer::conj(f.theirs, peer::var(64))};
    const call_answer a = call("bdd_tagging", {int_arg(f.ours), out_arg()});
    // The support decides, not the draw above: f may have tested x64 already, and the conjunction
    // may have collapsed to false, which tests nothing. x64 would move to 128, one past the last
    // variable.
    if (in(support_of(f.ours), 64))
        return e.check_text("bdd_tagging of a function of x64", answer_text(a),
                            error_text("bdd_tagging/2", 128));
    // With x64 ruled out, the highest variable moved is 63, which lands on 127.
    e.check_call("bdd_tagging", a, expected_rename(f.theirs, 64, [](int x) { return x + 64; }));
}

void rename_apart(engine& e) {
    const both f = e.pick();
    static const std::int64_t wide_n[] = {-1, -2147483647 - 1, 150, 2147483647};
    const std::int64_t n = e.chance(85) ? static_cast<std::int64_t>(e.below(MAXVAR)) : wide_n[e.below(4)];
    const std::vector<int> vars = support_of(f.ours);
    // Relies on support_of listing variables in ascending order. The offset drawn next runs from
    // -lowest - 1 to MAXVAR - 1 - highest. With MAXVAR 128 and a support from 3 to 10 that is -4
    // to 117, so 3 goes no lower than -1 and 10 no higher than 127.
    const int lowest = vars.empty() ? 0 : vars.front(), highest = vars.empty() ? 0 : vars.back();
    // Mostly an offset that keeps every variable in range, sometimes one that does not.
    std::int64_t offset =
        static_cast<std::int64_t>(e.below(static_cast<std::uint64_t>(MAXVAR - highest + lowest + 1))) -
        lowest - 1;
    if (e.chance(10)) offset = static_cast<std::int64_t>(e.below(400)) - 200;
    // Clips the large values of n to the last variable; a negative n stays negative and leaves no
    // variable within the bound.
    const int max = static_cast<int>(std::min<std::int64_t>(n, MAXVAR - 1));
    const call_answer a = call("bdd_rename_apart", {int_arg(f.ours), int_arg(n), int_arg(offset), out_arg()});
    const std::string what = "bdd_rename_apart(f, " + std::to_string(n) + ", " + std::to_string(offset) + ")";
    // The first offending variable in ascending order supplies the culprit. A target of -1 is no
    // error, and variables above max are not checked.
    for (int x : vars)
        if (x <= max && (x + offset < -1 || x + offset >= MAXVAR))
            return e.check_text(what, answer_text(a), error_text("bdd_rename_apart/4", x + offset));
    e.check_call(what, a,
                 expected_rename(f.theirs, max, [&](int x) { return static_cast<int>(x + offset); }));
}

void rename_term(engine& e) {
    const both f = e.pick_with_support_at_most(kOutOfOrderSupport);
    std::int32_t map[MAXVAR];
    const char* kind;
    random_map(e, map, kind);
    const std::vector<int> vars = support_of(f.ours);
    const int n = e.chance(80) ? static_cast<int>(e.below(MAXVAR)) : MAXVAR + static_cast<int>(e.below(100));
    std::vector<std::int64_t> args;
    // The term's arguments count from 1, so variable i is described by args[i - 1].
    for (int i = 1; i <= n; ++i)
        args.push_back(i < MAXVAR ? (in(vars, i) ? map[i] : kPoison) : e.random_var());
    // The bad entry is -2 or MAXVAR + 3, both outside the accepted -1 to MAXVAR - 1. If the chosen
    // variable is 0 or above n it has no entry, and the call remains valid.
    int bad = -1;
    if (!vars.empty() && e.chance(8)) {
        bad = vars[e.below(vars.size())];
        if (bad >= 1 && bad <= n) args[static_cast<std::size_t>(bad - 1)] = e.chance(50) ? -2 : MAXVAR + 3;
    }
    const call_answer a = call("bdd_rename", {int_arg(f.ours), term_arg("m", args), out_arg()});
    const std::string what = std::string("bdd_rename, ") + kind + " map of " + std::to_string(n);
    // Looks at the arguments themselves rather than at bad, so a bad choice that changed nothing
    // expects no error.
    for (int x : vars)
        if (x >= 1 && x <= n && args[static_cast<std::size_t>(x - 1)] != -1 &&
            (args[static_cast<std::size_t>(x - 1)] < 0 || args[static_cast<std::size_t>(x - 1)] >= MAXVAR))
            return e.check_text(what, answer_text(a),
                                error_text("bdd_rename/3", args[static_cast<std::size_t>(x - 1)]));
    // A term map describes variables 1..n: variable 0 is projected out.
    e.check_call(what, a, expected_rename(f.theirs, n, [&](int x) {
                     // The case for 0 also keeps x - 1 from indexing before the start of args.
                     return x == 0 ? -1 : static_cast<int>(args[static_cast<std::size_t>(x - 1)]);
                 }));
}

void reverse_rename_term(engine& e) {
    const both f = e.pick_with_support_at_most(kOutOfOrderSupport);
    const std::vector<int> vars = support_of(f.ours);
    // The long lists reach places of MAXVAR and more, which cannot serve as variables and so
    // provoke the domain error.
    const int n = e.chance(85) ? static_cast<int>(e.below(30)) : MAXVAR + static_cast<int>(e.below(40));
    std::vector<std::int64_t> list;
    for (int i = 1; i <= n; ++i)
        list.push_back(!vars.empty() && e.chance(60) ? vars[e.below(vars.size())] : e.random_var());
    std::vector<int> position(MAXVAR, -1);
    // Later places overwrite earlier ones, so a variable listed at 10 and again at 130 ends at 130
    // and is an error despite its valid first place.
    for (int i = 1; i <= n; ++i)
        position[static_cast<std::size_t>(list[static_cast<std::size_t>(i - 1)])] = i;
    const call_answer a = call("bdd_reverse_rename", {int_arg(f.ours), term_arg("m", list), out_arg()});
    const std::string what = "bdd_reverse_rename, map of " + std::to_string(n);
    for (int x : vars)
        if (position[static_cast<std::size_t>(x)] >= MAXVAR)
            return e.check_text(what, answer_text(a),
                                error_text("bdd_reverse_rename/3", position[static_cast<std::size_t>(x)]));
    e.check_call(what, a, expected_rename(f.theirs, MAXVAR - 1, [&](int x) {
                     return position[static_cast<std::size_t>(x)];
                 }));
}

// A terminal counts as lying below every variable, so a constant branch puts no limit on v.
int top_of(bdd f) { return IS_TERMINAL(f) ? MAXVAR : node_at(f).value; }

// ite_var and its one-sided forms: (v ∧ g) ∨ (¬v ∧ h); a one-sided form gets a v above its branch.
void ite_var_form(engine& e, int form) {
    const both g = e.pick(), h = e.pick();
    const int below_top = form == 1 ? top_of(g.ours) : form == 2 ? top_of(h.ours) : MAXVAR;
    // A branch that starts with variable 0 leaves no room for a v above it, and the draw below
    // would have an empty range.
    if (below_top == 0) return;
    // With a top variable of 5, v is 0 to 4; the sequence's width caps it as well.
    const int v = static_cast<int>(e.below(static_cast<std::uint64_t>(std::min(below_top, e.width))));
    const bdd ours = form == 1   ? ite_var_g(v, g.ours, h.ours)
                     : form == 2 ? ite_var_h(v, g.ours, h.ours)
                                 : ite_var(v, g.ours, h.ours);
    static const char* names[] = {"ite_var", "ite_var_g", "ite_var_h"};
    // One expected value serves all three forms, since they differ only in what they require of
    // their branches.
    e.check(std::string(names[form]) + "(" + std::to_string(v) + ", g, h)", ours,
            peer::ite(peer::var(v), g.theirs, h.theirs));
}

// The numbers are relative weights, which the sequence runner subtracts in turn from its draw: a
// draw 7 into this table passes renameArray's 6 and falls to reverseRenameArray.
const std::vector<operation> table = {
    {"renameArray", 6, rename_array},
    {"reverseRenameArray", 3, reverse_rename_array},
    {"bdd_tagging", 3, tagging},
    {"bdd_rename_apart", 4, rename_apart},
    {"bdd_rename", 4, rename_term},
    {"bdd_reverse_rename", 2, reverse_rename_term},
    {"ite_var", 3, [](engine& e) { ite_var_form(e, 0); }},
    {"ite_var_g", 1, [](engine& e) { ite_var_form(e, 1); }},
    {"ite_var_h", 1, [](engine& e) { ite_var_form(e, 2); }},
};

}  // namespace

// Must stay below table in this file: initialisation follows the order of definition, and a copy
// taken earlier would be empty.
const std::vector<operation> renaming_operations = table;

}  // namespace bdds::differential
