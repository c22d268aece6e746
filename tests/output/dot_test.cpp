// Graph export: golden files for the fixed cases, Graphviz's `dot -Tsvg` on every file written
// (a missing `dot` fails the test), and the oracle: each random export is read back line by line,
// every line in its exact format, and the graph it describes is rebuilt with make_node and must
// be the exported function. Also: no mark outlives an export, a failed open writes and marks nothing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "oracle/oracle.hpp"
#include "oracle/seeded.hpp"
#include "output/output.hpp"

namespace bdds {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path golden(const std::string& name) {
    const char* src = std::getenv("BDDS_SOURCE_DIR");
    const fs::path dir =
        src != nullptr ? fs::path(src) / "tests/output/golden" : fs::path(__FILE__).parent_path() / "golden";
    return dir / name;
}

// Every node reachable from f with its fields, in depth-first order.
std::map<bdd, std::tuple<int, bdd, bdd>> reachable(bdd f) {
    std::map<bdd, std::tuple<int, bdd, bdd>> seen;
    std::vector<bdd> stack = {f};
    while (!stack.empty()) {
        const bdd r = stack.back();
        stack.pop_back();
        if (IS_TERMINAL(r) || seen.count(r) != 0) continue;
        const node& n = node_at(r);
        seen[r] = {n.value, n.tr, n.fa};
        stack.push_back(n.tr);
        stack.push_back(n.fa);
    }
    return seen;
}

// The nodes below f hold the fields they held before, carry no mark, and are the nodes that
// make_node gives for those fields; the store's invariants hold.
void expect_unchanged(const std::map<bdd, std::tuple<int, bdd, bdd>>& before) {
    const int in_use = nodes_in_use();
    for (const auto& [r, fields] : before) {
        const node& n = node_at(r);
        EXPECT_EQ(std::make_tuple(n.value, n.tr, n.fa), fields) << "node " << r;
        EXPECT_EQ(make_node(n.value, n.tr, n.fa), r) << "node " << r;
    }
    EXPECT_EQ(nodes_in_use(), in_use);
    check_store();
}

class GraphExport : public testing::Test {
protected:
    void SetUp() override {
        initRep();
        std::string pattern = (fs::temp_directory_path() / "bdds_dot_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Exports f to a fresh file in the test's directory and returns its path.
    fs::path export_to(const std::string& name, bdd f) {
        const fs::path p = dir_ / name;
        EXPECT_EQ(bdd_print_dot(p.c_str(), f), 0) << p;
        return p;
    }

    // Graphviz must lay the file out without a complaint.
    void expect_dot_accepts(const fs::path& p) {
        if (std::system("command -v dot >/dev/null 2>&1") != 0) {
            ADD_FAILURE() << "Graphviz's dot is not installed (apt-get install graphviz)";
            return;
        }
        const fs::path svg = p.string() + ".svg", err = p.string() + ".err";
        const std::string cmd =
            "dot -Tsvg '" + p.string() + "' -o '" + svg.string() + "' 2>'" + err.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << read_file(err);
        EXPECT_EQ(read_file(err), "") << p;
        EXPECT_NE(read_file(svg).find("<svg"), std::string::npos) << p;
    }

    fs::path dir_;
};

TEST_F(GraphExport, FixedCasesMatchTheirGoldenFiles) {
    // The shared case: node x2 has two parents, the root's then-branch and x1's then-branch.
    //      x0
    //   1 /  \ 0
    //    |    x1
    //    | 1 /  \ 0
    //     x2     0
    struct row {
        const char* file;
        bdd (*build)();
    };
    const row rows[] = {
        {"true.dot", [] { return bdd{1}; }},
        {"false.dot", [] { return bdd{0}; }},
        {"variable5.dot", [] { return variableRep(5); }},
        {"negation5.dot", [] { return make_node(5, 0, 1); }},
        {"shared.dot",
         [] {
             const bdd x2 = variableRep(2);
             return make_node(0, x2, make_node(1, x2, 0));
         }},
    };
    for (const row& r : rows) {
        initRep();  // the golden references start at the first record
        const bdd f = r.build();
        const auto before = reachable(f);
        const fs::path p = export_to(r.file, f);
        EXPECT_EQ(read_file(p), read_file(golden(r.file))) << r.file;
        expect_dot_accepts(p);
        expect_unchanged(before);
    }
}

TEST_F(GraphExport, ReplacesAnExistingFile) {
    const fs::path p = dir_ / "old.dot";
    std::ofstream(p) << std::string(4096, 'x');
    ASSERT_EQ(bdd_print_dot(p.c_str(), 1), 0);
    EXPECT_EQ(read_file(p), read_file(golden("true.dot")));
}

// What one export file describes, read strictly: each line in its exact format.
struct dot_graph {
    std::vector<bdd> declared;    // decision nodes in the order declared
    std::map<bdd, int> incoming;  // edges into each decision node
    std::map<bdd, bdd> rebuilt;   // file name of a node -> make_node of what the file says
    bool terminal_line = false;
};

// Reads the body of an export and rebuilds every node from its declared variable and edges.
// Fails the test on any line out of format or out of post-order.
dot_graph read_dot(const std::string& text) {
    dot_graph g;
    const std::string head = "digraph g {\nsubgraph cluster0 {\nnode [shape = circle]\n", tail = "}\n}\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_GE(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    std::istringstream body(text.substr(head.size(), text.size() - head.size() - tail.size()));
    std::map<bdd, bdd> tr, fa;         // children as the edges give them
    std::map<bdd, int> leaf_label[2];  // [1] true_leaf, [0] false_leaf boxes, by owner
    std::string line;
    char buf[160];
    while (std::getline(body, line)) {
        unsigned a = 0, b = 0;
        int v = 0;
        auto is = [&](const char* fmt, auto... args) {
            std::snprintf(buf, sizeof buf, fmt, args...);
            return line == buf;
        };
        if (line == "true_node [label=1, shape=box, width=.1, height=.1, style=filled];" ||
            line == "false_node [label=0, shape=box, width=.1, height=.1, style=filled];") {
            g.terminal_line = true;
            g.rebuilt[line[0] == 't' ? 1 : 0] = line[0] == 't' ? 1 : 0;
        } else if (std::sscanf(line.c_str(), "true_leaf%u [label=%u", &a, &b) == 2 &&
                   is("true_leaf%u [label=%u, shape=box, width=.1, height=.1, fontsize=12, style=filled];", a,
                      b)) {
            EXPECT_TRUE(leaf_label[1].emplace(a, b).second) << "second box: " << line;
        } else if (std::sscanf(line.c_str(), "false_leaf%u [label=%u", &a, &b) == 2 &&
                   is("false_leaf%u [label=%u, shape=box, width=.1, height=.1, fontsize=12, style=filled];",
                      a, b)) {
            EXPECT_TRUE(leaf_label[0].emplace(a, b).second) << "second box: " << line;
        } else if (std::sscanf(line.c_str(), "\"node%u\" -> \"true_leaf%u\"", &a, &b) == 2 &&
                   is("\"node%u\" -> \"true_leaf%u\" [label=1, color=blue, fontsize=8];", a, b)) {
            EXPECT_EQ(a, b) << line;
            EXPECT_EQ(leaf_label[1].count(a), 1u) << "edge before its box: " << line;
            EXPECT_TRUE(tr.emplace(a, leaf_label[1][a]).second) << "second then-edge: " << line;
        } else if (std::sscanf(line.c_str(), "\"node%u\" -> \"false_leaf%u\"", &a, &b) == 2 &&
                   is("\"node%u\" -> \"false_leaf%u\" [label=0, color=red, fontsize=8];", a, b)) {
            EXPECT_EQ(a, b) << line;
            EXPECT_EQ(leaf_label[0].count(a), 1u) << "edge before its box: " << line;
            EXPECT_TRUE(fa.emplace(a, leaf_label[0][a]).second) << "second else-edge: " << line;
        } else if (std::sscanf(line.c_str(), "\"node%u\" -> \"node%u\" [label=", &a, &b) == 2 &&
                   (is("\"node%u\" -> \"node%u\" [label=1, color=blue, fontsize=8];", a, b) ||
                    is("\"node%u\" -> \"node%u\" [label=0, color=red, fontsize=8];", a, b))) {
            EXPECT_EQ(g.rebuilt.count(b), 1u) << "edge into a node not yet declared: " << line;
            ++g.incoming[b];
            EXPECT_TRUE((line.find("label=1") != std::string::npos ? tr : fa).emplace(a, b).second)
                << "second edge: " << line;
        } else if (std::sscanf(line.c_str(), "node%u [label=V%d", &a, &v) == 2 &&
                   is("node%u [label=V%d , fontsize=12, style=filled, color=green];", a, v)) {
            EXPECT_EQ(g.rebuilt.count(a), 0u) << "declared twice: " << line;
            EXPECT_TRUE(tr.count(a) == 1 && fa.count(a) == 1) << "declared before its edges: " << line;
            EXPECT_TRUE(v >= 0 && v < MAXVAR) << line;
            if (v < 0 || v >= MAXVAR || tr.count(a) == 0 || fa.count(a) == 0) continue;
            const bdd t = tr[a] <= 1 ? tr[a] : g.rebuilt[tr[a]];
            const bdd e = fa[a] <= 1 ? fa[a] : g.rebuilt[fa[a]];
            g.rebuilt[a] = make_node(v, t, e);
            g.declared.push_back(a);
        } else {
            ADD_FAILURE() << "line out of format: " << line;
        }
    }
    return g;
}

// The edges into each node of f, counted on the graph itself.
std::map<bdd, int> parents(bdd f) {
    std::map<bdd, int> in;
    for (const auto& [r, fields] : reachable(f)) {
        const auto [v, t, e] = fields;
        if (!IS_TERMINAL(t)) ++in[t];
        if (!IS_TERMINAL(e)) ++in[e];
    }
    return in;
}

TEST_F(GraphExport, SharedNodeIsDeclaredOnceWithBothIncomingEdges) {
    const bdd x2 = variableRep(2);
    const bdd f = make_node(0, x2, make_node(1, x2, 0));
    const dot_graph g = read_dot(read_file(export_to("shared.dot", f)));
    EXPECT_EQ(g.declared.size(), 3u);
    EXPECT_EQ(g.incoming.at(x2), 2);
    EXPECT_EQ(g.rebuilt.at(f), f);
}

TEST_F(GraphExport, RandomExportsRebuildTheirFunction) {
    oracle::seeded_rng r(0xd07);
    for (int iter = 0; iter < 40; ++iter) {
        const int k = 1 + static_cast<int>(r.below(10));
        const std::vector<int> vars = oracle::random_vars(r, k);
        const oracle::table t = oracle::random_table(r, k);
        const bdd f = oracle::from_table(t, vars);
        const std::string context = "table " + oracle::show(t);
        const auto before = reachable(f);
        char file[32];
        std::snprintf(file, sizeof file, "f%d.dot", iter);  // "f" + to_string draws a false GCC 12 warning
        const fs::path p = export_to(file, f);
        const std::string text = read_file(p);
        expect_unchanged(before);
        const dot_graph g = read_dot(text);
        EXPECT_EQ(g.terminal_line, IS_TERMINAL(f)) << context;
        EXPECT_EQ(g.declared.size(), before.size()) << context;
        if (!g.declared.empty()) {
            EXPECT_EQ(g.declared.back(), f) << "root not last; " << context;
        }
        for (const auto& [name, made] : g.rebuilt)
            EXPECT_EQ(made, name) << "node " << name << "; " << context;
        EXPECT_EQ(g.rebuilt.count(f), 1u) << context;
        EXPECT_EQ(g.incoming, parents(f)) << context;
        expect_dot_accepts(p);
        EXPECT_EQ(read_file(export_to("again.dot", f)), text) << context;
        ASSERT_FALSE(HasFailure()) << "stopped at the first failing function; " << context;
    }
    check_store();
}

TEST_F(GraphExport, NoMarkSurvivesIntoTheNextExport) {
    // f and g share x2 and x3; a mark left on them by one export would drop them from the next.
    const bdd x2 = variableRep(2), x3 = variableRep(3);
    const bdd shared = glb(x2, x3);
    const bdd f = lub(variableRep(0), shared), g = glb(variableRep(1), shared);
    const std::string first = read_file(export_to("f1.dot", f));
    const std::string of_g = read_file(export_to("g.dot", g));
    EXPECT_EQ(read_file(export_to("f2.dot", f)), first);
    EXPECT_EQ(read_dot(of_g).declared.size(), 3u);
    expect_unchanged(reachable(lub(f, g)));
}

TEST_F(GraphExport, PassesMarkInPlaceAndRestore) {
    const bdd f = lub(glb(variableRep(4), variableRep(9)), variableRep(70));
    const auto before = reachable(f);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    dot_printOut(file, f);
    std::fclose(file);
    for (const auto& [r, fields] : before) EXPECT_EQ(node_at(r).value, std::get<0>(fields) + 128) << r;
    restore_nodes_values(f);
    expect_unchanged(before);
}

TEST_F(GraphExport, FailedOpenWritesNothingAndMarksNothing) {
    const bdd f = lub(glb(variableRep(4), variableRep(9)), variableRep(70));
    const auto before = reachable(f);
    std::ofstream(dir_ / "plain") << "a file, not a folder";
    struct row {
        const char* what;
        fs::path name;
        int err;
    };
    const row rows[] = {
        {"missing folder", dir_ / "no" / "such" / "f.dot", ENOENT},
        {"empty name", "", ENOENT},
        {"a folder as the file", dir_, EISDIR},
        {"a file as a folder", dir_ / "plain" / "f.dot", ENOTDIR},
    };
    for (const row& r : rows) {
        EXPECT_EQ(bdd_print_dot(r.name.c_str(), f), r.err) << r.what;
        expect_unchanged(before);
    }
    EXPECT_EQ(read_file(dir_ / "plain"), "a file, not a folder");
    EXPECT_FALSE(fs::exists(dir_ / "no"));
    std::set<fs::path> entries;
    for (const auto& e : fs::directory_iterator(dir_)) entries.insert(e.path());
    EXPECT_EQ(entries, std::set<fs::path>{dir_ / "plain"});
}

// The exit status of an export limited to 64 bytes: 0 when it reports EFBIG, leaves no file
// and no mark.
int export_under_size_limit(const fs::path& p, bdd f,
                            const std::map<bdd, std::tuple<int, bdd, bdd>>& before) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{64, 64};
    setrlimit(RLIMIT_FSIZE, &small);
    const int err = bdd_print_dot(p.c_str(), f);
    for (const auto& [r, fields] : before)
        if (node_at(r).value != std::get<0>(fields)) return 3;
    return err != -EFBIG ? 1 : fs::exists(p) ? 2 : 0;
}

// A write that fails after a good open (a full disk): minus the errno, no mark left, and the
// partial file gone when it is a regular one; /dev/full is a device and stays.
TEST_F(GraphExport, FailedWriteRemovesThePartialFileAndMarksNothing) {
    const bdd f = lub(glb(variableRep(4), variableRep(9)), variableRep(70));
    const auto before = reachable(f);
    EXPECT_EQ(bdd_print_dot("/dev/full", f), -ENOSPC);
    expect_unchanged(before);
    EXPECT_TRUE(fs::exists("/dev/full"));

    // A file size limit makes the disk full for one child process.
    const fs::path p = dir_ / "partial.dot";
    EXPECT_EXIT(std::_Exit(export_under_size_limit(p, f, before)), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace bdds
