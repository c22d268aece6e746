// The term store: unification (with the occurs check), identity, dereferencing through
// chains of bindings, word validity, heap marks, and terms far deeper than any C stack.
#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {
namespace {

class Terms : public ::testing::Test {
protected:
    term_store t;
    // Parses "A = B." and returns the two sides, sharing variables.
    std::pair<word, word> sides(const std::string& text) {
        const read_result r = read_from_string(text, t);
        EXPECT_EQ(r.status, read_result::term) << text << ": " << r.message;
        return {t.arg(r.query, 1), t.arg(r.query, 2)};
    }
};

TEST_F(Terms, UnifyTable) {
    struct row {
        const char* law;
        const char* text;
        bool unifies;
        const char* left_after;  // writeq of the left side afterwards
    };
    const row rows[] = {
        {"bind both ways", "f(X, b) = f(a, Y).", true, "f(a,b)"},
        {"shared variable", "f(X, X) = f(a, Y).", true, "f(a,a)"},
        {"clash through sharing", "f(X, X) = f(a, b).", false, nullptr},
        {"occurs check", "X = f(X).", false, nullptr},
        {"occurs check, deep", "g(X, Y) = g(Y, h([1, X])).", false, nullptr},
        {"variables alias", "f(X, Y, X) = f(Y, Z, 1).", true, "f(1,1,1)"},
        {"integers by value", "f(65536) = f(65536).", true, "f(65536)"},
        {"different integers", "1 = 2.", false, nullptr},
        {"atom against integer", "a = 1.", false, nullptr},
        {"arity differs", "f(a) = f(a, b).", false, nullptr},
        {"name differs", "f(a) = g(a).", false, nullptr},
        {"lists with tails", "[1, 2 | T] = [A, B, 3].", true, "[1,2,3]"},
        {"64-bit integers", "9223372036854775807 = 9223372036854775807.", true, "9223372036854775807"},
    };
    for (const row& r : rows) {
        const heap_mark m = t.mark();
        auto [a, b] = sides(r.text);
        EXPECT_EQ(t.unify(a, b), r.unifies) << r.law;
        if (r.unifies) {
            EXPECT_EQ(format_term(t, a, true), r.left_after) << r.law;
            EXPECT_TRUE(t.identical(a, b)) << r.law;
        }
        t.reset(m);
    }
}

TEST_F(Terms, IdentityNeverBinds) {
    auto [a, b] = sides("f(X, Y) = f(X, Y).");
    EXPECT_TRUE(t.identical(a, b));
    auto [c, d] = sides("f(X) = f(Y).");
    EXPECT_FALSE(t.identical(c, d));
    EXPECT_EQ(t.kind(t.arg(c, 1)), term_kind::variable);
    EXPECT_FALSE(t.identical(t.integer(3), t.atom("3")));
    EXPECT_TRUE(t.identical(t.integer(-7), t.integer(-7)));
}

TEST_F(Terms, DerefFollowsChains) {
    std::vector<word> vars;
    for (int i = 0; i < 1000; ++i) vars.push_back(t.variable());
    for (int i = 0; i + 1 < 1000; ++i)
        ASSERT_TRUE(t.unify(vars[static_cast<std::size_t>(i)], vars[static_cast<std::size_t>(i) + 1]));
    ASSERT_TRUE(t.unify(vars.back(), t.atom("end")));
    EXPECT_EQ(t.deref(vars.front()), t.atom("end"));
    EXPECT_EQ(t.kind(vars[500]), term_kind::atom);
}

TEST_F(Terms, WordValidity) {
    const word v = t.variable();
    EXPECT_TRUE(t.valid(v));
    EXPECT_TRUE(t.valid(t.atom("x")));
    EXPECT_FALSE(t.valid(0));
    EXPECT_FALSE(t.valid(v + 4 * 1000));                   // past the heap
    EXPECT_FALSE(t.valid(term_store::atom_word(100000)));  // no such atom
    EXPECT_FALSE(t.valid(v | 2));                          // no such tag
}

TEST_F(Terms, ResetDropsCellsKeepsAtoms) {
    const heap_mark m = t.mark();
    const word a = t.atom("kept_atom");
    t.compound(t.atom_of(t.atom("f")), {t.variable(), t.integer(1)});
    t.reset(m);
    EXPECT_EQ(t.mark().cells, m.cells);
    EXPECT_EQ(t.mark().args, m.args);
    EXPECT_EQ(t.atom("kept_atom"), a);
}

// A chain of 200000 cells: unify, compare and write all run on their own stacks.
TEST_F(Terms, DeepTermsAreSafe) {
    constexpr int kDepth = 200'000;
    const atom_id f = t.atom_of(t.atom("f"));
    word x = t.variable(), y = t.integer(0);
    const word x_hole = x;
    for (int i = 0; i < kDepth; ++i) {
        x = t.compound(f, {x});
        y = t.compound(f, {y});
    }
    ASSERT_TRUE(t.unify(x, y));
    ASSERT_EQ(t.kind(x_hole), term_kind::integer);
    EXPECT_EQ(t.integer_value(x_hole), 0);
    EXPECT_TRUE(t.identical(x, y));
    EXPECT_FALSE(t.unify(x_hole, t.integer(1)));
    EXPECT_EQ(format_term(t, y, true).size(), static_cast<std::size_t>(kDepth) * 3 + 1);

    word list = term_store::atom_word(kNil);
    for (int i = 0; i < kDepth; ++i) list = t.compound(kDot, {t.integer(i % 10), list});
    EXPECT_EQ(format_term(t, list, true).size(), static_cast<std::size_t>(kDepth) * 2 + 1);
    const word v = t.variable();
    EXPECT_FALSE(t.unify(v, t.compound(kDot, {t.integer(1), v})));  // occurs check over a cell
    EXPECT_TRUE(t.unify(v, list));
}

// The occurs check by brute force: a walk of the whole term through the public readers.
bool naive_occurs(const term_store& t, word var, word term) {
    std::vector<word> todo{term};
    std::unordered_set<word> seen;
    while (!todo.empty()) {
        const word w = t.deref(todo.back());
        todo.pop_back();
        if (w == t.deref(var)) return true;
        if (t.kind(w) != term_kind::compound || !seen.insert(w).second) continue;
        for (std::uint32_t i = 1; i <= t.arity(w); ++i) todo.push_back(t.arg(w, i));
    }
    return false;
}

// Random bindings of variables to terms built from the variables already there, against the
// brute-force check, with the levels' room wide and with it so narrow that most bindings
// renumber the heap. Chains of 40,000 bindings in either direction end (each cost its length).
TEST(OccursCheck, AgreesWithAWalkOfTheWholeTerm) {
    for (const std::int64_t step : {std::int64_t{1} << 24, std::int64_t{2}}) {
        term_store t(step);
        std::mt19937 rng(12345);
        const atom_id f = t.atom_of(t.atom("f"));
        std::vector<word> vars;
        int occurs = 0, bound = 0;
        for (int round = 0; round < 2000; ++round) {
            if (vars.size() < 8 || rng() % 3 == 0) vars.push_back(t.variable());
            std::vector<word> unbound;  // the last variables bound into terms first
            for (std::size_t i = vars.size(); i-- > 0 && unbound.size() < 4;)
                if (t.kind(vars[i]) == term_kind::variable) unbound.push_back(vars[i]);
            if (unbound.empty()) continue;
            const word v = unbound[rng() % unbound.size()];
            std::vector<word> holding_v;  // bound variables whose terms hold v: a cycle if used
            for (const word w : vars)
                if (t.kind(w) == term_kind::compound && naive_occurs(t, v, w)) holding_v.push_back(w);
            std::vector<word> args;
            for (unsigned k = rng() % 3 + 1; k > 0; --k) {
                const unsigned pick = rng() % 8;
                args.push_back(pick == 0                         ? t.integer(k)
                               : pick == 1 && !holding_v.empty() ? holding_v[rng() % holding_v.size()]
                               : pick < 5                        ? unbound[rng() % unbound.size()]
                                                                 : vars[rng() % vars.size()]);
            }
            const word term = rng() % 4 == 0 ? args[0] : t.compound(f, args);
            const bool cycle = naive_occurs(t, v, term) && t.deref(term) != t.deref(v);
            ASSERT_EQ(t.unify(v, term), !cycle) << "round " << round << ", step " << step;
            (cycle ? occurs : bound) += 1;
        }
        EXPECT_GT(occurs, 100);
        EXPECT_GT(bound, 500);
    }
}

TEST(OccursCheck, LongChainsOfBindings) {
    for (const bool upward : {true, false}) {
        term_store t;
        const atom_id f = t.atom_of(t.atom("f"));
        constexpr int kLinks = 40'000;
        std::vector<word> x;
        for (int i = 0; i <= kLinks; ++i) x.push_back(t.variable());
        for (int i = 0; i < kLinks; ++i) {
            const std::size_t a = static_cast<std::size_t>(upward ? i + 1 : i), b = upward ? a - 1 : a + 1;
            ASSERT_TRUE(t.unify(x[a], t.compound(f, {x[b]})));
        }
        const word last = x[upward ? 0 : kLinks], first = x[upward ? kLinks : 0];
        EXPECT_FALSE(t.unify(last, t.compound(f, {first})));
        EXPECT_TRUE(t.unify(last, t.integer(7)));
    }
}

}  // namespace
}  // namespace bdds::embedded
