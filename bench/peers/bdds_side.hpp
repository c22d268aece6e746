// Helpers the bdds side of the benchmark needs and the library does not offer: the density of
// a function (its share of satisfying assignments, so satcount over V variables is density
// times 2^V) and its node count. Both visit each node once, through a node_memo.
#pragma once

#include "store/store.hpp"

namespace peer {

double density(bdds::bdd f);
long node_count(bdds::bdd f);
double path_count(bdds::bdd f);  // paths to the true terminal
inline bdds::bdd nvar(int v) { return bdds::make_node(v, 0, 1); }

}  // namespace peer
