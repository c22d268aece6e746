// peer_bench: every workload on bdds and on BuDDy in one process. The engines alternate
// within each round (the order flipped every other round); a group reports medians over its
// rounds, or for workload 1 the sum over its segments; every figure of a group is void unless
// every run in it passed the group's check. --check runs small sizes, prints no timing and
// sets the exit status, for ctest.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/peers/peer_bench.hpp"

#ifndef PEER_SHELL
// Used only when the build has not defined PEER_SHELL. The path is relative, so it resolves
// against the directory peer_bench is started from; --shell= replaces it at run time.
#define PEER_SHELL "build/bdds"
#endif
#ifndef PEER_TRACES
#define PEER_TRACES "build-bench/traces"
#endif
#ifndef PEER_TRACE_FIXTURE
// Has to stay a string literal: main_ appends "/sharing" to it by literal concatenation to get the
// folder of the set-sharing fixture, which a variable or a function call would not allow.
#define PEER_TRACE_FIXTURE "bench/traces"
#endif
#ifndef PEER_SHARING_TRACES
#define PEER_SHARING_TRACES "build-bench/sharing-traces"
#endif

namespace peer {

namespace {

// What one round, or a finish call, hands back to run_group. ok starts false, so a run that
// forgets to set it counts as failed.
struct sample {
    double seconds = 0;
    bool ok = false;
    std::string check;  // what was checked, or why it failed
};

// One row of a table together with the results it gathers. run_group appends one time to times per
// round and only ever lowers ok, so a single failed round marks the row for good.
struct entry {
    std::string label;
    bool peer = false;               // a BuDDy run
    // Must equal the label of another entry in the same group, character for character. A label
    // that matches nothing is allowed and prints "-" as the ratio.
    std::string ref;                 // the entry its ratio divides by, if not the group's
    std::function<sample(int)> run;  // one round
    std::function<sample()> finish;  // the check after the last round, when it needs them all
    std::vector<double> times;
    bool ok = true;
    std::string check;
};

// One table: its rows, how to reduce their rounds to a figure, and which ratio columns to print.
// The builders below fill it in, run_group runs it and print_group reports it.
struct group {
    std::string title;
    int rounds = 3;
    bool sum_rounds = false;  // the rounds are parts of one run: report their sum
    double work = 0;          // steps or calls per reported time; 0 prints no rate
    std::string work_unit;    // "steps/s" or "µs/call"
    // An empty label here stands for a column in which each row divides by its own ref, as the
    // "same op" column of workload 3 does.
    std::vector<std::pair<std::string, std::string>> references;  // ratio columns {label, head}
    // The fallback for rows whose ref is empty, used when a ratio column does not name a row
    // itself.
    std::string reference;
    std::vector<entry> entries;
    std::string note;

    // The returned reference points into the entries vector, so the next add may invalidate it by
    // reallocation. Callers set ref and finish on it before they add another row.
    entry& add(std::string label, bool is_peer, std::function<sample(int)> run) {
        entry e;
        e.label = std::move(label);
        e.peer = is_peer;
        e.run = std::move(run);
        entries.push_back(std::move(e));
        return entries.back();
    }
};

struct options {
    bool quick = false;
    bool check_only = false;
    int reps = 3;
    std::string only;   // workload digits to run, e.g. "12"; empty runs all
    std::string entry;  // run only the entries whose label contains this (profiling)
    std::string shell = PEER_SHELL;
    std::string traces;          // a trace file or a folder of *.trace files
    std::string sharing_traces;  // the same, of the set-sharing analysis
};

// Takes its argument by value because it sorts: callers such as trace_report go on indexing their
// vector by file afterwards. An even count gives the mean of the middle two, so {10, 1, 3, 2}
// sorts to {1, 2, 3, 10} and gives 2.5. An empty vector gives NAN, which the tables use to
// recognise a missing figure.
double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Chooses the unit by size: 0.00005 prints as "50.00 µs" and 0.25 as "250.00 ms". NAN fails both
// comparisons and so ends in the branch for seconds.
std::string format_seconds(double s) {
    char buf[64];
    if (s < 1e-3)
        std::snprintf(buf, sizeof buf, "%.2f µs", s * 1e6);
    else if (s < 1.0)
        std::snprintf(buf, sizeof buf, "%.2f ms", s * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.3f s", s);
    return buf;
}

// Rounds to a whole number, then puts a comma wherever the count of characters still to come is a
// multiple of three. For 1234567 that holds at i = 1 (six left) and i = 4 (three left), giving
// "1,234,567". It expects x >= 0, since a minus sign would be counted as a digit.
std::string with_commas(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", x);
    std::string s = buf, out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && (s.size() - i) % 3 == 0) out += ',';
        out += s[i];
    }
    return out;
}

// Also the basis of the digest check in workload 1, which compares the formatted text, so the
// number of digits passed there sets how closely a digest must match.
std::string fixed(double x, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, x);
    return buf;
}

// Runs the rounds in ascending order and leaves times, ok and check filled in for print_group.
// Some entries depend on that order: workload 1 continues its run from round to round, and
// workload 4 takes round 0 as the digest later rounds must repeat.
void run_group(group& g, const options& opt) {
    // Filtering comes before the first round, so rows left out cost no time. A row that others
    // divide by may go too; their ratio then prints as "-".
    if (!opt.entry.empty())
        std::erase_if(g.entries,
                      [&](const entry& e) { return e.label.find(opt.entry) == std::string::npos; });
    for (int r = 0; r < g.rounds; ++r) {
        const std::size_t n = g.entries.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Odd rounds walk the rows backwards: with three rows the order is 0, 1, 2 and then 2,
            // 1, 0. Drift during the process, such as a warming machine, then does not always fall
            // on the same engine.
            entry& e = g.entries[r % 2 ? n - 1 - i : i];
            const sample s = e.run(r);
            e.times.push_back(s.seconds);
            if (!s.ok) e.ok = false;
            // Keeps the text of the first round, but a failing round overwrites it, so that the
            // row shows why it failed and not an earlier success.
            if (e.check.empty() || !s.ok) e.check = s.check;
        }
    }
    // Runs after the last round because these checks need the finished state. The finish text
    // replaces whatever the rounds left, while ok is combined, so a failure in an earlier round
    // still counts.
    for (entry& e : g.entries)
        if (e.finish) {
            const sample s = e.finish();
            e.ok = e.ok && s.ok;
            e.check = s.check;
        }
}

