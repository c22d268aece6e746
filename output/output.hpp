// Output: a function printed as its paths to the true terminal, on the C standard output or
// through a sink the host gives, and a function written to a file as a DOT graph.
// On stdout it goes through stdio, so what it prints interleaves in order with whatever
// else the process writes to stdout. References are written as unsigned decimals.
#pragma once

#include <cstddef>
#include <cstdio>

#include "projection/projection.hpp"
#include "store/store.hpp"

namespace bdds {

// Takes the printed text a piece at a time: "TRUE", "FALSE" or one whole line.
using text_sink = void (*)(const char* text, std::size_t length);

// Text rendering: "TRUE", "FALSE", or one line "(l1 l2 ...)\n" a path, each literal the
// variable ("%d") or its negation ("~%d"), in ascending order. Goes to the sink, or to
// stdout when it is null; never flushes stdout.
void bdd_print(bdd f, text_sink sink = nullptr);
void printOut(bdd f, text_sink sink = nullptr);
// Prints one line a path from f to the true terminal below the path held by the two sets;
// returns count plus the lines printed. The sets are as they were when it returns.
int print_paths(bdd f, bitset& then_set, bitset& else_set, int count, text_sink sink = nullptr);

// Graph export to the file `name` (replaced). Returns 0; the errno of a failed open (then
// nothing is written and no node is marked); or minus the errno of a failed write or close
// (then a regular file is removed again). While it runs, visited nodes carry a mark
// (value + 128) that is always removed before it returns.
int bdd_print_dot(const char* name, bdd f);
int bdd_to_dot(const char* name, bdd f);
// The two passes, for callers that hold an open file: dot_printOut marks what it writes,
// restore_nodes_values removes every mark below f. Nothing else may touch the store between them.
void dot_printOut(std::FILE* file, bdd f);
void restore_nodes_values(bdd f);

}  // namespace bdds
