// peer_bench: every workload on bdds and on BuDDy in one process, the engines alternating
// within each repetition (and the order flipped on every other one), medians over the
// repetitions, the time ratio bdds/BuDDy, and every figure of a group void unless all of its
// runs pass the group's check. --check runs small sizes, prints no timing and sets the exit
// status, for ctest.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/peers/peer_bench.hpp"

namespace peer {

namespace {

struct sample {
    double seconds = 0;
    bool ok = false;
    std::string check;  // what was checked, or why it failed
};

struct entry {
    std::string label;
    bool peer = false;  // a BuDDy run
    std::function<sample()> run;
    std::vector<double> times;
    bool ok = true;
    std::string check;
};

struct group {
    std::string title;
    double work = 0;          // steps or calls per run; 0 prints seconds only
    std::string work_unit;    // "steps/s", "µs/call"
    std::vector<entry> entries;
    std::string reference;    // label of the BuDDy entry the ratios divide by

    void add(std::string label, bool is_peer, std::function<sample()> run) {
        entry e;
        e.label = std::move(label);
        e.peer = is_peer;
        e.run = std::move(run);
        entries.push_back(std::move(e));
    }
};

struct options {
    bool quick = false;
    bool check_only = false;
    int reps = 3;
    std::string only;          // workload numbers to run, e.g. "12"; empty runs all
    std::string shell = "build/bdds";
    std::string entry;         // run only the entries whose label contains this (profiling)
};

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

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

std::string format_rate(double per_second) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", per_second);
    std::string s = buf, out;
    for (std::size_t i = 0; i < s.size(); ++i) {  // thousands separators
        if (i > 0 && (s.size() - i) % 3 == 0) out += ',';
        out += s[i];
    }
    return out;
}

void run_group(group& g, const options& opt) {
    if (!opt.entry.empty())
        std::erase_if(g.entries, [&](const entry& e) { return e.label.find(opt.entry) == std::string::npos; });
    const int reps = opt.check_only ? 1 : opt.reps;
    for (int r = 0; r < reps; ++r) {
        const std::size_t n = g.entries.size();
        for (std::size_t i = 0; i < n; ++i) {
            entry& e = g.entries[r % 2 ? n - 1 - i : i];
            const sample s = e.run();
            e.times.push_back(s.seconds);
            if (!s.ok) e.ok = false;
            if (e.check.empty() || !s.ok) e.check = s.check;
        }
    }
}

bool print_group(const group& g, const options& opt) {
    bool all_ok = true;
    for (const entry& e : g.entries) all_ok = all_ok && e.ok;
    double ref = NAN;
    for (const entry& e : g.entries)
        if (e.label == g.reference) ref = median(e.times);
    std::printf("\n### %s\n\n", g.title.c_str());
    if (opt.check_only) {
        for (const entry& e : g.entries)
            std::printf("- %s: %s %s\n", e.label.c_str(), e.ok ? "pass" : "FAIL", e.check.c_str());
        return all_ok;
    }
    const bool rate = g.work_unit == "steps/s";
    std::printf("| engine | median | %s | bdds/BuDDy time | check |\n", g.work > 0 ? g.work_unit.c_str() : "-");
    std::printf("|---|---:|---:|---:|---|\n");
    for (const entry& e : g.entries) {
        const double m = median(e.times);
        std::string med = all_ok ? format_seconds(m) : "void";
        std::string per = "-";
        if (all_ok && g.work > 0) {
            if (rate) {
                per = format_rate(g.work / m);
            } else {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.3f", m / g.work * 1e6);
                per = buf;
            }
        }
        std::string ratio = "-";
        if (all_ok && !e.peer && !std::isnan(ref)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f", m / ref);
            ratio = buf;
        }
        std::printf("| %s | %s | %s | %s | %s %s |\n", e.label.c_str(), med.c_str(), per.c_str(),
                    ratio.c_str(), e.ok ? "pass" : "FAIL", e.check.c_str());
    }
    std::fflush(stdout);
    return all_ok;
}

// ---- Workload 1 ----

constexpr double kPosDigest = 0.0014654841;  // 200,000 steps, reset every 10,000

std::string digest_text(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10f", d);
    return buf;
}

group pos_group(const options& opt) {
    const long steps = opt.check_only ? 2000 : opt.quick ? 20000 : 200000;
    const long reset_every = 10000;
    // The digest of the full run is the workload's own; the shorter ones are ours, recorded
    // from runs in which bdds, BuDDy and the full-length digest all agreed.
    std::string want = steps == 200000 ? digest_text(kPosDigest) : "";
    if (steps == 20000) want = "0.0001568882";
    if (steps == 2000) want = "0.0000070801";
    group g;
    char title[160];
    std::snprintf(title, sizeof title,
                  "Workload 1: Pos abstract interpretation (%ld steps, reset every %ld)", steps,
                  reset_every);
    g.title = title;
    g.work = static_cast<double>(steps);
    g.work_unit = "steps/s";
    g.reference = "BuDDy 64K nodes + GC, unfused";
    auto check = [want](const pos_result& r) {
        sample s;
        s.seconds = r.seconds;
        const std::string d = digest_text(r.digest);
        s.ok = r.renames_ok && (want.empty() || d == want);
        s.check = "digest " + d + (r.renames_ok ? "" : ", rename round trip FAILED");
        return s;
    };
    auto ours = [&](const char* label, pos_variant v) {
        g.add(label, false, [=] { return check(pos_bdds(v, steps, reset_every)); });
    };
    auto theirs = [&](const char* label, bool fused, int nodes) {
        g.add(label, true, [=] { return check(pos_buddy(fused, steps, reset_every, nodes, 16411)); });
    };
    ours("bdds unfused", pos_variant::unfused);
    theirs("BuDDy 64K nodes + GC, unfused", false, 65536);
    ours("bdds fused (restricted_glb)", pos_variant::fused);
    theirs("BuDDy 64K nodes + GC, fused (appex)", true, 65536);
    ours("bdds iff_conj_array, unfused", pos_variant::iff_unfused);
    ours("bdds iff_conj_array, fused", pos_variant::iff_fused);
    if (!opt.check_only) {
        theirs("BuDDy 1M nodes, unfused", false, 1 << 20);
        theirs("BuDDy 1M nodes, fused (appex)", true, 1 << 20);
    }
    return g;
}

// ---- Workload 2 ----

group queens_group(int n, const options& opt) {
    static const double solutions[] = {92, 352, 724, 2680};
    static const long final_nodes[] = {2451, 9557, 25945, 94822};
    static const long made_nodes[] = {52779, 216602, 954365, 4685494};
    group g;
    g.title = "Workload 2: " + std::to_string(n) + "-queens";
    g.reference = "BuDDy 1M nodes";
    auto check = [n](const queens_result& r) {
        sample s;
        s.seconds = r.seconds;
        s.ok = r.solutions == solutions[n - 8] && r.final_nodes == final_nodes[n - 8];
        char buf[160];
        std::snprintf(buf, sizeof buf, "%.0f solutions, %ld final nodes, %ld made", r.solutions,
                      r.final_nodes, r.made_nodes);
        s.check = buf;
        return s;
    };
    (void)made_nodes;
    g.add("bdds", false, [=] { return check(queens_bdds(n)); });
    g.add("BuDDy 1M nodes", true, [=] { return check(queens_buddy(n, 1 << 20, 16411)); });
    if (!opt.check_only && n == 10)
        g.add("BuDDy 2M nodes, 256K cache", true, [=] { return check(queens_buddy(n, 1 << 21, 1 << 18)); });
    return g;
}

bool wants(const options& opt, char w) { return opt.only.empty() || opt.only.find(w) != std::string::npos; }

int main_(int argc, char** argv) {
    options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") opt.quick = true;
        else if (a == "--check") opt.check_only = true;
        else if (a.rfind("--reps=", 0) == 0) opt.reps = std::max(1, std::atoi(a.c_str() + 7));
        else if (a.rfind("--only=", 0) == 0) opt.only = a.substr(7);
        else if (a.rfind("--shell=", 0) == 0) opt.shell = a.substr(8);
        else if (a.rfind("--entry=", 0) == 0) opt.entry = a.substr(8);
        else {
            std::fprintf(stderr,
                         "usage: peer_bench [--quick] [--check] [--reps=N] [--only=12345] "
                         "[--shell=build/bdds] [--entry=LABEL-PART]\n");
            return 2;
        }
    }
    std::printf("peer_bench: %s, %d repetition(s), CPU time of this thread, medians\n",
                opt.check_only ? "check sizes" : opt.quick ? "quick sizes" : "full sizes",
                opt.check_only ? 1 : opt.reps);
    const double start = wall_seconds();
    bool ok = true;
    if (wants(opt, '1')) {
        group g = pos_group(opt);
        run_group(g, opt);
        ok = print_group(g, opt) && ok;
    }
    if (wants(opt, '2')) {
        const int top = opt.check_only ? 9 : 10;
        for (int n = 8; n <= top; ++n) {
            group g = queens_group(n, opt);
            run_group(g, opt);
            ok = print_group(g, opt) && ok;
        }
    }
    std::printf("\nall checks %s; %.1f s in all\n", ok ? "passed" : "FAILED", wall_seconds() - start);
    return ok ? 0 : 1;
}

}  // namespace

}  // namespace peer

int main(int argc, char** argv) { return peer::main_(argc, argv); }
