// The brute-force judge of the set-sharing operations: a function over k <= 6 listed variables
// read as an explicit family of sets, and the closures and pairwise combinations computed member
// by member. Variables not listed are unconstrained on both sides, and every operation compared
// here commutes with that, so equal families over the listed variables mean equal functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oracle/oracle.hpp"

namespace bdds::oracle {

// Bit s is set when the set s is a member; bit j of s stands for the variable vars[j].
using family = std::uint64_t;

family all_sets(int k);
family family_of(bdd f, const std::vector<int>& vars);
bdd bdd_of(family a, const std::vector<int>& vars);  // the canonical node, through from_table

family union_closure(family a, int k);         // smallest superfamily closed under X ∪ Y
family intersection_closure(family a, int k);  // smallest superfamily closed under X ∩ Y
family complements(family a, int k);           // { vars \ X : X in a }
family pairwise_unions(family a, family b, int k);
family pairwise_intersections(family a, family b, int k);
family superset_closure(family a, int k);  // { S : S ⊇ X for some X in a }
family subset_closure(family a, int k);    // { S : S ⊆ X for some X in a }

// Random families: sometimes a handful of members, sometimes a random density.
family random_family(rng& r, int k);

// A random function of the listed variables, built with the connectives alone: for laws checked
// on functions too wide for explicit families, where random_expression's tables would cost more.
bdd random_formula(rng& r, const std::vector<int>& vars, int depth);

// "{} {3} {3,70}", the members as sets of the listed variables; "none" for the empty family.
std::string show_family(family a, const std::vector<int>& vars);

}  // namespace bdds::oracle
