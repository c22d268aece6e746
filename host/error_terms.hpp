// The one table from an error code (host_interface.h) to the formal term of the error a host
// raises, error(Formal, context(Name/Arity, _)), and the reading of the culprit word. Both
// hosts build their terms from it; it is header-only, so a host need not link the library.
#pragma once

#include <cstdint>

#include "host/host_interface.h"

namespace bdds {

// A formal term: an atom when arity is 0, else functor(args...), where a null argument
// stands for the culprit.
struct error_form {
    const char* functor;
    int arity;
    const char* args[3];
};

// What the host knows of the call that may change the form: the culprit is unbound, the host
// refused the text argument (glue_get_string met a NUL), the culprit is a cyclic term.
enum class error_case { always, unbound, refused_text, cyclic };

struct error_rule {
    error_case when;
    error_form form;
};

// A code, its name (the macro's, lower case, without BDDS_: for tests that name codes) and
// its rules, tried in order; the last one holds always.
struct error_row {
    int code;
    const char* name;
    error_rule rules[3];
};

namespace error_forms {
inline constexpr error_rule instantiation{error_case::unbound, {"instantiation_error", 0, {}}};
constexpr error_rule type(const char* kind) {
    return {error_case::always, {"type_error", 2, {kind, nullptr}}};
}
constexpr error_rule domain(const char* kind) {
    return {error_case::always, {"domain_error", 2, {kind, nullptr}}};
}
constexpr error_rule plain(const char* functor, const char* what) {
    return {error_case::always, {functor, 1, {what}}};
}
}  // namespace error_forms

inline constexpr error_row kErrorTerms[] = {
    {BDDS_EXPECTED_INTEGER, "expected_integer", {error_forms::instantiation, error_forms::type("integer")}},
    {BDDS_EXPECTED_TEXT,
     "expected_text",
     {{error_case::refused_text, {"domain_error", 2, {"file_name", nullptr}}},
      error_forms::instantiation,
      error_forms::type("atom")}},
    {BDDS_DOMAIN_BDD, "domain_bdd", {error_forms::domain("bdd")}},
    {BDDS_DOMAIN_BDD_VARIABLE, "domain_bdd_variable", {error_forms::domain("bdd_variable")}},
    {BDDS_TYPE_INTEGER, "type_integer", {error_forms::instantiation, error_forms::type("integer")}},
    {BDDS_TYPE_CALLABLE, "type_callable", {error_forms::instantiation, error_forms::type("callable")}},
    {BDDS_MAX_ARITY, "max_arity", {error_forms::plain("representation_error", "max_arity")}},
    {BDDS_RESOURCE_MEMORY, "resource_memory", {error_forms::plain("resource_error", "memory")}},
    {BDDS_OPEN_PERMISSION,
     "open_permission",
     {{error_case::always, {"permission_error", 3, {"open", "source_sink", nullptr}}}}},
    {BDDS_OPEN_EXISTENCE,
     "open_existence",
     {{error_case::always, {"existence_error", 2, {"source_sink", nullptr}}}}},
    {BDDS_LONG_LIST,
     "long_list",
     {{error_case::cyclic, {"type_error", 2, {"list", nullptr}}},
      error_forms::plain("representation_error", "max_arity")}},
    {BDDS_IO_WRITE, "io_write", {{error_case::always, {"io_error", 2, {"write", nullptr}}}}},
    {BDDS_INTERNAL_FAULT, "internal_fault", {error_forms::plain("system_error", "bdds_internal_fault")}},
    {BDDS_OPEN_PATH_LENGTH,
     "open_path_length",
     {error_forms::plain("representation_error", "max_path_length")}},
    {BDDS_OPEN_SYMLINKS, "open_symlinks", {error_forms::plain("representation_error", "max_symbolic_links")}},
    {BDDS_OPEN_FILES, "open_files", {error_forms::plain("resource_error", "max_files")}},
    // SWI-Prolog raises its own pending exception instead, where there is one.
    {BDDS_INTERRUPTED, "interrupted", {error_forms::plain("system_error", "interrupted")}},
};

// The code without its culprit flags.
constexpr int error_base(int code) { return code & 0xFFF; }

// The form of a code's error, asking holds(case) only for the cases the code's rules name;
// null for a code the table does not know (the host then raises
// system_error(bdds_error_code(Code)) rather than guess).
template <typename Holds>
constexpr const error_form* error_form_of(int code, Holds holds) {
    for (const error_row& row : kErrorTerms) {
        if (row.code != error_base(code)) continue;
        for (const error_rule& r : row.rules)
            if (r.when == error_case::always || holds(r.when)) return &r.form;
    }
    return nullptr;
}

// The culprit word read by its flags: an integer value (by address where a word is too
// narrow), a term reference, or an argument term (0 where the code carries no culprit).
struct culprit_word {
    enum kind_t { term, ref, number } kind;
    SP_word word;
    std::int64_t value;
};

inline culprit_word read_culprit(int code, SP_word word) {
    if ((code & BDDS_CULPRIT_VALUE) && (code & BDDS_CULPRIT_WIDE))
        return {culprit_word::number, word, *reinterpret_cast<const std::int64_t*>(word)};
    if (code & BDDS_CULPRIT_VALUE) return {culprit_word::number, word, static_cast<std::intptr_t>(word)};
    return {(code & BDDS_CULPRIT_REF) ? culprit_word::ref : culprit_word::term, word, 0};
}

}  // namespace bdds
