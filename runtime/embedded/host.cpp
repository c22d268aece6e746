// The host side of a foreign call: the term-reference stack (a slot table allocated once, so
// a stub may write term words straight into frame->slots[r]), the call frame, the pending
// error of a call, and the twelve host functions with C linkage over the one host.
// Everything the resource hands back (references, words, pointers) is checked before use:
// a bad reference or word reads as a fresh variable and makes the function fail.
#include <cstring>
#include <limits>
#include <new>

#include "host/error_terms.hpp"
#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {
namespace {

// Room past the capacity for blocks asked for when the stack is full: they all land here,
// so a stub's direct writes stay inside the table, and the host functions refuse them.
constexpr std::size_t kSlotGuard = 64;

}  // namespace

host::host() : slots_(new SP_word[kSlotCapacity + kSlotGuard]) {
    std::fill_n(slots_.get(), kSlotCapacity + kSlotGuard, term_store::atom_word(kNil));
}

host& the_host() {
    static host h;
    return h;
}

SP_term_ref host::new_refs(long count) {
    if (count < 0) count = 0;
    if (static_cast<std::size_t>(count) > kSlotCapacity - static_cast<std::size_t>(top_)) {
        if (frame_ != nullptr && !pending_) {
            pending_ = terms_.compound(kError, {terms_.compound(terms_.atom_of(terms_.atom("resource_error")),
                                                                {terms_.atom("memory")}),
                                                terms_.variable()});
            frame_->status = 0;
        }
        return static_cast<SP_term_ref>(kSlotCapacity);  // the guard: never a valid reference
    }
    const SP_term_ref first = top_;
    for (long i = 0; i < count; ++i)
        slots_[static_cast<std::size_t>(first + i)] = term_store::atom_word(kNil);
    top_ += count;
    return first;
}

void host::reset_refs(SP_term_ref first) {
    if (first >= 0 && first <= top_) top_ = first;
}

word host::slot(SP_term_ref r) {
    if (!valid_ref(r)) return terms_.variable();
    const word w = slots_[static_cast<std::size_t>(r)];
    return terms_.valid(w) ? w : terms_.variable();
}

void host::set_slot(SP_term_ref r, word w) {
    if (valid_ref(r)) slots_[static_cast<std::size_t>(r)] = w;
}

const char* host::call_text(std::string_view text) {
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    call_texts_.push_back(std::move(copy));
    return call_texts_.back().get();
}

word host::culprit_term(int code, SP_word culprit) {
    const culprit_word c = read_culprit(code, culprit);
    switch (c.kind) {
        case culprit_word::number:
            return terms_.integer(c.value);
        case culprit_word::ref:
            return slot(static_cast<SP_term_ref>(c.word));
        case culprit_word::term:
            break;
    }
    return terms_.valid(c.word) ? c.word : terms_.variable();
}

word host::error_term(word formal, const char* name, int arity) {
    const word pred = terms_.compound(kSlash, {terms_.atom(name ? name : "unknown"), terms_.integer(arity)});
    return terms_.compound(kError, {formal, terms_.compound(kContext, {pred, terms_.variable()})});
}

// The formal term of a code, from the error table. A culprit here is never cyclic:
// unification in this host has the occurs check.
word host::formal_term(int code, word c) {
    term_store& t = terms_;
    const error_form* f = error_form_of(code, [&](error_case k) {
        if (k == error_case::unbound) return t.kind(c) == term_kind::variable;
        return k == error_case::refused_text && refused_file_name_;
    });
    if (f == nullptr)  // a code this host does not know: say so rather than guess
        return t.compound(t.atom_of(t.atom("system_error")),
                          {t.compound(t.atom_of(t.atom("bdds_error_code")), {t.integer(code)})});
    if (f->arity == 0) return t.atom(f->functor);
    word args[3];
    for (int i = 0; i < f->arity; ++i) args[i] = f->args[i] == nullptr ? c : t.atom(f->args[i]);
    return t.compound(t.atom_of(t.atom(f->functor)),
                      std::span<const word>(args, static_cast<std::size_t>(f->arity)));
}

void host::record_error(const char* name, int arity, int argno, int code, SP_word culprit) {
    last_argno_ = argno;                        // the culprit says which argument it was
    if (frame_ == nullptr || pending_) return;  // outside a call, or a second report
    pending_ = error_term(formal_term(code, culprit_term(code, culprit)), name, arity);
    if (!keep_status_) frame_->status = 0;
}

// Whatever ends the call, memory running out included, the stack, the frame and the pending
// error of the caller come back.
call_result host::call(SP_stub stub, std::span<const word> args) {
    // The stub reads args while the heap may grow, so it gets a copy that stays put.
    std::vector<SP_word> argv(args.begin(), args.end());
    if (argv.empty()) argv.push_back(0);
    SP_call_frame frame{slots_.get(), argv.data(), 1};
    SP_word frame_word = reinterpret_cast<SP_word>(&frame);
    struct restore {
        host& h;
        SP_term_ref mark;
        SP_call_frame* outer;
        std::optional<word> outer_pending;
        ~restore() {
            h.top_ = mark;
            h.frame_ = outer;
            h.pending_ = outer_pending;
            h.call_texts_.clear();
            h.refused_file_name_ = false;
        }
    } const restore{*this, top_, frame_, pending_};
    frame_ = &frame;
    pending_.reset();
    int rc = 0;
    bool threw = false, no_memory = false;  // a stub that threw (none should)
    try {
        rc = stub(&frame_word);
    } catch (const std::bad_alloc&) {
        threw = no_memory = true;
    } catch (...) {
        threw = true;
    }
    call_result r{call_outcome::failure, 0, top_ == restore.mark, frame.status == 1, rc};
    if (threw && !pending_) {
        const auto [kind, what] = no_memory ? std::pair{"resource_error", "memory"}
                                            : std::pair{"system_error", "foreign_exception"};
        pending_ = terms_.compound(
            kError,
            {terms_.compound(terms_.atom_of(terms_.atom(kind)), {terms_.atom(what)}), terms_.variable()});
    }
    if (pending_) {
        r.outcome = call_outcome::error;
        r.error = *pending_;
    } else if (rc != 0) {
        r.outcome = call_outcome::success;
    }
    return r;
}

}  // namespace bdds::embedded

