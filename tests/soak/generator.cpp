// The soak's queries. Valid ones hold their results to laws (commutativity, absorption, a
// renaming undone by the renamed conjunction, projection of a conjunction, ...) through ==, so
// they answer `true.` whatever references the store hands out; invalid ones are answered with
// the exact error term of the host's error table.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "host/predicates.hpp"
#include "soak/soak.hpp"

namespace soak {
namespace {

// Numbers are joined by bare commas with no spaces. An empty vector gives an empty string, so "["
// + join(v) + "]" is still the valid list [].
std::string join(const std::vector<long long>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

// The formal term is pasted in as text, so callers must spell the culprit the way the shell prints
// it. The second argument of context stays `_` in the expected line.
std::string error(const std::string& formal, const std::string& predicate) {
    return "ERROR: error(" + formal + ",context(" + predicate + ",_))\n";
}

// Adds the full stop and newline to the goals, so callers leave them off, while `expected` must
// bring its own newline. `count` has to equal the number of goals in the text, because the soak
// adds these counts up to end a cycle. Variables are named with a leading underscore where the
// answer is a plain `true.`; names such as X or M appear with their bindings in the expected
// answer.
query make(std::string goals, int count, std::string expected = "true.\n", bool invalid = false) {
    return {goals + ".\n", std::move(expected), count, invalid};
}

// The predicates with an integer or text argument in, whose modes are the stub's own
// (kPredicates: b live function, i integer, s file name, l/m term, o output).
struct predicate {
    const char* name;
    // One letter per argument, so the length of the string is also the arity.
    const char* modes;
};
// Must accept only predicates that have a mode bad_argument() can spoil, since that function draws
// one of those positions with below() and a count of zero would divide by zero.
constexpr bool reads_integer_or_text(const bdds::predicate& p) {
    for (const char* m = p.modes; *m != '\0'; ++m)
        if (*m == bdds::kModeBdd || *m == bdds::kModeInt || *m == bdds::kModeText) return true;
    return false;
}
// Built in two passes at compile time: the array's size has to be a constant, so the first pass
// only counts matches and the second fills exactly that many entries with the same test.
constexpr auto kIntegerPredicates = [] {
    constexpr int n = [] {
        int k = 0;
        for (const bdds::predicate& p : bdds::kPredicates) k += reads_integer_or_text(p);
        return k;
    }();
    std::array<predicate, n> r{};
    int k = 0;
    for (const bdds::predicate& p : bdds::kPredicates)
        if (reads_integer_or_text(p)) r[k++] = {p.name, p.modes};
    return r;
}();

}  // namespace

// Returns a number in 0..n-1 and needs n > 0 because of the final remainder. Every call moves the
// state by one fixed step, so the script depends on the seed and on the order of the draws; adding
// or removing a draw changes everything generated after it.
std::uint64_t generator::below(std::uint64_t n) {
    s_ += 0x9E3779B97F4A7C15ull;  // splitmix64
    std::uint64_t z = s_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) % n;
}

// Growth queries are not drawn here; the soak's main loop asks for them separately, at set places
// in each cycle.
query generator::next() { return chance(45) ? invalid() : valid(); }

// 65536 is 1 << 16: the pool number sits above the low 16 bits, so this is pool 1, record 0. The
// answer holds only if nothing has made a node since the bdd_start.
query generator::restart() {
    // The first node after a restart is the first record of the first pool.
    return {"bdd_start, bdd_variable(0, X).\n", "X = 65536.\n", 2, false};
}

query generator::growth() {
    // f = ∨ (x(o+i) ∧ x(o+i+64)), built from the last pair up: 2^k nodes, the upper half
    // remembering which pairs have begun. Projecting every variable leaves 1; no variable is entailed.
    const int k = small_growth_ ? 6 + static_cast<int>(below(3)) : 14 + static_cast<int>(below(4));
    // Keeps the highest variable, o + (k - 1) + 64, within 127. With k = 17, o is at most 47, and
    // 47 + 16 + 64 = 127.
    const int o = static_cast<int>(below(static_cast<std::uint64_t>(64 - k + 1)));
    // The constant false is the empty disjunction that starts the chain. Each round then sets _Fi
    // to _Ci ∨ _F(i+1), so _F0 is the whole function.
    std::string g = "bdd_false(_F" + std::to_string(k) + ")";
    int goals = 1;
    for (int i = k - 1; i >= 0; --i) {
        const std::string n = std::to_string(i);
        g += ", bdd_variable(" + std::to_string(o + i) + ", _A" + n + "), bdd_variable(" +
             std::to_string(o + i + 64) + ", _B" + n + "), bdd_and(_A" + n + ", _B" + n + ", _C" + n +
             "), bdd_or(_C" + n + ", _F" + std::to_string(i + 1) + ", _F" + n + ")";
        goals += 4;
    }
    // Threshold -1 lies below every variable, so all are projected away and a satisfiable function
    // must give 1. Variable o is not entailed because another pair can make f true without it. The
    // goals add up to 1 + 4k + 2, for example 27 for k = 6.
    g += ", bdd_restrict(-1, _F0, 1), bdd_entailed(_F0, " + std::to_string(o) + ", 0)";
    return make(g, goals + 2);
}

query generator::valid() {
    // The two draws may give the same variable, so each law below must either hold for a == b or
    // treat that case apart.
    const int a = var(), b = var();
    const std::string A = std::to_string(a), B = std::to_string(b);
    const int lo = std::min(a, b), hi = std::max(a, b);
    // below(18) yields 0..17, so the default branch is reached only through the explicit 18.
    switch (chance(2) ? 18 : below(18)) {  // a restart clears 5 MB of caches: now and then
        case 0:                            // conjunction commutes; (a ∧ b) ∨ a = a
            // Both laws also hold when a == b, where the conjunction is simply a.
            return make(
                "bdd_variable(" + A + ", _A), bdd_variable(" + B +
                    ", _B), bdd_and(_A, _B, _C), bdd_and(_B, _A, _D), _C == _D, bdd_or(_C, _A, _E), _E == _A",
                7);
        case 1:  // a -> a = 1, 0 -> a = 1, a ∧ ¬a = 0, a ∨ ¬a = 1
            // Constants written in the output position make the goal fail unless the result is
            // exactly that constant. _N, made as a -> 0, serves as the negation of a.
            return make("bdd_variable(" + A +
                            ", _A), bdd_implies(_A, _A, 1), bdd_implies(0, _A, 1), bdd_implies(_A, 0, _N), "
                            "bdd_and(_A, _N, 0), bdd_or(_A, _N, 1)",
                        6);
        case 2: {  // a list is a set: any order, repeats and an improper tail give one conjunction
            std::vector<long long> l, m;
            for (int n = 1 + static_cast<int>(below(chance(10) ? 128 : 12)); n > 0; --n) l.push_back(var());
            // m starts with all of l and gains only repeats of its elements, so it stays the same
            // set. It stops at 255 elements because a list of 256 is answered with max_arity, as
            // bad_list_or_term() expects.
            m = l;
            while (m.size() < 255 && chance(30)) m.push_back(l[below(l.size())]);
            // A Fisher-Yates shuffle: position i - 1 is swapped with one drawn from 0..i-1, itself
            // included.
            for (std::size_t i = m.size(); i > 1; --i) std::swap(m[i - 1], m[below(i)]);
            const char* tails[] = {"", " | foo", " | _"};
            // The last goal holds because l[0] is one of the conjuncts; l always has at least one
            // element, so the index is valid.
            return make("bdd_and_list([" + join(l) + "], _F), bdd_and_list([" + join(m) + tails[below(3)] +
                            "], _G), _F == _G, bdd_entailed(_F, " + std::to_string(l[0]) + ", 1)",
                        4);
        }
        case 3: {  // bdd_iff takes its list as a set too; ∃v. v <-> c = 1
            std::vector<long long> l, m;
            // The list may be empty. Its conjunction is then 1, the equivalence is just the
            // variable a, and projecting a away still gives 1.
            for (int n = static_cast<int>(below(10)); n > 0; --n) l.push_back(var());
            // With a in its own list the function is a <-> (a ∧ c). Setting a to false satisfies
            // it whatever c is, so the projection is still 1.
            if (chance(20)) l.push_back(a);
            m = l;
            std::reverse(m.begin(), m.end());
            // Repeats an element to show that duplicates do not matter; an empty list has none to
            // repeat.
            if (!l.empty()) m.push_back(l[0]);
            return make("bdd_iff(" + A + ", [" + join(l) + "], _F), bdd_iff(" + A + ", [" + join(m) +
                            "], _G), _F == _G, bdd_restrict_var(" + A + ", _F, 1)",
                        4);
        }
        case 4: {  // a term map renames variables 1..n
            // Positions satisfy 1 <= x < y <= n <= 127. At the extreme x = 126, below(1) is 0 and
            // y is 127, so neither this draw nor the one for n ever asks for below(0).
            const int x = 1 + static_cast<int>(below(126)),
                      y = x + 1 + static_cast<int>(below(static_cast<std::uint64_t>(127 - x)));
            const int n = y + static_cast<int>(below(static_cast<std::uint64_t>(128 - y)));
            const int tx = var();
            int ty = var();
            // Keeps the two targets distinct, wrapping 127 to 0. tx may be above ty, so the
            // renaming can also reverse the variables' order.
            if (ty == tx) ty = (tx + 1) % 128;
            std::vector<long long> args;
            // Only positions x and y matter to _F. The others get anything from -1 to 127, even a
            // repeat of tx or ty, and must have no effect on the result.
            for (int i = 1; i <= n; ++i)
                args.push_back(i == x ? tx : i == y ? ty : static_cast<int>(below(129)) - 1);
            return make("bdd_and_list([" + std::to_string(x) + ", " + std::to_string(y) +
                            "], _F), bdd_rename(_F, m(" + join(args) + "), _G), bdd_and_list([" +
                            std::to_string(tx) + ", " + std::to_string(ty) + "], _H), _G == _H",
                        4);
        }
        case 5: {  // the inverse map: the variable at position i becomes i
            const int n = 2 + static_cast<int>(below(40));
            const int i = 1 + static_cast<int>(below(static_cast<std::uint64_t>(n)));
            int j = 1 + static_cast<int>(below(static_cast<std::uint64_t>(n)));
            // Moves j to the next position, or to 1 when i is the last one. n is at least 2, so
            // the new j always differs from i.
            if (j == i) j = i == n ? 1 : i + 1;
            std::vector<long long> list;
            for (int p = 1; p <= n; ++p) {
                // Filler entries are redrawn until they differ from a and b. A second occurrence
                // would give the same variable two positions and leave the expected answer
                // ambiguous.
                int v = var();
                while (v == a || v == b) v = var();
                list.push_back(p == i ? lo : p == j ? hi : v);
            }
            // When a == b the loop has put the same variable at both i and j. Overwriting position
            // j leaves position i as the only one that names it.
            if (a == b) list[static_cast<std::size_t>(j - 1)] = (lo + 1) % 128;
            if (a == b)
                return make("bdd_variable(" + A + ", _F), bdd_reverse_rename(_F, m(" + join(list) +
                                "), _G), bdd_variable(" + std::to_string(i) + ", _H), _G == _H",
                            4);
            // lo sits at i and hi at j, and i may be greater than j, so the inverse map can swap
            // the order of the two variables.
            return make("bdd_and_list([" + std::to_string(lo) + ", " + std::to_string(hi) +
                            "], _F), bdd_reverse_rename(_F, m(" + join(list) + "), _G), bdd_and_list([" +
                            std::to_string(i) + ", " + std::to_string(j) + "], _H), _G == _H",
                        4);
        }
        case 6: {  // tagging adds 64
            // Reducing modulo 64 keeps the tagged number within 127: a = 100 becomes 36, which is
            // tagged back to 100.
            const int x = a % 64, y = b % 64;
            return make("bdd_and_list([" + std::to_string(x) + ", " + std::to_string(y) +
                            "], _F), bdd_tagging(_F, _G), bdd_and_list([" + std::to_string(x + 64) + ", " +
                            std::to_string(y + 64) + "], _H), _G == _H",
                        4);
        }
        case 7: {  // renaming apart adds an offset up to a bound
            // The bound is at least hi, so both variables are shifted.
            const int n = hi + static_cast<int>(below(static_cast<std::uint64_t>(128 - hi)));
            // The offset ranges over -lo..127-hi, so both targets stay in 0..127. With lo = 10 and
            // hi = 100 it is -10..27, which puts lo at 0 at the lowest and hi at 127 at the
            // highest.
            const int off = static_cast<int>(below(static_cast<std::uint64_t>(127 - hi + lo + 1))) - lo;
            return make("bdd_and_list([" + A + ", " + B + "], _F), bdd_rename_apart(_F, " +
                            std::to_string(n) + ", " + std::to_string(off) + ", _G), bdd_and_list([" +
                            std::to_string(a + off) + ", " + std::to_string(b + off) + "], _H), _G == _H",
                        4);
        }
        case 8: {  // projecting a ∧ b ∧ c onto a list naming a: a (numbers 128..254 keep nothing)
            const int c = var();
            std::vector<long long> keep{a};
            // At most 254 further entries are tried, so with the leading a the list never exceeds
            // 255 elements.
            for (int n = static_cast<int>(below(chance(5) ? 255 : 6)); n > 0; --n) {
                const int v = static_cast<int>(below(255));
                // b and c must stay out of the list, since keeping either would leave it in the
                // projection. If one of them equals a, the leading entry still keeps a.
                if (v != b && v != c) keep.push_back(v);
            }
            return make("bdd_and_list([" + A + ", " + B + ", " + std::to_string(c) +
                            "], _F), bdd_proj_onto_exists(_F, [" + join(keep) + (chance(20) ? " | _" : "") +
                            "], _G), bdd_variable(" + A + ", _H), _G == _H",
                        4);
        }
        case 9:  // a ∧ b is closed under intersection
            // The sets satisfying a ∧ b are those containing both variables, and any intersection
            // of such sets contains both too, so the function must come back unchanged.
            return make("bdd_and_list([" + A + ", " + B + "], _F), bdd_down(_F, _G), _G == _F", 3);
        case 10:  // printing a conjunction: one path
            if (a == b) return make("bdd_variable(" + A + ", _A), bdd_print(_A)", 2, "(" + A + ")\ntrue.\n");
            // The path is printed in ascending variable order whichever way the list was written,
            // hence lo before hi. With a == b there is only one number, which the line above
            // handles.
            return make("bdd_and_list([" + A + ", " + B + "], _F), bdd_print(_F)", 2,
                        "(" + std::to_string(lo) + " " + std::to_string(hi) + ")\ntrue.\n");
        case 11:
            return chance(50) ? make("bdd_print(1)", 1, "TRUE\ntrue.\n")
                              : make("bdd_print(0), nl", 2, "FALSE\ntrue.\n");
        case 12:  // a DOT file in the soak's folder
            // The names run from soak_0.dot to soak_7.dot, the ones main() deletes at the end; a
            // wider range here needs that list extended too.
            return make("bdd_variable(" + A + ", _A), bdd_or(_A, 0, _B), bdd_print_dot('soak_" +
                            std::to_string(below(8)) + ".dot', _B)",
                        3);
        case 13: {  // projecting above a threshold between a and b leaves a
            // With the threshold equal to the variable itself, the variable is kept: only numbers
            // strictly above the threshold go. Returning here also avoids below(0) in the next
            // draw.
            if (lo == hi)
                return make("bdd_variable(" + A + ", _F), bdd_restrict(" + A + ", _F, _G), _G == _F", 3);
            // t lies in lo..hi-1, so lo survives and hi is projected away. For lo = 5 and hi = 9,
            // t is 5..8.
            const int t = lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo)));
            return make("bdd_and_list([" + A + ", " + B + "], _F), bdd_restrict(" + std::to_string(t) +
                            ", _F, _G), bdd_variable(" + std::to_string(lo) + ", _H), _G == _H",
                        4);
        }
        case 14: {  // a <-> b entails neither; 0 entails everything; any variable number is taken
            // Another variable is needed when a == b, because a <-> a would collapse to the
            // constant 1.
            const int c = a == b ? (a + 1) % 128 : b;
            // 500 and -7 are outside 0..127, yet bdd_entailed answers them rather than raising the
            // domain error that bad_variable() expects from other predicates.
            return make("bdd_iff(" + A + ", [" + std::to_string(c) + "], _F), bdd_entailed(_F, " + A +
                            ", 0), bdd_entailed(_F, 500, 0), bdd_entailed(0, -7, 1)",
                        4);
        }
        case 15:
            return chance(50) ? make("bdd_maximum(M)", 1, "M = 128.\n")
                              : make("bdd_true(T), bdd_false(F), bdd_finish", 3, "T = 1, F = 0.\n");
        case 16:
            // These queries fail without an error: 1 ∧ 1 is not 0, and two different variables
            // cannot both be bound to _X.
            return chance(50) ? make("bdd_and(1, 1, 0)", 1, "false.\n")
                              : make("bdd_variable(" + A + ", _X), bdd_variable(" +
                                         std::to_string((a + 1) % 128) + ", _X)",
                                     2, "false.\n");
        case 17:
            return make("X = f(Y), Y = " + A + ", write(X), nl", 4,
                        "f(" + A + ")\nX = f(" + A + "), Y = " + A + ".\n");
        default: {  // a reference from before a restart is dead, even inside one query
            // _A is 65536, the first node after the first bdd_start. The second one discards it
            // and nothing is created in its place, so the conjunction must reject the old number.
            // The query is marked invalid although valid() made it, which keeps the count of
            // errors right.
            query q = make("bdd_start, bdd_variable(" + A + ", _A), bdd_start, bdd_and(_A, 1, _R)", 4,
                           error("domain_error(bdd,65536)", "bdd_and/3"), true);
            return q;
        }
    }
}

