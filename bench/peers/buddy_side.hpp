// The BuDDy side: one place that starts and stops its kernel with our settings, silences its
// garbage-collection messages and counts the collections instead.
#pragma once

#include <bdd.h>

namespace peer {

// bdd_init(nodes, cache) and bdd_setvarnum(vars); any kernel still running is stopped first.
void buddy_start(int nodes, int cache, int vars);
void buddy_stop();
long buddy_collections();  // since the last buddy_start

}  // namespace peer
