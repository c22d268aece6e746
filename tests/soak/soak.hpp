// The soak: a generated goal script with the exact answer line of every query, valid queries
// (whose laws make them answer `true.` or a known binding) mixed with invalid ones (wrong
// types, integers beyond 32 bits, dead references, variables out of range, long and improper
// lists, unwritable DOT paths, unknown procedures), each answered with its error term.
#pragma once

#include <cstdint>
#include <string>

namespace soak {

struct query {
    std::string text;      // one clause, ending in ".\n"
    std::string expected;  // what the shell prints for it: library output, then the answer line
    int goals;             // top-level goals in the clause
    bool invalid;          // answered with an error term
};

class generator {
public:
    explicit generator(std::uint64_t seed, bool small_growth) : s_(seed), small_growth_(small_growth) {}
    query next();            // one random query of any kind
    query growth();          // a function of 2^k nodes for k around 16, which fills several pools
    static query restart();  // bdd_start, with the check that the store is empty afterwards

private:
    std::uint64_t s_;
    bool small_growth_;
    std::uint64_t below(std::uint64_t n);
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }
    int var() { return static_cast<int>(below(128)); }
    query valid();
    query invalid();
    query bad_argument();
    query bad_variable();
    query bad_list_or_term();
    query bad_file();
};

}  // namespace soak