// With sum_rounds the rounds are consecutive pieces of one run, so their sum is the run's time;
// otherwise they are repetitions and the median damps outliers.
double figure(const group& g, const entry& e) {
    if (!g.sum_rounds) return median(e.times);
    double sum = 0;
    for (double t : e.times) sum += t;
    return sum;
}

// Prints the group and returns whether it passed. A group without entries does not pass, so an
// --entry filter that matches no row of a selected group also makes the process exit with 1.
bool print_group(const group& g, const options& opt) {
    bool all_ok = !g.entries.empty();
    for (const entry& e : g.entries) all_ok = all_ok && e.ok;
    // Finds a row by its label and returns NAN if there is none, which happens for a deliberate
    // non-label such as "none" and for a row removed by --entry.
    auto figure_of = [&g](const std::string& label) -> double {
        for (const entry& e : g.entries)
            if (e.label == label) return figure(g, e);
        return NAN;
    };
    std::printf("\n### %s\n\n", g.title.c_str());
    if (opt.check_only) {
        for (const entry& e : g.entries)
            std::printf("- %s: %s %s\n", e.label.c_str(), e.ok ? "pass" : "FAIL", e.check.c_str());
        return all_ok;
    }
    const bool any_peer =
        std::any_of(g.entries.begin(), g.entries.end(), [](const entry& e) { return e.peer; });
    std::vector<std::string> refs, heads;  // empty reference label: the entry's own
    for (const auto& [label, h] : g.references) refs.push_back(label), heads.push_back(h);
    // A group that names no references still gets one ratio column if it has a BuDDy row. Workload
    // 4 has neither, so its table has no ratio column.
    if (refs.empty() && any_peer) refs.push_back(""), heads.push_back("bdds/BuDDy time");
    std::string head = std::string("| engine | ") + (g.sum_rounds ? "total" : "median");
    std::string rule = "|---|---:";
    // head and rule grow together in one statement, here and in the loop below, because a Markdown
    // table breaks if the header and its rule differ in their number of columns.
    if (g.work > 0) head += " | " + g.work_unit, rule += "|---:";
    for (const std::string& h : heads) head += " | " + h, rule += "|---:";
    std::printf("%s | check |\n%s|---|\n", head.c_str(), rule.c_str());
    for (const entry& e : g.entries) {
        const double m = figure(g, e);
        std::string row = "| " + e.label + " | " + (all_ok ? format_seconds(m) : "void");
        if (g.work > 0) {
            std::string per = "void";
            // For "steps/s" the rate is work over time: 200,000 steps in 0.5 s print as 400,000.
            // Any other unit is taken as µs per call, time over work: 5,000 calls in 0.01 s print
            // as 2.000.
            if (all_ok) per = g.work_unit == "steps/s" ? with_commas(g.work / m) : fixed(m / g.work * 1e6, 3);
            row += " | " + per;
        }
        for (const std::string& r : refs) {
            // A named column divides all bdds rows by the same entry. An unnamed one takes the
            // row's own ref first and the group's reference if that is empty.
            const double ref = figure_of(r.empty() ? (e.ref.empty() ? g.reference : e.ref) : r);
            // BuDDy rows show "-" since the ratios are defined as bdds over BuDDy; below 1 means
            // bdds was faster.
            row += " | " + (all_ok && !e.peer && !std::isnan(ref) ? fixed(m / ref, 2) : std::string("-"));
        }
        row += std::string(" | ") + (e.ok ? "pass " : "FAIL ") + e.check + " |";
        std::printf("%s\n", row.c_str());
    }
    if (!g.note.empty()) std::printf("\n%s\n", g.note.c_str());
    std::fflush(stdout);
    return all_ok;
}

// ---- Workload 1: segments of 10,000 steps between resets, the engines alternating ----

std::string digest_text(double d) { return fixed(d, 10); }

