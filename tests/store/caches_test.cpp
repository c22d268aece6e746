// The computed caches: which key a call probes, what it stores, and that resets and
// terminal cases leave them alone. A planted result proves that a call was a hit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "oracle/oracle.hpp"
#include "oracle/support.hpp"
#include "projection/projection.hpp"
#include "sharing/sharing.hpp"
#include "store/store.hpp"

namespace bdds {
namespace {

using oracle::cache_entry;
using oracle::cache_is_empty;
using oracle::neg;
using oracle::x;

const std::set<std::string> kCacheNames = {"ite_computed_cache",
                                           "glb_computed_cache",
                                           "lub_computed_cache",
                                           "rglb_computed_cache",
                                           "ite_var_computed_cache",
                                           "var_entailed_computed_cache",
                                           "vars_entailed_computed_cache",
                                           "complete_one_or_computed_cache",
                                           "complete_one_computed_cache",
                                           "complete_or_computed_cache",
                                           "complete_computed_cache",
                                           "upclose_computed_cache",
                                           "bin_computed_cache"};

// Entries planted under keys of every slot, as stores everywhere would write them, then
// bdd_start: no probe may find one, through as many resets as there are slots (the last of
// which clears the caches to zero) and one more.
TEST(Caches, StartEmptiesAllThirteen) {
    std::set<std::string> names;
    for (const cache_registration* c = registered_caches(); c != nullptr; c = c->next)
        EXPECT_TRUE(names.insert(c->name).second) << c->name << " registered twice";
    EXPECT_EQ(names, kCacheNames);
    oracle::rng r{12345};
    auto plant = [&](const cache_registration* c) {
        std::vector<word> key(c->key_words);
        for (word& w : key) w = static_cast<word>(r.next()) | 2;  // no terminal key
        const word slot = c->slot_of(key.data());
        auto* e = static_cast<unsigned char*>(c->entries) + c->entry_size * slot;
        std::memset(e, 0x5A, c->entry_size);
        std::memcpy(e, key.data(), key.size() * sizeof(word));
        const word chunk = slot / kCacheChunk;
        c->dirty[chunk / 64] |= std::uint64_t{1} << (chunk % 64);
    };
    for (word reset = 0; reset <= COMPUTED_TABLE_SIZE; ++reset) {
        const int keys = reset == 0 ? 4 * static_cast<int>(COMPUTED_TABLE_SIZE) : 2;
        for (const cache_registration* c = registered_caches(); c != nullptr; c = c->next)
            for (int i = 0; i < keys; ++i) plant(c);
        initRep();
        if (reset > 1 && reset + 2 < COMPUTED_TABLE_SIZE) continue;  // looked at near the ends
        for (const std::string& name : kCacheNames)
            ASSERT_TRUE(cache_is_empty(name.c_str())) << name << " after " << reset + 1 << " resets";
    }
}

// The same nodes, with the same references, in every store that makes them in this order.
struct fixture {
    bdd f, g, h, a, b, c, three, up, planted;
    bool operator==(const fixture&) const = default;
};
fixture make_fixture() {
    fixture s;
    s.f = x(2), s.g = lub(x(1), x(3)), s.h = x(4);      // f made first: the smaller reference
    s.a = glb(x(5), x(6)), s.b = glb(neg(x(1)), x(2));  // a < b, b has the smaller top
    s.c = x(7), s.three = glb(x(1), x(3)), s.up = ite(x(1), x(3), s.h);
    s.planted = x(100);
    return s;
}

// Each row: a call, the key its entry must hold, and calls that must be answered from that
// entry once a result is planted in it (and, where given, one with another key that must not).
// Then bdd_start and the same nodes again: the planted entry must be gone, in every build.
TEST(Caches, PlantedResultsAreHitsUnderTheStoredKeyUntilBddStart) {
    initRep();
    const fixture fx = make_fixture();
    const bdd f = fx.f, g = fx.g, h = fx.h, a = fx.a, b = fx.b, c = fx.c, three = fx.three;
    const bdd planted = fx.planted;
    struct row {
        const char* law;
        const char* cache;
        std::function<bdd()> call;
        std::vector<word> key;
        std::vector<std::function<bdd()>> hits;
        std::function<bdd()> other_key;  // may be empty
    };
    const row rows[] = {
        {"glb orders its arguments",
         "glb_computed_cache",
         [&] { return glb(g, f); },
         {f, g},
         {[&] { return glb(f, g); }, [&] { return glb(g, f); }},
         {}},
        {"lub orders its arguments",
         "lub_computed_cache",
         [&] { return lub(g, f); },
         {f, g},
         {[&] { return lub(f, g); }},
         {}},
        {"ite keys the call as made",
         "ite_computed_cache",
         [&] { return ite(h, g, f); },
         {h, g, f},
         {[&] { return ite(h, g, f); }},
         [&] { return ite(h, f, g); }},
        {"implies is ite(f, g, 1)",
         "ite_computed_cache",
         [&] { return implies(g, h); },
         {g, h, 1},
         {[&] { return ite(g, h, 1); }},
         {}},
        {"ite_var keys (v, g, h) where v is below a top",
         "ite_var_computed_cache",
         [&] { return ite_var(5, g, h); },
         {5, g, h},
         {[&] { return ite_var(5, g, h); }},
         [&] { return ite_var(5, h, g); }},
        {"var_entailed keys (f, v)",
         "var_entailed_computed_cache",
         [&] { return bdd(var_entailed(three, 3)); },
         {three, 3},
         {[&] { return bdd(var_entailed(three, 3)); }},
         [&] { return bdd(var_entailed(three, 1)); }},
        {"restricted_glb orders its pair",
         "rglb_computed_cache",
         [&] { return restricted_glb(9, b, a); },
         {a, b},
         {[&] { return restricted_glb(9, a, b); }},
         {}},
        {"upclose keys its argument",
         "upclose_computed_cache",
         [&] { return upclose(fx.up); },
         {fx.up},
         {[&] { return upclose(fx.up); }},
         {}},
        {"bin orders its arguments",
         "bin_computed_cache",
         [&] { return bin(b, a); },
         {a, b},
         {[&] { return bin(a, b); }, [&] { return bin(b, a); }},
         {}},
        {"complete_one_or keys its arguments as passed",
         "complete_one_or_computed_cache",
         [&] { return complete_one_or(three, f); },
         {three, f},
         {[&] { return complete_one_or(three, f); }},
         [&] { return complete_one_or(f, three); }},
        {"complete_one keys its argument",
         "complete_one_computed_cache",
         [&] { return complete_one(g); },
         {g},
         {[&] { return complete_one(g); }},
         {}},
        {"complete orders its arguments",
         "complete_computed_cache",
         [&] { return complete(g, f); },
         {f, g},
         {[&] { return complete(f, g); }, [&] { return complete(g, f); }},
         {}},
        {"complete's true terminal is the smaller word",
         "complete_computed_cache",
         [&] { return complete(f, 1); },
         {1, f},
         {[&] { return complete(1, f); }},
         {}},
        {"complete_or orders only its first two arguments",
         "complete_or_computed_cache",
         [&] { return complete_or(three, h, c); },
         {h, three, c},
         {[&] { return complete_or(h, three, c); }, [&] { return complete_or(three, h, c); }},
         [&] { return complete_or(h, c, three); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.law);
        initRep();
        ASSERT_TRUE(make_fixture() == fx);
        const bdd result = r.call();
        word* e = cache_entry(r.cache, r.key);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(std::equal(r.key.begin(), r.key.end(), e)) << "the entry holds another key";
        EXPECT_EQ(e[r.key.size()], result);
        e[r.key.size()] = planted;
        for (const auto& hit : r.hits) EXPECT_EQ(hit(), planted);
        if (r.other_key) {
            EXPECT_NE(r.other_key(), planted);
        }
        initRep();
        ASSERT_TRUE(make_fixture() == fx);
        EXPECT_EQ(r.call(), result) << "an entry written before bdd_start was hit after it";
    }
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
    for (const char* name : {"ite_computed_cache", "glb_computed_cache", "lub_computed_cache"})
        EXPECT_TRUE(cache_is_empty(name)) << name;
}

TEST(Caches, CollidingKeysStayCorrect) {
    initRep();
    const bdd a = variableRep(0);
    const std::vector<bdd> nodes = oracle::make_new_nodes(20000);
    const bdd b = nodes[5], d = nodes[5] + COMPUTED_TABLE_SIZE;  // a + 2b = a + 2d (mod size)
    ASSERT_EQ(glb_slot({a, b}), glb_slot({a, d}));
    const bdd ab = glb(a, b);
    const bdd ad = glb(a, d);
    EXPECT_EQ(glb_computed_cache.probe({a, b}).result, ad);
    EXPECT_EQ(glb(b, a), ab);
    EXPECT_EQ(ab, make_node(0, b, 0));
    EXPECT_EQ(glb(d, a), ad);
    EXPECT_EQ(ad, make_node(0, d, 0));
}

}  // namespace
}  // namespace bdds
