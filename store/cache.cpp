// The registry of computed caches: each cache joins it when constructed, so initRep reaches
// every one without the store knowing the operations above it; the generation of the slots.
#include "store/cache.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace bdds {

namespace {
cache_registration* first;  // constant-initialised, so ready before any cache registers
}

void register_cache(cache_registration& r) {
    r.next = first;
    first = &r;
}

const cache_registration* registered_caches() { return first; }

word cache_generation;

void clear_caches() {
    if (++cache_generation < COMPUTED_TABLE_SIZE) return;
    cache_generation = 0;
    for (cache_registration* r = first; r != nullptr; r = r->next)
        for (word w = 0; w < kDirtyWords; ++w) {
            for (std::uint64_t bits = r->dirty[w]; bits != 0; bits &= bits - 1) {
                const word from = (w * 64 + static_cast<word>(std::countr_zero(bits))) * kCacheChunk;
                if (from >= COMPUTED_TABLE_SIZE) break;
                const word count = std::min(kCacheChunk, COMPUTED_TABLE_SIZE - from);
                std::memset(static_cast<unsigned char*>(r->entries) + from * r->entry_size, 0,
                            count * r->entry_size);
            }
            r->dirty[w] = 0;
        }
}

}  // namespace bdds
