// Scratch of the per-call memos (node_memo's freed with the pools, pair_memo's kept); epochs
// keep one call's entries from another's.
#include "store/memo.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace bdds {

memo_slot* memo_table[kMaxPools + 1];
std::uint32_t memo_epoch;

std::uint32_t next_memo_epoch() {
    if (++memo_epoch == 0) {  // wrapped: forget every stamp so no old entry can match again
        for (memo_slot* m : memo_table)
            if (m != nullptr) std::memset(m, 0, POOL_SIZE * sizeof(memo_slot));
        memo_epoch = 1;
    }
    return memo_epoch;
}

std::vector<pair_slot> pair_table;
std::uint32_t pair_epoch;

pair_memo::pair_memo() {
    if (pair_table.empty()) pair_table.assign(std::size_t{1} << 12, pair_slot{0, 0, 0, 0});
    if (++pair_epoch == 0) {  // wrapped: forget every stamp so no old slot can match again
        for (pair_slot& s : pair_table) s.epoch = 0;
        pair_epoch = 1;
    }
    epoch_ = pair_epoch;
}

void pair_memo::grow() {
    std::vector<pair_slot> old(pair_table.size() * 2, pair_slot{0, 0, 0, 0});
    old.swap(pair_table);
    for (const pair_slot& s : old)
        if (s.epoch == epoch_) slot(s.lo, s.hi) = s;
}

namespace {
std::uint32_t highest_scratch;  // no scratch above this pool number
}

memo_slot* memo_pool(std::uint32_t k) {
    auto* m = static_cast<memo_slot*>(std::calloc(POOL_SIZE, sizeof(memo_slot)));
    if (m == nullptr) throw std::bad_alloc();
    memo_table[k] = m;
    if (k > highest_scratch) highest_scratch = k;
    return m;
}

namespace {
store_memo* store_memos;  // every store_memo, to free at initRep
}

store_memo::store_memo() : next_(store_memos) { store_memos = this; }

bdd* store_memo::allocate(std::uint32_t k) {
    auto* m = static_cast<bdd*>(std::calloc(POOL_SIZE, sizeof(bdd)));
    if (m == nullptr) throw std::bad_alloc();
    table_[k] = m;
    if (k > highest_) highest_ = k;
    return m;
}

void store_memo::free_scratch() {
    for (std::uint32_t k = 1; k <= highest_; ++k) {
        std::free(table_[k]);
        table_[k] = nullptr;
    }
    highest_ = 0;
}

void free_memo_scratch() {
    for (store_memo* m = store_memos; m != nullptr; m = m->next_) m->free_scratch();
    // Pool 1's scratch stays: every store has that pool, and the epochs already keep its old
    // entries from matching. The rest goes, so memory returns to one pool's scratch.
    for (std::uint32_t k = 2; k <= highest_scratch; ++k) {
        std::free(memo_table[k]);
        memo_table[k] = nullptr;
    }
    highest_scratch = memo_table[1] != nullptr ? 1 : 0;
}

}  // namespace bdds