query generator::invalid() {
    query q;
    switch (below(4)) {
        case 0:
            q = bad_argument();
            break;
        case 1:
            q = bad_variable();
            break;
        case 2:
            q = bad_list_or_term();
            break;
        default:
            q = bad_file();
            break;
    }
    // Now and then after valid goals that made nodes: the error still stands alone.
    if (chance(30)) {
        // The prefix uses _P1 to _P3, names the invalid queries do not use; a shared name would
        // tie the goals together and change the error. Nothing is printed for the prefix, so
        // `expected` stays as it is and only the goal count grows.
        q.text = "bdd_variable(" + std::to_string(var()) + ", _P1), bdd_variable(" + std::to_string(var()) +
                 ", _P2), bdd_or(_P1, _P2, _P3), " + q.text;
        q.goals += 3;
    }
    return q;
}

// A bad term at one integer-in argument: after it nothing is looked at.
query generator::bad_argument() {
    const predicate& p = kIntegerPredicates[below(kIntegerPredicates.size())];
    const std::string modes = p.modes;
    std::vector<std::size_t> inputs;
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i] == 'i' || modes[i] == 'b' || modes[i] == 's') inputs.push_back(i);
    // Draws the argument to spoil. List and term arguments are not candidates here;
    // bad_list_or_term() handles those.
    const std::size_t bad = inputs[below(inputs.size())];
    std::string args, culprit, formal;
    const char kind = modes[bad];
    // File names use only the first three cases, because the other two produce numbers that are
    // meaningful only for integer and function arguments.
    switch (below(kind == 's' ? 3 : 5)) {
        case 0:
            culprit = "_";
            formal = "instantiation_error";
            break;
        case 1:
            culprit = kind == 's' ? "3" : "a";
            formal = kind == 's' ? "type_error(atom,3)" : "type_error(integer,a)";
            break;
        case 2:
            culprit = "f(x)";
            formal = kind == 's' ? "type_error(atom,f(x))" : "type_error(integer,f(x))";
            break;
        case 3:  // beyond 32 bits
            // The first two values lie one step outside the 32-bit ranges: 2^32 and -2^31 - 1.
            // They give a type error for function arguments as well as for plain integers.
            culprit = chance(50) ? "4294967296" : chance(50) ? "-2147483649" : "99999999999";
            formal = "type_error(integer," + culprit + ")";
            break;
        default: {  // a number that names no live function (this soak never fills 200 pools)
            // References hold the pool number above the low 16 bits. 0 and 1 are the constants and
            // the first node is 65536, so 2..65535 name nothing. The computed entry uses pools
            // 200..65199, which still fits in 32 bits and so gives a domain error rather than a
            // type error.
            const long long dead[] = {
                2,
                3,
                65535,
                131071,
                -1,
                4294967295LL,
                (static_cast<long long>(200 + below(65000)) << 16) | static_cast<long long>(below(65536)),
                2 + static_cast<long long>(below(65534))};
            // A plain integer is signed: 2^31..2^32-1 do not wrap as they would for a reference.
            const long long wide = chance(50) ? 4294967296LL : 2147483648LL;
            // The draw from `dead` must match its eight entries. Plain integers get up to 999
            // added to 2^31 or 2^32, so they always lie beyond the signed range.
            culprit =
                std::to_string(kind == 'i' ? wide + static_cast<long long>(below(1000)) : dead[below(8)]);
            formal =
                kind == 'i' ? "type_error(integer," + culprit + ")" : "domain_error(bdd," + culprit + ")";
            break;
        }
    }
    // Arguments before the bad one are acceptable and those after it are unbound, so checking out
    // of order would report another error. For modes "bbo" with the second argument spoiled by an
    // atom, the text is (1, a, _) and the error is type_error(integer,a).
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (i) args += ", ";
        if (i == bad) {
            args += culprit;
        } else if (i < bad) {
            args += modes[i] == 'b' ? "1" : modes[i] == 's' ? "'soak_e.dot'" : modes[i] == 'i' ? "3" : "[]";
        } else {
            args += "_";
        }
    }
    const std::string indicator = std::string(p.name) + "/" + std::to_string(modes.size());
    return make(std::string(p.name) + "(" + args + ")", 1, error(formal, indicator), true);
}

