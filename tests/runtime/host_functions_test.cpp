// The twelve host functions and the call frame, driven the way a stub drives them: each test
// runs a body inside host::call, so the frame, the pending error and the slot stack are the
// real ones. Also: whatever a resource hands back (bad references, stray words, a full slot
// stack) makes a function refuse, never crash.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <new>

#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {
namespace {

std::function<int(SP_call_frame*)> body;
int stub(SP_word* w) { return body(reinterpret_cast<SP_call_frame*>(*w)); }

class HostFunctions : public ::testing::Test {
protected:
    host& h = the_host();
    term_store& t = h.terms();
    heap_mark mark = t.mark();
    SP_term_ref base = h.top();

    void TearDown() override {
        EXPECT_EQ(h.top(), base) << "the slot stack is not back where it was";
        h.reset_refs(base);
        t.reset(mark);
    }
    // The arguments of the goal written in `text`, e.g. "p(a, X, [1,2])."
    std::vector<word> args_of(const std::string& text) {
        const read_result r = read_from_string(text, t);
        EXPECT_EQ(r.status, read_result::term) << r.message;
        std::vector<word> a;
        for (std::uint32_t i = 1; i <= t.arity(r.query); ++i) a.push_back(t.arg(r.query, i));
        return a;
    }
    call_result run(const std::string& goal, std::function<int(SP_call_frame*)> b) {
        body = std::move(b);
        return h.call(stub, args_of(goal));
    }
    std::string text(word w) { return format_term(t, w, true); }
};

TEST_F(HostFunctions, FrameAndTermReferences) {
    const std::vector<word> args = args_of("p(a, 7).");
    body = [&](SP_call_frame* f) {
        EXPECT_EQ(f->slots, h.slots());
        EXPECT_EQ(f->status, 1u);
        EXPECT_TRUE(t.identical(f->args[0], args[0]));
        EXPECT_TRUE(t.identical(f->args[1], args[1]));
        const SP_term_ref mark0 = SP_new_term_refs(0);
        const SP_term_ref r = SP_new_term_refs(3);
        EXPECT_EQ(r, mark0);  // a count of 0 is a mark
        const SP_term_ref one = SP_new_term_ref();
        EXPECT_EQ(one, r + 3);  // stack order
        for (SP_term_ref i = r; i <= one; ++i) {
            EXPECT_EQ(t.kind(f->slots[i]), term_kind::atom);  // fresh references hold []
            EXPECT_EQ(t.atom_of(f->slots[i]), kNil);
        }
        f->slots[r] = f->args[1];  // written straight into the slot, as stubs do
        SP_put_term(one, r);
        int32_t v = 0;
        EXPECT_EQ(SP_get_integer(one, &v), 1);
        EXPECT_EQ(v, 7);
        SP_reset_term_refs(r + 1);
        EXPECT_EQ(SP_new_term_refs(0), r + 1);
        SP_reset_term_refs(mark0);
        return 1;
    };
    const call_result c = h.call(stub, args);
    EXPECT_EQ(c.outcome, call_outcome::success);
    EXPECT_TRUE(c.stack_intact);
    EXPECT_TRUE(c.status_intact);
}

TEST_F(HostFunctions, GlueGetIntegerTakesThirtyTwoBitWords) {
    struct row {
        const char* term;
        int ok;
        int32_t word;
    };
    const row rows[] = {
        {"0", 1, 0},
        {"65536", 1, 65536},
        {"-1", 1, -1},
        {"-2147483648", 1, std::numeric_limits<int32_t>::min()},
        {"2147483648", 1, std::numeric_limits<int32_t>::min()},  // unsigned form of the same word
        {"4294967295", 1, -1},
        {"4294967296", 0, 0},
        {"-2147483649", 0, 0},
        {"9223372036854775807", 0, 0},
        {"a", 0, 0},
        {"_", 0, 0},
        {"f(1)", 0, 0},
        {"[1]", 0, 0},
    };
    for (const row& r : rows) {
        const word w = args_of(std::string("p(") + r.term + ").")[0];
        int32_t v = 12345;
        EXPECT_EQ(glue_get_integer(w, &v), r.ok) << r.term;
        EXPECT_EQ(v, r.ok ? r.word : 12345) << r.term;
        // The same bounds do not apply to SP_get_integer: int32 only.
        body = [&](SP_call_frame* f) {
            const SP_term_ref ref = SP_new_term_ref();
            f->slots[ref] = f->args[0];
            int32_t s = 0;
            const int got = SP_get_integer(ref, &s);
            const bool in_int32 =
                r.ok && std::string(r.term) != "2147483648" && std::string(r.term) != "4294967295";
            EXPECT_EQ(got, in_int32 ? 1 : 0) << r.term;
            if (got) {
                EXPECT_EQ(s, r.word) << r.term;
            }
            SP_reset_term_refs(ref);
            return 1;
        };
        h.call(stub, std::vector<word>{w});
    }
}

TEST_F(HostFunctions, MakeIntegerUnifiesUnsignedAndRoundTrips) {
    const call_result c = run("p(X, Y, 4294967295, Z).", [&](SP_call_frame* f) {
        const SP_term_ref r = SP_new_term_refs(3);
        f->slots[r] = f->args[0];
        f->slots[r + 1] = f->args[2];
        f->slots[r + 2] = f->args[3];
        EXPECT_EQ(glue_make_integer(r, -1), 1);      // binds X to 4294967295
        EXPECT_EQ(glue_make_integer(r, -1), 1);      // X is bound to the same value
        EXPECT_EQ(glue_make_integer(r, 5), 0);       // and to no other
        EXPECT_EQ(glue_make_integer(r + 1, -1), 1);  // an integer argument of that value
        EXPECT_EQ(glue_make_integer(r + 2, 65536), 1);
        int32_t back = 0;
        EXPECT_EQ(glue_get_integer(f->slots[r], &back), 1);
        EXPECT_EQ(back, -1);
        SP_reset_term_refs(r);
        return 1;
    });
    EXPECT_EQ(c.outcome, call_outcome::success);
}

TEST_F(HostFunctions, ListsFunctorsArgumentsAndText) {
    run("p([1, 2 | foo], [], foo, f(a, 9), 7, _, 'hello world').", [&](SP_call_frame* f) {
        const SP_term_ref r = SP_new_term_refs(7);
        for (int i = 0; i < 7; ++i) f->slots[r + i] = f->args[i];
        const SP_term_ref head = SP_new_term_ref(), cur = SP_new_term_ref();
        SP_put_term(cur, r);
        int32_t v = 0, total = 0;
        int cells = 0;
        while (SP_get_list(cur, head, cur)) {  // list and tail the same reference
            EXPECT_EQ(SP_get_integer(head, &v), 1);
            total += v;
            ++cells;
        }
        EXPECT_EQ(cells, 2);
        EXPECT_EQ(total, 3);
        EXPECT_EQ(text(f->slots[cur]), "foo");        // the walk stops at the non-list tail
        EXPECT_EQ(SP_get_list(r + 1, head, cur), 0);  // []
        EXPECT_EQ(SP_get_list(r + 2, head, cur), 0);  // an atom

        SP_word name = 0;
        int32_t arity = -1;
        EXPECT_EQ(SP_get_functor(r + 2, &name, &arity), 1);
        EXPECT_EQ(arity, 0);
        EXPECT_EQ(name, t.atom("foo"));
        EXPECT_EQ(SP_get_functor(r + 3, &name, &arity), 1);
        EXPECT_EQ(arity, 2);
        EXPECT_EQ(name, t.atom("f"));
        EXPECT_EQ(SP_get_functor(r, &name, &arity), 1);  // a list cell is '.'/2
        EXPECT_EQ(arity, 2);
        EXPECT_EQ(SP_get_functor(r + 1, &name, &arity), 1);  // [] is an atom
        EXPECT_EQ(arity, 0);
        EXPECT_EQ(SP_get_functor(r + 4, &name, &arity), 0);  // integer
        EXPECT_EQ(SP_get_functor(r + 5, &name, &arity), 0);  // unbound

        EXPECT_EQ(SP_get_arg(2, r + 3, head), 1);
        EXPECT_EQ(SP_get_integer(head, &v), 1);
        EXPECT_EQ(v, 9);
        EXPECT_EQ(SP_get_arg(0, r + 3, head), 0);
        EXPECT_EQ(SP_get_arg(3, r + 3, head), 0);
        EXPECT_EQ(SP_get_arg(1, r + 2, head), 0);

        char* s = nullptr;
        EXPECT_EQ(glue_get_string(f->args[6], &s), 1);
        EXPECT_STREQ(s, "hello world");
        EXPECT_EQ(glue_get_string(f->args[1], &s), 1);
        EXPECT_STREQ(s, "[]");
        for (int i : {0, 3, 4, 5}) EXPECT_EQ(glue_get_string(f->args[i], &s), 0) << i;
        SP_reset_term_refs(r);
        return 1;
    });
}

// Every code of host_interface.h, each way a culprit can come.
TEST_F(HostFunctions, GlueErrorTermsByCode) {
    struct row {
        int code;
        const char* culprit;  // an argument term; or, with BDDS_CULPRIT_VALUE, a number
        const char* expected;
    };
    const row rows[] = {
        {BDDS_EXPECTED_INTEGER, "a", "error(type_error(integer,a),context(p/3,_))"},
        {BDDS_EXPECTED_INTEGER, "_", "error(instantiation_error,context(p/3,_))"},
        {BDDS_EXPECTED_INTEGER, "4294967296", "error(type_error(integer,4294967296),context(p/3,_))"},
        {BDDS_EXPECTED_INTEGER, "f(_)", "error(type_error(integer,f(_)),context(p/3,_))"},
        {BDDS_EXPECTED_TEXT, "1", "error(type_error(atom,1),context(p/3,_))"},
        {BDDS_EXPECTED_TEXT, "_", "error(instantiation_error,context(p/3,_))"},
        {BDDS_DOMAIN_BDD, "12345", "error(domain_error(bdd,12345),context(p/3,_))"},
        {BDDS_DOMAIN_BDD | BDDS_CULPRIT_VALUE, "-7", "error(domain_error(bdd,-7),context(p/3,_))"},
        {BDDS_DOMAIN_BDD_VARIABLE | BDDS_CULPRIT_VALUE, "128",
         "error(domain_error(bdd_variable,128),context(p/3,_))"},
        {BDDS_DOMAIN_BDD_VARIABLE | BDDS_CULPRIT_VALUE, "-4294967296",
         "error(domain_error(bdd_variable,-4294967296),context(p/3,_))"},
        {BDDS_TYPE_INTEGER | BDDS_CULPRIT_REF, "foo", "error(type_error(integer,foo),context(p/3,_))"},
        {BDDS_TYPE_INTEGER | BDDS_CULPRIT_REF, "_", "error(instantiation_error,context(p/3,_))"},
        {BDDS_TYPE_CALLABLE, "3", "error(type_error(callable,3),context(p/3,_))"},
        {BDDS_TYPE_CALLABLE, "_", "error(instantiation_error,context(p/3,_))"},
        {BDDS_MAX_ARITY, nullptr, "error(representation_error(max_arity),context(p/3,_))"},
        {BDDS_RESOURCE_MEMORY, nullptr, "error(resource_error(memory),context(p/3,_))"},
        {BDDS_OPEN_PERMISSION, "'/root/x.dot'",
         "error(permission_error(open,source_sink,'/root/x.dot'),context(p/3,_))"},
        {BDDS_OPEN_EXISTENCE, "'no/such/dir/f.dot'",
         "error(existence_error(source_sink,'no/such/dir/f.dot'),context(p/3,_))"},
        {BDDS_OPEN_PATH_LENGTH, nullptr, "error(representation_error(max_path_length),context(p/3,_))"},
        {BDDS_OPEN_SYMLINKS, nullptr, "error(representation_error(max_symbolic_links),context(p/3,_))"},
        {BDDS_OPEN_FILES, nullptr, "error(resource_error(max_files),context(p/3,_))"},
        {0x3ff, nullptr, "error(system_error(bdds_error_code(1023)),context(p/3,_))"},
    };
    for (const row& r : rows) {
        const bool by_value = r.code & BDDS_CULPRIT_VALUE;
        const std::string arg = r.culprit && !by_value ? r.culprit : "0";
        const call_result c = run("p(" + arg + ").", [&](SP_call_frame* f) {
            const SP_term_ref ref = SP_new_term_ref();
            f->slots[ref] = f->args[0];
            SP_word culprit = 0;
            if (by_value)
                culprit = static_cast<SP_word>(static_cast<intptr_t>(std::stoll(r.culprit)));
            else if (r.code & BDDS_CULPRIT_REF)
                culprit = static_cast<SP_word>(ref);
            else if (r.culprit)
                culprit = f->args[0];
            glue_error("p", 3, 1, r.code, culprit);
            EXPECT_EQ(f->status, 0u) << r.expected;
            glue_error("p", 3, 2, BDDS_RESOURCE_MEMORY, 0);  // a second report changes nothing
            f->status = 1;
            SP_reset_term_refs(ref);
            return 0;
        });
        ASSERT_EQ(c.outcome, call_outcome::error) << r.expected;
        EXPECT_EQ(text(c.error), r.expected);
        EXPECT_TRUE(c.status_intact);
    }
}

TEST_F(HostFunctions, OutcomesOfACall) {
    EXPECT_EQ(run("p.", [](SP_call_frame*) { return 1; }).outcome, call_outcome::success);
    EXPECT_EQ(run("p.", [](SP_call_frame*) { return 0; }).outcome, call_outcome::failure);
    // A pending error wins over whatever the stub returns.
    const call_result c = run("p(a).", [](SP_call_frame* f) {
        glue_error("p", 1, 1, BDDS_EXPECTED_INTEGER, f->args[0]);
        return 1;
    });
    EXPECT_EQ(c.outcome, call_outcome::error);
    EXPECT_FALSE(c.status_intact);  // this stub forgot to set the status back
    // An error from one call does not leak into the next.
    EXPECT_EQ(run("p.", [](SP_call_frame*) { return 0; }).outcome, call_outcome::failure);
    // References a stub keeps are noticed, and taken back.
    const call_result leak = run("p.", [](SP_call_frame*) {
        SP_new_term_refs(2);
        return 1;
    });
    EXPECT_FALSE(leak.stack_intact);
    EXPECT_EQ(h.top(), base);
    // An exception thrown by a stub stays in the host.
    const call_result thrown = run("p.", [](SP_call_frame*) -> int { throw 42; });
    EXPECT_EQ(thrown.outcome, call_outcome::error);
    EXPECT_EQ(text(thrown.error), "error(system_error(foreign_exception),_)");
    const call_result no_memory = run("p.", [](SP_call_frame*) -> int {
        SP_new_term_refs(3);
        throw std::bad_alloc();
    });
    EXPECT_EQ(text(no_memory.error), "error(resource_error(memory),_)");
    EXPECT_EQ(h.top(), base);
    EXPECT_EQ(h.current_frame(), nullptr);
    // Outside any call glue_error has nothing to report to.
    glue_error("p", 0, 1, BDDS_EXPECTED_INTEGER, t.atom("a"));
    EXPECT_FALSE(h.pending_error());
}

TEST_F(HostFunctions, BadInputFromAResourceIsRefused) {
    run("p(a).", [&](SP_call_frame* f) {
        const SP_term_ref r = SP_new_term_ref();
        int32_t v = 0;
        SP_word name = 0;
        char* s = nullptr;
        for (SP_term_ref bad : {SP_term_ref{-1}, r + 1, SP_term_ref{1} << 40}) {
            EXPECT_EQ(SP_get_integer(bad, &v), 0);
            EXPECT_EQ(SP_get_list(bad, r, r), 0);
            EXPECT_EQ(SP_get_list(r, bad, r), 0);
            EXPECT_EQ(SP_get_functor(bad, &name, &v), 0);
            EXPECT_EQ(SP_get_arg(1, bad, r), 0);
            EXPECT_EQ(glue_make_integer(bad, 1), 0);
            SP_put_term(bad, r);
            SP_put_term(r, bad);
            SP_reset_term_refs(bad);  // beyond the top or negative: ignored
        }
        EXPECT_EQ(SP_new_term_refs(0), r + 1);
        for (SP_word stray : {SP_word{0}, SP_word{2}, ~SP_word{0}, SP_word{1} << 50}) {
            EXPECT_EQ(glue_get_integer(stray, &v), 0);
            EXPECT_EQ(glue_get_string(stray, &s), 0);
            f->slots[r] = stray;  // a stray word in a slot reads as an unbound variable
            EXPECT_EQ(SP_get_functor(r, &name, &v), 0);
            EXPECT_EQ(glue_make_integer(r, 5), 1);
        }
        EXPECT_EQ(glue_get_integer(f->args[0], nullptr), 0);
        SP_reset_term_refs(r);
        return 1;
    });
    // A block larger than the stack lands in the guard and the call raises resource_error.
    const call_result c = run("p.", [](SP_call_frame* f) {
        const SP_term_ref r = SP_new_term_refs(static_cast<int>(kSlotCapacity));
        const SP_term_ref more = SP_new_term_ref();
        f->slots[more] = 0;  // inside the table all the same
        EXPECT_EQ(glue_make_integer(more, 1), 0);
        EXPECT_EQ(f->status, 0u);
        f->status = 1;
        SP_reset_term_refs(r);
        return 0;
    });
    EXPECT_EQ(c.outcome, call_outcome::error);
    EXPECT_EQ(text(c.error), "error(resource_error(memory),_)");
}

}  // namespace
}  // namespace bdds::embedded