// Builds workload 1 as one long run per engine, cut into rounds. Each row owns a pos_run that its
// run closure advances by one segment a round and that its finish closure judges at the end.
// --reps has no effect here, because the number of rounds follows from the number of steps.
group pos_group(const options& opt) {
    const long steps = opt.check_only ? 2000 : opt.quick ? 20000 : 200000;
    const long reset_every = 10000;
    // The rounds times the segment must give exactly steps, or the digest would be that of another
    // run: 200,000 steps make 20 rounds of 10,000, 20,000 make 2, and 2,000 make a single round of
    // 2,000.
    const long segment = std::min(steps, reset_every);
    // The full run's digest is the workload's own; the shorter ones are ours, recorded from
    // runs in which bdds and BuDDy agreed and the full run matched the workload's value.
    std::string want = "0.0014654841";
    // The expected digest depends on the number of steps, so a change to any of the three sizes
    // above needs a new value here.
    if (steps == 20000) want = "0.0001568882";
    if (steps == 2000) want = "0.0000070801";
    group g;
    g.title = "Workload 1: Pos abstract interpretation, " + with_commas(static_cast<double>(steps)) +
              " steps, reset every " + with_commas(reset_every) + " (CPU time of all segments)";
    g.rounds = static_cast<int>(steps / segment);
    g.sum_rounds = true;
    g.work = static_cast<double>(steps);
    g.work_unit = "steps/s";
    // Returns the closure for entry::finish. It holds a shared_ptr to the run, which therefore
    // outlives this function, and reads the digest only when called, after the last segment has
    // been added.
    auto finish = [want](const std::shared_ptr<pos_run>& run) {
        return [want, run] {
            sample s;
            const std::string d = digest_text(run->digest);
            s.ok = run->renames_ok && d == want;
            s.check = "digest " + d + (run->renames_ok ? "" : ", rename round trip FAILED") + ", peak " +
                      with_commas(static_cast<double>(run->peak_nodes)) + " nodes";
            if (run->collections > 0) s.check += ", " + std::to_string(run->collections) + " GCs";
            return s;
        };
    };
    // The outer lambda may capture by reference as it is used only inside pos_group. The inner one
    // must copy, since it runs after pos_group has returned; copying the shared_ptr keeps both
    // closures of the row on the same pos_run.
    auto ours = [&](const char* label, pos_variant v, const char* ref) {
        auto run = std::make_shared<pos_run>();
        entry& e = g.add(label, false, [=](int) {
            pos_bdds(v, *run, segment);
            return sample{run->seconds, true, ""};
        });
        e.ref = ref;
        e.finish = finish(run);
    };
    // The counterpart for BuDDy, with the node table size as a parameter. It sets no ref, since
    // print_group gives peer rows no ratio.
    auto theirs = [&](const char* label, bool fused, int nodes) {
        auto run = std::make_shared<pos_run>();
        entry& e = g.add(label, true, [=](int) {
            pos_buddy(fused, *run, segment, nodes, 16411);
            return sample{run->seconds, true, ""};
        });
        e.finish = finish(run);
    };
    // These two strings are both row labels and the refs of the bdds rows, so they are named once;
    // texts that drifted apart would turn the ratios into "-".
    const char* unfused = "BuDDy 64K nodes + GC, unfused";
    const char* fused = "BuDDy 64K nodes + GC, fused (appex)";
    // Each of the first two bdds rows stands next to the BuDDy row it is compared with, so the two
    // run close together in time in either direction of the round.
    ours("bdds unfused", pos_variant::unfused, unfused);
    theirs(unfused, false, 1 << 16);
    ours("bdds fused (restricted_glb)", pos_variant::fused, fused);
    theirs(fused, true, 1 << 16);
    ours("bdds iff_conj_array, unfused", pos_variant::iff_unfused, unfused);
    ours("bdds iff_conj_array, fused", pos_variant::iff_fused, fused);
    if (!opt.check_only) {
        theirs("BuDDy 1M nodes, unfused", false, 1 << 20);
        theirs("BuDDy 1M nodes, fused (appex)", true, 1 << 20);
    }
    // Each round adds its segment's time to the running total; keep the segment times.
    for (entry& e : g.entries) {
        // The old function is copied out before e.run is replaced, so the wrapper calls the
        // original and not itself. last is shared with the closure and starts at 0: running totals
        // of 0.4 s and then 0.9 s become segment times of 0.4 s and 0.5 s, whose sum is again the
        // whole run.
        auto inner = e.run;
        auto last = std::make_shared<double>(0);
        e.run = [inner, last](int r) {
            sample s = inner(r);
            const double total = s.seconds;
            s.seconds = total - *last;
            *last = total;
            return s;
        };
    }
    g.note =
        "Ratios: bdds time over BuDDy 64K + GC time, unfused against unfused and fused against "
        "fused; 0.50 would be twice BuDDy's steps per second.";
    return g;
}

// ---- Workload 2: N-queens ----

group queens_group(int n, const options& opt) {
    // Both tables are indexed by n - 8, so n must lie in 8 to 11. For n = 10 the expected values
    // are 724 solutions and 25,945 final nodes. Being static, the tables can be read by the lambda
    // below without a capture, even after this function has returned.
    static const double solutions[] = {92, 352, 724, 2680};
    static const long final_nodes[] = {2451, 9557, 25945, 94822};
    group g;
    g.title = "Workload 2: " + std::to_string(n) + "-queens (CPU time, median of " +
              std::to_string(opt.check_only ? 1 : opt.reps) + ")";
    g.rounds = opt.check_only ? 1 : opt.reps;
    g.reference = "BuDDy 1M nodes";
    auto check = [n](const queens_result& r) {
        sample s;
        s.seconds = r.seconds;
        // Exact comparison of doubles is fine here, as the expected counts are small whole numbers
        // that a double represents exactly.
        s.ok = r.solutions == solutions[n - 8] && r.final_nodes == final_nodes[n - 8];
        s.check = with_commas(r.solutions) + " solutions, " +
                  with_commas(static_cast<double>(r.final_nodes)) + " final nodes, " +
                  (r.made_nodes >= 0 ? with_commas(static_cast<double>(r.made_nodes)) : std::string("(GC)")) +
                  " made";
        return s;
    };
    g.add("bdds", false, [=](int) { return check(queens_bdds(n)); });
    g.add("BuDDy 1M nodes", true, [=](int) { return check(queens_buddy(n, 1 << 20, 16411)); });
    // The larger table and cache are tried only at the largest size that main_ asks for, and not
    // under --check.
    if (!opt.check_only && n == 10)
        g.add("BuDDy 2M nodes, 256K cache", true,
              [=](int) { return check(queens_buddy(n, 1 << 21, 1 << 18)); });
    return g;
}

// ---- Workload 3: many paths ----

