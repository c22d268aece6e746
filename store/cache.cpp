// The registry of computed caches: each cache joins it when constructed, so initRep reaches
// every one without the store knowing the operations above it.
#include "store/cache.hpp"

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

void clear_caches() {
    for (cache_registration* r = first; r != nullptr; r = r->next)
        std::memset(r->entries, 0, r->entry_size * COMPUTED_TABLE_SIZE);
}

}  // namespace bdds
