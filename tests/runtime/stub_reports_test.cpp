// The stubs of libbdds.so as a host other than ours sees them: a host may leave the status
// word set when glue_error runs (clearing it is the host's business), and the stub must fail
// all the same; the argument number it reports names the culprit's argument. Also the
// refusal of a file name that holds a NUL, which the shell's reader cannot even express.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {
namespace {

class StubReports : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string why;
        lib = new std::optional<resource>(load_resource(BDDS_REAL_RESOURCE, why));
    }
    static void TearDownTestSuite() {
        delete lib;
        lib = nullptr;
    }
    void SetUp() override {
        if (!*lib) GTEST_SKIP() << "libbdds.so does not register its predicates";
        run("bdd_start.");
    }
    void TearDown() override {
        h.keep_status_on_error(false);
        t.reset(mark);
    }

    struct outcome {
        int rc;
        std::string answer;  // the error term, or the goal as it stands after the call
    };
    outcome run(const std::string& goal) {
        const read_result q = read_from_string(goal, t);
        EXPECT_EQ(q.status, read_result::term) << q.message;
        return call(t.atom_text(t.atom_of(q.query)), q.query);
    }
    outcome call(const std::string& name, word goal) {
        for (const predicate& p : (*lib)->predicates)
            if (p.name == name && p.arity == static_cast<int>(t.arity(goal))) {
                std::vector<word> args;
                for (std::uint32_t i = 1; i <= t.arity(goal); ++i) args.push_back(t.arg(goal, i));
                const call_result c = h.call(p.stub, args);
                return {c.rc, c.outcome == call_outcome::error ? format_term(t, c.error, true)
                                                               : format_term(t, goal, true)};
            }
        ADD_FAILURE() << "no predicate " << name;
        return {-1, ""};
    }

    static std::optional<resource>* lib;
    host& h = the_host();
    term_store& t = h.terms();
    heap_mark mark = t.mark();
};

std::optional<resource>* StubReports::lib = nullptr;

// Each error a stub can report: with the status word left set the stub still returns 0,
// the report names the culprit's argument, and the first report is the one raised.
TEST_F(StubReports, EveryReportFailsTheStubWithTheCulpritsArgument) {
    const struct {
        const char* goal;
        int argno;
        const char* error;
    } rows[] = {
        {"bdd_variable(200, X).", 1, "domain_error(bdd_variable,200)"},
        {"bdd_variable(x, X).", 1, "type_error(integer,x)"},
        {"bdd_variable(2147483648, X).", 1, "type_error(integer,2147483648)"},
        {"bdd_and(1, 99999, X).", 2, "domain_error(bdd,99999)"},
        {"bdd_iff(200, [1], X).", 1, "domain_error(bdd_variable,200)"},
        {"bdd_iff(1, [2, 200], X).", 2, "domain_error(bdd_variable,200)"},
        {"bdd_iff(1, [2, a], X).", 2, "type_error(integer,a)"},
        {"bdd_and_list([a], X).", 1, "type_error(integer,a)"},
        {"bdd_proj_onto_exists(1, [300], X).", 2, "domain_error(bdd_variable,300)"},
        {"bdd_rename(1, 5, X).", 2, "type_error(callable,5)"},
        {"bdd_rename_apart(1, 10, x, X).", 3, "type_error(integer,x)"},
        {"bdd_print_dot('/nonexistent-bdds/f.dot', 1).", 1,
         "existence_error(source_sink,'/nonexistent-bdds/f.dot')"},
        {"bdd_print_dot('/dev/full', 1).", 1, "io_error(write,'/dev/full')"},
    };
    for (const bool keep : {false, true}) {
        h.keep_status_on_error(keep);
        for (const auto& row : rows) {
            const outcome o = run(row.goal);
            EXPECT_EQ(o.rc, 0) << row.goal << " keep=" << keep;
            EXPECT_EQ(h.last_argno(), row.argno) << row.goal;
            EXPECT_NE(o.answer.find(row.error), std::string::npos) << row.goal << " gave " << o.answer;
        }
    }
}

// Errors found by the core on a value built from several arguments name the argument the
// table of errors blames: the Offset of bdd_rename_apart, the function of bdd_tagging.
TEST_F(StubReports, CoreErrorsNameTheirArgument) {
    h.keep_status_on_error(true);
    const struct {
        const char* goal;
        int argno;
    } rows[] = {
        {"bdd_variable(64, F), bdd_tagging(F, X).", 1},
        {"bdd_variable(5, F), bdd_rename_apart(F, 10, 123, X).", 3},
        {"bdd_variable(5, F), bdd_rename(F, f(1, 2, 3, 4, 200), X).", 2},
    };
    for (const auto& row : rows) {
        const read_result q = read_from_string(row.goal, t);
        ASSERT_EQ(q.status, read_result::term);
        const word make = t.arg(q.query, 1), use = t.arg(q.query, 2);
        ASSERT_EQ(call("bdd_variable", make).rc, 1);
        EXPECT_EQ(call(t.atom_text(t.atom_of(use)), use).rc, 0) << row.goal;
        EXPECT_EQ(h.last_argno(), row.argno) << row.goal;
    }
}

TEST_F(StubReports, FileNameHoldingANulOpensNothing) {
    char dir[] = "/tmp/bdds-nul-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string name = std::string(dir) + "/g" + std::string(1, '\0') + ".dot";
    const word goal = t.compound(t.atom_of(t.atom("bdd_print_dot")), {t.atom(name), t.integer(1)});
    const outcome o = call("bdd_print_dot", goal);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.answer.rfind("error(domain_error(file_name,", 0), 0u) << o.answer;
    EXPECT_NE(::access((std::string(dir) + "/g").c_str(), F_OK), 0);
    EXPECT_EQ(::rmdir(dir), 0);  // empty: nothing was written
    // The refusal belongs to that call: the next text is taken.
    EXPECT_EQ(run("bdd_print_dot('/dev/null', 1).").rc, 1);
}

}  // namespace
}  // namespace bdds::embedded
