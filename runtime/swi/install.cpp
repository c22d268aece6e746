// Registration: sp_main_bdds hands out three parallel tables (stub, name, arity) ended by a
// null stub; each entry becomes a foreign predicate of the module being loaded, served by a
// trampoline of its own that builds the call frame and calls the stub. The store is global,
// so one lock serialises the stub calls of all Prolog threads. What a stub prints is written
// on current_output once the lock is released (output.cpp).
#include <mutex>
#include <utility>

#include "runtime/swi/swi_host.hpp"
#include "runtime/swi/trace.hpp"

namespace bdds::swi {

namespace {

constexpr int kMaxEntries = 64;

struct entry {
    const char* name;
    SP_stub stub;
    int arity;
    unsigned lists;  // the arguments checked as lists before the call (lists.cpp)
};

entry entries[kMaxEntries];
std::mutex store_lock;

foreign_t call_stub(const entry& e, term_t t0) {
    if (e.lists != 0 && !check_lists(e.lists, t0, e.name, e.arity)) return FALSE;
    int ok;
    {
        const std::lock_guard<std::mutex> hold(store_lock);
        call_scope call(t0, e.arity);
        ok = e.stub(&call.frame_word);
    }
    // A stub that reported an error has failed, and what it printed is dropped; one that
    // succeeded raised nothing.
    if (PL_exception(0)) return write_printed(false), FALSE;
    if (!write_printed(true)) return FALSE;
    return ok ? TRUE : FALSE;
}

foreign_t run(const entry& e, term_t t0) {
    if (trace::on) [[unlikely]] {
        trace::before(e.name, e.arity, t0);
        const foreign_t outcome = call_stub(e, t0);
        trace::after(e.arity, t0, outcome);
        return outcome;
    }
    return call_stub(e, t0);
}

template <int I>
foreign_t trampoline(term_t t0, int, control_t) {
    return run(entries[I], t0);
}

template <int... I>
const pl_function_t* make_trampolines(std::integer_sequence<int, I...>) {
    static const pl_function_t table[] = {reinterpret_cast<pl_function_t>(&trampoline<I>)...};
    return table;
}

const pl_function_t* const trampolines = make_trampolines(std::make_integer_sequence<int, kMaxEntries>{});

}  // namespace

}  // namespace bdds::swi

// Called by use_foreign_library/1 (and load_foreign_library/2 with this entry name).
extern "C" __attribute__((visibility("default"))) void install_bdds_swi(void) {
    using namespace bdds::swi;
    register_version();
    SP_word funcs = 0, names = 0, arities = 0, tag = 0, sixth = 0, seventh = 0;
    SP_word vars[2] = {0, 0};  // consecutive, so the library hands out both storage words
    sp_main_bdds(&funcs, &names, &arities, &vars[0], &tag, &sixth, &seventh, &vars[1]);
    if (tag != BDDS_INTERFACE_TAG) {
        PL_warning("bdds: the foreign resource has interface tag 0x%lx, not 0x%lx; nothing registered",
                   static_cast<unsigned long>(tag), static_cast<unsigned long>(BDDS_INTERFACE_TAG));
        return;
    }
    const auto* stub = reinterpret_cast<const SP_stub*>(funcs);
    const auto* name = reinterpret_cast<const char* const*>(names);
    const auto* arity = reinterpret_cast<const int32_t*>(arities);
    for (int i = 0; stub[i] != nullptr; ++i) {
        if (i == kMaxEntries) {
            PL_warning("bdds: more than %d predicates; the rest are not registered", kMaxEntries);
            return;
        }
        if (name[i] == nullptr || arity[i] < 0 || arity[i] > kMaxArity) {
            PL_warning("bdds: table entry %d has no name or an arity outside 0..%d; skipped", i, kMaxArity);
            continue;
        }
        entries[i] = entry{name[i], stub[i], arity[i], list_arguments(name[i], arity[i])};
        PL_register_foreign(name[i], arity[i], trampolines[i], PL_FA_VARARGS);
    }
    trace::open_from_environment();
}
