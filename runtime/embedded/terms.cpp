// The term store: interned atoms, and heap cells for variables, integers and compound terms.
// A variable cell holds its binding (0 while unbound); binding always goes through the occurs
// check, so every term is a finite tree and each walk below ends. Walks use explicit stacks,
// never the C stack, so a term as deep as memory allows is safe to unify, compare or write;
// unify and == look into each shared subterm once, so a term that is a small graph but a huge
// tree (A = g(B, B), B = g(C, C), ...) costs its size, not its tree.
// The occurs check keeps the cells in a topological order (a level each, every edge going
// down or level), so its search for a variable skips every cell below that variable's level;
// when the binding is made it lowers the cells it found below the variable. A chain of n
// bindings made one after the other then costs O(n) in all, in either direction, where a
// search of the whole term each time costs O(n^2).
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {

namespace {
// New cells are level_step_ apart, room for the occurs check to lower cells between them;
// when the levels near the int64 limits, every cell is numbered afresh.
constexpr std::int64_t kLevelLimit = std::int64_t{1} << 61;
}  // namespace

term_store::term_store(std::int64_t level_step) : level_step_(std::max<std::int64_t>(level_step, 1)) {
    cells_.push_back({term_kind::variable, 0, 0, 0, 0, 0});  // index 0: word 0 is never a term
    static const char* const names[kWellKnownCount] = {"[]", ".",    "error", "context", "/",
                                                       ",",  "true", "fail",  "nl",      "write",
                                                       "=",  "==",   "\\==",  "-",       "halt"};
    for (const char* n : names) atom(n);
}

word term_store::atom(std::string_view text) {
    auto it = atom_ids_.find(std::string(text));
    if (it != atom_ids_.end()) return atom_word(it->second);
    const auto id = static_cast<atom_id>(atoms_.size());
    atoms_.emplace_back(text);
    atom_ids_.emplace(atoms_.back(), id);
    return atom_word(id);
}

// A new cell has no edge into it yet: it goes above every other.
word term_store::push_cell(term_kind kind, std::uint32_t arity, atom_id name, std::int64_t value) {
    if (next_level_ >= kLevelLimit) relevel_all();
    next_level_ += level_step_;
    cells_.push_back({kind, arity, name, 0, value, next_level_});
    return cell_word(cells_.size() - 1);
}

word term_store::integer(std::int64_t value) { return push_cell(term_kind::integer, 0, 0, value); }

word term_store::variable() { return push_cell(term_kind::variable, 0, 0, 0); }

word term_store::compound(atom_id name, std::span<const word> args) {
    if (args.empty()) return atom_word(name);
    const std::size_t first = args_.size();
    args_.insert(args_.end(), args.begin(), args.end());
    return push_cell(term_kind::compound, static_cast<std::uint32_t>(args.size()), name,
                     static_cast<std::int64_t>(first));
}

bool term_store::valid(word w) const {
    if (is_atom_word(w)) return (w >> 2) < atoms_.size();
    if ((w & 3u) != 0) return false;
    const std::size_t i = cell_index(w);
    return i >= 1 && i < cells_.size();
}

word term_store::deref(word w) const {
    while (!is_atom_word(w)) {
        const cell& c = cells_[cell_index(w)];
        if (c.kind != term_kind::variable || c.value == 0) break;
        w = static_cast<word>(c.value);
    }
    return w;
}

term_kind term_store::kind(word w) const {
    w = deref(w);
    return is_atom_word(w) ? term_kind::atom : cells_[cell_index(w)].kind;
}

std::int64_t term_store::integer_value(word w) const { return cells_[cell_index(deref(w))].value; }

atom_id term_store::atom_of(word w) const {
    w = deref(w);
    return is_atom_word(w) ? static_cast<atom_id>(w >> 2) : cells_[cell_index(w)].name;
}

std::uint32_t term_store::arity(word w) const {
    w = deref(w);
    return is_atom_word(w) ? 0 : cells_[cell_index(w)].arity;
}

word term_store::arg(word w, std::uint32_t i) const {
    const cell& c = cells_[cell_index(deref(w))];
    return args_[static_cast<std::size_t>(c.value) + i - 1];
}

std::uint32_t term_store::child_count(const cell& c) const {
    if (c.kind == term_kind::compound) return c.arity;
    return c.kind == term_kind::variable && c.value != 0 ? 1 : 0;
}

word term_store::child(const cell& c, std::uint32_t i) const {
    return c.kind == term_kind::compound ? args_[static_cast<std::size_t>(c.value) + i]
                                         : static_cast<word>(c.value);
}

std::uint32_t term_store::next_stamp() {
    if (++stamp_ == 0) {
        for (cell& c : cells_) c.seen = 0;
        stamp_ = 1;
    }
    return stamp_;
}

// Whether variable var_cell occurs in t. When it does not, the cells of t found at or above
// its level are given levels just below it, in their own order, so that the binding to be
// made keeps every edge going down; where there is no room for them, the binding is followed
// by a renumbering of all cells (relevel_pending_).
bool term_store::occurs(std::size_t var_cell, word t) {
    if (is_atom_word(t)) return false;
    const std::size_t root = cell_index(t);
    const std::int64_t floor = cells_[var_cell].level;
    if (root == var_cell) return true;
    if (cells_[root].level < floor) return false;
    const std::uint32_t stamp = next_stamp();
    std::int64_t below = std::numeric_limits<std::int64_t>::min();  // highest level left out
    found_.clear();  // in post-order: every cell after the cells below it
    path_.clear();
    cells_[root].seen = stamp;
    path_.push_back({root, 0});
    while (!path_.empty()) {
        const std::size_t c = path_.back().first;
        const std::uint32_t i = path_.back().second;
        if (i == child_count(cells_[c])) {
            found_.push_back(c);
            path_.pop_back();
            continue;
        }
        ++path_.back().second;
        const word w = child(cells_[c], i);
        if (is_atom_word(w)) continue;
        const std::size_t d = cell_index(w);
        if (d == var_cell) return true;
        cell& dc = cells_[d];
        if (dc.level < floor) {
            below = std::max(below, dc.level);
        } else if (dc.seen != stamp) {
            dc.seen = stamp;
            path_.push_back({d, 0});
        }
    }
    const auto n = static_cast<std::uint64_t>(found_.size());
    const bool room = static_cast<std::uint64_t>(floor) - static_cast<std::uint64_t>(below) > n &&
                      floor > -kLevelLimit + static_cast<std::int64_t>(n);
    if (!room) {
        relevel_pending_ = true;
        return false;
    }
    std::int64_t level = floor - static_cast<std::int64_t>(n);
    for (const std::size_t c : found_) cells_[c].level = level++;
    return false;
}

// Levels afresh from a post-order walk of the whole heap, level_step_ apart.
void term_store::relevel_all() {
    const std::uint32_t stamp = next_stamp();
    std::int64_t level = 0;
    for (std::size_t r = 1; r < cells_.size(); ++r) {
        if (cells_[r].seen == stamp) continue;
        cells_[r].seen = stamp;
        path_.clear();
        path_.push_back({r, 0});
        while (!path_.empty()) {
            const std::size_t c = path_.back().first;
            const std::uint32_t i = path_.back().second;
            if (i == child_count(cells_[c])) {
                cells_[c].level = (level += level_step_);
                path_.pop_back();
                continue;
            }
            ++path_.back().second;
            const word w = child(cells_[c], i);
            if (is_atom_word(w) || cells_[cell_index(w)].seen == stamp) continue;
            cells_[cell_index(w)].seen = stamp;
            path_.push_back({cell_index(w), 0});
        }
    }
    next_level_ = level;
    relevel_pending_ = false;
}

namespace {
// Pairs of compound cells already taken apart, so terms that share subterms cost their size.
struct pair_hash {
    std::size_t operator()(const std::pair<std::size_t, std::size_t>& p) const {
        return std::hash<std::size_t>{}(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
    }
};
using pair_set = std::unordered_set<std::pair<std::size_t, std::size_t>, pair_hash>;
}  // namespace

// Walks the pairs of terms under (a, b) side by side, a pair of compound cells once. Two bound
// words are compared here; a pair in which either word is an unbound variable goes to
// on_variable, which answers whether the walk goes on (it may bind).
template <typename OnVariable>
bool term_store::walk_pairs(word a, word b, OnVariable on_variable) const {
    std::vector<std::pair<word, word>> todo{{a, b}};
    pair_set done;
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        x = deref(x);
        y = deref(y);
        if (x == y) continue;
        const term_kind kx = kind(x), ky = kind(y);
        if (kx == term_kind::variable || ky == term_kind::variable) {
            if (!on_variable(x, y, kx, ky)) return false;
            continue;
        }
        if (kx != ky) return false;
        if (kx == term_kind::atom) return false;  // distinct atom words
        const cell& cx = cells_[cell_index(x)];
        const cell& cy = cells_[cell_index(y)];
        if (kx == term_kind::integer) {
            if (cx.value != cy.value) return false;
            continue;
        }
        if (cx.name != cy.name || cx.arity != cy.arity) return false;
        if (!done.emplace(cell_index(x), cell_index(y)).second) continue;
        for (std::uint32_t i = cx.arity; i-- > 0;)
            todo.emplace_back(args_[static_cast<std::size_t>(cx.value) + i],
                              args_[static_cast<std::size_t>(cy.value) + i]);
    }
    return true;
}

bool term_store::unify(word a, word b) {
    return walk_pairs(a, b, [this](word x, word y, term_kind kx, term_kind ky) {
        if (kx == term_kind::variable && ky == term_kind::variable) {
            // The higher variable points at the lower one: the edge goes down.
            if (cells_[cell_index(x)].level < cells_[cell_index(y)].level) std::swap(x, y);
            bind(cell_index(x), y);
            return true;
        }
        if (ky == term_kind::variable) std::swap(x, y);
        if (occurs(cell_index(x), y)) return false;
        bind(cell_index(x), y);
        if (relevel_pending_) relevel_all();
        return true;
    });
}

bool term_store::identical(word a, word b) const {
    // Distinct words of which one is an unbound variable are never identical.
    return walk_pairs(a, b, [](word, word, term_kind, term_kind) { return false; });
}

void term_store::reset(heap_mark m) {
    if (m.cells >= 1 && m.cells <= cells_.size()) cells_.resize(m.cells);
    if (m.args <= args_.size()) args_.resize(m.args);
}

}  // namespace bdds::embedded
