// The set-up of a randomised test: its seed (BDDS_SEED from the environment, else the test's
// own), the generator drawn from it, and the seed on every failure of the test, written as
// the setting that reruns it: BDDS_SEED=<seed>.
#pragma once

#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "oracle/oracle.hpp"

namespace bdds::oracle {

struct seeded_rng : rng {
    explicit seeded_rng(std::uint64_t fallback, std::source_location at = std::source_location::current())
        : rng{test_seed(fallback)},
          seed(s),
          trace_(at.file_name(), static_cast<int>(at.line()), "BDDS_SEED=" + std::to_string(seed)) {}

    const std::uint64_t seed;

private:
    testing::ScopedTrace trace_;
};

}  // namespace bdds::oracle
