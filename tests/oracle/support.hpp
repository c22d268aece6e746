// Small helpers the test files share: variables and negation by name, the variables of a
// randomised round, and the computed caches reached by name through the store's registry.
#pragma once

#include <cstdint>
#include <vector>

#include "oracle/oracle.hpp"
#include "store/store.hpp"

namespace bdds::oracle {

inline bdd x(int v) { return variableRep(v); }
inline bdd neg(bdd f) { return implies(f, 0); }

// Variables of one round: 0..k-1 on even rounds, k scattered across 0..127 on odd ones.
std::vector<int> round_vars(rng& r, int k, int round);

// The registered cache of that name; the test fails (and this returns null) when there is none.
const cache_registration* find_cache(const char* name);
bool cache_is_empty(const char* name);  // every word of every entry zero
// The words of the entry where `key` would be (key words, then result words).
word* cache_entry(const char* name, const std::vector<word>& key);

}  // namespace bdds::oracle