query generator::bad_variable() {
    // Every value fits in a signed 32-bit integer, so the error is about the domain and not the
    // type. The draw below must match the nine entries.
    const long long outside[] = {128, 129, 200, 1000, -1, -2, -1000, 2147483647, -2147483647LL - 1};
    const long long n = outside[below(9)];
    const std::string N = std::to_string(n);
    const std::string dom = "domain_error(bdd_variable," + N + ")";
    switch (below(8)) {
        case 0:
            return make("bdd_variable(" + N + ", _X)", 1, error(dom, "bdd_variable/2"), true);
        case 1:
            return make("bdd_iff(" + N + ", [1], _R)", 1, error(dom, "bdd_iff/3"), true);
        case 2:
            return make("bdd_iff(1, [2, " + N + "], _R)", 1, error(dom, "bdd_iff/3"), true);
        case 3:
            return make("bdd_and_list([1, " + N + ", 3], _R)", 1, error(dom, "bdd_and_list/2"), true);
        case 4: {
            // a is 0..63 and can be tagged, while 64 becomes 128, so 128 is the number the error
            // must name.
            const int a = var() % 64;
            return make("bdd_and_list([" + std::to_string(a) + ", 64], _F), bdd_tagging(_F, _R)", 2,
                        error("domain_error(bdd_variable,128)", "bdd_tagging/2"), true);
        }
        case 5: {  // the target of the lowest variable that leaves -1..127
            const int v = var();
            // The target v + off is either 128..227 or -101..-2. It is never -1, which is not an
            // error here.
            const long long off = chance(50) ? 128 - v + static_cast<long long>(below(100))
                                             : -v - 2 - static_cast<long long>(below(100));
            // The bound is never below v, so the variable really is shifted; it may itself exceed
            // 127.
            const long long max = v + static_cast<long long>(below(static_cast<std::uint64_t>(200)));
            return make(
                "bdd_variable(" + std::to_string(v) + ", _X), bdd_rename_apart(_X, " + std::to_string(max) +
                    ", " + std::to_string(off) + ", _R)",
                2, error("domain_error(bdd_variable," + std::to_string(v + off) + ")", "bdd_rename_apart/4"),
                true);
        }
        case 6:
            // -1 is an accepted entry in a map for bdd_rename, so only smaller numbers are tried
            // there. The inverse map below also takes -1 as a bad entry.
            if (n < -1)
                return make("bdd_and_list([1, 2], _F), bdd_rename(_F, f(3, " + N + "), _R)", 2,
                            error(dom, "bdd_rename/3"), true);
            return make("bdd_and_list([1, 2], _F), bdd_reverse_rename(_F, m(1, " + N + "), _R)", 2,
                        error(dom, "bdd_reverse_rename/3"), true);
        default: {
            // Projection lists tolerate 128..254, as valid() relies on, so a bad number must be at
            // least 255 or negative. -5 stands in when n is not negative.
            const long long p = chance(50) ? 255 + static_cast<long long>(below(1000)) : n < 0 ? n : -5;
            return make(
                std::string(chance(50) ? "bdd_proj_onto_exists(1"
                                       : "bdd_and_list([1, 2], _F), bdd_proj_onto_exists(_F") +
                    ", [3, " + std::to_string(p) + "], _R)",
                2, error("domain_error(bdd_variable," + std::to_string(p) + ")", "bdd_proj_onto_exists/3"),
                true);
        }
    }
}

