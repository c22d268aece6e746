// The workloads of the side-by-side benchmark, once for bdds and once for BuDDy. Each engine
// lives in its own translation units (BuDDy's header and ours both claim the name `bdd`), and
// every run returns its own timed seconds and the check values the harness compares.
// Random draws come from one splitmix64 stream per run, consumed in the same order by both
// engines, so the two build the same functions.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace peer {

struct splitmix64 {
    std::uint64_t s;
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// CPU time of the calling thread: on a shared machine it leaves out the time others run.
inline double cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}
// Wall time, for the microsecond measurements whose median already drops interruptions.
inline double wall_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

const char* bdd_version_text();  // BuDDy's own version string

// ---- Workload 1: Pos abstract interpretation ----
enum class pos_variant { unfused, fused, iff_unfused, iff_fused };
// The state one engine carries from segment to segment: the draws continue, the digest adds.
struct pos_run {
    splitmix64 rng{12345};
    long step = 0;
    double seconds = 0;      // the segments' CPU time, resets included
    double digest = 0;       // sum of satcount(F over 0..63) / 2^64 every 100th step
    bool renames_ok = true;  // every 1000th step: rename up by 64 and back gives F, counts agree
    long peak_nodes = 0;     // most nodes at the end of a segment (bdds: nodes_in_use)
    long collections = 0;    // BuDDy's garbage collections
};
// One segment of `steps` steps from run.step on a freshly reset store.
void pos_bdds(pos_variant v, pos_run& run, long steps);
// BuDDy: a table of `nodes` records with garbage collection, `cache` entries per cache.
void pos_buddy(bool fused, pos_run& run, long steps, int nodes, int cache);

// ---- Workload 2: N-queens ----
struct queens_result {
    double seconds = 0;
    double solutions = 0;
    long final_nodes = 0;  // nodes of the final function
    long made_nodes = 0;   // nodes made in all (bdds: nodes_in_use; BuDDy: live nodes, no GC)
};
queens_result queens_bdds(int n);
queens_result queens_buddy(int n, int nodes, int cache);

// ---- Workload 3: many paths ----
enum class paths_fn { parity, pairs, or_pairs };
const char* paths_name(paths_fn f);
enum class paths_op {
    singles,         // restrict / bdd_exist once per variable n/2..n-1, in ascending order
    thresh,          // restrictThresh(n/2-1) / bdd_exist with a prebuilt cube
    rename_shift,    // renameArray moving every variable up by 127-(n-1), order kept
    rename,          // renameArray reversing the order (i -> n-1-i)
    proj_onto,       // bdd_proj_onto_exists keeping 0..n/2-1
    restricted_glb,  // restricted_glb(n/2-1, f, x_{n-1})
    down,            // bdd_down
};
const char* paths_op_name(paths_op op);
struct paths_result {
    double seconds = 0;  // median of the timed calls
    bool ok = false;     // the result is the expected function
    long nodes = 0;      // nodes of the function the operation is applied to
    double paths = 0;    // its paths to the true terminal
};
paths_result paths_bdds(paths_fn f, paths_op op, int n, int reps);
paths_result paths_buddy(paths_fn f, paths_op op, int n, int reps);

// ---- Workload 4: bdd_down on set-sharing functions ----
struct down_result {
    double seconds_per_call = 0;
    double mean_in_nodes = 0, mean_out_nodes = 0;
    long calls = 0;
    std::uint64_t digest = 0;  // mixes the out-node counts, so runs can be compared
    bool ok = true;            // every result is closed under intersection on a spot check
};
down_result down_bdds(int vars, bool joined, int calls, std::uint64_t seed);

// ---- Workload 5: through the host ----
struct host_result {
    bool available = false;
    std::string why;  // when not available
    double shell_seconds = 0, direct_seconds = 0, parse_seconds = 0;
    long calls = 0;
    bool ok = false;  // the shell's answers equal the direct results
};
host_result host_bdds(const std::string& shell, long calls, std::uint64_t seed);

