// The computed caches: which key a call probes, what it stores, and that resets and
// terminal cases leave them alone. A planted result proves that a call was a hit.
#include <gtest/gtest.h>

#include <cstring>

#include "oracle/oracle.hpp"
#include "store/store.hpp"

namespace bdds {
namespace {

bool all_zero(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != 0) return false;
    return true;
}

// clang-format off
#define EVERY_CACHE(X) \
    X(ite_computed_cache) X(glb_computed_cache) X(lub_computed_cache) X(rglb_computed_cache) \
    X(ite_var_computed_cache) X(var_entailed_computed_cache) X(vars_entailed_computed_cache) \
    X(complete_one_or_computed_cache) X(complete_one_computed_cache) X(complete_or_computed_cache) \
    X(complete_computed_cache) X(upclose_computed_cache) X(bin_computed_cache)
// clang-format on

TEST(Caches, StartClearsAllThirteen) {
#define FILL(c) std::memset(c, 0x5A, sizeof c);
#define EXPECT_CLEAR(c) EXPECT_TRUE(all_zero(c, sizeof c)) << #c;
    EVERY_CACHE(FILL)
    initRep();
    EVERY_CACHE(EXPECT_CLEAR)
#undef FILL
#undef EXPECT_CLEAR
}

TEST(Caches, SymmetricPairSharesOneEntry) {
    initRep();
    const bdd f = variableRep(2);
    const bdd g = lub(variableRep(1), variableRep(3));
    const bdd lo = f < g ? f : g, hi = f < g ? g : f;
    const bdd planted = variableRep(100);

    const bdd conj = glb(f, g);
    pair_entry& e = glb_computed_cache[glb_slot(lo, hi)];
    EXPECT_EQ(e.lo, lo);
    EXPECT_EQ(e.hi, hi);
    EXPECT_EQ(e.result, conj);
    e.result = planted;
    EXPECT_EQ(glb(g, f), planted);

    const bdd disj = lub(g, f);
    pair_entry& d = lub_computed_cache[lub_slot(lo, hi)];
    EXPECT_EQ(d.lo, lo);
    EXPECT_EQ(d.hi, hi);
    EXPECT_EQ(d.result, disj);
    d.result = planted;
    EXPECT_EQ(lub(f, g), planted);
}

TEST(Caches, IteKeysTheCallAsMade) {
    initRep();
    const bdd f = variableRep(1), g = variableRep(2), h = variableRep(3);
    const bdd r = ite(f, g, h);
    const ite_entry& e = ite_computed_cache[ite_slot(f, g, h)];
    EXPECT_EQ(e.f, f);
    EXPECT_EQ(e.g, g);
    EXPECT_EQ(e.h, h);
    EXPECT_EQ(e.result, r);
    EXPECT_EQ(implies(f, g), ite(f, g, 1));
    EXPECT_EQ(ite_computed_cache[ite_slot(f, g, 1)].result, implies(f, g));
}

TEST(Caches, TerminalCasesProbeNothing) {
    initRep();
    const bdd f = glb(variableRep(1), variableRep(2));
    const bdd g = variableRep(4);
    initRep();  // f and g are gone, but the calls below never read a node
    ite(f, 1, 0);
    ite(1, f, g);
    ite(0, f, g);
    ite(f, g, g);
    glb(f, 1), glb(0, f), glb(f, f), lub(1, f), lub(f, 0), lub(g, g);
    EXPECT_TRUE(all_zero(ite_computed_cache, sizeof ite_computed_cache));
    EXPECT_TRUE(all_zero(glb_computed_cache, sizeof glb_computed_cache));
    EXPECT_TRUE(all_zero(lub_computed_cache, sizeof lub_computed_cache));
}

TEST(Caches, CollidingKeysStayCorrect) {
    initRep();
    const bdd a = variableRep(0);
    const std::vector<bdd> nodes = oracle::make_new_nodes(20000);
    const bdd b = nodes[5], d = nodes[5] + COMPUTED_TABLE_SIZE;  // a + 2b = a + 2d (mod size)
    ASSERT_EQ(glb_slot(a, b), glb_slot(a, d));
    const bdd ab = glb(a, b);
    const bdd ad = glb(a, d);
    EXPECT_EQ(glb_computed_cache[glb_slot(a, b)].result, ad);
    EXPECT_EQ(glb(b, a), ab);
    EXPECT_EQ(ab, make_node(0, b, 0));
    EXPECT_EQ(glb(d, a), ad);
    EXPECT_EQ(ad, make_node(0, d, 0));
}

}  // namespace
}  // namespace bdds
