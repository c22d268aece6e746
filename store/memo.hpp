// Per-call memos: a result per node, remembered for one top-level call, so that a walk
// costs one visit per node rather than per path. The scratch is parallel to the pools,
// allocated on first use for each pool and reused by every later call; initRep frees it with
// the pools, except the first pool's (512 KiB), kept for the next store. Each call starts a
// new epoch, so nothing is cleared between calls or at a reset. Calls that nest stay
// correct: an inner call's entries carry its own epoch and only cost the outer call a recomputation.
#pragma once

#include <cstdint>

#include "store/store.hpp"

namespace bdds {

struct memo_slot {
    std::uint32_t epoch;
    bdd result;
};

extern memo_slot* memo_table[kMaxPools + 1];
extern std::uint32_t memo_epoch;

std::uint32_t next_memo_epoch();
memo_slot* memo_pool(std::uint32_t k);  // allocates the scratch of pool k on first use
void free_memo_scratch();               // initRep: the scratch of every pool but the first goes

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

}  // namespace bdds
