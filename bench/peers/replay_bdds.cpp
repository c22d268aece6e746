// Workload 6 on bdds: each loaded call runs what its stub runs after reading its terms (the
// liveness test of each reference, the host's checks, the entry function), and its result must
// be the recorded one exactly: the same calls from the same empty store make the same nodes.
#include <algorithm>
#include <unordered_map>

#include "bench/peers/peer_bench.hpp"
#include "host/host.hpp"
#include "projection/projection.hpp"
#include "sharing/sharing.hpp"
#include "store/memo.hpp"
#include "store/store.hpp"

namespace peer {

using bdds::bdd;

namespace {

// host/project.cpp's mark_vars, which this program cannot link without a Prolog host.
void mark(bdd f, std::int32_t flags[], bdds::node_memo& seen) {
    // The memo serves as a visited set, so a shared node is expanded once and the value found is
    // ignored. Only the else-branch recurses while the then-branch loops, and the depth stays
    // within the number of variables on a path.
    bdd unused;
    while (!bdds::IS_TERMINAL(f) && !seen.find(f, unused)) {
        seen.put(f, 1);
        const bdds::node& n = bdds::node_at(f);
        flags[n.value] = 1;
        mark(n.fa, flags, seen);
        f = n.tr;
    }
}

// The stub of bdd_proj_onto_exists/3 after its list: every variable of f the list leaves out
// is quantified away, in ascending order.
bdd proj_onto(bdd f, const std::int32_t* list, int len) {
    std::int32_t flags[bdds::kFlagCount] = {};
    {
        bdds::node_memo seen;
        mark(f, flags, seen);
    }
    // List entries index flags directly, so they must lie in 0..kFlagCount-1. Listing a variable
    // that f does not test changes nothing, as its flag is already 0.
    for (int i = 0; i < len; ++i) flags[list[i]] = 0;
    // The flags taken from the original f stay sufficient, since quantifying brings in no new
    // variable. If f tests 2, 5 and 9 and the list is {5}, this quantifies 2, then 9.
    for (int v = 0; v < bdds::kFlagCount; ++v)
        if (flags[v] != 0) f = bdds::restrict(v, f);
    return f;
}

// Runs one call and returns its result as the 32-bit value to compare with the recording. A
// reference that is not live or a failed check gives ~0u, which a mismatch message prints as
// 4294967295. The pool is writable because the array functions are handed the call's list in
// place.
bdd run(const trace_call& c, std::int32_t* pool) {
    std::int32_t* a = pool + c.list;
    std::int64_t culprit;
    switch (c.op) {
        case trace_op::start:
            bdds::initRep();
            return 0;
        case trace_op::finish:
            bdds::concludeRep();
            return 0;
        case trace_op::maximum:
            return static_cast<bdd>(bdds::bdd_maximum());
        case trace_op::true_:
            return bdds::bdd_true();
        case trace_op::false_:
            return bdds::bdd_false();
        case trace_op::variable:
            return bdds::bdd_variable(c.v);
        case trace_op::and_:
            return bdds::is_live(c.f) && bdds::is_live(c.g) ? bdds::bdd_and(c.f, c.g) : ~0u;
        case trace_op::or_:
            return bdds::is_live(c.f) && bdds::is_live(c.g) ? bdds::bdd_or(c.f, c.g) : ~0u;
        case trace_op::implies:
            return bdds::is_live(c.f) && bdds::is_live(c.g) ? bdds::bdd_implies(c.f, c.g) : ~0u;
        case trace_op::and_list:
            return bdds::glb_array(c.len, a);
        case trace_op::iff:
            return bdds::iff_conj_array(c.v, c.len, a);
        case trace_op::restrict_var:
            return bdds::is_live(c.f) ? bdds::bdd_restrict_var(c.v, c.f) : ~0u;
        case trace_op::restrict_:
            return bdds::is_live(c.f) ? bdds::bdd_restrict(c.v, c.f) : ~0u;
        case trace_op::proj_onto:
            return bdds::is_live(c.f) ? proj_onto(c.f, a, c.len) : ~0u;
        case trace_op::rename:
            // The check must pass before the renaming runs, and its culprit is not used here. Both
            // take the highest index of the map, not its length: a map of 64 entries passes 63.
            if (!bdds::is_live(c.f) || !bdds::check_rename_targets(c.f, c.len - 1, a, culprit)) return ~0u;
            return bdds::renameArray(c.f, c.len - 1, a);
        case trace_op::reverse_rename:
            if (!bdds::is_live(c.f) || !bdds::check_reverse_rename(c.f, c.len - 1, a, culprit)) return ~0u;
            return bdds::reverseRenameArray(c.f, c.len - 1, a);
        case trace_op::tagging:
            return bdds::is_live(c.f) ? bdds::bdd_tagging(c.f) : ~0u;
        case trace_op::rename_apart:
            return bdds::is_live(c.f) ? bdds::bdd_rename_apart(c.f, c.v, c.n) : ~0u;
        case trace_op::entailed:
            return bdds::is_live(c.f) ? static_cast<bdd>(bdds::bdd_entailed(c.f, c.v)) : ~0u;
        case trace_op::down:
            return bdds::is_live(c.f) ? bdds::bdd_down(c.f) : ~0u;
    }
    return ~0u;
}

// Hashes the function by variable and branches, not by node number, so the value does not depend
// on where the store placed the nodes. Terminals hash to themselves. The memo is keyed by node
// number and so holds only until the next initRep.
std::uint64_t hash_of(bdd f, std::unordered_map<bdd, std::uint64_t>& memo) {
    if (bdds::IS_TERMINAL(f)) return f;
    if (const auto it = memo.find(f); it != memo.end()) return it->second;
    const bdds::node& n = bdds::node_at(f);
    const std::uint64_t h = node_hash(n.value, hash_of(n.tr, memo), hash_of(n.fa, memo));
    memo.emplace(f, h);
    return h;
}

}  // namespace

replay_result replay_bdds(const trace_file& t, std::vector<std::uint64_t>* hashes) {
    replay_result res;
    std::vector<std::int32_t> pool = t.pool;  // glb_array sorts its (already sorted) array in place
    bdds::initRep();                          // the store a process starts with
    // Counts every mismatch but keeps the text of the first only, as later ones may merely follow
    // from it.
    auto mismatch = [&](std::size_t i, const std::string& what) {
        if (res.mismatches++ == 0)
            res.first_mismatch = "line " + std::to_string(t.calls[i].line) + ": " + what;
    };
    long peak = 0;
    std::unordered_map<bdd, std::uint64_t> memo;
    const double start = cpu_seconds();
    // Declared outside the try so that the handler can name the call that threw.
    std::size_t i = 0;
    try {
        for (; i < t.calls.size(); ++i) {
            const trace_call& c = t.calls[i];
            if (c.op == trace_op::start) [[unlikely]] {
                // The reset below empties the store, so the segment's node count has to be read
                // first.
                peak = std::max<long>(peak, bdds::nodes_in_use());
                // After the reset the same numbers can stand for other functions, so hashes kept
                // from before would be wrong.
                if (hashes != nullptr) memo.clear();
                const double before = cpu_seconds();
                bdds::initRep();
                // This time is also inside res.seconds, whose timer keeps running across resets.
                res.start_seconds += cpu_seconds() - before;
                continue;
            }
            const bdd r = run(c, pool.data());
            // An equal call must reproduce the recorded value, a differ call must give anything
            // else. With 7 recorded, a result of 7 passes the first and fails the second.
            if (c.expect == trace_expect::equal ? r != c.result
                                                : c.expect == trace_expect::differ && r == c.result)
                [[unlikely]]
                mismatch(i, "got " + std::to_string(r) + ", recorded " + std::to_string(c.result));
            if (hashes != nullptr && c.sr >= 0 && c.expect == trace_expect::equal)
                hashes->push_back(hash_of(r, memo));
        }
    } catch (...) {
        // An exception ends the replay at call i: the calls after it are neither run nor counted
        // as mismatches.
        mismatch(i, "an input error or a full store where the recorded call succeeded");
    }
    res.seconds = cpu_seconds() - start;
    // Covers the segment after the last start, which no reset in the loop has measured; it must
    // come before the initRep below.
    res.peak_nodes = std::max<long>(peak, bdds::nodes_in_use());
    const double before = cpu_seconds();  // the reset a bdd_start after the last call would make
    bdds::initRep();
    res.reset_seconds = cpu_seconds() - before;
    return res;
}

}  // namespace peer
