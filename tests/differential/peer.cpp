// BuDDy behind handles. Every function lives in `slots` as a reference-counted bdd object, so
// BuDDy's garbage collection never takes a node that a test still compares with.
#include "differential/peer.hpp"

#include <bdd.h>

#include <cstdio>
#include <cstdlib>

namespace peer {
namespace {

constexpr int kStoreVars = 128;
constexpr int kScratch = 128;  // variable x has its scratch copy x + kScratch

// A handle is an index into this vector. Emptying it invalidates all handles at once, and later
// functions reuse the same numbers.
std::vector<bdd> slots;

void fail(int code) {
    std::fprintf(stderr, "BuDDy error: %s\n", bdd_errstring(code));
    std::abort();
}

// Takes the place of BuDDy's default handler, which prints a line at each collection.
void quiet_gbc(int, bddGbcStat*) {}

fn keep(const bdd& f) {
    slots.push_back(f);
    return static_cast<fn>(slots.size() - 1);
}

// The reference lasts until the next keep, which may move the vector; callers finish their
// computation before storing the result.
const bdd& at(fn f) { return slots.at(static_cast<std::size_t>(f)); }

// BuDDy takes a set of variables as their conjunction. The empty set is true, so quantifying over
// it changes nothing.
bdd varset(const std::vector<int>& vars) {
    bdd s = bddtrue;
    for (int v : vars) s &= bdd_ithvar(v);
    return s;
}

}  // namespace

void start() {
    if (bdd_isrunning()) return;
    // The result is tested by hand because the error hook is installed after initialisation.
    if (bdd_init(1 << 20, 1 << 18) != 0) fail(BDD_MEMORY);
    bdd_error_hook(fail);
    bdd_gbc_hook(quiet_gbc);
    bdd_resize_hook(nullptr);
    bdd_setmaxincrease(1 << 22);
    bdd_setvarnum(kStoreVars + kScratch);
}

void stop() {
    // The handles go first: destroying a bdd object gives back its reference, which needs BuDDy
    // still running.
    slots.clear();
    if (bdd_isrunning()) bdd_done();
}

void clear() { slots.clear(); }

fn constant(bool value) { return keep(value ? bddtrue : bddfalse); }
fn var(int v) { return keep(bdd_ithvar(v)); }
fn neg(fn a) { return keep(!at(a)); }
fn conj(fn a, fn b) { return keep(at(a) & at(b)); }
fn disj(fn a, fn b) { return keep(at(a) | at(b)); }
fn imp(fn a, fn b) { return keep(at(a) >> at(b)); }
fn biimp(fn a, fn b) { return keep(bdd_biimp(at(a), at(b))); }
fn ite(fn f, fn g, fn h) { return keep(bdd_ite(at(f), at(g), at(h))); }
fn exist(fn f, const std::vector<int>& vars) { return keep(bdd_exist(at(f), varset(vars))); }
fn and_exist(fn f, fn g, const std::vector<int>& vars) {
    return keep(bdd_appex(at(f), at(g), bddop_and, varset(vars)));
}

fn replace(fn f, const std::vector<std::pair<int, int>>& pairs) {
    bddPair* p = bdd_newpair();
    for (const auto& [from, to] : pairs) bdd_setpair(p, from, to);
    const bdd r = bdd_replace(at(f), p);
    bdd_freepair(p);
    return keep(r);
}

fn substitute(fn f, const std::vector<std::pair<int, int>>& pairs) {
    // Onto the scratch copies first: order-preserving and onto absent variables, so safe.
    bddPair* p = bdd_newpair();
    // A swap of 1 and 2 first becomes 129 and 130, so neither renaming can capture the other's
    // variable.
    for (const auto& pr : pairs) bdd_setpair(p, pr.first, pr.first + kScratch);
    bdd g = bdd_replace(at(f), p);
    bdd_freepair(p);
    // If 3 and 5 both go to 7, copies 131 and 133 are each tied to 7 in turn, which merges them.
    for (const auto& [from, to] : pairs) {
        const bdd copy = bdd_ithvar(from + kScratch);
        g = bdd_appex(g, bdd_biimp(copy, bdd_ithvar(to)), bddop_and, copy);
    }
    return keep(g);
}

bool equal(fn a, fn b) { return at(a) == at(b); }

std::vector<int> support(fn f) {
    std::vector<int> vars;
    // The support comes back as a conjunction, a chain of then-children in variable order that
    // ends at true, id 1.
    for (bdd s = bdd_support(at(f)); s.id() > 1; s = bdd_high(s)) vars.push_back(bdd_var(s));
    return vars;
}

double satcount(fn f) {
    std::vector<int> all(kStoreVars);
    for (int v = 0; v < kStoreVars; ++v) all[static_cast<std::size_t>(v)] = v;
    // Counting over all 256 variables would multiply the result by 2^128 for the unused scratch
    // copies.
    return bdd_satcountset(at(f), varset(all));
}

int nodecount(fn f) { return bdd_nodecount(at(f)); }

// Raw ids hold no reference, so they stay valid just as long as a handle keeps the function.
int root(fn f) { return at(f).id(); }
int raw_var(int id) { return bdd_var(id); }
int raw_high(int id) { return bdd_high(id); }
int raw_low(int id) { return bdd_low(id); }

}  // namespace peer