group paths_group(paths_fn fn, int n, const options& opt) {
    // The number of calls inside one round, handed to the workload functions, which return one
    // time for them. The median over rounds is then taken by print_group, so the printed figure is
    // a median of medians.
    const int inner = opt.check_only ? 1 : 15;
    group g;
    g.title = std::string("Workload 3: ") + paths_name(fn) + " over " + std::to_string(n) +
              " variables, variables " + std::to_string(n / 2) + ".." + std::to_string(n - 1) +
              " quantified away (wall time of one call on a fresh store; median of " + std::to_string(inner) +
              " calls a round, median of " + std::to_string(opt.check_only ? 1 : opt.reps) + " rounds)";
    g.rounds = opt.check_only ? 1 : opt.reps;
    const std::string singles = "BuDDy bdd_exist, one variable at a time";
    const std::string cube = "BuDDy bdd_exist, prebuilt cube";
    // The first two columns compare each bdds row with a fixed BuDDy method, whatever the row
    // does. The third, with the empty label, uses the ref set on each row in the loop below.
    g.references = {{cube, "bdds/BuDDy cube"}, {singles, "bdds/BuDDy singles"}, {"", "bdds/BuDDy same op"}};
    auto check = [](const paths_result& r) {
        sample s;
        s.seconds = r.seconds;
        s.ok = r.ok;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%ld nodes, %.3g paths", r.nodes, r.paths);
        s.check = buf;
        return s;
    };
    g.add(singles, true, [=](int) { return check(paths_buddy(fn, paths_op::singles, n, inner)); });
    g.add(cube, true, [=](int) { return check(paths_buddy(fn, paths_op::thresh, n, inner)); });
    const std::string shift = "BuDDy bdd_replace, every variable moved up";
    g.add(shift, true, [=](int) { return check(paths_buddy(fn, paths_op::rename_shift, n, inner)); });
    // BuDDy's bdd_replace with the order reversed takes time exponential in the variables on
    // these functions, so the reversal has no BuDDy row.
    g.note =
        "No BuDDy row for the reversed order: bdd_replace's time grows exponentially there (parity: "
        "0.35 s at 22 variables, 4.8 s at 26; pairs: 75 ms at 34, 0.54 s at 40).";
    for (paths_op op : {paths_op::singles, paths_op::thresh, paths_op::rename_shift, paths_op::rename,
                        paths_op::proj_onto, paths_op::restricted_glb, paths_op::down}) {
        // The reference stays valid until the next add, so ref is set at once. Operations without
        // a BuDDy counterpart get "none", which matches no label and prints "-"; thresh and
        // restricted_glb fall through to the cube row.
        entry& e = g.add(std::string("bdds ") + paths_op_name(op), false,
                         [=](int) { return check(paths_bdds(fn, op, n, inner)); });
        // The BuDDy call doing the same job: exist for the projections, replace for renaming.
        e.ref = op == paths_op::singles || op == paths_op::proj_onto ? singles
                : op == paths_op::rename_shift                       ? shift
                : op == paths_op::rename                             ? std::string("none")
                : op == paths_op::down                               ? std::string("none")
                                                                     : cube;
    }
    return g;
}

// ---- Workload 4: bdd_down on set-sharing functions ----

group down_group(bool joined, const options& opt) {
    // A join's closure costs milliseconds where a conjunction's costs microseconds.
    const int calls = joined ? (opt.check_only ? 20 : 200) : opt.check_only ? 200 : opt.quick ? 1000 : 5000;
    group g;
    g.title = "Workload 4: bdd_down on set-sharing functions" +
              std::string(joined ? ", each the disjunction of two conjunctions" : "") + ", " +
              with_commas(calls) + " calls a size (wall time of the calls alone, median of " +
              std::to_string(opt.check_only ? 1 : opt.reps) + " rounds; no peer)";
    g.rounds = opt.check_only ? 1 : opt.reps;
    // print_group divides a row's time by this number to get µs/call, so the time reported by each
    // round has to cover exactly this many calls.
    g.work = calls;
    g.work_unit = "µs/call";
    std::vector<int> sizes = {32, 64, 128};
    // Joined functions are run at 32 variables only, for the cost reason given above.
    if (joined) sizes = {32};
    for (int nv : sizes) {
        // Holds the digest of round 0. It is shared because the closure outlives the loop body and
        // must see the value again in later rounds.
        auto first = std::make_shared<std::uint64_t>(0);
        g.add("bdds bdd_down, " + std::to_string(nv) + " variables", false, [=](int r) {
            // The seed depends on the size but not on the round, so each round draws the same
            // functions (809 for 32 variables) and a differing digest means that the results were
            // not reproducible. With a single round this comparison holds trivially and the
            // closure check alone decides.
            const down_result d = down_bdds(nv, joined, calls, 777 + static_cast<std::uint64_t>(nv));
            if (r == 0) *first = d.digest;
            sample s;
            // Turns the mean back into a total, as g.work expects: 2 µs a call over 5,000 calls is
            // 10 ms, which print_group divides again to 2.000 µs/call.
            s.seconds = d.seconds_per_call * calls;
            s.ok = d.ok && d.digest == *first;
            s.check = "mean nodes in " + fixed(d.mean_in_nodes, 1) + ", out " + fixed(d.mean_out_nodes, 1) +
                      (d.ok ? "" : ", closure property FAILED");
            return s;
        });
    }
    return g;
}

// ---- Workload 5: through the host ----

