// Text rendering, compared byte for byte: the fixed cases, the set scan against a naive
// rendering of every one- and two-variable path and of random paths, and the oracle: the
// printed paths of random functions, read back as cubes, cover exactly the satisfying rows,
// each once. Output is captured from the C standard output, where the host's own output goes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "oracle/oracle.hpp"
#include "oracle/seeded.hpp"
#include "output/output.hpp"

namespace bdds {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Runs one bdd_print between the start and the end of a capture and returns the bytes it wrote.
// GoogleTest allows one stdout capture at a time, so this must not be called while another is
// open.
std::string printed(bdd f) {
    CaptureStdout();
    bdd_print(f);
    return GetCapturedStdout();
}

// Conjoins the literals one by one onto 1, so an empty list gives the true function. A negative
// literal is the node with then-branch 0 and else-branch 1.
bdd cube(const std::vector<std::pair<int, bool>>& literals) {
    bdd f = 1;
    for (auto [v, positive] : literals) f = glb(f, positive ? variableRep(v) : make_node(v, 0, 1));
    return f;
}

TEST(TextRendering, FixedCases) {
    struct row {
        const char* name;
        std::function<bdd()> build;
        const char* out;
    };
    // The rows hold builders, not finished bdds, because the table is set up before initRep runs;
    // each function is built in the loop below, on the fresh store.
    const row rows[] = {
        {"true prints no newline", [] { return bdd{1}; }, "TRUE"},
        {"false prints no newline", [] { return bdd{0}; }, "FALSE"},
        {"single variable", [] { return variableRep(3); }, "(3)\n"},
        {"negated variable", [] { return make_node(3, 0, 1); }, "(~3)\n"},
        {"disjunction: then-branch first", [] { return lub(variableRep(0), variableRep(1)); },
         "(0)\n(~0 1)\n"},
        {"word boundaries",
         [] {
             return cube({{31, true}, {32, true}, {63, true}, {64, true}, {127, true}});
         },
         "(31 32 63 64 127)\n"},
        {"word boundaries, mixed signs",
         [] {
             return cube({{31, true}, {32, false}, {63, true}, {64, false}, {127, false}});
         },
         "(31 ~32 63 ~64 ~127)\n"},
        {"last variable alone", [] { return variableRep(127); }, "(127)\n"},
        {"first and last, exclusive or", [] { return make_node(0, make_node(127, 0, 1), variableRep(127)); },
         "(0 ~127)\n(~0 127)\n"},
        {"majority of three",
         [] {
             // With 5 true, 40 true already decides the function, so the first path ends without
             // 100. With 5 true and 40 false, or 5 false and 40 true, the value rests on 100,
             // which gives the other two lines.
             const bdd a = variableRep(5), b = variableRep(40), c = variableRep(100);
             return lub(lub(glb(a, b), glb(a, c)), glb(b, c));
         },
         "(5 40)\n(5 ~40 100)\n(~5 40 100)\n"},
    };
    initRep();
    for (const row& r : rows) EXPECT_EQ(printed(r.build()), r.out) << r.name;
    check_store();
}

TEST(TextRendering, PrintPathsCountsLinesAndRestoresTheSets) {
    initRep();
    struct row {
        bdd f;
        int lines;
        const char* out;  // below the path {100 true, 120 false}
    };
    // The 0 row expects no line at all, since no path reaches true, while the 1 row expects just
    // the path handed in. The other rows put their own variables ahead of 100 and 120, because a
    // line lists variables in ascending order.
    const row rows[] = {
        {0, 0, ""},
        {1, 1, "(100 ~120)\n"},
        {variableRep(3), 1, "(3 100 ~120)\n"},
        {lub(variableRep(0), variableRep(1)), 2, "(0 100 ~120)\n(~0 1 100 ~120)\n"},
    };
    for (const row& r : rows)
        for (int count : {0, 5}) {
            bitset then_set = emptyset, else_set = emptyset;
            bitset_add(then_set, 100);
            bitset_add(else_set, 120);
            // Copies to compare with after the call: whatever print_paths adds to the sets on its
            // way down must be taken out again by the time it returns.
            const bitset then_before = then_set, else_before = else_set;
            CaptureStdout();
            const int got = print_paths(r.f, then_set, else_set, count);
            EXPECT_EQ(GetCapturedStdout(), r.out);
            // The count passed in is a running total that the result continues: the disjunction
            // row started at 5 must return 7.
            EXPECT_EQ(got, count + r.lines) << r.out;
            EXPECT_TRUE(bitset_equal(then_set, then_before));
            EXPECT_TRUE(bitset_equal(else_set, else_before));
        }
    bitset then_set = emptyset, else_set = emptyset;
    CaptureStdout();
    EXPECT_EQ(print_paths(1, then_set, else_set, 0), 1);
    EXPECT_EQ(GetCapturedStdout(), ")\n");  // an empty path, which printOut never hands down
    check_store();
}

// The line for a path as a naive loop over all 128 variables writes it.
std::string naive_line(const bitset& then_set, const bitset& else_set) {
    // The string doubles as the separator's state: while it is empty the next literal opens with a
    // bracket, afterwards with a space. Then-set {3} with else-set {5} gives "(3 ~5)\n", and two
    // empty sets give ")\n", the same as print_paths does for an empty path.
    std::string s;
    for (int v = 0; v < MAXVAR; ++v) {
        if (!bitset_member(then_set, v) && !bitset_member(else_set, v)) continue;
        s += s.empty() ? '(' : ' ';
        if (!bitset_member(then_set, v)) s += '~';
        s += std::to_string(v);
    }
    return s + ")\n";
}

TEST(TextRendering, ScanMatchesANaiveRendering) {
    std::vector<std::pair<bitset, bitset>> paths;
    // Covers each pair v <= w with all four sign choices. When w equals v only the low bit of
    // signs matters, so each single-variable path simply occurs twice. That makes 8256 pairs times
    // 4, or 33024 paths.
    for (int v = 0; v < MAXVAR; ++v)
        for (int w = v; w < MAXVAR; ++w)
            for (int signs = 0; signs < 4; ++signs) {
                bitset t = emptyset, e = emptyset;
                bitset_add((signs & 1) ? t : e, v);
                if (w != v) bitset_add((signs & 2) ? t : e, w);
                paths.emplace_back(t, e);
            }
    oracle::seeded_rng r(0x5ca9);
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t density = r.below(17);  // out of 16: from empty to every variable
        bitset t = emptyset, e = emptyset;
        for (int v = 0; v < MAXVAR; ++v)
            if (r.below(16) < density) bitset_add(r.below(2) ? t : e, v);
        paths.emplace_back(t, e);
    }
    // A single capture holds the output of every path. Printing the function 1 yields exactly one
    // line per call, so the lines come back in the order of the paths vector and can be matched by
    // position.
    CaptureStdout();
    for (auto& [t, e] : paths) print_paths(1, t, e, 0);
    std::istringstream out(GetCapturedStdout());
    std::string line;
    for (const auto& [t, e] : paths) {
        ASSERT_TRUE(std::getline(out, line));
        ASSERT_EQ(line + '\n', naive_line(t, e));
    }
    // Nothing may be left over after the last path, which catches extra lines that the pairwise
    // comparison would miss.
    EXPECT_FALSE(std::getline(out, line));
}

