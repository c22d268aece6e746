// A host that stops a call: make_node asks it at the end of each countdown, and a yes
// unwinds the operation wherever it is. Whatever the point, the store must stay whole
// (check_store), a reference made before stays the same function, and the same work done
// again gives the canonical result, so no cache entry was left holding a partial one.
#include <gtest/gtest.h>

#include <vector>

#include "oracle/oracle.hpp"
#include "store/store.hpp"

namespace bdds {
namespace {

using oracle::from_table;
using oracle::table;
using oracle::truth_table;

int polls = 0;
int stop(void) { return ++polls, 1; }
int go_on(void) { return ++polls, 0; }

// (x0 ∧ x64) ∨ ... ∨ (x7 ∧ x71) ∨ ..., with ite and implies in the mix: in this order the
// disjunction doubles its nodes with each pair.
const std::vector<int> kVars = {0, 1, 2, 3, 4, 5, 6, 7, 64, 65, 66, 67, 68, 69, 70, 71};
bdd build() {
    bdd f = 0;
    for (int i = 0; i < 8; ++i) f = lub(f, glb(variableRep(i), variableRep(64 + i)));
    return ite(variableRep(3), f, implies(f, variableRep(70)));
}

struct poll_reset {
    ~poll_reset() {
        interrupt_poll = nullptr;
        poll_countdown = kPollInterval;
    }
};

TEST(Interrupt, AnyPointLeavesTheStoreWhole) {
    const poll_reset reset;
    initRep();
    poll_countdown = kPollInterval;
    const table expected = truth_table(build(), kVars);
    const std::int32_t calls = kPollInterval - poll_countdown;  // make_node calls of one build
    ASSERT_GT(calls, 1200);

    for (const std::int32_t k : {1, 2, 3, 5, 8, 13, 40, 150, 600, 1199}) {
        initRep();
        const bdd before = glb(variableRep(2), variableRep(66));
        const table before_table = truth_table(before, kVars);
        interrupt_poll = &stop;
        poll_countdown = k;
        polls = 0;
        EXPECT_THROW(build(), interrupted) << "stopped at make_node call " << k;
        EXPECT_EQ(polls, 1);
        interrupt_poll = nullptr;
        check_store();
        EXPECT_TRUE(is_live(before));
        EXPECT_EQ(truth_table(before, kVars), before_table);
        EXPECT_EQ(build(), from_table(expected, kVars)) << "stopped at make_node call " << k;
        check_store();
    }
}

// A host that lets the call go on is asked once a countdown and changes nothing.
TEST(Interrupt, AHostThatSaysGoOnIsAskedAtIntervals) {
    const poll_reset reset;
    initRep();
    interrupt_poll = &go_on;
    poll_countdown = 100;
    polls = 0;
    const bdd f = build();
    EXPECT_EQ(polls, 1);  // one build is far below a second full countdown
    EXPECT_GT(poll_countdown, 0);
    interrupt_poll = nullptr;
    EXPECT_EQ(f, build());
}

}  // namespace
}  // namespace bdds
