// Writes the predicate table's names and argument modes as Prolog facts, for the plunit
// suites: predicate_modes(Name, [Mode, ...]), modes as in host/predicates.hpp. The table is
// read at compile time, so nothing of the library is linked.
#include <array>
#include <cstdio>

#include "host/predicates.hpp"

namespace {
struct row {
    const char* name;
    const char* modes;
};
constexpr auto kRows = [] {
    std::array<row, bdds::kPredicateCount> r{};
    for (int i = 0; i < bdds::kPredicateCount; ++i)
        r[i] = {bdds::kPredicates[i].name, bdds::kPredicates[i].modes};
    return r;
}();
}  // namespace

int main() {
    std::printf("%% Made at build time from the library's predicate table (host/predicates.hpp).\n");
    for (const row& p : kRows) {
        std::printf("predicate_modes(%s, [", p.name);
        for (const char* m = p.modes; *m != '\0'; ++m) std::printf("%s%c", m == p.modes ? "" : ", ", *m);
        std::printf("]).\n");
    }
    return 0;
}