query generator::bad_list_or_term() {
    const std::string too_long = "representation_error(max_arity)";
    std::vector<long long> l;
    switch (below(8)) {
        case 0:
            // 256 is the shortest list that is refused; one of 255 is still accepted in valid().
            for (int n = 256 + static_cast<int>(below(100)); n > 0; --n) l.push_back(var());
            return make("bdd_and_list([" + join(l) + "], _R)", 1, error(too_long, "bdd_and_list/2"), true);
        case 1:
            for (int n = 256 + static_cast<int>(below(100)); n > 0; --n) l.push_back(var());
            return make("bdd_iff(0, [" + join(l) + "], _R)", 1, error(too_long, "bdd_iff/3"), true);
        case 2:
            // Maps reach their limit one earlier than lists: 255 arguments are already too many.
            // For the inverse map -1 is also a bad entry, so the expected answer requires the
            // length to be reported before the entries.
            for (int n = 255 + static_cast<int>(below(50)); n > 0; --n) l.push_back(-1);
            return chance(50) ? make("bdd_variable(3, _X), bdd_rename(_X, m(" + join(l) + "), _R)", 2,
                                     error(too_long, "bdd_rename/3"), true)
                              : make("bdd_variable(3, _X), bdd_reverse_rename(_X, m(" + join(l) + "), _R)", 2,
                                     error(too_long, "bdd_reverse_rename/3"), true);
        case 3:
            // The error names the first bad element; the unbound tail after it is harmless, as the
            // list laws in valid() show.
            return make("bdd_iff(1, [2, a | _], _R)", 1, error("type_error(integer,a)", "bdd_iff/3"), true);
        case 4:
            // An unbound element is an error, unlike an unbound tail, which merely ends the list.
            return make("bdd_and_list([1, _], _R)", 1, error("instantiation_error", "bdd_and_list/2"), true);
        case 5:
            // 2147483648 is 2^31, one more than the largest signed 32-bit integer.
            return make("bdd_and_list([1, 2147483648], _R)", 1,
                        error("type_error(integer,2147483648)", "bdd_and_list/2"), true);
        case 6:
            switch (below(4)) {
                case 0:
                    return make("bdd_and_list([1, 2], _F), bdd_rename(_F, f(a, 3), _R)", 2,
                                error("type_error(integer,a)", "bdd_rename/3"), true);
                case 1:
                    return make("bdd_rename(1, 7, _R)", 1, error("type_error(callable,7)", "bdd_rename/3"),
                                true);
                case 2:
                    return make("bdd_reverse_rename(1, _, _R)", 1,
                                error("instantiation_error", "bdd_reverse_rename/3"), true);
                default:
                    return make("bdd_proj_onto_exists(1, [3, f(x)], _R)", 1,
                                error("type_error(integer,f(x))", "bdd_proj_onto_exists/3"), true);
            }
        default:
            switch (below(3)) {
                case 0:
                    // Unknown procedures and unbound goals carry no context(...) term, so these
                    // three lines are written out in full instead of going through error().
                    return make("foo(1)", 1, "ERROR: error(existence_error(procedure,foo/1),foo/1)\n", true);
                case 1:
                    return make("bdd_and(1, 1)", 1,
                                "ERROR: error(existence_error(procedure,bdd_and/2),bdd_and/2)\n", true);
                default:
                    return make("_G", 1, "ERROR: error(instantiation_error,_)\n", true);
            }
    }
}

// Paths that cannot be opened for writing, even by root: nothing is written.
query generator::bad_file() {
    switch (below(4)) {
        case 0:
            return make("bdd_print_dot('/nonexistent-soak/x.dot', 1)", 1,
                        error("existence_error(source_sink,'/nonexistent-soak/x.dot')", "bdd_print_dot/2"),
                        true);
        case 1:  // a folder, as open/3 reports it
            // The culprit is spelled as the shell writes atoms: / stands without quotes, while the
            // empty atom and paths with letters and slashes keep theirs.
            return make("bdd_print_dot('/', 0)", 1,
                        error("existence_error(source_sink,/)", "bdd_print_dot/2"), true);
        case 2:
            return make("bdd_print_dot('', 1)", 1,
                        error("existence_error(source_sink,'')", "bdd_print_dot/2"), true);
        default:  // a folder that is a plain file
            // Depends on main() having created soak_file.txt as a plain file in the working
            // folder, so the path below it cannot be opened.
            return make("bdd_print_dot('soak_file.txt/x.dot', 1)", 1,
                        error("existence_error(source_sink,'soak_file.txt/x.dot')", "bdd_print_dot/2"), true);
    }
}

}  // namespace soak
