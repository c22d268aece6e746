// The term store: interned atoms, and heap cells for variables, integers and compound terms.
// A variable cell holds its binding (0 while unbound); binding always goes through the occurs
// check, so every term is a finite tree and each walk below ends. Walks use explicit stacks,
// never the C stack, so a term as deep as memory allows is safe to unify, compare or write;
// occurs check, unify and == look into each shared subterm once, so a term that is a small
// graph but a huge tree (A = g(B, B), B = g(C, C), ...) costs its size, not its tree.
#include <cstring>
#include <unordered_set>

#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {

term_store::term_store() {
    cells_.push_back({term_kind::variable, 0, 0, 0});  // index 0: word 0 is never a term
    static const char* const names[kWellKnownCount] = {"[]",   ".",  "error", "context", "/",  ",",    "true",
                                                       "fail", "nl", "write", "=",       "==", "\\==", "-"};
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

word term_store::integer(std::int64_t value) {
    cells_.push_back({term_kind::integer, 0, 0, value});
    return cell_word(cells_.size() - 1);
}

word term_store::variable() {
    cells_.push_back({term_kind::variable, 0, 0, 0});
    return cell_word(cells_.size() - 1);
}

word term_store::compound(atom_id name, std::span<const word> args) {
    if (args.empty()) return atom_word(name);
    const std::size_t first = args_.size();
    args_.insert(args_.end(), args.begin(), args.end());
    cells_.push_back({term_kind::compound, static_cast<std::uint32_t>(args.size()), name,
                      static_cast<std::int64_t>(first)});
    return cell_word(cells_.size() - 1);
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

bool term_store::occurs(std::size_t var_cell, word t) const {
    std::vector<word> todo{t};
    std::unordered_set<std::size_t> seen;  // compounds looked into: a shared subterm once, not once a path
    while (!todo.empty()) {
        const word w = deref(todo.back());
        todo.pop_back();
        if (is_atom_word(w)) continue;
        const cell& c = cells_[cell_index(w)];
        if (c.kind == term_kind::variable && cell_index(w) == var_cell) return true;
        if (c.kind != term_kind::compound || !seen.insert(cell_index(w)).second) continue;
        for (std::uint32_t i = 0; i < c.arity; ++i)
            todo.push_back(args_[static_cast<std::size_t>(c.value) + i]);
    }
    return false;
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

bool term_store::unify(word a, word b) {
    std::vector<std::pair<word, word>> todo{{a, b}};
    pair_set done;
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        x = deref(x);
        y = deref(y);
        if (x == y) continue;
        const term_kind kx = kind(x), ky = kind(y);
        if (kx == term_kind::variable && ky == term_kind::variable) {
            // The younger variable points at the older one.
            if (cell_index(x) < cell_index(y)) std::swap(x, y);
            bind(cell_index(x), y);
            continue;
        }
        if (kx == term_kind::variable || ky == term_kind::variable) {
            if (ky == term_kind::variable) std::swap(x, y);
            if (occurs(cell_index(x), y)) return false;
            bind(cell_index(x), y);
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

bool term_store::identical(word a, word b) const {
    std::vector<std::pair<word, word>> todo{{a, b}};
    pair_set done;
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        x = deref(x);
        y = deref(y);
        if (x == y) continue;
        const term_kind kx = kind(x), ky = kind(y);
        if (kx != ky || kx == term_kind::atom || kx == term_kind::variable) return false;
        const cell& cx = cells_[cell_index(x)];
        const cell& cy = cells_[cell_index(y)];
        if (kx == term_kind::integer) {
            if (cx.value != cy.value) return false;
            continue;
        }
        if (cx.name != cy.name || cx.arity != cy.arity) return false;
        if (!done.emplace(cell_index(x), cell_index(y)).second) continue;
        for (std::uint32_t i = 0; i < cx.arity; ++i)
            todo.emplace_back(args_[static_cast<std::size_t>(cx.value) + i],
                              args_[static_cast<std::size_t>(cy.value) + i]);
    }
    return true;
}

void term_store::reset(heap_mark m) {
    if (m.cells >= 1 && m.cells <= cells_.size()) cells_.resize(m.cells);
    if (m.args <= args_.size()) args_.resize(m.args);
}

}  // namespace bdds::embedded