bool host_report(const options& opt) {
    // Does not go through run_group: a run here yields three times at once, and their differences
    // are what the table is about. It collects the runs, then takes a median for each measure.
    const long calls = opt.check_only ? 2000 : 100000;
    std::printf("\n### Workload 5: %s mixed predicate calls through the shell (%s)\n\n",
                with_commas(static_cast<double>(calls)).c_str(), opt.shell.c_str());
    std::vector<host_result> runs;
    for (int r = 0; r < (opt.check_only ? 1 : opt.reps); ++r) {
        runs.push_back(host_bdds(opt.shell, calls, 4242));
        if (!runs.back().available) {
            std::printf("skipped: %s\n", runs.back().why.c_str());
            std::fflush(stdout);
            return true;  // a build without the shell has nothing to check here; said above
        }
    }
    bool ok = true;
    std::vector<double> shell, parse, direct;
    for (const host_result& h : runs) {
        ok = ok && h.ok;
        shell.push_back(h.shell_seconds);
        parse.push_back(h.parse_seconds);
        direct.push_back(h.direct_seconds);
    }
    const double n = static_cast<double>(runs[0].calls);
    if (opt.check_only) {
        std::printf("- shell answers: %s %s\n", ok ? "pass" : "FAIL", ok ? "" : runs[0].why.c_str());
        return ok;
    }
    // The rate turns "void" as soon as one run failed, since times of wrong answers say nothing
    // about the cost of right ones.
    auto per = [n, ok](double s) { return ok ? fixed(s / n * 1e6, 3) : std::string("void"); };
    // The rows below subtract these medians from one another. With 0.30 s for the whole script,
    // 0.10 s for parsing and 0.05 s for the direct calls, the host cost is 0.25 s and the host
    // layer alone 0.15 s.
    const double t = median(shell), p = median(parse), d = median(direct);
    std::printf("| measure (median of %zu) | seconds | µs/call |\n|---|---:|---:|\n", runs.size());
    std::printf("| shell, whole script (child CPU time) | %s | %s |\n", fixed(t, 3).c_str(), per(t).c_str());
    std::printf("| shell, `fail, ` before each query: parse only | %s | %s |\n", fixed(p, 3).c_str(),
                per(p).c_str());
    std::printf("| the same calls made directly | %s | %s |\n", fixed(d, 3).c_str(), per(d).c_str());
    std::printf("| host cost: whole script minus direct | %s | %s |\n", fixed(t - d, 3).c_str(),
                per(t - d).c_str());
    std::printf("| host layer alone: whole minus parse-only minus direct | %s | %s |\n",
                fixed(t - p - d, 3).c_str(), per(t - p - d).c_str());
    std::printf("\ncheck: %s (every query's last result equals the direct call's reference)\n",
                ok ? "pass" : ("FAIL: " + runs[0].why).c_str());
    std::fflush(stdout);
    return ok;
}

// ---- Workloads 6 and 7: recorded calls of the Pos and the set-sharing analyses, replayed ----

std::vector<std::string> trace_paths(const std::string& where) {
    // Returns an empty list if the path does not exist; the error_code overloads report that
    // without an exception, and trace_report turns it into a "skipped" line.
    std::vector<std::string> paths;
    std::error_code ec;
    if (std::filesystem::is_directory(where, ec)) {
        // The iteration does not descend into subfolders. That keeps the set-sharing fixture, a
        // folder inside the Pos fixture, out of workload 6.
        for (const auto& e : std::filesystem::directory_iterator(where, ec))
            if (e.path().extension() == ".trace") paths.push_back(e.path().string());
    } else if (std::filesystem::exists(where, ec)) {
        // A file named directly is taken whatever its extension.
        paths.push_back(where);
    }
    // Directory order is unspecified. Sorting makes the reports comparable between runs and fixes
    // which engine starts on which file, as that depends on the file's index.
    std::sort(paths.begin(), paths.end());
    return paths;
}

struct trace_domain {
    const char* title;    // of the section
    const char* summary;  // the last line's first word(s)
    std::string where;    // a trace or a folder of them
};

