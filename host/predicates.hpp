// The predicates, in registration order: name, arity, argument modes, the argument an
// entry error blames by default, and the entry function. The registration tables, the
// stubs, and the names and modes that hosts and tests need are all made from this table.
// Reading only names, arities and modes in constant expressions uses no entry function, so
// code that is not linked with the library may include it too.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "host/host.hpp"
#include "output/output.hpp"
#include "projection/projection.hpp"
#include "sharing/sharing.hpp"

namespace bdds {

// Argument modes, one letter an argument: b a reference in (the unsigned 32-bit word, which
// must name a live function), i a plain integer in (signed 32 bits), s a file name, l a
// list of integers, m a map (a compound term of integers), o an integer out.
constexpr char kModeBdd = 'b', kModeInt = 'i', kModeText = 's', kModeList = 'l', kModeMap = 'm',
               kModeOut = 'o';

// What a stub hands its entry: the converted inputs, in argument order within each kind.
struct stub_values {
    std::int32_t i[4];   // b and i arguments
    const char* text;    // the s argument
    SP_term_ref ref[2];  // the s, l, m and o arguments' term references
};

struct predicate {
    const char* name;
    int arity;
    const char* modes;
    int entry_arg;  // the argument an input error of the entry concerns unless it names one
    std::int32_t (*entry)(stub_values&);
};

// The host's own output for bdd_print where it has one, else null (stdout).
text_sink host_output();
// bdd_print_dot, its failures reported as host_error.
std::int32_t print_dot_entry(stub_values& v);

// A reference as the 32-bit word it crosses the boundary as, and back.
inline bdd arg_bdd(std::int32_t i) { return static_cast<bdd>(i); }
inline std::int32_t ref_word(bdd r) { return static_cast<std::int32_t>(r); }

inline constexpr predicate kPredicates[] = {
    {"bdd_rename", 3, "bmo", 2,
     [](stub_values& v) { return ref_word(bdd_rename(arg_bdd(v.i[0]), v.ref[0])); }},
    {"bdd_tagging", 2, "bo", 1, [](stub_values& v) { return ref_word(bdd_tagging(arg_bdd(v.i[0]))); }},
    {"bdd_rename_apart", 4, "biio", 3,
     [](stub_values& v) { return ref_word(bdd_rename_apart(arg_bdd(v.i[0]), v.i[1], v.i[2])); }},
    {"bdd_maximum", 1, "o", 0, [](stub_values&) { return std::int32_t{bdd_maximum()}; }},
    {"bdd_reverse_rename", 3, "bmo", 2,
     [](stub_values& v) { return ref_word(bdd_reverse_rename(arg_bdd(v.i[0]), v.ref[0])); }},
    {"bdd_proj_onto_exists", 3, "blo", 2,
     [](stub_values& v) { return ref_word(bdd_proj_onto_exists(arg_bdd(v.i[0]), v.ref[0])); }},
    {"bdd_iff", 3, "ilo", 2, [](stub_values& v) { return ref_word(bdd_iff_conj_list(v.i[0], v.ref[0])); }},
    {"bdd_print", 1, "b", 0,
     [](stub_values& v) { return bdd_print(arg_bdd(v.i[0]), host_output()), std::int32_t{0}; }},
    {"bdd_print_dot", 2, "sb", 1, print_dot_entry},
    {"bdd_and", 3, "bbo", 0,
     [](stub_values& v) { return ref_word(bdd_and(arg_bdd(v.i[0]), arg_bdd(v.i[1]))); }},
    {"bdd_and_list", 2, "lo", 1, [](stub_values& v) { return ref_word(bdd_and_list(v.ref[0])); }},
    {"bdd_or", 3, "bbo", 0,
     [](stub_values& v) { return ref_word(bdd_or(arg_bdd(v.i[0]), arg_bdd(v.i[1]))); }},
    {"bdd_down", 2, "bo", 0, [](stub_values& v) { return ref_word(bdd_down(arg_bdd(v.i[0]))); }},
    {"bdd_implies", 3, "bbo", 0,
     [](stub_values& v) { return ref_word(bdd_implies(arg_bdd(v.i[0]), arg_bdd(v.i[1]))); }},
    {"bdd_start", 0, "", 0, [](stub_values&) { return initRep(), std::int32_t{0}; }},
    {"bdd_finish", 0, "", 0, [](stub_values&) { return concludeRep(), std::int32_t{0}; }},
    {"bdd_restrict_var", 3, "ibo", 0,
     [](stub_values& v) { return ref_word(bdd_restrict_var(v.i[0], arg_bdd(v.i[1]))); }},
    {"bdd_entailed", 3, "bio", 0,
     [](stub_values& v) { return std::int32_t{bdd_entailed(arg_bdd(v.i[0]), v.i[1])}; }},
    {"bdd_restrict", 3, "ibo", 0,
     [](stub_values& v) { return ref_word(bdd_restrict(v.i[0], arg_bdd(v.i[1]))); }},
    {"bdd_variable", 2, "io", 1, [](stub_values& v) { return ref_word(bdd_variable(v.i[0])); }},
    {"bdd_true", 1, "o", 0, [](stub_values&) { return ref_word(bdd_true()); }},
    {"bdd_false", 1, "o", 0, [](stub_values&) { return ref_word(bdd_false()); }},
};

inline constexpr int kPredicateCount = static_cast<int>(std::size(kPredicates));

// The row of the predicate called `name`, or null: for code that knows a predicate by name
// (the trace loader, the soak's generator), so that no mode is written twice.
constexpr const predicate* predicate_named(std::string_view name) {
    for (const predicate& p : kPredicates)
        if (name == p.name) return &p;
    return nullptr;
}

constexpr bool modes_fit_arities() {
    for (const predicate& p : kPredicates) {
        int n = 0, ints = 0, refs = 0;
        for (const char* m = p.modes; *m != '\0'; ++m, ++n) {
            ints += *m == kModeBdd || *m == kModeInt;
            refs += *m == kModeText || *m == kModeList || *m == kModeMap || *m == kModeOut;
        }
        if (n != p.arity || ints > 4 || refs > 2 || p.entry_arg > p.arity) return false;
    }
    return true;
}
static_assert(modes_fit_arities(), "each predicate's modes give its arity and fit stub_values");

}  // namespace bdds