using bdds::embedded::term_kind;
using bdds::embedded::the_host;

#ifdef _WIN32
#define BDDS_HOST_EXPORT extern "C"  // sprt38.def names the DLL's exports
#else
#define BDDS_HOST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

BDDS_HOST_EXPORT SP_term_ref SP_new_term_refs(int count) { return the_host().new_refs(count); }

BDDS_HOST_EXPORT SP_term_ref SP_new_term_ref(void) { return the_host().new_refs(1); }

BDDS_HOST_EXPORT void SP_reset_term_refs(SP_term_ref first) { the_host().reset_refs(first); }

BDDS_HOST_EXPORT void SP_put_term(SP_term_ref to, SP_term_ref from) {
    auto& h = the_host();
    if (h.valid_ref(to) && h.valid_ref(from)) h.set_slot(to, h.slot(from));
}

BDDS_HOST_EXPORT int SP_get_list(SP_term_ref list, SP_term_ref head, SP_term_ref tail) {
    auto& h = the_host();
    if (!h.valid_ref(list) || !h.valid_ref(head) || !h.valid_ref(tail)) return 0;
    auto& t = h.terms();
    const bdds::embedded::word l = t.deref(h.slot(list));
    if (t.kind(l) != term_kind::compound || t.atom_of(l) != bdds::embedded::kDot || t.arity(l) != 2) return 0;
    const auto first = t.arg(l, 1), rest = t.arg(l, 2);  // both read before either slot is written
    h.set_slot(head, first);
    h.set_slot(tail, rest);
    return 1;
}

BDDS_HOST_EXPORT int SP_get_integer(SP_term_ref ref, int32_t* value) {
    auto& h = the_host();
    if (!h.valid_ref(ref) || value == nullptr) return 0;
    auto& t = h.terms();
    const auto w = h.slot(ref);
    if (t.kind(w) != term_kind::integer) return 0;
    const std::int64_t v = t.integer_value(w);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return 0;
    *value = static_cast<std::int32_t>(v);
    return 1;
}

BDDS_HOST_EXPORT int SP_get_functor(SP_term_ref ref, SP_word* name, int32_t* arity) {
    auto& h = the_host();
    if (!h.valid_ref(ref)) return 0;
    auto& t = h.terms();
    const auto w = h.slot(ref);
    const term_kind k = t.kind(w);
    if (k != term_kind::atom && k != term_kind::compound) return 0;
    if (name != nullptr) *name = bdds::embedded::term_store::atom_word(t.atom_of(w));
    if (arity != nullptr) *arity = static_cast<int32_t>(t.arity(w));
    return 1;
}

BDDS_HOST_EXPORT int SP_get_arg(int index, SP_term_ref term, SP_term_ref arg) {
    auto& h = the_host();
    if (!h.valid_ref(term) || !h.valid_ref(arg)) return 0;
    auto& t = h.terms();
    const auto w = h.slot(term);
    if (t.kind(w) != term_kind::compound || index < 1 || static_cast<std::uint32_t>(index) > t.arity(w))
        return 0;
    h.set_slot(arg, t.arg(w, static_cast<std::uint32_t>(index)));
    return 1;
}

// Integers from -2^31 to 2^32-1 cross as their 32-bit word, so a reference handed out as an
// unsigned value comes back as the same word.
BDDS_HOST_EXPORT int glue_get_integer(SP_word arg, int32_t* value) {
    auto& t = the_host().terms();
    if (value == nullptr || !t.valid(arg) || t.kind(arg) != term_kind::integer) return 0;
    const std::int64_t v = t.integer_value(arg);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::uint32_t>::max())
        return 0;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return 1;
}

// Atoms only; the text is a copy that lives until the call ends. An atom holding a NUL
// would name another file: it is refused, and the report that follows says so.
BDDS_HOST_EXPORT int glue_get_string(SP_word arg, char** text) {
    auto& h = the_host();
    auto& t = h.terms();
    if (text == nullptr || !t.valid(arg) || t.kind(arg) != term_kind::atom) return 0;
    const std::string& name = t.atom_text(t.atom_of(arg));
    if (name.find('\0') != std::string::npos) return h.refuse_file_name(), 0;
    *text = const_cast<char*>(h.call_text(name));
    return 1;
}

BDDS_HOST_EXPORT int glue_make_integer(SP_term_ref ref, int32_t value) {
    auto& h = the_host();
    if (!h.valid_ref(ref)) return 0;
    auto& t = h.terms();
    return t.unify(h.slot(ref), t.integer(static_cast<std::uint32_t>(value))) ? 1 : 0;
}

BDDS_HOST_EXPORT void glue_error(const char* name, int arity, int argno, int code, SP_word culprit) {
    the_host().record_error(name, arity, argno, code, culprit);
}