// Replays each trace on three engine setups and reports per engine and per file. For each file it
// first compares result hashes untimed and then runs the timed rounds; the tables are built only
// after the last file, from numbers kept per file index.
bool trace_report(const options& opt, const trace_domain& domain) {
    const std::string& where = domain.where;
    std::printf("\n### %s (%s)\n\n", domain.title, where.c_str());
    const std::vector<std::string> paths = trace_paths(where);
    if (paths.empty()) {
        // summary is a C string, so it is compared with a std::string to test the text and not the
        // pointer.
        std::printf("skipped: no traces at %s (record them with bench/record_traces.sh%s)\n", where.c_str(),
                    domain.summary == std::string("traces") ? "" : " --domain=sharing");
        std::fflush(stdout);
        return !opt.check_only;  // --check always has its fixture
    }
    // One engine row. The outer index of seconds, resets and file_peak is the file's position in
    // paths, which is also its position in files, so these must keep the same order throughout.
    struct engine {
        std::string label;
        std::function<replay_result(const trace_file&)> run;
        std::vector<std::vector<double>> seconds;  // [file][round]
        std::vector<std::vector<double>> resets;   // [file][round]: the reset after the last call
        std::vector<double> starts;                // [round]: the time in bdd_start, all files
        long mismatches = 0;
        std::string first;
        long peak = 0, collections = 0;
        std::vector<long> file_peak;
    };
    const int nodes = 1 << 16, cache = 16411;
    // The positions carry meaning: 0 is bdds, 1 and 2 are the BuDDy setups, and the ratios and the
    // per-file table below address them by number.
    std::vector<engine> engines(3);
    engines[0].label = "bdds";
    engines[0].run = [](const trace_file& t) { return replay_bdds(t); };
    // Read once when the labels are built, so buddy_closure must have its final value by then;
    // main_ sets it while it parses the arguments.
    const std::string closure =
        buddy_closure == closure_algorithm::accumulating ? ", bdds's closure algorithm" : "";
    engines[1].label = "BuDDy 64K nodes + GC, one kernel a file, bdd_start drops the references" + closure;
    engines[1].run = [=](const trace_file& t) { return replay_buddy(t, nodes, cache, false); };
    engines[2].label = "BuDDy 64K nodes + GC, bdd_done + bdd_init at each bdd_start" + closure;
    engines[2].run = [=](const trace_file& t) { return replay_buddy(t, nodes, cache, true); };
    const int rounds = opt.check_only ? 1 : opt.reps;
    // Gives each file its slot in advance. An engine left out by --entry keeps empty inner
    // vectors, which later code takes as the sign that it was not run.
    for (engine& e : engines) {
        e.seconds.assign(paths.size(), {});
        e.resets.assign(paths.size(), {});
        e.starts.assign(static_cast<std::size_t>(rounds), 0.0);
        e.file_peak.assign(paths.size(), 0);
    }
    // What the tables need of a file once it is dropped.
    struct file_summary {
        std::string name;
        std::size_t calls = 0;
    };
    std::vector<file_summary> files;
    long recorded = 0, errors = 0, printing = 0;
    std::string hash_check;
    // A file at a time: loaded, checked, timed, dropped, so memory holds one trace however
    // many there are (the sharing traces of 42 files take over 14 GB loaded at once).
    for (std::size_t fi = 0; fi < paths.size(); ++fi) {
        // Declared inside the loop so that the trace is freed before the next one is loaded. Only
        // the name and the counts are carried over, in files and the totals below.
        trace_file t;
        std::string why;
        // A trace that cannot be loaded ends the report at once, without tables, because totals
        // over the remaining files would look complete.
        if (!load_trace(paths[fi], t, why)) {
            std::printf("FAIL: %s\n", why.c_str());
            std::fflush(stdout);
            return false;
        }
        files.push_back({t.name, t.calls.size()});
        recorded += t.recorded, errors += t.errors, printing += t.printing;
        // Untimed, first: every result as a function, hashed from its graph, must agree between
        // bdds and each BuDDy row (the slot map alone only sees results that meet again).
        // Profiling one engine (--entry) leaves it out, so that the profile is that engine's.
        if (opt.entry.empty()) {
            std::vector<std::uint64_t> ours, kept, restart;
            replay_bdds(t, &ours);
            replay_buddy(t, nodes, cache, false, &kept);
            replay_buddy(t, nodes, cache, true, &restart);
            for (const std::vector<std::uint64_t>* theirs : {&kept, &restart}) {
                // Stops at the first position where the two lists differ or one of them ends. A
                // shorter list therefore counts as a disagreement even if it matches as far as it
                // goes.
                std::size_t k = 0;
                while (k < ours.size() && k < theirs->size() && ours[k] == (*theirs)[k]) ++k;
                // Only the first disagreement over all files is kept; that is enough to fail the
                // check and to give a place to start looking.
                if ((k < ours.size() || k < theirs->size()) && hash_check.empty()) {
                    // Maps the index k in the hash list back to a line of the trace. k is
                    // decremented only at calls that have a result slot and expect equality,
                    // because && skips the rest of the test for others: for k = 2 the third such
                    // call is the one. If no call matches, the line stays 0.
                    long line = 0;  // the k-th call whose result has a slot
                    for (const trace_call& c : t.calls)
                        if (c.sr >= 0 && c.expect == trace_expect::equal && k-- == 0) {
                            line = c.line;
                            break;
                        }
                    hash_check =
                        t.name + ", line " + std::to_string(line) + ": not the same function in both";
                }
            }
        }
        for (int r = 0; r < rounds; ++r)
            for (std::size_t k = 0; k < engines.size(); ++k) {  // the order flips from file to file
                // Adding the file index to the round flips the order even when there is only one
                // round. With three engines the middle one is always second; bdds and the
                // restarting BuDDy swap ends.
                engine& e = engines[(r + fi) % 2 ? engines.size() - 1 - k : k];
                if (!opt.entry.empty() && e.label.find(opt.entry) == std::string::npos)
                    continue;  // profiling
                const replay_result res = e.run(t);
                e.seconds[fi].push_back(res.seconds);
                e.resets[fi].push_back(res.reset_seconds);
                // Summed over the files within a round, so that the median taken later is over
                // rounds, like the other totals of the first table.
                e.starts[static_cast<std::size_t>(r)] += res.start_seconds;
                // Has to come before the count is increased, since a count of zero is what marks
                // the first mismatch.
                if (res.mismatches > 0 && e.mismatches == 0) e.first = t.name + ", " + res.first_mismatch;
                e.mismatches += res.mismatches;
                e.peak = std::max(e.peak, res.peak_nodes);
                e.file_peak[fi] = std::max(e.file_peak[fi], res.peak_nodes);
                // A maximum over files and rounds, not a sum, which is why the check text says "up
                // to" so many a file.
                e.collections = std::max(e.collections, res.collections);
            }
        if (!opt.check_only) {  // a long replay shows where it is
            // Progress goes to stderr so that the report on stdout stays intact when it is
            // redirected. The ratio is "-" if --entry left out either engine.
            std::fprintf(
                stderr, "%s: %zu of %zu, %s, %zu calls, bdds/BuDDy %s\n", domain.summary, fi + 1,
                paths.size(), t.name.c_str(), t.calls.size(),
                engines[0].seconds[fi].empty() || engines[1].seconds[fi].empty()
                    ? "-"
                    : fixed(median(engines[0].seconds[fi]) / median(engines[1].seconds[fi]), 2).c_str());
        }
    }
    long calls = 0;
    for (const file_summary& t : files) calls += static_cast<long>(t.calls);
    bool ok = hash_check.empty();
    // One mismatch in any engine voids the times of the whole first table, not just those of its
    // own row.
    for (const engine& e : engines) ok = ok && e.mismatches == 0;
    auto check_text = [&](const engine& e) {
        std::string s = e.mismatches == 0
                            ? "pass"
                            : "FAIL " + std::to_string(e.mismatches) + " mismatches, first " + e.first;
        s += ", peak " + with_commas(static_cast<double>(e.peak)) + " nodes";
        if (e.collections > 0) s += ", up to " + std::to_string(e.collections) + " GCs a file";
        return s;
    };
    const std::string summary_counts =
        with_commas(static_cast<double>(calls)) + " calls in " + std::to_string(files.size()) + " files";
    const std::string hash_line =
        "every result the same function in bdds and in both BuDDy rows (hashed graphs): " +
        (!opt.entry.empty()   ? std::string("not run (--entry)")
         : hash_check.empty() ? std::string("pass")
                              : "FAIL " + hash_check);
    if (opt.check_only) {
        for (const engine& e : engines) std::printf("- %s: %s\n", e.label.c_str(), check_text(e).c_str());
        std::printf("- %s\n", hash_line.c_str());
        std::printf("\n%s: %s (%ld recorded, %ld errors, %ld printing calls not replayed)\n", domain.summary,
                    summary_counts.c_str(), recorded, errors, printing);
        std::fflush(stdout);
        return ok;
    }
    // Per round, the sum over files; the figure is the median of those sums.
    auto total = [&](const engine& e, const std::vector<std::vector<double>> engine::*which) {
        // The member pointer selects seconds or resets. Files are added up within a round before
        // the median is taken: two files with {1, 2, 3} and {5, 1, 1} give sums of 6, 3 and 4 and
        // a median of 4. The per-file table adds up medians instead, here 2 + 1 = 3, so the two
        // tables need not agree exactly.
        std::vector<double> sums(static_cast<std::size_t>(rounds), 0.0);
        // Looking at file 0 is enough, since --entry leaves an engine out for each file or for
        // none.
        if ((e.*which)[0].empty()) return static_cast<double>(NAN);  // left out by --entry
        for (const auto& per_file : e.*which)
            for (int r = 0; r < rounds; ++r)
                sums[static_cast<std::size_t>(r)] += per_file[static_cast<std::size_t>(r)];
        return median(sums);
    };
    auto replay = [&](std::size_t k) { return total(engines[k], &engine::seconds); };
    std::printf(
        "| engine | total (median of %d) | µs/call | of which in bdd_start | bdds/BuDDy time | reset after "
        "the last call, all files | check |\n|---|---:|---:|---:|---:|---:|---|\n",
        rounds);
    for (std::size_t k = 0; k < engines.size(); ++k) {
        const engine& e = engines[k];
        const double m = replay(k);
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", e.label.c_str(),
                    ok ? format_seconds(m).c_str() : "void",
                    ok ? fixed(m / static_cast<double>(calls) * 1e6, 3).c_str() : "void",
                    ok ? format_seconds(median(e.starts)).c_str() : "void",
                    k == 0 && ok ? (fixed(m / replay(1), 2) + " / " + fixed(m / replay(2), 2)).c_str() : "-",
                    ok ? format_seconds(total(e, &engine::resets)).c_str() : "void", check_text(e).c_str());
    }
    // The files, largest first: where the time goes; the largest store always among them.
    std::vector<std::size_t> order(files.size());
    // Sorts a list of indices instead of files itself, because the engines' vectors are addressed
    // by the original file index.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return files[a].calls > files[b].calls; });
    auto peak_of = [&](std::size_t fi) { return engines[0].file_peak[fi]; };
    // The position of the file with the highest peak in bdds. files cannot be empty here, as an
    // empty list of paths has already returned, so the dereference is valid.
    const std::size_t largest = *std::max_element(
        order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return peak_of(a) < peak_of(b); });
    std::size_t shown = std::min<std::size_t>(order.size(), 8);
    // If the largest store lies beyond the first eight, it is moved up to directly follow them and
    // shown grows to nine. With 12 files and the largest at position 10, the rotation puts it at 8
    // and shifts positions 8 and 9 back by one, so the rest keep their order and three files
    // remain for the last row.
    if (const auto at = std::find(order.begin(), order.end(), largest);
        at >= order.begin() + static_cast<long>(shown))
        std::rotate(order.begin() + static_cast<long>(shown), at, at + 1), ++shown;
    std::printf(
        "\n| trace | calls | bdds peak nodes | bdds | BuDDy, one kernel | ratio | BuDDy, bdd_init a "
        "bdd_start "
        "| ratio | reset: bdds | BuDDy drop + bdd_gbc | BuDDy bdd_done + bdd_init |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    // Prints one file or a set of files in the same format: calls and median times are added up,
    // while the peak is the maximum, since the stores of different files never exist together.
    auto row = [&](const std::string& label, const std::vector<std::size_t>& which) {
        long n = 0, peak = 0;
        double t[3] = {0, 0, 0}, z[3] = {0, 0, 0};
        for (std::size_t fi : which) {
            n += static_cast<long>(files[fi].calls);
            peak = std::max(peak, peak_of(fi));
            for (std::size_t k = 0; k < 3; ++k) {
                t[k] += median(engines[k].seconds[fi]);
                z[k] += median(engines[k].resets[fi]);
            }
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", label.c_str(),
                    with_commas(static_cast<double>(n)).c_str(),
                    with_commas(static_cast<double>(peak)).c_str(), format_seconds(t[0]).c_str(),
                    format_seconds(t[1]).c_str(), fixed(t[0] / t[1], 2).c_str(), format_seconds(t[2]).c_str(),
                    fixed(t[0] / t[2], 2).c_str(), format_seconds(z[0]).c_str(), format_seconds(z[1]).c_str(),
                    format_seconds(z[2]).c_str());
    };
    for (std::size_t i = 0; i < shown; ++i) row(files[order[i]].name, {order[i]});
    // Sums up the files not shown, so that the rows together account for each file exactly once.
    if (order.size() > shown)
        row("the other " + std::to_string(order.size() - shown) + " files",
            std::vector<std::size_t>(order.begin() + static_cast<long>(shown), order.end()));
    // Filled in file order and not in the order of the table, so that ours[largest] below picks
    // the right file.
    std::vector<double> ours;
    for (std::size_t fi = 0; fi < files.size(); ++fi) ours.push_back(median(engines[0].resets[fi]));
    std::printf(
        "\nTimes: CPU time, per file the median of %d rounds (engines alternating, the order flipped "
        "from file to file); the first table sums the files in each round. Each engine's pairs, cubes "
        "and slot tables are made before its timer and freed after it. The replay column ends at the "
        "last call; then a reset of the full store is timed on its own (bdds: initRep; BuDDy: the "
        "references dropped and bdd_gbc, or bdd_done + bdd_init). %ld calls recorded, %ld raised "
        "errors and %ld printed: those are not replayed. The ratio of the first table divides by the "
        "first BuDDy row, then by the second. Check: %s.\n",
        rounds, recorded, errors, printing, hash_line.c_str());
    std::printf("\nreset: bdds median %s a file, largest store (%s, %s nodes) %s, all %zu files %s\n",
                format_seconds(median(ours)).c_str(), files[largest].name.c_str(),
                with_commas(static_cast<double>(peak_of(largest))).c_str(),
                format_seconds(ours[largest]).c_str(), files.size(),
                format_seconds(total(engines[0], &engine::resets)).c_str());
    // One closing line that gives the result without the tables. The ratio uses the first BuDDy
    // row, the one that keeps a single kernel per file.
    std::printf("\n%s: %s, bdds/BuDDy time %s\n", domain.summary, summary_counts.c_str(),
                ok ? fixed(replay(0) / replay(1), 2).c_str() : "void");
    std::fflush(stdout);
    return ok;
}

