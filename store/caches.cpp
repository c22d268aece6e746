// Storage of the thirteen computed caches; each operation probes and stores its own.
#include "store/caches.hpp"

#include <cstring>

namespace bdds {

// Static storage starts zeroed, so all these tables are empty at load and need no clearing before
// their first probe.
ite_entry ite_computed_cache[COMPUTED_TABLE_SIZE];
pair_entry glb_computed_cache[COMPUTED_TABLE_SIZE];
pair_entry lub_computed_cache[COMPUTED_TABLE_SIZE];
// The slot comes from lo and hi alone, so results for one pair under different thresholds displace
// each other.
rglb_entry rglb_computed_cache[COMPUTED_TABLE_SIZE];
ite_var_entry ite_var_computed_cache[COMPUTED_TABLE_SIZE];
// Keys can share a slot: f=10, v=3 and f=11, v=2 both sum to 13, and only the full key compare
// separates them.
var_entailed_entry var_entailed_computed_cache[COMPUTED_TABLE_SIZE];
vars_entailed_entry vars_entailed_computed_cache[COMPUTED_TABLE_SIZE];
// Operands keep their order here: (3, 5) sums to 13 but (5, 3) to 11, giving separate entries.
pair_entry complete_one_or_computed_cache[COMPUTED_TABLE_SIZE];
single_entry complete_one_computed_cache[COMPUTED_TABLE_SIZE];
complete_or_entry complete_or_computed_cache[COMPUTED_TABLE_SIZE];
pair_entry complete_computed_cache[COMPUTED_TABLE_SIZE];
single_entry upclose_computed_cache[COMPUTED_TABLE_SIZE];
pair_entry bin_computed_cache[COMPUTED_TABLE_SIZE];

// Every table needs its own line here, since a skipped one would keep results naming nodes of the
// earlier store. The cost is fixed however few entries are used: 172 bytes per slot index, about
// 2.8 MB at the default 16411.
void clear_caches() {
    std::memset(ite_computed_cache, 0, sizeof ite_computed_cache);
    std::memset(glb_computed_cache, 0, sizeof glb_computed_cache);
    std::memset(lub_computed_cache, 0, sizeof lub_computed_cache);
    std::memset(rglb_computed_cache, 0, sizeof rglb_computed_cache);
    std::memset(ite_var_computed_cache, 0, sizeof ite_var_computed_cache);
    std::memset(var_entailed_computed_cache, 0, sizeof var_entailed_computed_cache);
    std::memset(vars_entailed_computed_cache, 0, sizeof vars_entailed_computed_cache);
    std::memset(complete_one_or_computed_cache, 0, sizeof complete_one_or_computed_cache);
    std::memset(complete_one_computed_cache, 0, sizeof complete_one_computed_cache);
    std::memset(complete_or_computed_cache, 0, sizeof complete_or_computed_cache);
    std::memset(complete_computed_cache, 0, sizeof complete_computed_cache);
    std::memset(upclose_computed_cache, 0, sizeof upclose_computed_cache);
    std::memset(bin_computed_cache, 0, sizeof bin_computed_cache);
}

}  // namespace bdds
