// The independent engine of the differential suite: BuDDy (Debian's libbdd-dev) behind
// handles, so no test file sees bdd.h next to the store's own names. BuDDy keeps reduced
// ordered graphs without complement edges; with the identity order its graph of a function is
// isomorphic to ours, and the raw node accessors below let a test walk both side by side.
// Variables 0..127 are the store's; 128..255 are scratch copies used only by `substitute`.
#pragma once

#include <utility>
#include <vector>

namespace peer {

using fn = int;  // a handle: a slot that keeps one BuDDy function alive until clear()

void start();  // BuDDy with 256 variables in the identity order; aborts the test on a BuDDy error
void stop();
void clear();  // drops every handle

fn constant(bool value);
fn var(int v);
fn neg(fn a);
fn conj(fn a, fn b);
fn disj(fn a, fn b);
fn imp(fn a, fn b);
fn biimp(fn a, fn b);
fn ite(fn f, fn g, fn h);
fn exist(fn f, const std::vector<int>& vars);            // ∃vars. f
fn and_exist(fn f, fn g, const std::vector<int>& vars);  // ∃vars. f ∧ g (bdd_appex)
// Simultaneous renaming x -> y for each pair, by bdd_replace: only for maps that are
// one-to-one on the support of f and send no variable onto another variable of f left alone.
fn replace(fn f, const std::vector<std::pair<int, int>>& pairs);
// Simultaneous substitution f[x := y] for each pair, any map (merges too): every variable of the
// map is first moved to its scratch copy x + 128, then each copy is joined to its target by a
// bi-implication and quantified away (bdd_appex), one copy at a time.
fn substitute(fn f, const std::vector<std::pair<int, int>>& pairs);

bool equal(fn a, fn b);
std::vector<int> support(fn f);  // ascending
double satcount(fn f);           // over the 128 store variables
int nodecount(fn f);

// Raw graph of a function: node ids, 0 false and 1 true.
int root(fn f);
int raw_var(int id);
int raw_high(int id);  // then-child
int raw_low(int id);   // else-child

}  // namespace peer
