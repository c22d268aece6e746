// bdds_version(-Version): the version this binding and its libbdds were built as, an atom
// such as '0.1.0' (pack.pl's version, as every other artifact reports it).
#include "bdds_version.h"
#include "runtime/swi/swi_host.hpp"

namespace bdds::swi {

namespace {

foreign_t bdds_version_1(term_t version) { return PL_unify_atom_chars(version, BDDS_VERSION); }

}  // namespace

void register_version() {
    PL_register_foreign("bdds_version", 1, reinterpret_cast<pl_function_t>(&bdds_version_1), 0);
}

}  // namespace bdds::swi
