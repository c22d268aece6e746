// bdds_soak: a generated script of at least BDDS_SOAK_GOALS goals (default 1,000,000) run
// through the bdds shell in cycles, with libbdds.so loaded as the shell loads it. Each cycle is
// a `bdd_start.` and about 10,000 goals; the shell's output must match every query's expected
// answer byte for byte, nothing may reach standard error, and after each `bdd_start` the bytes
// the allocator holds must be back at the baseline taken after the first one. Built with
// AddressSanitizer, LeakSanitizer checks at exit that nothing was lost.
//
// BDDS_SEED picks the script; BDDS_SOAK_SCRIPT=FILE also writes it to FILE (answers in
// FILE.out) to replay with `bdds FILE` in a folder holding a plain file soak_file.txt.
#include "soak/soak.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/embedded/embedded.hpp"
#include "store/memo.hpp"

// Under AddressSanitizer or LeakSanitizer the sanitizer's allocator answers exactly;
// otherwise glibc's counters stand in.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

using namespace bdds::embedded;

constexpr long kCycleGoals = 10000;
// What may stay after bdd_start: well below one node pool (1 MiB). glibc's counters also hold
// the chunks parked in its per-thread cache.
long long slack() { return __sanitizer_get_current_allocated_bytes ? 64 * 1024 : 256 * 1024; }

long long heap_in_use() {
    if (__sanitizer_get_current_allocated_bytes)
        return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
}

// Bytes of the per-call memos' scratch (a side array per pool number, made on first use).
// bdd_start keeps the first pool's (kKeptScratch) and frees the rest. Unless
// BDDS_SOAK_STRICT_MEMO is set, the soak leaves it out of the heap it compares; when set, the
// heap may exceed its baseline by the slack plus kKeptScratch, no more.
long long memo_scratch() {
    long long bytes = 0;
    for (const bdds::memo_slot* m : bdds::memo_table)
        if (m != nullptr) bytes += static_cast<long long>(bdds::POOL_SIZE * sizeof(bdds::memo_slot));
    return bytes;
}

constexpr long long kKeptScratch = static_cast<long long>(bdds::POOL_SIZE * sizeof(bdds::memo_slot));

long long setting(const char* name, long long fallback) {
    const char* s = std::getenv(name);
    return s != nullptr && *s != '\0' ? std::strtoll(s, nullptr, 0) : fallback;
}

std::FILE* report = nullptr;  // the real standard output; fd 1 is the capture file
int capture_fd = -1;

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(report, "soak: FAILED: %s\n%s\n", what, detail.c_str());
    std::fflush(report);
    std::_Exit(1);
}

// Runs one piece of script and returns what the shell printed on stdout and on stderr.
std::string run(shell& sh, const std::string& text, std::string& errors) {
    std::vector<char> buf(text.begin(), text.end());
    std::FILE* in = fmemopen(buf.data(), buf.size(), "r");
    if (in == nullptr) fail("fmemopen", text.substr(0, 200));
    char* messages = nullptr;
    std::size_t length = 0;
    std::FILE* saved = stderr;
    stderr = open_memstream(&messages, &length);
    const bool clean = sh.run(in, "soak");
    std::fclose(in);
    std::fflush(stdout);
    std::fclose(stderr);
    stderr = saved;
    errors.assign(messages, length);
    std::free(messages);
    if (!clean && errors.empty()) errors = "syntax error";

    std::string out;
    const off_t size = ::lseek(capture_fd, 0, SEEK_END);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0 && ::pread(capture_fd, out.data(), out.size(), 0) != size)
        fail("reading the captured output", "");
    if (::ftruncate(capture_fd, 0) != 0 || ::lseek(capture_fd, 0, SEEK_SET) != 0)
        fail("truncating the capture", "");
    return out;
}

// The first line where `got` leaves `expected`, with the query that printed it.
std::string first_difference(const std::vector<soak::query>& qs, const std::string& got,
                             const std::string& expected) {
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    std::size_t offset = 0;
    for (const soak::query& q : qs) {
        if (offset + q.expected.size() > at) {
            const std::size_t line_start = got.rfind('\n', at == 0 ? 0 : at - 1);
            const std::size_t from = line_start == std::string::npos || at == 0 ? 0 : line_start + 1;
            return "query: " + q.text.substr(0, 400) + "expected: " + q.expected.substr(0, 400) +
                   "got:      " + got.substr(std::min(from, got.size()), 400);
        }
        offset += q.expected.size();
    }
    return "output longer than expected: " + got.substr(std::min(at, got.size()), 400);
}

}  // namespace

