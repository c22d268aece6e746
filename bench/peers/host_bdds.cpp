// Workload 5: predicate calls through the host. A seeded generator writes a shell script of
// queries, each a chain of mixed predicate calls whose later goals take the results of
// earlier ones, ending in `_Vk == R` with R the reference the same calls give when made
// directly; so the shell must answer `true.` to every query. The calls are then replayed
// directly (timed), the script is run through the shell (child CPU time), and once more with
// `fail, ` before every query, which parses everything and runs nothing.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/peers/bdds_side.hpp"
#include "bench/peers/peer_bench.hpp"
#include "projection/projection.hpp"
#include "sharing/sharing.hpp"
#include "store/memo.hpp"

// Each query is drawn once as a list of call records, and the same records then drive everything
// else: direct evaluates them in this process, and text prints them as goals for the shell. The
// two switches must therefore agree case by case on operands and constants. Results are compared
// as plain reference numbers, and neither side resets its store between queries, so a number can
// depend on all calls before it. The order of calls must be the same on both sides, starting from
// a fresh store.
extern char** environ;

namespace peer {

using bdds::bdd;

namespace {

// The enumerators double as indices into kWeights, and draw casts such an index straight to a
// kind. A new kind needs its weight at the same position and a case in both direct and text;
// kind_count must stay last because it sizes the array.
enum kind {
    variable,
    and_,
    or_,
    implies_,
    iff,
    and_list,
    restrict_,
    restrict_var,
    proj_onto,
    rename_apart,
    entailed,
    down,
    kind_count
};
constexpr int kWeights[kind_count] = {12, 12, 8, 6, 10, 6, 10, 8, 6, 5, 6, 5};

// One drawn call, with no result of its own: the result is the value at the call's own position in
// the query, which is what a and b of later calls refer to.
struct call {
    kind k;
    int a = 0, b = 0;  // indices of earlier values of the query
    int n = 0;         // variable, threshold
    std::int32_t list[4] = {};
    int len = 0;  // a sorted list of distinct variables
};
using query = std::vector<call>;

constexpr int kCallsPerQuery = 50;

// Sets flags[v] to 1 for each variable v that labels a node of f. It recurses on the fa branch and
// loops on the tr branch, so stack depth grows only with fa steps. The memo stops it at nodes
// already seen, which keeps shared subgraphs from being walked again. The caller's array must be
// long enough for the largest variable in f.
void mark(bdd f, std::int32_t flags[], bdds::node_memo& seen) {
    bdd unused;
    while (f > 1 && !seen.find(f, unused)) {
        seen.put(f, 1);
        const bdds::node& nd = bdds::node_at(f);
        flags[nd.value] = 1;
        mark(nd.fa, flags, seen);
        f = nd.tr;
    }
}

// The entry functions a stub would reach, with the list already read into an array.
bdd direct(const call& c, const std::vector<bdd>& v) {
    // Only the first len elements are filled; the rest stay uninitialised and must not be read.
    std::int32_t arr[4];
    for (int i = 0; i < c.len; ++i) arr[i] = c.list[i];
    switch (c.k) {
        case variable:
            return bdds::bdd_variable(c.n);
        case and_:
            return bdds::bdd_and(v[c.a], v[c.b]);
        case or_:
            return bdds::bdd_or(v[c.a], v[c.b]);
        case implies_:
            return bdds::bdd_implies(v[c.a], v[c.b]);
        case iff:
            return bdds::iff_conj_array(c.n, c.len, arr);
        case and_list:
            return bdds::glb_array(c.len, arr);
        case restrict_:
            return bdds::bdd_restrict(c.n, v[c.a]);
        case restrict_var:
            return bdds::bdd_restrict_var(c.n, v[c.a]);
        case proj_onto: {
            std::int32_t flags[255] = {};
            {
                bdds::node_memo seen;
                mark(v[c.a], flags, seen);
            }
            // What is still flagged after this loop is in f but not in the list, and is restricted
            // away in ascending order. If f mentions 3, 7 and 9 and the list is [7,20], then 3 and
            // 9 go, 7 stays, and 20 changes nothing.
            for (int i = 0; i < c.len; ++i) flags[c.list[i]] = 0;
            bdd f = v[c.a];
            for (int x = 0; x < 255; ++x)
                if (flags[x] != 0) f = bdds::restrict(x, f);
            return f;
        }
        case rename_apart:
            // The constants 31 and 32 are repeated in text and must be changed in both places.
            return bdds::bdd_rename_apart(v[c.a], 31, 32);
        case entailed:
            // The answer is stored among the query's values like any reference, so later calls may
            // take it as an operand.
            return static_cast<bdd>(bdds::bdd_entailed(v[c.a], c.n));
        case down:
            return bdds::bdd_down(v[c.a]);
        case kind_count:
            break;
    }
    return 0;
}

// Draws the next call of a query that already has `values` results. The generator is consumed in a
// fixed order, and a and b are drawn even for kinds that ignore them, so adding or moving a draw
// changes every later query for the same seed.
call draw(splitmix64& rng, int values) {
    int total = 0;
    for (int x : kWeights) total += x;
    int w = rng.below(total);
    // The weights add up to 94. A draw of 30 passes variable (30 - 12 = 18) and and_ (18 - 12 = 6)
    // and stops at or_, since 6 < 8. As w starts below the total, k cannot run past the last
    // weight.
    int k = 0;
    while (w >= kWeights[k]) w -= kWeights[k++];
    call c;
    // The first two calls of a query are forced to be variables, so later calls have two values to
    // work on. The kind must be settled here, because the draws of n and of the list depend on it.
    c.k = values < 2 ? variable : static_cast<kind>(k);
    // Picks one of the last four values, or of all when there are fewer: with 10 values the index
    // is 6 to 9, with 2 it is 0 or 1. This keeps the calls chained; a and b may be the same value.
    auto recent = [&] { return values - 1 - rng.below(values < 4 ? values : 4); };
    c.a = values > 0 ? recent() : 0;
    c.b = values > 0 ? recent() : 0;
    c.n = c.k == restrict_ ? 16 + rng.below(48) : rng.below(64);
    if (c.k == iff || c.k == and_list || c.k == proj_onto) {
        // At most four elements are wanted, which is the capacity of call::list. Duplicates are
        // dropped without a new draw, so the list may end up shorter than `want` but never empty.
        const int want = 1 + rng.below(c.k == proj_onto ? 4 : 3);
        for (int i = 0; i < want; ++i) {  // a sorted set
            const std::int32_t x = rng.below(64);
            int j = c.len;
            while (j > 0 && c.list[j - 1] > x) --j;
            if (j > 0 && c.list[j - 1] == x) continue;
            for (int l = c.len; l > j; --l) c.list[l] = c.list[l - 1];
            c.list[j] = x;
            ++c.len;
        }
    }
    return c;
}

// Each case writes the goal up to its last input and leaves the bracket open; the shared end adds
// the result variable.
std::string text(const call& c, int out) {
    std::ostringstream s;
    auto v = [](int i) { return "_V" + std::to_string(i); };
    auto lst = [&c] {
        std::ostringstream r;
        r << '[';
        for (int i = 0; i < c.len; ++i) r << (i ? "," : "") << c.list[i];
        r << ']';
        return r.str();
    };
    switch (c.k) {
        case variable:
            s << "bdd_variable(" << c.n;
            break;
        case and_:
            s << "bdd_and(" << v(c.a) << "," << v(c.b);
            break;
        case or_:
            s << "bdd_or(" << v(c.a) << "," << v(c.b);
            break;
        case implies_:
            s << "bdd_implies(" << v(c.a) << "," << v(c.b);
            break;
        case iff:
            s << "bdd_iff(" << c.n << "," << lst();
            break;
        case and_list:
            s << "bdd_and_list(" << lst();
            break;
        case restrict_:
            s << "bdd_restrict(" << c.n << "," << v(c.a);
            break;
        case restrict_var:
            s << "bdd_restrict_var(" << c.n << "," << v(c.a);
            break;
        case proj_onto:
            s << "bdd_proj_onto_exists(" << v(c.a) << "," << lst();
            break;
        case rename_apart:
            s << "bdd_rename_apart(" << v(c.a) << ",31,32";
            break;
        case entailed:
            s << "bdd_entailed(" << v(c.a) << "," << c.n;
            break;
        case down:
            s << "bdd_down(" << v(c.a);
            break;
        case kind_count:
            break;
    }
    // An and_ with a = 3, b = 5 and out = 7 becomes bdd_and(_V3,_V5,_V7).
    s << "," << v(out) << ")";
    return s.str();
}

// Runs `shell script > out`; returns the child's user + system CPU seconds, or -1.
double run_shell(const std::string& shell, const std::string& script, const std::string& out) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Only the child's standard output is redirected. O_TRUNC discards what an earlier run left in
    // the same file, so that output must be read before the next run starts.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {const_cast<char*>(shell.c_str()), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid;
    // posix_spawn returns the error number itself and does not search PATH, so `shell` must be a
    // usable path.
    const int err = posix_spawn(&pid, shell.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    if (err != 0) return -1;
    int status = 0;
    rusage ru{};
    // wait4 reports the usage of this one child, so earlier runs do not add to it. Death by a
    // signal gives -1, while a nonzero exit status is accepted and left to the comparison of the
    // output.
    if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status)) return -1;
    auto secs = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return secs(ru.ru_utime) + secs(ru.ru_stime);
}

