// The thirteen computed caches: direct-mapped arrays of COMPUTED_TABLE_SIZE entries, the
// key compared in full, a store simply overwriting its slot. An all-zero entry is empty
// and no probe matches it. Each slot formula is summed in wrapping 32-bit arithmetic.
// Only initRep invalidates entries; nodes never change, so an entry stays correct.
#pragma once

#include <cstdint>

#ifndef BDDS_COMPUTED_TABLE_SIZE
#define BDDS_COMPUTED_TABLE_SIZE 16411  // a test build shrinks it to prove caches only save work
#endif

namespace bdds {

using word = std::uint32_t;
constexpr word COMPUTED_TABLE_SIZE = BDDS_COMPUTED_TABLE_SIZE;

inline word cache_slot(word sum) { return sum % COMPUTED_TABLE_SIZE; }

struct ite_entry {
    word f, g, h, result;
};
struct pair_entry {
    word lo, hi, result;
};
struct rglb_entry {
    word lo, hi, result;
    std::int32_t threshold;
};
struct ite_var_entry {
    std::int32_t v;
    word g, h, result;
};
struct var_entailed_entry {
    word f;
    std::int32_t v;
    word result;
};
struct vars_entailed_entry {
    word f;
    word set[4];
};
struct single_entry {
    word f, result;
};
struct complete_or_entry {
    word lo, hi, h, result;
};

extern ite_entry ite_computed_cache[COMPUTED_TABLE_SIZE];
extern pair_entry glb_computed_cache[COMPUTED_TABLE_SIZE];
extern pair_entry lub_computed_cache[COMPUTED_TABLE_SIZE];
extern rglb_entry rglb_computed_cache[COMPUTED_TABLE_SIZE];
extern ite_var_entry ite_var_computed_cache[COMPUTED_TABLE_SIZE];
extern var_entailed_entry var_entailed_computed_cache[COMPUTED_TABLE_SIZE];
extern vars_entailed_entry vars_entailed_computed_cache[COMPUTED_TABLE_SIZE];
extern pair_entry complete_one_or_computed_cache[COMPUTED_TABLE_SIZE];  // key (a, b) as given
extern single_entry complete_one_computed_cache[COMPUTED_TABLE_SIZE];
extern complete_or_entry complete_or_computed_cache[COMPUTED_TABLE_SIZE];
extern pair_entry complete_computed_cache[COMPUTED_TABLE_SIZE];
extern single_entry upclose_computed_cache[COMPUTED_TABLE_SIZE];
extern pair_entry bin_computed_cache[COMPUTED_TABLE_SIZE];

// Slot formulas, one per cache row. Where a formula shifts a node's address right by 4 (its
// 16-byte record), a reference already is that record's index, so it is added unshifted:
// shifting it again would put 16 consecutive nodes in one slot.
inline word ite_slot(word f, word g, word h) { return cache_slot(g + f + 2 * h); }
inline word glb_slot(word lo, word hi) { return cache_slot(lo + 2 * hi); }
inline word lub_slot(word lo, word hi) { return cache_slot(lo + 2 * hi); }
inline word rglb_slot(word lo, word hi) { return cache_slot(lo + 2 * hi); }
inline word ite_var_slot(std::int32_t v, word g, word h) {
    return cache_slot(static_cast<word>(v) + g + 2 * h);
}
inline word var_entailed_slot(word f, std::int32_t v) { return cache_slot(f + static_cast<word>(v)); }
inline word vars_entailed_slot(word f) { return cache_slot(f); }
inline word complete_one_or_slot(word a, word b) { return cache_slot(a + 2 * b); }
inline word complete_one_slot(word f) { return cache_slot(f); }
inline word complete_or_slot(word lo, word hi, word h) { return cache_slot(hi + lo + 2 * h); }
inline word complete_slot(word lo, word hi) { return cache_slot(lo + 2 * hi); }
inline word upclose_slot(word f) { return cache_slot(f); }
inline word bin_slot(word lo, word hi) { return cache_slot(lo + 2 * hi); }

// Sets every word of all thirteen caches to zero.
void clear_caches();

}  // namespace bdds
