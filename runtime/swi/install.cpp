// Registration: sp_main_bdds hands out three parallel tables (stub, name, arity) ended by a
// null stub; each entry becomes a foreign predicate of the module being loaded, served by a
// trampoline of its own that builds the call frame and calls the stub.
//
// The store is global, so one lock serialises the stub calls of all Prolog threads. A thread
// waiting for it handles its signals every few milliseconds, so a time limit, an abort or
// Ctrl-C ends the wait with their exception. The holder keeps it for the whole call, its
// printed text (output.cpp) and its trace line included, and gives it back however the call
// ends: nothing that ends a call can leave it held. Calls of the holder's own thread nest
// only while its printed text is being written (a stream hook calling bdds); anywhere else,
// as in a signal handler that the interrupt poll runs, the store is in the middle of an
// operation and a nested call raises permission_error(access, bdds_store, Name/Arity).
// A session (bdds_session/1 in library(bdds)) keeps the lock's calls to one thread until it
// ends: other threads' calls and sessions wait for it, as they wait for a call.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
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

// A thread's token, never 0 (no thread-local variable: in a loaded module each access costs a call).
std::uintptr_t self_token() { return static_cast<std::uintptr_t>(pthread_self()); }

// An uncontended call costs one compare-and-swap to take the lock and one store to give it
// back. Only the holder touches depth_ and open_. Waiters sleep on the condition variable,
// counted in waiters_ so that a release wakes them only when there are any.
class store_lock {
public:
    enum class outcome { held, nested_refused, interrupted };

    // Takes the lock, or nests inside the holder's own call where it is open; was_open is
    // what leave() restores. Another thread's session keeps it closed to this thread.
    outcome enter(bool& was_open) {
        const std::uintptr_t self = self_token();
        if (holder_.load() == self) {
            if (!open_) return outcome::nested_refused;
            was_open = true;
            open_ = false;
            ++depth_;
            return outcome::held;
        }
        if (!try_take(self, false)) {
            std::unique_lock<std::mutex> l(m_);
            ++waiters_;
            const bool taken = wait(l, [&] { return try_take(self, true); });
            --waiters_;
            if (!taken) return outcome::interrupted;
        }
        depth_ = 1;
        open_ = false;
        was_open = false;
        return outcome::held;
    }

    void leave(bool was_open) {
        open_ = was_open;
        if (--depth_ == 0) {
            holder_.store(0);
            wake();
        }
    }

    void open(bool on) { open_ = on; }

    // A session: the store is this thread's until it ends; other threads' calls and sessions
    // wait. Sessions of one thread nest. try_session never waits (it runs where Prolog holds
    // signals back: the setup of setup_call_cleanup/3); a call in flight when it starts ends
    // first, as the session's own first call waits for it. wait_for_session waits, taking nothing.
    enum class session { first, nested, busy };
    session try_session() {
        const std::uintptr_t self = self_token();
        if (session_.load() == self) return ++session_depth_, session::nested;
        std::uintptr_t none = 0;
        if (!session_.compare_exchange_strong(none, self)) return session::busy;
        session_depth_ = 1;
        return session::first;
    }

    bool wait_for_session() {
        std::unique_lock<std::mutex> l(m_);
        ++waiters_;
        const bool free = wait(l, [&] { return session_.load() == 0; });
        --waiters_;
        return free;
    }

    void end_session() {
        if (session_.load() != self_token()) return;
        if (--session_depth_ == 0) {
            session_.store(0);
            wake();
        }
    }

private:
    // Takes the lock unless it is held or another thread's session is open. The session is
    // read again after taking: a session that began meanwhile sees this holder and waits, or
    // this one sees the session and gives the lock back (both reads follow both writes).
    // `locked`: the caller holds m_.
    bool try_take(std::uintptr_t self, bool locked) {
        const std::uintptr_t s = session_.load();
        if (s != 0 && s != self) return false;
        std::uintptr_t none = 0;
        if (!holder_.compare_exchange_strong(none, self)) return false;
        const std::uintptr_t again = session_.load();
        if (again == 0 || again == self) return true;
        holder_.store(0);
        if (locked)
            cv_.notify_all();
        else
            wake();
        return false;
    }

    void wake() {
        if (waiters_.load() == 0) return;
        const std::lock_guard<std::mutex> l(m_);  // a waiter is either asleep or sees the change
        cv_.notify_all();
    }