// Looks for the digit anywhere in the text, so --only=12 selects workloads 1 and 2 and the order
// of the digits has no effect.
bool wants(const options& opt, char w) { return opt.only.empty() || opt.only.find(w) != std::string::npos; }

int main_(int argc, char** argv) {
    options opt;
    for (int i = 1; i < argc; ++i) {
        // rfind(prefix, 0) == 0 tests whether the argument starts with the prefix, and the number
        // given to substr or added to c_str() is that prefix's length: 7 for "--reps=", 17 for
        // "--sharing-traces=". The two must change together. For --reps, text that is not a number
        // gives 0 and is raised to 1.
        const std::string a = argv[i];
        if (a == "--quick")
            opt.quick = true;
        else if (a == "--check")
            opt.check_only = true;
        else if (a.rfind("--reps=", 0) == 0)
            opt.reps = std::max(1, std::atoi(a.c_str() + 7));
        else if (a.rfind("--only=", 0) == 0)
            opt.only = a.substr(7);
        else if (a.rfind("--entry=", 0) == 0)
            opt.entry = a.substr(8);
        else if (a.rfind("--shell=", 0) == 0)
            opt.shell = a.substr(8);
        else if (a.rfind("--traces=", 0) == 0)
            opt.traces = a.substr(9);
        else if (a.rfind("--sharing-traces=", 0) == 0)
            opt.sharing_traces = a.substr(17);
        else if (a == "--buddy-closure=accumulating")
            buddy_closure = closure_algorithm::accumulating;
        else {
            // An unknown argument stops the program before anything runs, with status 2 to tell it
            // apart from the 1 of a failed check.
            std::fprintf(stderr,
                         "usage: peer_bench [--quick] [--check] [--reps=N] [--only=1234567] "
                         "[--entry=LABEL-PART] [--shell=PATH] [--traces=FILE-OR-FOLDER] "
                         "[--sharing-traces=FILE-OR-FOLDER] [--buddy-closure=accumulating]\n");
            return 2;
        }
    }
    std::printf("peer_bench: %s sizes, %d repetition(s); BuDDy %s\n",
                opt.check_only ? "check"
                : opt.quick    ? "quick"
                               : "full",
                opt.check_only ? 1 : opt.reps, bdd_version_text());
    const double start = wall_seconds();
    bool ok = true;
    // Takes the group by value, since run_group removes rows and stores results in it, and each
    // group is used once.
    auto run = [&](group g) {
        run_group(g, opt);
        // print_group stands to the left of && so that it is called even after an earlier failure.
        // With the operands swapped, the first failing group would suppress the output of the
        // later ones; the calls below keep the same order for the same reason.
        ok = print_group(g, opt) && ok;
    };
    if (wants(opt, '1')) run(pos_group(opt));
    // Stays within the range that the tables in queens_group cover.
    if (wants(opt, '2'))
        for (int n = 8; n <= (opt.check_only ? 9 : 10); ++n) run(queens_group(n, opt));
    if (wants(opt, '3'))
        for (int n : {100, 50})
            for (paths_fn fn : {paths_fn::parity, paths_fn::pairs, paths_fn::or_pairs})
                run(paths_group(fn, n, opt));
    if (wants(opt, '4'))
        for (bool joined : {false, true}) run(down_group(joined, opt));
    if (wants(opt, '5')) ok = host_report(opt) && ok;
    // A path given on the command line wins, then --check uses the fixture, and otherwise the
    // folder of recorded traces is read. Missing recordings only skip the workload, while a
    // missing fixture fails the check.
    auto traces_at = [&](const std::string& given, const std::string& fixture, const char* recorded) {
        return !given.empty() ? given : opt.check_only ? fixture : std::string(recorded);
    };
    if (wants(opt, '6'))
        ok = trace_report(opt, {"Workload 6: recorded predicate calls replayed", "traces",
                                traces_at(opt.traces, PEER_TRACE_FIXTURE, PEER_TRACES)}) &&
             ok;
    if (wants(opt, '7'))
        ok = trace_report(
                 opt, {"Workload 7: recorded calls of the set-sharing analysis replayed", "sharing traces",
                       traces_at(opt.sharing_traces, PEER_TRACE_FIXTURE "/sharing", PEER_SHARING_TRACES)}) &&
             ok;
    std::printf("\nall checks %s; %.1f s in all\n", ok ? "passed" : "FAILED", wall_seconds() - start);
    // This is the status that ctest sees. It combines the workloads that ran; one that was skipped
    // for want of a shell or of recorded traces counts as passed.
    return ok ? 0 : 1;
}

}  // namespace

}  // namespace peer

int main(int argc, char** argv) { return peer::main_(argc, argv); }
