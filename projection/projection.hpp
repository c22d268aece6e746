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
inline bool bitset_equal(const bitset& s, const bitset& t) {
    return s.word[0] == t.word[0] && s.word[1] == t.word[1] && s.word[2] == t.word[2] &&
           s.word[3] == t.word[3];
}

// Restriction (restrict.cpp). A threshold t keeps the variables 0..t; any int is accepted.
bdd restrict(int v, bdd f);               // ∃v. f
bdd restrictThresh(int t, bdd f);         // every variable above t quantified away
int exists_glb(bdd f, bdd g);             // 1 when f ∧ g is satisfiable, else 0
bdd restricted_glb(int t, bdd f, bdd g);  // restrictThresh(t, glb(f, g)) in one pass
bdd bdd_restrict_var(int v, bdd f);
bdd bdd_restrict(int t, bdd f);
// restricted_glb's cache, keyed by (lo, hi): the result and the threshold it was made for.
struct rglb_result {
    bdd result;
    std::int32_t threshold;
};
word rglb_slot(const cache_key<2>& k);
extern computed_cache<2, rglb_result, rglb_slot> rglb_computed_cache;

// Renaming (rename.cpp). A map sends each variable x <= max to map[x], a variable or -1
// (quantified away); variables above max are quantified away.
extern std::int32_t rename_mapping[MAXVAR];  // scratch of bdd_tagging and bdd_rename_apart
bdd renameArray(bdd f, int max, const std::int32_t map[]);
bdd reverseRenameArray(bdd f, int n, const std::int32_t list[]);  // list[1..n]: list[i] becomes i
bdd ite_var(int v, bdd g, bdd h);                                 // (v ∧ g) ∨ (¬v ∧ h), v a variable
bdd ite_var_g(int v, bdd g, bdd h);                               // the same, g a terminal or above v
bdd ite_var_h(int v, bdd g, bdd h);                               // the same, h a terminal or above v
word ite_var_slot(const cache_key<3>& k);                         // key (v, g, h)
extern computed_cache<3, bdd, ite_var_slot> ite_var_computed_cache;
// Throw input_error{domain_bdd_variable, culprit} before any node is made: bdd_tagging when f
// tests variable 64 (culprit 128); bdd_rename_apart when a variable i <= n of f would become
// i + offset outside -1..127 (culprit that target; n above 127 acts as 127).
bdd bdd_tagging(bdd f);
bdd bdd_rename_apart(bdd f, int n, int offset);
// Host checks, made before renaming: false, with the culprit, when a variable of f up to max
// has a target that is neither -1 nor 0..127 (for reverseRenameArray: when list[1..n] holds a
// number outside 0..127, or a variable of f would become a position above 127).
bool check_rename_targets(bdd f, int max, const std::int32_t map[], std::int64_t& culprit);
bool check_reverse_rename(bdd f, int n, const std::int32_t list[], std::int64_t& culprit);
bitset support_up_to(bdd f, int max);  // the variables up to max that f tests, one visit a node

// Bi-implications (iff.cpp). Arrays are array[0..n-1], strictly ascending variables.
bdd iff_conj_array(int v, int n, const std::int32_t array[]);          // v <-> ∧ of array \ {v}
bdd testing_iff_conj_array(int v, int n, const std::int32_t array[]);  // the same, no order tests
bdd restricted_iff_conj_array(int v, int n, const std::int32_t array[], int t);
bdd abstract_unify(bdd f, int v, int n, const std::int32_t array[], int t);
bdd abstract_exit(bdd f, bdd g, int max, const std::int32_t map[], int t);

// Entailment (entailment.cpp).
extern bitset tmp_bitset;
int var_entailed(bdd f, int v);  // 1 when f entails v; any v is accepted
// The set of variables f entails: a view of tmp_bitset or of a cache entry, valid until the
// next vars_entailed or initRep.
const bitset& vars_entailed(bdd f);
int bdd_entailed(bdd f, int v);
word var_entailed_slot(const cache_key<2>& k);  // key (f, v)
word vars_entailed_slot(const cache_key<1>& k);
extern computed_cache<2, word, var_entailed_slot> var_entailed_computed_cache;
extern computed_cache<1, bitset, vars_entailed_slot> vars_entailed_computed_cache;

}  // namespace bdds