// Returns how many lines equal `want` exactly and puts the number of all others, blank ones
// included, in `other`. A file that cannot be opened gives zero for both.
long count_lines(const std::string& path, const std::string& want, long& other) {
    std::ifstream in(path);
    std::string line;
    long n = 0;
    other = 0;
    while (std::getline(in, line)) (line == want ? n : other)++;
    return n;
}

}  // namespace

host_result host_bdds(const std::string& shell, long calls, std::uint64_t seed) {
    host_result res;
    if (access(shell.c_str(), X_OK) != 0) {
        res.why = "no shell at " + shell;
        return res;
    }
    // Rounds up to whole queries: 120 calls become 3 queries, and res.calls then says 150, the
    // number that per-call times must divide by.
    const long queries = (calls + kCallsPerQuery - 1) / kCallsPerQuery;
    res.calls = queries * kCallsPerQuery;

    // Draw the queries and the references they must give.
    splitmix64 rng{seed};
    std::vector<query> qs(static_cast<std::size_t>(queries));
    std::vector<bdd> expect;
    std::vector<bdd> values;
    bdds::initRep();
    for (query& q : qs) {
        values.clear();
        for (int i = 0; i < kCallsPerQuery; ++i) {
            // The call is drawn before its value is pushed, so values.size() is both the count of
            // usable operands and the index of the new result.
            q.push_back(draw(rng, static_cast<int>(values.size())));
            values.push_back(direct(q.back(), values));
        }
        expect.push_back(values.back());
    }

    // mkdtemp writes the generated name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/peer_bench_XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        res.why = "cannot make a scratch folder";
        return res;
    }
    const std::string script = std::string(dir) + "/calls.pl", parse_only = std::string(dir) + "/parse.pl",
                      out = std::string(dir) + "/out.txt";
    {
        // The enclosing block closes, and so flushes, both files before the shell reads them.
        std::ofstream s(script), p(parse_only);
        for (std::size_t qi = 0; qi < qs.size(); ++qi) {
            std::string line;
            for (std::size_t i = 0; i < qs[qi].size(); ++i)
                line += text(qs[qi][i], static_cast<int>(i)) + ", ";
            line += "_V" + std::to_string(qs[qi].size() - 1) + " == " + std::to_string(expect[qi]) + ".\n";
            s << line;
            p << "fail, " << line;
        }
    }

    // Direct: the same calls on a fresh store.
    bdds::initRep();
    // The timer starts after the reset, so clearing the store is not part of direct_seconds.
    const double start = cpu_seconds();
    for (const query& q : qs) {
        values.clear();
        for (const call& c : q) values.push_back(direct(c, values));
    }
    res.direct_seconds = cpu_seconds() - start;

    long other = 0;
    res.shell_seconds = run_shell(shell, script, out);
    // These lines must be counted before the parse-only run, which writes to the same file.
    const long trues = count_lines(out, "true.", other);
    res.parse_seconds = run_shell(shell, parse_only, out);
    long other2 = 0;
    const long falses = count_lines(out, "false.", other2);
    res.available = res.shell_seconds >= 0 && res.parse_seconds >= 0;
    // Exactly one answer line per query is required in both runs, `true.` for the script and
    // `false.` for the parse-only one; a single extra line, such as a warning on standard output,
    // fails the check.
    res.ok = res.available && trues == queries && other == 0 && falses == queries && other2 == 0;
    if (!res.ok)
        res.why = "shell answered " + std::to_string(trues) + " of " + std::to_string(queries) +
                  " queries with true.";
    // rmdir removes only an empty folder, so the three files go first.
    std::remove(script.c_str());
    std::remove(parse_only.c_str());
    std::remove(out.c_str());
    rmdir(dir);
    return res;
}

}  // namespace peer
