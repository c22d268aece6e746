#include "oracle/support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace bdds::oracle {

std::vector<int> round_vars(rng& r, int k, int round) {
    return round % 2 == 0 ? first_vars(k) : random_vars(r, k);
}

const cache_registration* find_cache(const char* name) {
    for (const cache_registration* c = registered_caches(); c != nullptr; c = c->next)
        if (std::strcmp(c->name, name) == 0) return c;
    ADD_FAILURE() << "no cache named " << name;
    return nullptr;
}

// Empty as probes see it: no entry holds a key whose slot is the entry's own (entries of an
// earlier store may stay, in slots that their keys are no longer probed at).
bool cache_is_empty(const char* name) {
    const cache_registration* c = find_cache(name);
    if (c == nullptr) return false;
    const auto* b = static_cast<const unsigned char*>(c->entries);
    for (word slot = 0; slot < COMPUTED_TABLE_SIZE; ++slot) {
        const auto* key = reinterpret_cast<const word*>(b + c->entry_size * slot);
        const bool zero = std::all_of(b + c->entry_size * slot, b + c->entry_size * (slot + 1),
                                      [](unsigned char x) { return x == 0; });
        if (!zero && c->slot_of(key) == slot) return false;
    }
    return true;
}

word* cache_entry(const char* name, const std::vector<word>& key) {
    const cache_registration* c = find_cache(name);
    if (c == nullptr || key.size() != c->key_words) {
        ADD_FAILURE() << name << ": a key of " << key.size() << " words";
        return nullptr;
    }
    return reinterpret_cast<word*>(static_cast<unsigned char*>(c->entries) +
                                   c->entry_size * c->slot_of(key.data()));
}

}  // namespace bdds::oracle
