// The library's side of the Prolog binding: the term readers and the shared `mapping`
// buffer, the entry functions that take Prolog terms, projection onto a listed set of
// variables, and the error a reader or entry raises for its stub to report.
#pragma once

#include <cstdint>

#include "host/host_interface.h"
#include "store/store.hpp"

namespace bdds {

constexpr int kMappingSize = 255;
extern std::int32_t mapping[kMappingSize];

// A failure on the host's side of a call, no fault of the input's: a file that cannot be
// opened or written. `code` is one of the BDDS_OPEN_ codes or BDDS_IO_WRITE, `file` the term
// reference holding the file name.
struct host_error {
    int code;
    SP_term_ref file;
};

// An input error whose culprit is the term in reference r.
inline input_error term_error(input_fault f, SP_term_ref r, int argno = 0) {
    return input_error{f, static_cast<std::int64_t>(r), true, argno};
}

// Fills array[1..arity] from a compound term; 0 for a term without a functor or with an
// argument that is not a 32-bit integer (then *bad, when given, holds that argument).
// Throws input_error (max_arity) for more arguments than `mapping` holds.
int explode_term(SP_term_ref term, std::int32_t array[], std::int32_t* count, SP_term_ref* bad = nullptr);
// Fills array[0..count-1] with the elements of a (possibly improper) list. Throws
// input_error for an element that is not a 32-bit integer, or (long_list) after
// kMappingSize elements when another cell follows (a cyclic list ends there too).
void list_to_array(SP_term_ref list, std::int32_t array[], std::int32_t* count);

bdd bdd_rename(bdd f, SP_term_ref map);
bdd bdd_reverse_rename(bdd f, SP_term_ref map);
bdd bdd_iff_conj_list(int v, SP_term_ref vars);
bdd bdd_and_list(SP_term_ref vars);
// Entries that no predicate of the table calls yet; an error names the argument in this
// order (V of bdd_abstract_unify_list is the second, as V of bdd_iff/3 is its first), else
// the argument of the list or map.
bdd bdd_abstract_unify_list(bdd f, int v, SP_term_ref vars, int thresh);
bdd bdd_abstract_exit_term(bdd f, bdd g, SP_term_ref map, int thresh);

constexpr int kFlagCount = 255;
void mark_vars(bdd f, std::int32_t flags[kFlagCount]);
bdd bdd_proj_onto_exists(bdd f, SP_term_ref vars);

}  // namespace bdds
