// The stub pattern over our embedded host, with entries that fail in each way an entry can:
// every failure is one error term and a failed call, and a fault of the library itself
// (an exception that is neither an input error nor std::bad_alloc) is not passed off as
// running out of memory.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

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

}  // namespace
}  // namespace bdds
