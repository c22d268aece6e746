// Writes the error table's codes and the culprit flags as Prolog facts, for the plunit suite
// of the fake resource: error_code(Name, Code), culprit_flag(Kind, Flag), names as in
// host/error_terms.hpp. The table is header-only, so nothing of the library is linked.
#include <cstdio>

#include "host/error_terms.hpp"

int main() {
    std::printf("%% Made at build time from the library's error table (host/error_terms.hpp).\n");
    for (const bdds::error_row& r : bdds::kErrorTerms) std::printf("error_code(%s, %d).\n", r.name, r.code);
    std::printf("culprit_flag(value, %d).\nculprit_flag(ref, %d).\nculprit_flag(wide, %d).\n",
                BDDS_CULPRIT_VALUE, BDDS_CULPRIT_REF, BDDS_CULPRIT_WIDE);
    return 0;
}
