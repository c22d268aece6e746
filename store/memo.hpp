// Per-call memos: a result per node (node_memo) or per ordered pair of nodes (pair_memo),
// remembered for one top-level call, so that a walk costs one visit per node or pair rather
// than per path. node_memo: The scratch is parallel to the pools,
// allocated on first use for each pool and reused by every later call; initRep frees it with
// the pools, except the first pool's (512 KiB), kept for the next store. Each call starts a
// new epoch, so nothing is cleared between calls or at a reset. Calls that nest stay
// correct: an inner call's entries carry its own epoch and only cost the outer call a recomputation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/store.hpp"

namespace bdds {

struct memo_slot {
    std::uint32_t epoch;
    bdd result;
};

extern memo_slot* memo_table[kMaxPools + 1];
extern std::uint32_t memo_epoch;  // the latest call's; a test may set it to drive the wrap

std::uint32_t next_memo_epoch();
memo_slot* memo_pool(std::uint32_t k);  // allocates the scratch of pool k on first use
void free_memo_scratch();  // initRep: the scratch of every pool but the first goes, and every store_memo's

class node_memo {
public:
    node_memo() : epoch_(next_memo_epoch()) {}

    bool find(bdd f, bdd& result) const {
        const memo_slot* m = memo_table[pool_of(f)];
        if (m == nullptr || m[slot_of(f)].epoch != epoch_) return false;
        result = m[slot_of(f)].result;
        return true;
    }

    void put(bdd f, bdd result) {
        memo_slot* m = memo_table[pool_of(f)];
        if (m == nullptr) m = memo_pool(pool_of(f));
        m[slot_of(f)] = {epoch_, result};
    }

private:
    std::uint32_t epoch_;
};

// store_memo: one result per node for the life of the store, for a walk whose result at a
// node depends on nothing but that node (coneg): a later call finds what an earlier one made.
// Its scratch, parallel to the pools and allocated on first use for each pool, goes at initRep
// (free_memo_scratch); 0 means no result yet, so results must be nodes, not terminals.
class store_memo {
public:
    store_memo();
    store_memo(const store_memo&) = delete;
    store_memo& operator=(const store_memo&) = delete;

    bdd find(bdd f) const {  // 0 when f has no result yet
        const bdd* m = table_[pool_of(f)];
        return m == nullptr ? 0 : m[slot_of(f)];
    }
    void put(bdd f, bdd result) {
        bdd* m = table_[pool_of(f)];
        if (m == nullptr) m = allocate(pool_of(f));
        m[slot_of(f)] = result;
    }
    void free_scratch();  // initRep, through free_memo_scratch

private:
    friend void free_memo_scratch();
    bdd* allocate(std::uint32_t k);

    bdd* table_[kMaxPools + 1] = {};
    std::uint32_t highest_ = 0;  // no scratch above this pool number
    store_memo* next_;
};

// pair_memo: open addressing over one power-of-two table that lives across calls (freed by
// nothing; it only grows, when one call fills half of it). A slot belongs to the current call
// when its stamp equals the call's epoch; a new call's epoch makes every older slot free.
struct pair_slot {
    std::uint32_t epoch;
    bdd lo, hi;
    bdd result;
};

extern std::vector<pair_slot> pair_table;
extern std::uint32_t pair_epoch;  // the latest call's; a test may set it to drive the wrap

class pair_memo {
public:
    pair_memo();

    bool find(bdd lo, bdd hi, bdd& result) const {
        const pair_slot& s = slot(lo, hi);
        if (s.epoch != epoch_) return false;
        result = s.result;
        return true;
    }

    void put(bdd lo, bdd hi, bdd result) {
        if (2 * (count_ + 1) > pair_table.size()) grow();
        slot(lo, hi) = {epoch_, lo, hi, result};
        ++count_;
    }

private:
    pair_slot& slot(bdd lo, bdd hi) const {
        const std::size_t mask = pair_table.size() - 1;
        const std::uint64_t h = (static_cast<std::uint64_t>(lo) << 32 | hi) * 0x9E3779B97F4A7C15ull;
        std::size_t i = static_cast<std::size_t>(h >> 20) & mask;
        while (pair_table[i].epoch == epoch_ && (pair_table[i].lo != lo || pair_table[i].hi != hi))
            i = (i + 1) & mask;
        return pair_table[i];
    }
    void grow();

    std::uint32_t epoch_;
    std::size_t count_ = 0;
};

}  // namespace bdds
