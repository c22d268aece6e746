// Random operation sequences over 64 to 128 variables, every result compared exactly with BuDDy,
// and a check of the oracle's own two renaming routes against each other. The seed is printed;
// BDDS_SEED reruns one, BDDS_DIFF_SEQUENCES and BDDS_DIFF_STEPS make a longer campaign.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "differential/harness.hpp"
#include "oracle/seeded.hpp"
#include "projection/projection.hpp"

namespace bdds::differential {
namespace {

int setting(const char* name, int fallback) {
    const char* s = std::getenv(name);
    return s != nullptr && *s != '\0' ? std::atoi(s) : fallback;
}

class Differential : public testing::Test {
protected:
    static void SetUpTestSuite() { peer::start(); }
    static void TearDownTestSuite() { peer::stop(); }
};

TEST_F(Differential, RandomSequencesMatchBuDDyExactly) {
    const std::uint64_t seed = oracle::test_seed(0x5eed0009);
    const int sequences = setting("BDDS_DIFF_SEQUENCES", 24);
    const int steps = setting("BDDS_DIFF_STEPS", 400);
    std::vector<operation> ops;
    for (const auto* family :
         {&connective_operations, &projection_operations, &renaming_operations, &iff_entailment_operations})
        ops.insert(ops.end(), family->begin(), family->end());
    int total_weight = 0;
    for (const operation& op : ops) total_weight += op.weight;

    long operations = 0;
    int run = 0, largest = 0, widest = 0, narrowest = MAXVAR;
    for (int s = 0; s < sequences; ++s) {
        initRep();
        peer::clear();
        const int width = 64 + static_cast<int>((seed + 37u * static_cast<unsigned>(s)) % 65);
        engine e(seed, s, width);
        for (int k = 0; k < steps && e.mismatches == 0; ++k) {
            int pick = static_cast<int>(e.below(static_cast<std::uint64_t>(total_weight)));
            std::size_t i = 0;
            while (pick >= ops[i].weight) pick -= ops[i++].weight;
            ops[i].run(e);
        }
        check_store();
        ++run;
        operations += e.operations;
        largest = std::max(largest, e.largest);
        widest = std::max(widest, width);
        narrowest = std::min(narrowest, width);
        if (e.mismatches != 0) break;
    }
    std::printf(
        "differential: BDDS_SEED=%llu, %d sequences, %ld operations of %zu kinds, "
        "%d to %d variables, largest result %d nodes\n",
        static_cast<unsigned long long>(seed), run, operations, ops.size(), narrowest, widest, largest);
}

// The oracle's two routes to a renaming must agree where both apply: bdd_replace for maps that
// are one to one, substitution through bi-implications for any map.
TEST_F(Differential, OracleRenamingRoutesAgree) {
    oracle::seeded_rng r(77);
    initRep();
    peer::clear();
    engine e(r.next(), 0, 128);
    for (int k = 0; k < 200; ++k) {
        const both f = e.pick_with_support_at_most(12);
        std::vector<int> perm(MAXVAR);
        std::iota(perm.begin(), perm.end(), 0);
        for (int i = MAXVAR; i > 1; --i)
            std::swap(perm[static_cast<std::size_t>(i - 1)], perm[r.below(static_cast<std::uint64_t>(i))]);
        std::vector<std::pair<int, int>> pairs;
        for (int x : support_of(f.ours)) pairs.push_back({x, perm[static_cast<std::size_t>(x)]});
        ASSERT_TRUE(peer::equal(peer::replace(f.theirs, pairs), peer::substitute(f.theirs, pairs)))
            << "step " << k;
    }
}

}  // namespace
}  // namespace bdds::differential
