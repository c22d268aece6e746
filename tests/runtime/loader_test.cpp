// The loader, against the fake resource both hosts are tested with (tests/host/fake_resource.cpp)
// and, once it registers its predicates, against libbdds.so itself: what the tables say is
// all the host learns, the 8th word follows the 4th, and the stubs run through host::call
// with the slot stack back in place after each.
#include <gtest/gtest.h>

#include <set>

#include "bdds_version.h"
#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {
namespace {

// Both name and arity must match, since predicates may share a name. The pointer goes into
// r.predicates, so it is good only while that resource lives and its vector is unchanged; null
// means no match.
const predicate* find(const resource& r, const std::string& name, int arity) {
    for (const predicate& p : r.predicates)
        if (p.name == name && p.arity == arity) return &p;
    return nullptr;
}

class Loader : public ::testing::Test {
protected:
    // Members are initialised in the order declared, and t needs h just as mark needs t, so keep
    // this order. The mark is taken before the test body runs, which lets TearDown drop the terms
    // the body built in the host's store.
    host& h = the_host();
    term_store& t = h.terms();
    heap_mark mark = t.mark();
    void TearDown() override { t.reset(mark); }

    // Runs `goal` (one predicate of `r`) and writes the outcome as the shell would.
    std::string run(const resource& r, const std::string& goal) {
        const read_result q = read_from_string(goal, t);
        EXPECT_EQ(q.status, read_result::term) << q.message;
        // A goal without arguments, such as fake_leak, is an atom and is looked up with arity 0;
        // atom_of serves for both atoms and compounds.
        const predicate* p = find(r, t.atom_text(t.atom_of(q.query)), static_cast<int>(t.arity(q.query)));
        if (p == nullptr) return "no such predicate";
        std::vector<word> args;
        for (std::uint32_t i = 1; i <= t.arity(q.query); ++i) args.push_back(t.arg(q.query, i));
        // The slot top must be the same after the call even when the stub kept references: the
        // host takes them back, and only stack_intact tells that it had to.
        const SP_term_ref before = h.top();
        const call_result c = h.call(p->stub, args);
        EXPECT_EQ(h.top(), before);
        if (c.outcome == call_outcome::error) return format_term(t, c.error, true);
        if (c.outcome == call_outcome::failure) return "false";
        // The goal itself is written after the call, so bindings made by the stub show up in it:
        // fake_add(1, 2, X) comes out as fake_add(1,2,3).
        return format_term(t, q.query, true) + (c.stack_intact ? "" : " (leaked)");
    }
};

TEST_F(Loader, FakeResourceTablesAndStubs) {
    std::string why;
    const auto r = load_resource(BDDS_FAKE_RESOURCE, why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->tag, static_cast<std::uint32_t>(BDDS_INTERFACE_TAG));
    EXPECT_TRUE(r->vars1_written);
    const char* names[] = {"fake_add",        "fake_sum",   "fake_args",
                           "fake_text",       "fake_raise", "fake_raise_wide",
                           "fake_raise_term", "fake_fresh", "fake_reset_keeps_args",
                           "bdd_print_fake",  "fake_bump",  "fake_leak"};
    const int arities[] = {3, 2, 2, 2, 2, 1, 2, 1, 2, 1, 1, 0};
    // This has to be fatal, because the loop below indexes the predicates by position. Comparing
    // by position also means that the order of the tables counts.
    ASSERT_EQ(r->predicates.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(r->predicates[i].name, names[i]);
        EXPECT_EQ(r->predicates[i].arity, arities[i]);
    }
    // Sums wrap at 32 bits and are written unsigned: 4294967295 is taken as the word -1, so adding
    // 2 gives 1, while 2147483647 + 1 gives 2147483648. A list walk ends quietly at the first tail
    // that is no list cell, so [1,2,3|T] sums to 6 and foo, with no cells, to 0. A double-quoted
    // string is read as a list of character codes, hence the type error from fake_text.
    const struct {
        const char* goal;
        const char* outcome;
    } rows[] = {
        {"fake_add(1, 2, X).", "fake_add(1,2,3)"},
        {"fake_add(4294967295, 2, X).", "fake_add(4294967295,2,1)"},
        {"fake_add(2147483647, 1, X).", "fake_add(2147483647,1,2147483648)"},
        {"fake_add(1, 2, 4).", "false"},
        {"fake_add(x, y, X).", "error(type_error(integer,x),context(fake_add/3,_))"},
        {"fake_add(1, Y, X).", "error(instantiation_error,context(fake_add/3,_))"},
        {"fake_sum([1, 2, 3 | T], S).", "fake_sum([1,2,3|_],6)"},
        {"fake_sum(foo, S).", "fake_sum(foo,0)"},
        {"fake_sum([1, f(x)], S).", "error(type_error(integer,f(x)),context(fake_sum/2,_))"},
        {"fake_raise(770, -3).", "error(domain_error(bdd_variable,-3),context(fake_raise/2,_))"},
        {"fake_text(abc, N).", "fake_text(abc,3)"},
        {"fake_text(\"abc\", N).", "error(type_error(atom,[97,98,99]),context(fake_text/2,_))"},
        {"bdd_print_fake(3).", "bdd_print_fake(3)"},
        {"fake_leak.", "fake_leak (leaked)"},
    };
    for (const auto& row : rows) EXPECT_EQ(run(*r, row.goal), row.outcome) << row.goal;
}

TEST_F(Loader, RefusesWhatIsNoResource) {
    std::string why;
    EXPECT_FALSE(load_resource("/no/such/libbdds.so", why));
    EXPECT_NE(why.find("/no/such/libbdds.so"), std::string::npos) << why;
    // Emptied so that the search below sees only what the second load reports.
    why.clear();
    // The maths library does load, but has no sp_main_bdds; this reaches the symbol lookup, where
    // the path above fails at opening the file.
    EXPECT_FALSE(load_resource("libm.so.6", why));
    EXPECT_NE(why.find("sp_main_bdds"), std::string::npos) << why;
}

TEST_F(Loader, DefaultPathHonoursTheEnvironment) {
    ::setenv("BDDS_LIBRARY", "/opt/x/libbdds.so", 1);
    // The test creates no such file: the variable's value must come back as given.
    EXPECT_EQ(default_resource_path(), "/opt/x/libbdds.so");
    ::unsetenv("BDDS_LIBRARY");
    // Beside the test program there is no libbdds.so: the SONAME, for the loader's search.
    const std::string p = default_resource_path();
    // Major version 1, for example, would give libbdds.so.1.
    EXPECT_EQ(p, "libbdds.so." + std::to_string(BDDS_VERSION_MAJOR));
}

// The real resource, when it registers: exactly the 22 predicates, learnt from its tables.
TEST_F(Loader, RealResourceRegistersTwentyTwoPredicates) {
    std::string why;
    const auto r = load_resource(BDDS_REAL_RESOURCE, why);
    // Only a library without the entry point skips the test. A failure whose message does not name
    // sp_main_bdds goes on to the assertion and fails.
    if (!r && why.find("sp_main_bdds") != std::string::npos) GTEST_SKIP() << why;
    ASSERT_TRUE(r) << why;
    const std::set<std::string> expected = {
        "bdd_rename/3",   "bdd_tagging/2",        "bdd_rename_apart/4",
        "bdd_maximum/1",  "bdd_reverse_rename/3", "bdd_proj_onto_exists/3",
        "bdd_iff/3",      "bdd_print/1",          "bdd_print_dot/2",
        "bdd_and/3",      "bdd_and_list/2",       "bdd_or/3",
        "bdd_down/2",     "bdd_implies/3",        "bdd_start/0",
        "bdd_finish/0",   "bdd_restrict_var/3",   "bdd_entailed/3",
        "bdd_restrict/3", "bdd_variable/2",       "bdd_true/1",
        "bdd_false/1"};
    // A set makes the comparison independent of table order, but it also merges duplicates; the
    // size check on the vector below catches an entry registered twice.
    std::set<std::string> got;
    for (const predicate& p : r->predicates) got.insert(p.name + "/" + std::to_string(p.arity));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(r->predicates.size(), 22u);
    EXPECT_TRUE(r->vars1_written);
    // Neither goal is preceded by bdd_start, so both outcomes must be available without it.
    EXPECT_EQ(run(*r, "bdd_maximum(M)."), "bdd_maximum(128)");
    EXPECT_EQ(run(*r, "bdd_and(a, 1, R)."), "error(type_error(integer,a),context(bdd_and/3,_))");
}

}  // namespace
}  // namespace bdds::embedded
