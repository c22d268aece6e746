// Output: a function printed on the C standard output as its paths to the true terminal,
// and a function written to a file as a DOT graph.
// Both go through stdio (printf, fprintf), so what they print interleaves in order with
// whatever else the process writes to stdout. References are written as unsigned decimals.
#pragma once

#include <cstdio>

#include "projection/projection.hpp"
#include "store/store.hpp"

namespace bdds {

// Text rendering: "TRUE", "FALSE", or one line "(l1 l2 ...)\n" a path, each literal the
// variable ("%d") or its negation ("~%d"), in ascending order; never flushes stdout.
void bdd_print(bdd f);
void printOut(bdd f);
// Prints one line a path from f to the true terminal below the path held by the two sets;
// returns count plus the lines printed. The sets are as they were when it returns.
int print_paths(bdd f, bitset& then_set, bitset& else_set, int count);

// Graph export to the file `name` (replaced). Returns 0, or the errno of the failed open;
// then nothing is written and no node is marked. While it runs, visited nodes carry a mark
// (value + 128) that is always removed before it returns.
int bdd_print_dot(const char* name, bdd f);
int bdd_to_dot(const char* name, bdd f);
// The two passes, for callers that hold an open file: dot_printOut marks what it writes,
// restore_nodes_values removes every mark below f. Nothing else may touch the store between them.
void dot_printOut(std::FILE* file, bdd f);
void restore_nodes_values(bdd f);

}  // namespace bdds
