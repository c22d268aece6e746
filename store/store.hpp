// The node store: reduced ordered decision nodes, hash-consed through unique_table and
// handed out from pools of POOL_SIZE records; nothing is freed until initRep.
//
// A reference is 0 (false), 1 (true) or the node's position in the pools:
// (pool number + 1) * 65536 + slot, so every reference fits 32 bits.
// Invariants of every node: tr != fa; each non-terminal child tests a larger variable;
// no two nodes share (value, tr, fa). A node's value, tr and fa never change once made (the
// graph export adds a visit mark to `value` and removes it before it returns); `next` does,
// as make_node moves a node it finds to the front of its bucket's chain.
#pragma once

#include <cstdint>

#include "store/assert.hpp"
#include "store/cache.hpp"

namespace bdds {

using bdd = std::uint32_t;

constexpr int MAXVAR = 128;
constexpr std::uint32_t UNIQUE_TABLE_SIZE = 65537;
constexpr std::uint32_t POOL_SIZE = 65535;
constexpr int kMaxPools = 65535;  // pool numbers 1..65535 fill the upper half of a reference

struct node {
    std::int32_t value;  // variable tested, 0..MAXVAR-1
    bdd tr;              // then-child
    bdd fa;              // else-child
    bdd next;            // next node in the same unique_table bucket, 0 at the end
};

// One allocation: the records, then the link to the pool allocated before it.
struct pool {
    node records[POOL_SIZE];
    pool* link;
};

// The bucket heads: the fixed table of UNIQUE_TABLE_SIZE while the store is small, and a
// table grown with the store past kGrowFromPools pools (see bucket_of); unique_buckets is
// the length of the one in use.
extern bdd* unique_table;
extern std::uint32_t unique_buckets;

extern pool* curr_pool;
extern node* curr_pool_ptr;
extern node* curr_pool_end_ptr;
extern int pool_count;

// pool_table[k] is the pool whose references have k in their upper half (k >= 1).
extern pool* pool_table[kMaxPools + 1];

inline bool IS_TERMINAL(bdd x) { return x <= 1; }

// References: the pool number in the upper 16 bits, the record's slot in the lower 16.
inline std::uint32_t pool_of(bdd r) { return r >> 16; }
inline std::uint32_t slot_of(bdd r) { return r & 0xFFFFu; }
inline bdd reference(std::uint32_t pool, std::uint32_t slot) { return pool << 16 | slot; }

inline node& node_at(bdd r) { return pool_table[pool_of(r)]->records[slot_of(r)]; }
inline int top_of(bdd f) { return node_at(f).value; }  // f must be a node

// Past its first pool the fixed table's chains grow long (25 links at 1.6 million nodes,
// walked for every node found again), so from the second pool on the store keeps a
// power-of-two table of at least two buckets a record, a new one (every node moved into it)
// each time the pools outgrow it; a reset goes back to the fixed table.
constexpr int kGrowFromPools = 1;
extern std::uint32_t unique_grown_mask;  // unique_buckets - 1 once grown, else 0

// The bucket of (var, tr, fa) in unique_table; make_node and check_store both use it.
// The variable is scaled by 512, so that the 128 variables lie 512 buckets apart: with
// var + 2 fa + tr, a conjunction over ascending variables, each node one reference above its
// child, would have every node in one bucket (recorded analyses walk 1.17 chain links a
// make_node, 0.82 with the scaling; the set-sharing traces run twice as long unscaled).
// The sum keeps nodes made together in nearby buckets, which a multiplicative hash does not:
// that costs the Pos stream 20%.
inline std::uint32_t bucket_of(int var, bdd tr, bdd fa) {
    const std::uint32_t sum = static_cast<std::uint32_t>(var) * 512u + 2 * fa + tr;
    return unique_grown_mask != 0 ? sum & unique_grown_mask : sum % UNIQUE_TABLE_SIZE;
}

// The kit of the memoised operations.
// Symmetric arguments ordered by reference, so that (f, g) and (g, f) share one cache entry.
struct ordered_pair {
    bdd lo, hi;
};
inline ordered_pair order(bdd f, bdd g) { return f < g ? ordered_pair{f, g} : ordered_pair{g, f}; }

// The variable a function tests first; a terminal sorts below every variable.
inline int level(bdd f) { return IS_TERMINAL(f) ? MAXVAR : node_at(f).value; }

// The split of one to three arguments on their top variable (the smallest of their levels,
// not all of them terminals): each argument is cofactored only where it tests that variable,
// and `at` says which do (at_first, at_second, at_third), so that an operation treating its
// arguments differently switches on it without reading the nodes again. An argument that is
// not at the top has itself as both cofactors.
enum at_top : unsigned { at_first = 1, at_second = 2, at_third = 4 };
struct split1 {
    int top;
    bdd f1, f0;
};
struct split2 {
    int top;
    unsigned at;
    bdd f1, f0, g1, g0;
};
struct split3 {
    int top;
    unsigned at;
    bdd f1, f0, g1, g0, h1, h0;
};
struct cofactor_pair {
    bdd f1, f0;  // then and else
};
// Cofactors of f, whose level is already known, on the top variable.
inline cofactor_pair cofactors_at(bdd f, int level_of_f, int top) {
    if (level_of_f != top) return {f, f};
    const node& n = node_at(f);
    return {n.tr, n.fa};
}
inline split1 split(bdd f) {
    const node& n = node_at(f);
    return {n.value, n.tr, n.fa};
}
inline split2 split(bdd f, bdd g) {
    const int lf = level(f), lg = level(g);
    const int top = lf < lg ? lf : lg;
    const cofactor_pair a = cofactors_at(f, lf, top), b = cofactors_at(g, lg, top);
    const unsigned at = (lf == top ? at_first : 0u) | (lg == top ? at_second : 0u);
    return {top, at, a.f1, a.f0, b.f1, b.f0};
}
inline split3 split(bdd f, bdd g, bdd h) {
    const int lf = level(f), lg = level(g), lh = level(h);
    int top = lf < lg ? lf : lg;
    if (lh < top) top = lh;
    const cofactor_pair a = cofactors_at(f, lf, top), b = cofactors_at(g, lg, top),
                        c = cofactors_at(h, lh, top);
    const unsigned at =
        (lf == top ? at_first : 0u) | (lg == top ? at_second : 0u) | (lh == top ? at_third : 0u);
    return {top, at, a.f1, a.f0, b.f1, b.f0, c.f1, c.f0};
}

// Interruption. Long work counts down poll_countdown (make_node one a call, a printed line
// kPollPerLine) and, when it runs out, poll_host asks the host whether the call should stop
// (interrupt_poll: set by the host layer when the host has such a function). A yes throws
// `interrupted` from where std::bad_alloc is thrown too, before anything is made or stored,
// so the unwinding leaves the store as memory exhaustion does: nothing half-made is reachable
// and no cache holds a partial result.
struct interrupted {};
constexpr std::int32_t kPollInterval = 1 << 16;
constexpr std::int32_t kPollPerLine = 16;  // a poll every 4,096 lines
extern std::int32_t poll_countdown;
extern int (*interrupt_poll)();
[[gnu::cold, gnu::noinline]] void poll_host();  // restarts the countdown; may throw interrupted
inline void count_work(std::int32_t amount = 1) {
    if ((poll_countdown -= amount) <= 0) [[unlikely]]
        poll_host();
}

// Counts every initRep, so a walk that lets the host run (a print that hands out text) can
// tell that the store it walks was emptied meanwhile and stop before touching a node.
extern std::uint32_t store_generation;
struct store_emptied {};  // thrown by such a walk

bdd make_node(int var, bdd tr, bdd fa);
// The node (top, t, e) when an argument x, with cofactors (x1, x0) on top, is already that node:
// (t, e) = (x1, x0) means x tests top with those children, or x1 = x0 = x = t = e. That
// spares the table search of make_node, which would find x.
inline bool is_node(bdd t, bdd e, bdd x1, bdd x0) { return t == x1 && e == x0; }
node* alloc_node(int var, bdd tr, bdd fa);
int nodes_in_use();
void initRep();
void concludeRep();
void free_rep();
bdd trueVar();
bdd falseVar();
bdd variableRep(int v);
int max_variable();

// Entry functions of the constant predicates.
bdd bdd_true();
bdd bdd_false();
bdd bdd_variable(int v);  // throws input_error for v outside 0..MAXVAR-1
int bdd_maximum();

// Connectives.
bdd ite(bdd f, bdd g, bdd h);
bdd implies(bdd f, bdd g);
bdd glb(bdd f, bdd g);
bdd lub(bdd f, bdd g);
bdd glb_array(int n, int vars[]);  // sorts vars in place; a repeated variable counts once
int intcompare(const void* a, const void* b);
bdd copy(bdd f);
int equiv(bdd f, bdd g);
bdd bdd_and(bdd f, bdd g);
bdd bdd_or(bdd f, bdd g);
bdd bdd_implies(bdd f, bdd g);

// Their caches (connectives.cpp): ite keyed by (f, g, h) as called, glb and lub by (lo, hi).
word ite_slot(const cache_key<3>& k);
word glb_slot(const cache_key<2>& k);
word lub_slot(const cache_key<2>& k);
extern computed_cache<3, bdd, ite_slot> ite_computed_cache;
extern computed_cache<2, bdd, glb_slot> glb_computed_cache;
extern computed_cache<2, bdd, lub_slot> lub_computed_cache;

// O(1): r is a terminal or a record handed out since the last initRep.
bool is_live(bdd r);
inline bool is_variable(std::int64_t v) { return v >= 0 && v < MAXVAR; }

// Number of pools that may be allocated before make_node reports std::bad_alloc.
// Lowered by tests to reach the out-of-memory path; initRep keeps it.
void set_pool_limit(int pools);

// Walks every node and bucket and aborts with a message if an invariant is broken.
void check_store();

// Thrown for input from the host that the library cannot take; never escapes a stub. The
// culprit is a value, or, when `culprit_is_term`, the host's term reference to the offending
// term (a list element, a map, a list); max_arity has none. `argno` is the predicate's
// argument at fault, 0 for the one its stub names by default.
enum class input_fault { domain_bdd_variable, type_integer, type_callable, long_list, max_arity };
struct input_error {
    input_fault fault;
    std::int64_t culprit;
    bool culprit_is_term = false;
    int argno = 0;
};

}  // namespace bdds
