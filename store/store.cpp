// make_node and the pools it draws records from; the store's lifetime (initRep) and the
// constant entry functions. State is static and zero at load, the same state initRep leaves.
#include "store/store.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "store/memo.hpp"

namespace bdds {

namespace {
bdd fixed_table[UNIQUE_TABLE_SIZE];
}
bdd* unique_table = fixed_table;
std::uint32_t unique_buckets = UNIQUE_TABLE_SIZE;
std::uint32_t unique_grown_mask;
pool* curr_pool;
node* curr_pool_ptr;
node* curr_pool_end_ptr;
int pool_count;
pool* pool_table[kMaxPools + 1];
std::int32_t poll_countdown = kPollInterval;
int (*interrupt_poll)() = nullptr;
std::uint32_t store_generation;

void poll_host() {
    poll_countdown = kPollInterval;
    if (interrupt_poll != nullptr && interrupt_poll() != 0) throw interrupted{};
}

namespace {
int pool_limit = kMaxPools;

// The node r, at n, at the head of bucket b's chain.
void link_node(std::uint32_t b, bdd r, node* n) {
    bdd& head = unique_table[b];
    n->next = head;
    head = r;
}

// Every node of the full pools 1..pool_count-1 (the newest pool is empty) into the buckets
// that bucket_of now gives.
void relink_all() {
    std::memset(unique_table, 0, sizeof(bdd) * unique_buckets);
    for (int k = 1; k < pool_count; ++k)
        for (std::uint32_t slot = 0; slot < POOL_SIZE; ++slot) {
            node& n = pool_table[k]->records[slot];
            link_node(bucket_of(n.value, n.tr, n.fa), reference(static_cast<std::uint32_t>(k), slot), &n);
        }
}

// At least two buckets a record of the pools taken so far, a power of two: past the fixed
// table, a new table on every doubling, all nodes moved into it. Without the memory for it the
// store keeps the table it has: longer chains, the same nodes.
void grow_table() {
    constexpr int kMostBits = 30;  // 2^30 buckets (4 GiB); a store larger still lengthens chains
    const std::uint64_t records = 2 * static_cast<std::uint64_t>(pool_count) * POOL_SIZE;
    int bits = 17;
    while (bits < kMostBits && (std::uint64_t{1} << bits) < records) ++bits;
    if (unique_grown_mask != 0 && unique_buckets >= (std::uint64_t{1} << bits)) return;
    bdd* grown = static_cast<bdd*>(std::malloc(sizeof(bdd) << bits));
    if (grown == nullptr) return;
    if (unique_table != fixed_table) std::free(unique_table);
    unique_table = grown;
    unique_buckets = std::uint32_t{1} << bits;
    unique_grown_mask = unique_buckets - 1;
    relink_all();
}

// Back to the fixed table, empty, for the next store.
void drop_grown_table() {
    std::free(unique_table);
    unique_table = fixed_table;
    unique_buckets = UNIQUE_TABLE_SIZE;
    unique_grown_mask = 0;
    std::memset(fixed_table, 0, sizeof fixed_table);
}
}  // namespace

void assertion_failed(const char* expr, const char* file, int line) {
    std::fflush(stdout);
    std::fprintf(stderr, "bdds: assertion failed: %s (%s:%d)\n", expr, file, line);
    std::abort();
}

node* alloc_node(int var, bdd tr, bdd fa) {
    if (!(curr_pool_ptr < curr_pool_end_ptr)) {
        if (pool_count >= pool_limit) throw std::bad_alloc();
        pool* p = static_cast<pool*>(std::malloc(sizeof(pool)));
        if (p == nullptr) throw std::bad_alloc();
        p->link = curr_pool;
        curr_pool = p;
        curr_pool_ptr = p->records;
        curr_pool_end_ptr = p->records + POOL_SIZE;
        ++pool_count;
        pool_table[pool_count] = p;
        if (pool_count > kGrowFromPools) grow_table();
    }
    node* n = curr_pool_ptr++;
    n->value = var;
    n->tr = tr;
    n->fa = fa;
    return n;
}

bdd make_node(int var, bdd tr, bdd fa) {
    BDDS_ASSERT(var >= 0, "var>=0");
    BDDS_ASSERT(var < MAXVAR, "var<MAXVAR");
    BDDS_ASSERT(IS_TERMINAL(tr) || node_at(tr).value > var, "IS_TERMINAL(tr) || tr->value > var");
    BDDS_ASSERT(IS_TERMINAL(fa) || node_at(fa).value > var, "IS_TERMINAL(fa) || fa->value > var");
    count_work();
    if (tr == fa) return tr;  // reduced: (v ∧ x) ∨ (¬v ∧ x) = x

    const std::uint32_t b = bucket_of(var, tr, fa);
    bdd& head = unique_table[b];
    bdd* link = &head;
    for (bdd r = head; r != 0;) {
        node& n = node_at(r);
        if (n.value == var && n.tr == tr && n.fa == fa) {
            if (link != &head) {  // move to the front: nodes found once are found again soon
                *link = n.next;
                n.next = head;
                head = r;
            }
            return r;
        }
        link = &n.next;
        r = n.next;
    }
    const int pools_before = pool_count;
    node* n = alloc_node(var, tr, fa);
    const bdd r =
        reference(static_cast<std::uint32_t>(pool_count), static_cast<std::uint32_t>(n - curr_pool->records));
    // Taking a new pool may have grown the table, moving every node.
    link_node(pools_before == pool_count ? b : bucket_of(var, tr, fa), r, n);
    return r;
}

int nodes_in_use() {
    return pool_count * static_cast<int>(POOL_SIZE) - static_cast<int>(curr_pool_end_ptr - curr_pool_ptr);
}

namespace {

// Below this many nodes a reset clears the bucket of each node rather than the whole table
// (256 KiB), so a small store costs a small reset.
constexpr int kClearByNodes = static_cast<int>(UNIQUE_TABLE_SIZE / 8);
static_assert(kClearByNodes < kGrowFromPools * static_cast<int>(POOL_SIZE));

void clear_unique_table() {
    if (unique_table != fixed_table) {
        drop_grown_table();
        return;
    }
    if (nodes_in_use() > kClearByNodes) {
        std::memset(fixed_table, 0, sizeof fixed_table);
        return;
    }
    for (int k = 1; k <= pool_count; ++k) {
        const pool* p = pool_table[k];
        const node* end = k < pool_count ? p->records + POOL_SIZE : curr_pool_ptr;
        for (const node* n = p->records; n < end; ++n) unique_table[bucket_of(n->value, n->tr, n->fa)] = 0;
    }
}

}  // namespace

void initRep() {
    ++store_generation;
    clear_unique_table();
    while (curr_pool != nullptr) {
        pool* link = curr_pool->link;
        std::free(curr_pool);
        curr_pool = link;
    }
    curr_pool_end_ptr = nullptr;
    clear_caches();
    curr_pool_ptr = nullptr;
    for (int k = 1; k <= pool_count; ++k) pool_table[k] = nullptr;
    pool_count = 0;
    free_memo_scratch();
}

void concludeRep() {}
void free_rep() {}

bdd trueVar() { return 1; }
bdd falseVar() { return 0; }
bdd variableRep(int v) { return make_node(v, 1, 0); }
int max_variable() { return MAXVAR; }

bdd bdd_true() { return trueVar(); }
bdd bdd_false() { return falseVar(); }

bdd bdd_variable(int v) {
    if (!is_variable(v)) throw input_error{input_fault::domain_bdd_variable, v};
    return variableRep(v);
}

int bdd_maximum() { return max_variable(); }

bool is_live(bdd r) {
    if (IS_TERMINAL(r)) return true;
    const int k = static_cast<int>(pool_of(r));
    const bdd slot = slot_of(r);
    if (k == 0 || k > pool_count || slot >= POOL_SIZE) return false;
    return k < pool_count || slot < static_cast<bdd>(curr_pool_ptr - curr_pool->records);
}

void set_pool_limit(int pools) { pool_limit = pools < kMaxPools ? pools : kMaxPools; }

}  // namespace bdds
