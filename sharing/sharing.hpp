// The set-sharing operations. A function over the variables 0..MAXVAR-1 stands for the family
// of the sets of variables that its satisfying assignments make true; a variable it does not
// test is unconstrained, false is the empty family and true the family of all sets.
// Completion forms pairwise unions, up-closure closes under union, bdd_down under intersection,
// bin forms pairwise intersections. Results are nodes of the store, valid until initRep.
#pragma once

#include "store/store.hpp"

namespace bdds {

// Completion (complete.cpp).
bdd init_set_sharing(int n);           // true exactly when at most one of the variables 1..n is true
bdd complete(bdd a, bdd b);            // pairwise unions, when a and b are closed under union
bdd complete_or(bdd a, bdd b, bdd c);  // lub(c, complete(a, b)), in one pass
bdd complete_one(bdd f);               // superset closure: complete(true, f)
bdd complete_one_or(bdd x, bdd y);     // lub(y, complete_one(x))

// Closures (closures.cpp).
bdd upclose(bdd f);     // closure under union
bdd coneg(bdd f);       // the complement of every member: every variable negated
bdd bdd_down(bdd f);    // closure under intersection; entry function of bdd_down/2
bdd bin(bdd a, bdd b);  // pairwise intersections
bdd bin_univ(bdd f);    // subset closure: bin(true, f)

// Their caches. complete_one_or is keyed by (x, y) as called, complete_or by (lo, hi, c).
word complete_one_or_slot(const cache_key<2>& k);
word complete_one_slot(const cache_key<1>& k);
word complete_or_slot(const cache_key<3>& k);
word complete_slot(const cache_key<2>& k);
word upclose_slot(const cache_key<1>& k);
word bin_slot(const cache_key<2>& k);
extern computed_cache<2, bdd, complete_one_or_slot> complete_one_or_computed_cache;
extern computed_cache<1, bdd, complete_one_slot> complete_one_computed_cache;
extern computed_cache<3, bdd, complete_or_slot> complete_or_computed_cache;
extern computed_cache<2, bdd, complete_slot> complete_computed_cache;
extern computed_cache<1, bdd, upclose_slot> upclose_computed_cache;
extern computed_cache<2, bdd, bin_slot> bin_computed_cache;

}  // namespace bdds
