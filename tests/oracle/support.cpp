#include "oracle/support.hpp"

#include <gtest/gtest.h>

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

bool cache_is_empty(const char* name) {
    const cache_registration* c = find_cache(name);
    if (c == nullptr) return false;
    const auto* b = static_cast<const unsigned char*>(c->entries);
    for (std::size_t i = 0; i < c->entry_size * COMPUTED_TABLE_SIZE; ++i)
        if (b[i] != 0) return false;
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
