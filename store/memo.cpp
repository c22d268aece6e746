// Scratch of the per-call memos, freed with the pools; epochs keep one call's entries from another's.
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

memo_slot* memo_pool(std::uint32_t k) {
    auto* m = static_cast<memo_slot*>(std::calloc(POOL_SIZE, sizeof(memo_slot)));
    if (m == nullptr) throw std::bad_alloc();
    memo_table[k] = m;
    return m;
}

void free_memo_scratch() {
    for (memo_slot*& m : memo_table) {
        std::free(m);
        m = nullptr;
    }
}

}  // namespace bdds