// ---- Workload 6: recorded predicate calls ----
// A trace as loaded: every call that changes or reads the store, its inputs already read into
// numbers and arrays; the calls that raised an error and the printing ones are counted, not kept.
enum class trace_op : std::uint8_t {
    start,
    finish,
    maximum,
    true_,
    false_,
    variable,
    and_,
    or_,
    implies,
    and_list,
    iff,
    restrict_var,
    restrict_,
    proj_onto,
    rename,
    reverse_rename,
    tagging,
    rename_apart,
    entailed,
    down,
};
enum class trace_expect : std::uint8_t { none, equal, differ };  // the result against `result`
struct trace_call {
    trace_op op;
    trace_expect expect = trace_expect::none;
    bool result_is_ref = false;      // false for bdd_entailed and bdd_maximum
    std::uint32_t f = 0, g = 0;      // reference inputs, as recorded
    std::int32_t v = 0, n = 0;       // variable, threshold, N and Offset of bdd_rename_apart
    std::uint32_t result = 0;        // the recorded outcome (or the bound value it must differ from)
    std::int32_t list = 0, len = 0;  // pool[list..list+len-1]: a set, a list, or a map (see loader)
    // For BuDDy: dense slots of the references (0 false, 1 true), and the forward map.
    std::int32_t sf = 0, sg = 0, sr = -1;  // sr: the result's slot, -1 when it is no reference
    std::int32_t map = -1;                 // index into trace_file::maps
    std::int32_t drop = -1;                // bdd_proj_onto_exists: index into trace_file::drops
    std::int32_t line = 0;                 // in the trace file, for the reports
};
struct trace_file {
    std::string name;
    std::vector<trace_call> calls;
    std::vector<std::int32_t> pool;
    std::vector<std::vector<std::int8_t>> maps;   // per variable 0..127: its target, or -1
    std::vector<std::vector<std::int8_t>> drops;  // the variables a projection's list leaves out
    int slots = 2;                                // the most slots one segment between two bdd_start needs
    long recorded = 0;                            // call lines in the file
    long errors = 0;                              // calls that raised an error: not replayed
    long printing = 0;                            // bdd_print/1, bdd_print_dot/2: not replayed
};
// Reads a trace; on a malformed line or an input reference no earlier call produced, returns
// false with the reason in `why`.
bool load_trace(const std::string& path, trace_file& out, std::string& why);

struct replay_result {
    double seconds = 0;        // the calls, from a prepared engine (see replay_bdds)
    double start_seconds = 0;  // of which in bdd_start
    double reset_seconds = 0;  // the reset after the last call, on the full store, timed apart
    long mismatches = 0;       // results that differ from the recorded ones (bdds), inconsistent (BuDDy)
    std::string first_mismatch;
    long peak_nodes = 0;   // bdds: most nodes_in_use at a bdd_start or the end; BuDDy: most live
    long collections = 0;  // BuDDy
};
// Both engines time the same work: what either can prepare from the trace alone (its lists and
// maps, BuDDy's pairs and cubes, the slot tables) is prepared before the timer, and the
// tear-down comes after it. Then one reset of the full store is timed on its own: bdds's
// initRep; for BuDDy, the references dropped and bdd_gbc (one kernel), or bdd_done + bdd_init.
// With `hashes`, untimed: the structural hash of every result that has a slot, in call order,
// so the engines' results can be compared as functions (see node_hash).
replay_result replay_bdds(const trace_file& t, std::vector<std::uint64_t>* hashes = nullptr);
// BuDDy with `nodes` records and garbage collection; `restart`: bdd_done + bdd_init at every
// bdd_start (its prepared pairs and cubes then made again when first needed), else one kernel
// for the whole file and bdd_start only drops the references.
// How BuDDy's side closes a family under union for bdd_down: the recursion over the pairwise
// unions (naive, the default), or bdds's, which merges them into an accumulator.
enum class closure_algorithm { naive, accumulating };
extern closure_algorithm buddy_closure;
replay_result replay_buddy(const trace_file& t, int nodes, int cache, bool restart,
                           std::vector<std::uint64_t>* hashes = nullptr);
// A node's hash from its variable and its children's hashes (false 0, true 1): equal functions
// hash equal in both engines, whose graphs are isomorphic in the same variable order.
inline std::uint64_t node_hash(int var, std::uint64_t tr, std::uint64_t fa) {
    splitmix64 m{(tr * 0x9E3779B97F4A7C15ull) ^ (fa * 0xC2B2AE3D27D4EB4Full) ^
                 static_cast<std::uint64_t>(var)};
    return m.next() | 2;  // never 0 or 1
}

}  // namespace peer
