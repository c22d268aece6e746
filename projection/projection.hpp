// Projection, renaming, bi-implications and entailment, and the set-of-variables type
// `bitset` that they and the text rendering share.
#pragma once

#include <array>
#include <cstdint>

#include "store/store.hpp"

namespace bdds {

// A set of variables: variable x is bit x % 32 of word x / 32.
constexpr int LOG_BITS_PER_WORD = 5;
struct bitset {
    std::uint32_t word[4];
};

extern const bitset emptyset;
extern const std::array<unsigned char, 256> first_one_bit;  // lowest set bit of a byte; 255 for 0
extern const std::array<unsigned char, 256> last_one_bit;   // highest set bit of a byte; 255 for 0

inline bool bitset_member(const bitset& s, int x) {
    return ((s.word[x >> LOG_BITS_PER_WORD] >> (x & 31)) & 1u) != 0;
}
inline void bitset_add(bitset& s, int x) { s.word[x >> LOG_BITS_PER_WORD] |= 1u << (x & 31); }
inline void bitset_remove(bitset& s, int x) { s.word[x >> LOG_BITS_PER_WORD] &= ~(1u << (x & 31)); }
inline void bitset_fill(bitset& s) { s.word[0] = s.word[1] = s.word[2] = s.word[3] = ~0u; }
inline void bitset_clear(bitset& s) { s.word[0] = s.word[1] = s.word[2] = s.word[3] = 0u; }
inline void bitset_intersect(bitset& s, const bitset& t) {
    for (int w = 0; w < 4; ++w) s.word[w] &= t.word[w];
}
inline void bitset_union(bitset& s, const bitset& t) {
    for (int w = 0; w < 4; ++w) s.word[w] |= t.word[w];
}
inline bool bitset_equal(const bitset& s, const bitset& t) {
    return s.word[0] == t.word[0] && s.word[1] == t.word[1] && s.word[2] == t.word[2] &&
           s.word[3] == t.word[3];
}

}  // namespace bdds