// One printed line read back as a cube; false when it is not "(l1 l2 ...)\n" with
// literals "v" or "~v" in strictly ascending order.
bool read_cube(const std::string& line, std::vector<std::pair<int, bool>>& lits) {
    lits.clear();
    // The length check comes first, so that the first character and the last two can be read. The
    // required ending also stops the digit scan below before the end of the string.
    if (line.size() < 3 || line[0] != '(' || line.substr(line.size() - 2) != ")\n") return false;
    std::size_t i = 1;
    for (;;) {
        const bool positive = line[i] != '~';
        if (!positive) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
        // Rejects a literal with no digits, such as "()" or "(~)", and one with more than three,
        // which also keeps stoi within range.
        if (j == i || j - i > 3) return false;
        const int v = std::stoi(line.substr(i, j - i));
        if (v >= MAXVAR || (!lits.empty() && v <= lits.back().first)) return false;
        lits.emplace_back(v, positive);
        // A closing bracket counts only when the newline is all that follows it; a bracket in
        // mid-line makes the whole line malformed.
        if (line[j] == ')') return j + 2 == line.size();
        if (line[j] != ' ') return false;
        i = j + 1;
    }
}

TEST(TextRendering, PathsReadBackAsCubesGiveTheTruthTable) {
    oracle::seeded_rng r(0x7e47);
    initRep();
    for (int iter = 0; iter < 300; ++iter) {
        const int k = 1 + static_cast<int>(r.below(10));
        const std::vector<int> vars = oracle::random_vars(r, k);
        const oracle::table t = oracle::random_table(r, k);
        const bdd f = oracle::from_table(t, vars);
        CaptureStdout();
        printOut(f);
        const std::string out = GetCapturedStdout();
        const std::string context = "table " + oracle::show(t);
        // Constants print a bare word with no newline and no brackets, so they are compared here
        // and never reach the line parser.
        if (IS_TERMINAL(f)) {
            EXPECT_EQ(out, f == 1 ? "TRUE" : "FALSE") << context;
            continue;
        }
        std::vector<int> covered(t.size(), 0);  // how many printed cubes hold each row
        std::size_t start = 0;
        int lines = 0;
        std::vector<std::pair<int, bool>> lits;
        while (start < out.size()) {
            const std::size_t end = out.find('\n', start);
            ASSERT_NE(end, std::string::npos) << context;
            const std::string line = out.substr(start, end + 1 - start);
            start = end + 1;
            ++lines;
            ASSERT_TRUE(read_cube(line, lits)) << "malformed line " << line << context;
            // Two masks over row numbers, where bit j stands for vars[j]: care marks the variables
            // the cube mentions, want those it needs true. With vars {5, 40}, the line "(5 ~40)"
            // gives care 3 and want 1, so it covers the rows whose low two bits are 01. A variable
            // the line omits leaves both of its values covered.
            std::size_t care = 0, want = 0;
            for (auto [v, positive] : lits) {
                std::size_t j = 0;
                while (j < vars.size() && vars[j] != v) ++j;
                ASSERT_LT(j, vars.size()) << "variable " << v << " is not in the function; " << context;
                care |= std::size_t{1} << j;
                if (positive) want |= std::size_t{1} << j;
            }
            for (std::size_t row = 0; row < t.size(); ++row)
                if ((row & care) == want) ++covered[row];
        }
        // A count of exactly one, not merely at least one, shows that the printed cubes are
        // disjoint as well as complete; a false row must not be covered at all.
        for (std::size_t row = 0; row < t.size(); ++row)
            ASSERT_EQ(covered[row], t[row] ? 1 : 0) << "row " << row << "; " << context;
        // Starting from empty sets and a zero count, print_paths must reproduce the text of
        // printOut and return the number of lines parsed above.
        bitset then_set = emptyset, else_set = emptyset;
        CaptureStdout();
        EXPECT_EQ(print_paths(f, then_set, else_set, 0), lines) << context;
        EXPECT_EQ(GetCapturedStdout(), out) << context;
    }
    check_store();
}

TEST(TextRendering, InterleavesWithTheHostsOwnOutput) {
    initRep();
    CaptureStdout();
    std::printf("host:");  // still in the stdio buffer when the library prints
    bdd_print(variableRep(3));
    std::putchar('|');
    bdd_print(1);
    std::fputs(".\n", stdout);
    bdd_print(make_node(64, 0, 1));
    // The order holds only if the library writes through the same stdio stream or flushes it
    // first; output sent straight to the descriptor would land ahead of "host:". The constant adds
    // no newline, so the host's "." follows TRUE directly.
    EXPECT_EQ(GetCapturedStdout(), "host:(3)\n|TRUE.\n(~64)\n");
}

}  // namespace
}  // namespace bdds
