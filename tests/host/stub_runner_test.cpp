// The stub pattern over our embedded host, with entries that fail in each way an entry can:
// every failure is one error term and a failed call, and a fault of the library itself
// (an exception that is neither an input error nor std::bad_alloc) is not passed off as
// running out of memory.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/predicates.hpp"
#include "host/stubs.hpp"
#include "runtime/embedded/embedded.hpp"

namespace bdds {
namespace {

std::int32_t throws_logic_error(stub_values&) { throw std::logic_error("a bug"); }
std::int32_t throws_int(stub_values&) { throw 7; }
std::int32_t throws_bad_alloc(stub_values&) { throw std::bad_alloc(); }
std::int32_t throws_max_arity(stub_values&) { throw input_error{input_fault::max_arity, 0}; }
std::int32_t throws_bad_value(stub_values&) {
    throw input_error{input_fault::domain_bdd_variable, 4294967296LL};
}
std::int32_t fails_to_write(stub_values& v) { throw host_error{BDDS_IO_WRITE, v.ref[0]}; }

// The predicate that the stub below runs, as a host calls a stub: through a plain pointer.
const predicate* current = nullptr;
int current_stub(SP_word* w) { return run_stub(w, *current); }

TEST(StubRunner, EachFailureOfAnEntryIsItsOwnError) {
    embedded::host& h = embedded::the_host();
    embedded::term_store& t = h.terms();
    const struct {
        predicate p;
        const char* error;
    } rows[] = {
        {{"t_bug", 1, "o", 0, throws_logic_error},
         "error(system_error(bdds_internal_fault),context(t_bug/1,_))"},
        {{"t_int", 1, "o", 0, throws_int}, "error(system_error(bdds_internal_fault),context(t_int/1,_))"},
        {{"t_memory", 1, "o", 0, throws_bad_alloc}, "error(resource_error(memory),context(t_memory/1,_))"},
        {{"t_long", 1, "l", 1, throws_max_arity},
         "error(representation_error(max_arity),context(t_long/1,_))"},
        {{"t_wide", 1, "l", 1, throws_bad_value},
         "error(domain_error(bdd_variable,4294967296),context(t_wide/1,_))"},
        {{"t_write", 1, "s", 1, fails_to_write}, "error(io_error(write,'f.dot'),context(t_write/1,_))"},
    };
    for (const auto& row : rows) {
        const embedded::word arg = row.p.modes[0] == 's' ? t.atom("f.dot") : t.variable();
        current = &row.p;
        const embedded::call_result c = h.call(current_stub, std::span<const embedded::word>(&arg, 1));
        EXPECT_EQ(c.rc, 0) << row.p.name;
        ASSERT_EQ(c.outcome, embedded::call_outcome::error) << row.p.name;
        EXPECT_EQ(embedded::format_term(t, c.error, true), row.error);
        EXPECT_TRUE(c.stack_intact && c.status_intact) << row.p.name;
    }
}

// The two entries that read a term beside a function, run as predicates would run them
// (argument order as in their signatures, the list or map the default culprit): results as
// the array operations give them, and bad input blamed as bdd_iff/3 blames it.
std::int32_t unify_entry(stub_values& v) {
    return ref_word(bdd_abstract_unify_list(arg_bdd(v.i[0]), v.i[1], v.ref[0], v.i[2]));
}
std::int32_t exit_entry(stub_values& v) {
    return ref_word(bdd_abstract_exit_term(arg_bdd(v.i[0]), arg_bdd(v.i[1]), v.ref[0], v.i[2]));
}

TEST(StubRunner, AbstractEntriesReadTheirTermsAndBlameAsBddIff) {
    embedded::host& h = embedded::the_host();
    embedded::term_store& t = h.terms();
    const predicate unify{"t_unify", 5, "bilio", 3, unify_entry}, exit{"t_exit", 5, "bbmio", 3, exit_entry};
    initRep();
    const bdd f = glb(make_node(2, 1, 0), make_node(6, 0, 1)),
              g = lub(make_node(1, 1, 0), make_node(3, 1, 0));
    const std::int32_t set[] = {2, 4}, map[] = {-1, 5, 7, 0};
    const std::string F = std::to_string(f), G = std::to_string(g);
    const struct {
        const predicate& p;
        std::string goal;
        std::string answer;
        int argno;
    } rows[] = {
        {unify, "t_unify(" + F + ", 3, [4, 2, 4], 5, X)", std::to_string(abstract_unify(f, 3, 2, set, 5)), 0},
        {unify, "t_unify(" + F + ", 200, [1], 5, X)", "domain_error(bdd_variable,200)", 2},
        {unify, "t_unify(" + F + ", 3, [2, 200], 5, X)", "domain_error(bdd_variable,200)", 3},
        {unify, "t_unify(" + F + ", 3, [2, a], 5, X)", "type_error(integer,a)", 3},
        {exit, "t_exit(" + F + ", " + G + ", m(5, 7, 0), 6, X)",
         std::to_string(abstract_exit(f, g, 3, map, 6)), 0},
        {exit, "t_exit(" + F + ", " + G + ", m(5, 7, 200), 6, X)", "domain_error(bdd_variable,200)", 3},
        {exit, "t_exit(" + F + ", " + G + ", m(5, a, 0), 6, X)", "type_error(integer,a)", 3},
        {exit, "t_exit(" + F + ", " + G + ", 5, 6, X)", "type_error(callable,5)", 3},
    };
    for (const auto& row : rows) {
        const embedded::read_result q = embedded::read_from_string(row.goal + ".", t);
        ASSERT_EQ(q.status, embedded::read_result::term) << q.message;
        std::vector<embedded::word> args;
        for (std::uint32_t i = 1; i <= t.arity(q.query); ++i) args.push_back(t.arg(q.query, i));
        current = &row.p;
        const embedded::call_result c = h.call(current_stub, args);
        if (row.argno == 0) {
            ASSERT_EQ(c.outcome, embedded::call_outcome::success) << row.goal;
            EXPECT_EQ(embedded::format_term(t, args[4], true), row.answer) << row.goal;
        } else {
            ASSERT_EQ(c.outcome, embedded::call_outcome::error) << row.goal;
            EXPECT_NE(embedded::format_term(t, c.error, true).find(row.answer), std::string::npos)
                << row.goal;
            EXPECT_EQ(h.last_argno(), row.argno) << row.goal;
        }
    }
    check_store();
}

}  // namespace
}  // namespace bdds
