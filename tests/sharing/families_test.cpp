// The set-family judge itself, on answers worked out by hand, so that the oracle tests
// compare against something known to be right.
#include "oracle/families.hpp"

#include <gtest/gtest.h>

namespace bdds::oracle {
namespace {

// Sets over three variables as bit masks: bit j for variable j.
constexpr family member(unsigned s) { return family{1} << s; }
constexpr family fam(std::initializer_list<unsigned> sets) {
    family a = 0;
    for (unsigned s : sets) a |= member(s);
    return a;
}

TEST(FamiliesOracle, KnownAnswers) {
    const family singles = fam({0b001, 0b010, 0b100});
    EXPECT_EQ(union_closure(singles, 3), all_sets(3) & ~member(0));
    EXPECT_EQ(intersection_closure(singles, 3), singles | member(0));
    EXPECT_EQ(intersection_closure(fam({0b011, 0b110}), 3), fam({0b011, 0b110, 0b010}));
    EXPECT_EQ(complements(fam({0b000, 0b011}), 3), fam({0b111, 0b100}));
    EXPECT_EQ(pairwise_unions(fam({0b001}), fam({0b010, 0b100}), 3), fam({0b011, 0b101}));
    EXPECT_EQ(pairwise_intersections(fam({0b011}), fam({0b110, 0b100}), 3), fam({0b010, 0b000}));
    EXPECT_EQ(superset_closure(fam({0b011}), 3), fam({0b011, 0b111}));
    EXPECT_EQ(subset_closure(fam({0b011}), 3), fam({0b000, 0b001, 0b010, 0b011}));
    EXPECT_EQ(union_closure(0, 3), 0u);
    EXPECT_EQ(all_sets(6), ~family{0});
    EXPECT_EQ(show_family(fam({0b000, 0b101}), {3, 40, 127}), "{} {3,127}");
}

TEST(FamiliesOracle, RoundTripThroughNodes) {
    initRep();
    rng r{7};
    for (int k = 1; k <= 6; ++k)
        for (int i = 0; i < 50; ++i) {
            const std::vector<int> vars = random_vars(r, k);
            const family a = random_family(r, k);
            EXPECT_EQ(family_of(bdd_of(a, vars), vars), a);
        }
}

}  // namespace
}  // namespace bdds::oracle