int main() {
    const long long target = setting("BDDS_SOAK_GOALS", 1000000);
    const auto seed = static_cast<std::uint64_t>(setting("BDDS_SEED", 0x50a6));
    const char* script_path = std::getenv("BDDS_SOAK_SCRIPT");
    const auto started = std::chrono::steady_clock::now();

    report = fdopen(::dup(1), "w");
    char dir[] = "/tmp/bdds-soak-XXXXXX";
    if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) fail("making a scratch folder", "");
    if (std::FILE* f = std::fopen("soak_file.txt", "w")) std::fclose(f);
    capture_fd = ::open("soak_stdout", O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (capture_fd < 0 || ::dup2(capture_fd, 1) < 0) fail("capturing stdout", "");
    install_console();

    // The library is linked in, so the soak can tell the store's own scratch apart; its tables
    // are walked as the loader walks those of libbdds.so.
    SP_word w[8] = {};
    sp_main_bdds(&w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]);
    const auto* funcs = reinterpret_cast<const SP_stub*>(w[0]);
    const auto* names = reinterpret_cast<const char* const*>(w[1]);
    const auto* arities = reinterpret_cast<const std::int32_t*>(w[2]);
    resource r;
    for (int i = 0; funcs[i] != nullptr; ++i) r.predicates.push_back({names[i], arities[i], funcs[i]});
    shell sh(the_host());
    sh.add_predicates(r);

    // A query larger than any the generator makes grows the term store to its final size.
    {
        std::string warm = "_L = [0";
        for (int i = 1; i < 5000; ++i) warm += "," + std::to_string(i % 128);
        warm += "], _M = m(0";
        for (int i = 1; i < 600; ++i) warm += ",-1";
        warm += "), write(warm), nl.\n";
        std::string errors;
        if (run(sh, warm, errors) != "warm\ntrue.\n" || !errors.empty()) fail("the warm-up query", errors);
    }

    std::FILE* script = script_path ? std::fopen(script_path, "w") : nullptr;
    std::FILE* answers = script_path ? std::fopen((std::string(script_path) + ".out").c_str(), "w") : nullptr;
    soak::generator gen(seed, SOAK_ONE_SLOT_CACHES != 0);
    const bool strict_memo = setting("BDDS_SOAK_STRICT_MEMO", 0) != 0;
    long long goals = 0, queries = 0, invalid = 0, baseline = -1, worst = 0, peak = 0, kept_memo = 0;
    int cycles = 0;
    std::string errors;
    while (goals < target) {
        // The restart, then the heap against its baseline.
        std::string out = run(sh, "bdd_start.\n", errors);
        if (out != "true.\n" || !errors.empty()) fail("bdd_start", out + errors);
        kept_memo = std::max(kept_memo, memo_scratch());
        if (memo_scratch() > kKeptScratch)
            fail("bdd_start kept more than the first pool's memo scratch",
                 std::to_string(memo_scratch()) + " bytes");
        const long long heap = heap_in_use() - (strict_memo ? 0 : memo_scratch());
        if (cycles == 0) baseline = heap;
        if (cycles >= 1) {
            worst = std::max(worst, heap - baseline);
            if (heap > baseline + slack() + (strict_memo ? kKeptScratch : 0))
                fail("the heap did not come back to its baseline after bdd_start",
                     "baseline " + std::to_string(baseline) + " bytes, now " + std::to_string(heap) +
                         " after cycle " + std::to_string(cycles));
        }
        ++goals;
        ++queries;

        std::vector<soak::query> qs{{"bdd_variable(0, X).\n", "X = 65536.\n", 1, false}};
        long cycle_goals = 1;
        while (cycle_goals < kCycleGoals) {
            qs.push_back(qs.size() % 2000 == 1 ? gen.growth() : gen.next());
            cycle_goals += qs.back().goals;
        }
        std::string text, expected;
        for (const soak::query& q : qs) {
            text += q.text;
            expected += q.expected;
            invalid += q.invalid;
        }
        if (script != nullptr) {
            std::fprintf(script, "bdd_start.\n%s", text.c_str());
            std::fprintf(answers, "true.\n%s", expected.c_str());
        }
        out = run(sh, text, errors);
        peak = std::max(peak, heap_in_use() - baseline);
        if (!errors.empty()) fail("the shell wrote to standard error", errors.substr(0, 2000));
        if (out != expected) fail("an answer differs", first_difference(qs, out, expected));
        goals += cycle_goals;
        queries += static_cast<long long>(qs.size());
        ++cycles;
    }
    std::string out = run(sh, "bdd_start.\n", errors);
    if (script != nullptr) std::fclose(script);
    if (answers != nullptr) std::fclose(answers);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(
        report,
        "soak: BDDS_SEED=%llu, %lld goals in %lld queries (%lld invalid, each answered with its "
        "error), "
        "%d cycles each ended by bdd_start; heap within %lld KiB of its baseline after every bdd_start "
        "(peak %lld MiB above it; %lld KiB of per-call memo scratch %s); %.1f s\n",
        static_cast<unsigned long long>(seed), goals, queries, invalid, cycles, worst / 1024,
        peak / (1024 * 1024), kept_memo / 1024,
        strict_memo ? "counted" : "kept by the store across bdd_start, left out", seconds);
    std::fflush(report);
    ::close(capture_fd);
    const std::string scratch = dir;
    for (const char* f : {"soak_stdout", "soak_file.txt", "soak_e.dot", "soak_0.dot", "soak_1.dot",
                          "soak_2.dot", "soak_3.dot", "soak_4.dot", "soak_5.dot", "soak_6.dot", "soak_7.dot"})
        ::unlink((scratch + "/" + f).c_str());
    ::rmdir(dir);
    return 0;
}
