// computed_cache: a direct-mapped array of COMPUTED_TABLE_SIZE entries that each memoised
// operation instantiates beside its code, with its own key width, result type and slot formula.
// The key is compared in full and a store overwrites its slot. An all-zero entry is empty:
// no probe asks for an all-zero key, since terminal cases come first. Slot formulas sum in
// wrapping 32-bit arithmetic. Only initRep invalidates entries (clear_caches, through the
// registry every cache joins when it is constructed): it moves every slot one place along, so
// no probe finds an entry of an earlier store; a node's variable and children never change, so
// an entry stays correct until then.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#ifndef BDDS_COMPUTED_TABLE_SIZE
#define BDDS_COMPUTED_TABLE_SIZE 16411  // a test build shrinks it to prove caches only save work
#endif

namespace bdds {

using word = std::uint32_t;
constexpr word COMPUTED_TABLE_SIZE = BDDS_COMPUTED_TABLE_SIZE;

// The resets since the caches were last cleared to zero, 0..COMPUTED_TABLE_SIZE-1. Every slot
// is taken that far along, so an entry written before a reset sits where no later probe for
// its key looks: a reset costs no clearing, and only every COMPUTED_TABLE_SIZE-th clears
// (see clear_caches).
extern word cache_generation;
inline word cache_slot(word sum) {
    const word slot = sum % COMPUTED_TABLE_SIZE + cache_generation;
    return slot >= COMPUTED_TABLE_SIZE ? slot - COMPUTED_TABLE_SIZE : slot;
}

template <std::size_t N>
using cache_key = std::array<word, N>;

// A store marks the chunk of kCacheChunk slots it writes in a bitmap, so that clearing the
// caches costs only the chunks written since they were last cleared.
constexpr word kCacheChunk = 64;
constexpr word kCacheChunks = (COMPUTED_TABLE_SIZE + kCacheChunk - 1) / kCacheChunk;
constexpr word kDirtyWords = (kCacheChunks + 63) / 64;

// What the store knows of a cache: its name, storage and written chunks, to clear it, and
// the width and slot formula of its keys, so that tests can find an entry by name. An
// entry's words are its key, then its result.
struct cache_registration {
    const char* name;
    void* entries;
    std::size_t entry_size;
    std::uint64_t* dirty;  // kDirtyWords words, bit c for chunk c
    std::size_t key_words;
    word (*slot_of)(const word* key);
    cache_registration* next;
};

void register_cache(cache_registration& r);
const cache_registration* registered_caches();  // the first; the rest follow `next`
// At every initRep: the next generation, or, once every generation is used, every registered
// cache to all-zero entries (the chunks written) and generation 0.
void clear_caches();

template <std::size_t N, class Result, word (*Slot)(const cache_key<N>&)>
class computed_cache {
public:
    using key = cache_key<N>;
    struct entry {
        key k;
        Result result;
        // Word by word, first word first: a miss usually shows in the first word, and the
        // key stays in registers (a whole-array compare made it go through memory).
        bool holds(const key& x) const {
            for (std::size_t i = 0; i < N; ++i)
                if (k[i] != x[i]) return false;
            return true;
        }
    };

    explicit computed_cache(const char* name)
        : registration_{name, entries_, sizeof(entry), dirty_, N, slot_of_words, nullptr} {
        register_cache(registration_);
    }
    computed_cache(const computed_cache&) = delete;
    computed_cache& operator=(const computed_cache&) = delete;

    // The one slot where k may be: a hit when it holds k.
    entry& probe(const key& k) { return entries_[Slot(k)]; }
    void store(entry& e, const key& k, const Result& r) {
        for (std::size_t i = 0; i < N; ++i) e.k[i] = k[i];
        e.result = r;
        const auto chunk = static_cast<word>(&e - entries_) / kCacheChunk;
        dirty_[chunk / 64] |= std::uint64_t{1} << (chunk % 64);
    }

private:
    static word slot_of_words(const word* w) {
        key k;
        for (std::size_t i = 0; i < N; ++i) k[i] = w[i];
        return Slot(k);
    }

    entry entries_[COMPUTED_TABLE_SIZE];  // zero at load, as static storage is
    std::uint64_t dirty_[kDirtyWords];
    cache_registration registration_;
};

}  // namespace bdds