    // Waits until ready() holds, handling this thread's signals every few milliseconds;
    // false when a handler raised an exception (a time limit, an abort).
    template <typename Ready>
    bool wait(std::unique_lock<std::mutex>& l, Ready ready) {
        while (!ready()) {
            cv_.wait_for(l, std::chrono::milliseconds(10));
            if (ready()) break;
            l.unlock();
            const int signals = PL_handle_signals();  // may run Prolog, which may call bdds
            l.lock();
            if (signals < 0) return false;
        }
        return true;
    }

    std::atomic<std::uintptr_t> holder_{0};   // the holder's token, 0 when free
    std::atomic<std::uintptr_t> session_{0};  // the token of the thread whose session is open
    std::atomic<int> waiters_{0};
    int depth_ = 0;  // the holder's nested calls, itself included
    int session_depth_ = 0;
    bool open_ = false;
    std::mutex m_;
    std::condition_variable cv_;
};

store_lock the_lock;

// Under the lock: the stub, then what it printed and did not write yet (dropped when it
// raised an error), then the trace line, so the recorded order is the order of the store.
foreign_t call_stub(const entry& e, term_t t0, trace::line* record) {
    int ok;
    {
        call_scope call(t0, e.arity);
        ok = e.stub(&call.frame_word);
        if (PL_exception(0))
            ok = FALSE, drop_printed();
        else if (!write_printed())
            ok = FALSE;
    }
    if (record != nullptr) trace::finish(*record, e.arity, t0, ok ? TRUE : FALSE);
    return ok ? TRUE : FALSE;
}

foreign_t refuse_nested(const entry& e) {
    const term_t ex = PL_new_term_ref();
    if (PL_unify_term(ex, PL_FUNCTOR_CHARS, "error", 2, PL_FUNCTOR_CHARS, "permission_error", 3, PL_CHARS,
                      "access", PL_CHARS, "bdds_store", PL_FUNCTOR_CHARS, "/", 2, PL_CHARS, e.name, PL_INT,
                      e.arity, PL_FUNCTOR_CHARS, "context", 2, PL_FUNCTOR_CHARS, "/", 2, PL_CHARS, e.name,
                      PL_INT, e.arity, PL_VARIABLE))
        PL_raise_exception(ex);
    return FALSE;
}

foreign_t run(const entry& e, term_t t0) {
    trace::line record;
    trace::line* rec = nullptr;
    if (trace::on) [[unlikely]] {
        trace::start(record, e.name, e.arity, t0);
        rec = &record;
    }
    if (e.lists != 0 && !check_lists(e.lists, t0, e.name, e.arity)) {
        if (rec != nullptr) trace::finish(record, e.arity, t0, FALSE), trace::report_failure();
        return FALSE;
    }
    bool was_open = false;
    foreign_t outcome = FALSE;
    switch (the_lock.enter(was_open)) {
        case store_lock::outcome::held:
            outcome = call_stub(e, t0, rec);
            the_lock.leave(was_open);
            break;
        case store_lock::outcome::nested_refused:
            refuse_nested(e);
            if (rec != nullptr) trace::finish(record, e.arity, t0, FALSE);
            break;
        case store_lock::outcome::interrupted:  // the wait ended with the signal's exception
            if (rec != nullptr) trace::finish(record, e.arity, t0, FALSE);
            break;
    }
    if (rec != nullptr) trace::report_failure();
    return outcome;
}

// '$bdds_session_try'(-State), '$bdds_session_wait' and '$bdds_session_end'(+State), for
// library(bdds)'s bdds_session/1: State is first, nested or busy.
foreign_t session_try(term_t state) {
    static const char* const names[] = {"first", "nested", "busy"};
    const auto s = the_lock.try_session();
    if (PL_unify_atom_chars(state, names[static_cast<int>(s)])) return TRUE;
    if (s != store_lock::session::busy) the_lock.end_session();
    return FALSE;
}

foreign_t session_wait() { return the_lock.wait_for_session() ? TRUE : FALSE; }

foreign_t session_end(term_t state) {
    char* s = nullptr;
    if (PL_get_atom_chars(state, &s) && std::strcmp(s, "busy") != 0) the_lock.end_session();
    return TRUE;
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

void open_to_holder(bool open) { the_lock.open(open); }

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
    PL_register_foreign("$bdds_session_try", 1, reinterpret_cast<pl_function_t>(&session_try), 0);
    PL_register_foreign("$bdds_session_wait", 0, reinterpret_cast<pl_function_t>(&session_wait), 0);
    PL_register_foreign("$bdds_session_end", 1, reinterpret_cast<pl_function_t>(&session_end), 0);
    trace::open_from_environment();
}
