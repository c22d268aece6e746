// Workload 6 on BuDDy: each call translated into BuDDy operations as a user of BuDDy would
// write the predicate. Quantifying above t is bdd_exist over the cube of t+1..127, a renaming
// is bdd_exist over the variables it drops, bdd_appex with x <-> y for each variable it merges
// into another, then bdd_replace; cubes and pairs are made before the timer and kept. A recorded
// reference is a slot holding a BuDDy function: the first result recorded as r fills r's slot,
// every later one must be that same node, and no node may fill two slots (both stores are
// canonical, so the references of bdds and the nodes of BuDDy must correspond one to one).
#include <bdd.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "bench/peers/buddy_side.hpp"
#include "bench/peers/peer_bench.hpp"

namespace peer {

closure_algorithm buddy_closure = closure_algorithm::naive;

namespace {

constexpr int kVars = 128;

struct renaming {  // one forward map
    bool made = false;
    bdd drop;                                // the cube of the variables quantified away
    std::vector<std::pair<bdd, bdd>> merge;  // (x <-> y, x): x merges into y before the replace
    bddPair* pair = nullptr;                 // null when nothing moves
};

// Everything the calls use that the trace alone determines: made before the timer for the
// kernel a file starts with, and made again on first use after a bdd_done + bdd_init.
struct kernel {
    std::vector<bdd> above;  // above[t + 1]: the cube of t+1..127
    std::vector<renaming> maps;
    std::vector<int> made_order;  // the maps with a pair, in the order their pairs were made
    std::vector<bdd> drops;       // per projection list: the cube of the variables it leaves out
    bddPair* negate = nullptr;    // x_i -> ¬x_i for every variable, for bdd_down's coneg
    std::vector<bdd> slot;
    std::vector<std::int32_t> owner;  // BuDDy node -> the slot it fills, or -1
    std::vector<std::int32_t> filled;

    void clear_slots() {
        for (std::int32_t s : filled) {
            owner[static_cast<std::size_t>(slot[static_cast<std::size_t>(s)].id())] = -1;
            slot[static_cast<std::size_t>(s)] = bddfalse;
        }
        filled.clear();
        owner[0] = 0, owner[1] = 1;
        slot[1] = bddtrue;
    }
    void drop_all() {  // before bdd_done: no bdd object may outlive its kernel
        clear_slots();
        above.assign(above.size(), bddfalse);
        drops.assign(drops.size(), bddfalse);
        // BuDDy keeps its pairs newest first and bdd_freepair walks that list: newest first is
        // one step a pair, creation order would be quadratic.
        for (auto i = made_order.rbegin(); i != made_order.rend(); ++i)
            bdd_freepair(maps[static_cast<std::size_t>(*i)].pair);
        made_order.clear();
        for (renaming& m : maps) m = renaming{};
        if (negate != nullptr) bdd_freepair(negate);  // one walk of the list at most
        negate = nullptr;
    }
};

bddPair* negation(kernel& k) {
    if (k.negate == nullptr) {
        k.negate = bdd_newpair();
        for (int x = 0; x < kVars; ++x) bdd_setbddpair(k.negate, x, bdd_nithvar(x));
    }
    return k.negate;
}

// bdd_down as a user of BuDDy would write it, BuDDy having no closure of its own: a function
// stands for the family of the sets of variables its models make true; bdd_down closes it
// under intersection, as coneg (every variable negated, by bdd_veccompose), the closure under
// union, and coneg again. The closure and the pairwise unions are recursions over bdd_ite and
// bdd_ithvar, memoised for the call. Every node a memo is keyed by lies below a function the
// memos or the caller hold, so no collection during the call can reuse its number.
// One call of chr_translate's sharing trace pairs so many nodes that an unbounded memo passed
// 14 GB (its entries also keep their nodes from collection): past this many pairs it starts
// afresh, as bdds's direct-mapped caches drop what collides.
constexpr std::size_t kJoinMemoLimit = std::size_t{1} << 22;
struct closure_memo {
    std::unordered_map<int, bdd> up;
    std::unordered_map<std::uint64_t, bdd> join;
};

struct cofactors2 {
    int top;
    bdd a1, a0, b1, b0;
};
cofactors2 split_on_top(const bdd& a, const bdd& b) {
    const int va = a.id() < 2 ? kVars : bdd_var(a), vb = b.id() < 2 ? kVars : bdd_var(b);
    const int top = std::min(va, vb);
    return {top, va == top ? bdd_high(a) : a, va == top ? bdd_low(a) : a, vb == top ? bdd_high(b) : b,
            vb == top ? bdd_low(b) : b};
}

// {x ∪ y : x in a, y in b}; a variable a function does not test is free in its sets.
bdd unions(const bdd& a, const bdd& b, closure_memo& m) {
    if (a == bddfalse || b == bddfalse) return bddfalse;
    if (a == bddtrue && b == bddtrue) return bddtrue;
    const int lo = std::min(a.id(), b.id()), hi = std::max(a.id(), b.id());
    const std::uint64_t key = static_cast<std::uint64_t>(lo) << 32 | static_cast<std::uint32_t>(hi);
    if (const auto it = m.join.find(key); it != m.join.end()) return it->second;
    const cofactors2 s = split_on_top(a, b);
    const bdd with = unions(s.a1, s.b1, m) | unions(s.a1, s.b0, m) | unions(s.a0, s.b1, m);
    const bdd r = bdd_ite(bdd_ithvar(s.top), with, unions(s.a0, s.b0, m));
    if (m.join.size() >= kJoinMemoLimit) m.join.clear();  // memory bounded, the work done again
    m.join.emplace(key, r);
    return r;
}

// The closure under union: the sets without the top variable are unions of the else-side's
// closure; those with it, of the then-side's closure, alone or with the else-side's.
bdd upclose(const bdd& f, closure_memo& m) {
    if (f.id() < 2) return f;
    if (const auto it = m.up.find(f.id()); it != m.up.end()) return it->second;
    const bdd t = upclose(bdd_high(f), m), e = upclose(bdd_low(f), m);
    const bdd r = bdd_ite(bdd_ithvar(bdd_var(f)), t | unions(t, e, m), e);
    m.up.emplace(f.id(), r);
    return r;
}

// The same closure with bdds's algorithm (--buddy-closure=accumulating): the pairwise unions
// merged into an accumulator as they are formed (complete_or(a, b, c) = c ∨ unions(a, b)),
// with the superset closure for the true terminal, so a BuDDy user who found it is measured
// too. Memoised for the call, each memo bounded as the pair memo above.
struct key3 {
    int a, b, c;
    bool operator==(const key3& o) const { return a == o.a && b == o.b && c == o.c; }
};
struct key3_hash {
    std::size_t operator()(const key3& k) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(k.a) * 0x9E3779B97F4A7C15ull) ^
                                        (static_cast<std::uint64_t>(k.b) * 0xC2B2AE3D27D4EB4Full) ^
                                        static_cast<std::uint64_t>(k.c));
    }
};
struct accumulating_memo {
    std::unordered_map<int, bdd> up, one;
    std::unordered_map<key3, bdd, key3_hash> pairs, one_or, join_or;
};
template <class Map, class Key>
void remember(Map& m, const Key& k, const bdd& r) {
    if (m.size() >= kJoinMemoLimit) m.clear();
    m.emplace(k, r);
}

int level_of(const bdd& f) { return f.id() < 2 ? kVars : bdd_var(f); }
struct cofactors3 {
    int top;
    bool at_a, at_b, at_c;
    bdd a1, a0, b1, b0, c1, c0;
};
cofactors3 split3(const bdd& a, const bdd& b, const bdd& c) {
    const int va = level_of(a), vb = level_of(b), vc = level_of(c);
    const int top = std::min({va, vb, vc});
    auto hi = [top](const bdd& x, int v) { return v == top ? bdd_high(x) : x; };
    auto lo = [top](const bdd& x, int v) { return v == top ? bdd_low(x) : x; };
    return {top,       va == top, vb == top, vc == top, hi(a, va),
            lo(a, va), hi(b, vb), lo(b, vb), hi(c, vc), lo(c, vc)};
}

bdd superset_closure(const bdd& f, accumulating_memo& m);
bdd superset_closure_or(const bdd& x, const bdd& y, accumulating_memo& m);
bdd unions_or(const bdd& a, const bdd& b, const bdd& c, accumulating_memo& m);

bdd superset_closure(const bdd& f, accumulating_memo& m) {
    if (f.id() < 2) return f;
    if (const auto it = m.one.find(f.id()); it != m.one.end()) return it->second;
    const bdd F = superset_closure(bdd_low(f), m);
    const bdd r = bdd_ite(bdd_ithvar(bdd_var(f)), superset_closure_or(bdd_high(f), F, m), F);
    remember(m.one, f.id(), r);
    return r;
}

bdd superset_closure_or(const bdd& x, const bdd& y, accumulating_memo& m) {  // y ∨ ↑x
    if (y == bddtrue || x == bddtrue) return bddtrue;
    if (y == bddfalse) return superset_closure(x, m);
    if (x == bddfalse) return y;
    const key3 k{x.id(), y.id(), 0};
    if (const auto it = m.one_or.find(k); it != m.one_or.end()) return it->second;
    const cofactors3 s = split3(x, y, bddfalse);
    const bdd F = superset_closure_or(s.a0, s.b0, m);
    const bdd T = s.at_a ? superset_closure_or(s.a1, s.at_b ? superset_closure_or(s.a0, s.b1, m) : F, m)
                         : superset_closure_or(x, s.b1, m);
    const bdd r = bdd_ite(bdd_ithvar(s.top), T, F);
    remember(m.one_or, k, r);
    return r;
}

bdd unions_of(const bdd& a, const bdd& b, accumulating_memo& m) {  // a and b closed under union
    if (a == b) return a;
    if (a == bddfalse || b == bddfalse) return bddfalse;
    const key3 k{std::min(a.id(), b.id()), std::max(a.id(), b.id()), -1};
    if (const auto it = m.pairs.find(k); it != m.pairs.end()) return it->second;
    const cofactors3 s = split3(a, b, bddfalse);
    const bdd F = unions_of(s.a0, s.b0, m);
    const bdd T = s.at_a && s.at_b
                      ? unions_or(s.a0, s.b1, unions_or(s.a1, s.b1, unions_of(s.a1, s.b0, m), m), m)
                      : unions_or(s.a1, s.b1, F, m);
    const bdd r = bdd_ite(bdd_ithvar(s.top), T, F);
    remember(m.pairs, k, r);
    return r;
}

bdd unions_or(const bdd& a, const bdd& b, const bdd& c, accumulating_memo& m) {  // c ∨ unions(a, b)
    if (c == bddtrue) return bddtrue;
    if (a == b) return a | c;
    if (a == bddfalse || b == bddfalse) return c;
    if (a == bddtrue) return superset_closure_or(b, c, m);
    if (b == bddtrue) return superset_closure_or(a, c, m);
    if (c == bddfalse) return unions_of(a, b, m);
    const key3 k{std::min(a.id(), b.id()), std::max(a.id(), b.id()), c.id()};
    if (const auto it = m.join_or.find(k); it != m.join_or.end()) return it->second;
    const cofactors3 s = split3(a, b, c);
    bdd T, F;
    if (!s.at_a && !s.at_b) {
        F = unions_or(a, b, s.c0, m);
        T = unions_or(a, b, s.c1, m);
    } else if (s.at_a && s.at_b) {
        T = unions_or(s.a0, s.b1, unions_or(s.a1, s.b0, unions_or(s.a1, s.b1, s.c1, m), m), m);
        F = unions_or(s.a0, s.b0, s.c0, m);
    } else if (s.at_c) {
        T = unions_or(s.a1, s.b1, unions_or(s.a0, s.b0, s.c1, m), m);
        F = unions_or(s.a0, s.b0, s.c0, m);
    } else {
        F = unions_or(s.a0, s.b0, c, m);
        T = unions_or(s.a1, s.b1, F, m);
    }
    const bdd r = bdd_ite(bdd_ithvar(s.top), T, F);
    remember(m.join_or, k, r);
    return r;
}

bdd upclose_accumulating(const bdd& f, accumulating_memo& m) {
    if (f.id() < 2) return f;
    if (const auto it = m.up.find(f.id()); it != m.up.end()) return it->second;
    const bdd t = upclose_accumulating(bdd_high(f), m), e = upclose_accumulating(bdd_low(f), m);
    const bdd r = bdd_ite(bdd_ithvar(bdd_var(f)), unions_or(t, e, t, m), e);
    remember(m.up, f.id(), r);
    return r;
}

// The memo is the call's own: a map kept across calls would clear all the buckets it ever grew.
bdd down(kernel& k, const bdd& f) {
    bddPair* neg = negation(k);
    if (buddy_closure == closure_algorithm::accumulating) {
        accumulating_memo m;
        return bdd_veccompose(upclose_accumulating(bdd_veccompose(f, neg), m), neg);
    }
    closure_memo m;
    return bdd_veccompose(upclose(bdd_veccompose(f, neg), m), neg);
}

const bdd& cube_above(kernel& k, int t) {
    t = std::clamp(t, -1, kVars - 1);
    bdd& c = k.above[static_cast<std::size_t>(t + 1)];
    if (c == bddfalse) {
        c = bddtrue;
        for (int x = kVars - 1; x > t; --x) c &= bdd_ithvar(x);
    }
    return c;
}

const bdd& drop_cube(kernel& k, const trace_file& t, int index) {
    bdd& c = k.drops[static_cast<std::size_t>(index)];
    if (c == bddfalse) {
        const std::vector<std::int8_t>& dropped = t.drops[static_cast<std::size_t>(index)];
        int vars[kVars], n = 0;
        for (int x = 0; x < kVars; ++x)
            if (dropped[static_cast<std::size_t>(x)] != 0) vars[n++] = x;
        c = bdd_makeset(vars, n);
    }
    return c;
}

const renaming& renaming_of(kernel& k, const trace_file& t, int index) {
    renaming& m = k.maps[static_cast<std::size_t>(index)];
    if (m.made) return m;
    const std::vector<std::int8_t>& to = t.maps[static_cast<std::size_t>(index)];
    std::vector<int> drop, first_from(kVars, -1);
    bool moves = false;
    for (int x = 0; x < kVars; ++x) {
        const int y = to[static_cast<std::size_t>(x)];
        if (y < 0) {
            drop.push_back(x);
        } else if (const int x0 = first_from[static_cast<std::size_t>(y)]; x0 >= 0) {
            m.merge.push_back({bdd_biimp(bdd_ithvar(x), bdd_ithvar(x0)), bdd_ithvar(x)});
        } else {
            first_from[static_cast<std::size_t>(y)] = x;
            moves = moves || x != y;
        }
    }
    m.drop = bdd_makeset(drop.data(), static_cast<int>(drop.size()));
    if (moves) {
        m.pair = bdd_newpair();
        for (int y = 0; y < kVars; ++y)
            if (first_from[static_cast<std::size_t>(y)] >= 0)
                bdd_setpair(m.pair, first_from[static_cast<std::size_t>(y)], y);
        k.made_order.push_back(index);
    }
    m.made = true;
    return m;
}

// The kernel's objects for every call of the file, before the timer.
void prepare(kernel& k, const trace_file& t) {
    for (const trace_call& c : t.calls) {
        if (c.op == trace_op::down) negation(k);
        if (c.op == trace_op::restrict_) cube_above(k, c.v);
        if (c.op == trace_op::proj_onto) drop_cube(k, t, c.drop);
        if (c.map >= 0) renaming_of(k, t, c.map);
    }
}

bdd set_of(const std::int32_t* a, int len, int leave_out) {
    bdd c = bddtrue;
    for (int i = len - 1; i >= 0; --i)
        if (a[i] != leave_out) c &= bdd_ithvar(a[i]);
    return c;
}

// Every node hashed is reachable from a filled slot, so it lives, and keeps its id, until the
// next bdd_start, when the memo is cleared.
std::uint64_t hash_of(int id, std::unordered_map<int, std::uint64_t>& memo) {
    if (id < 2) return static_cast<std::uint64_t>(id);
    if (const auto it = memo.find(id); it != memo.end()) return it->second;
    const std::uint64_t h = node_hash(bdd_var(id), hash_of(bdd_high(id), memo), hash_of(bdd_low(id), memo));
    memo.emplace(id, h);
    return h;
}

}  // namespace

replay_result replay_buddy(const trace_file& t, int nodes, int cache, bool restart,
                           std::vector<std::uint64_t>* hashes) {
    replay_result res;
    auto mismatch = [&](std::size_t i, const std::string& what) {
        if (res.mismatches++ == 0)
            res.first_mismatch = "line " + std::to_string(t.calls[i].line) + ": " + what;
    };
    buddy_start(nodes, cache, kVars);  // the kernel a process starts with, as bdds has its store
    kernel k;
    k.above.resize(kVars + 1, bddfalse);
    k.maps.resize(t.maps.size());
    k.drops.resize(t.drops.size(), bddfalse);
    k.slot.resize(static_cast<std::size_t>(t.slots), bddfalse);
    k.owner.assign(static_cast<std::size_t>(4 * std::max(nodes, 2)), -1);
    k.clear_slots();
    prepare(k, t);
    long collections = 0;
    std::unordered_map<int, std::uint64_t> memo;
    const double start = cpu_seconds();
    for (std::size_t i = 0; i < t.calls.size(); ++i) {
        const trace_call& c = t.calls[i];
        const bdd& f = k.slot[static_cast<std::size_t>(c.sf)];
        const bdd& g = k.slot[static_cast<std::size_t>(c.sg)];
        const std::int32_t* a = t.pool.data() + c.list;
        bdd r = bddfalse;
        int value = -1;  // the result of bdd_entailed, bdd_maximum
        switch (c.op) {
            case trace_op::start: {
                res.peak_nodes = std::max<long>(res.peak_nodes, bdd_getnodenum());
                const double before = cpu_seconds();
                if (hashes != nullptr) memo.clear();
                if (restart) {
                    k.drop_all();
                    collections += buddy_collections();
                    buddy_start(nodes, cache, kVars);
                    k.slot[1] = bddtrue;
                } else {
                    k.clear_slots();
                }
                res.start_seconds += cpu_seconds() - before;
                continue;
            }
            case trace_op::finish:
                continue;
            case trace_op::maximum:
                value = kVars;
                break;
            case trace_op::true_:
                r = bddtrue;
                break;
            case trace_op::false_:
                r = bddfalse;
                break;
            case trace_op::variable:
                r = bdd_ithvar(c.v);
                break;
            case trace_op::and_:
                r = f & g;
                break;
            case trace_op::or_:
                r = f | g;
                break;
            case trace_op::implies:
                r = f >> g;
                break;
            case trace_op::and_list:
                r = set_of(a, c.len, -1);
                break;
            case trace_op::iff:  // x_v <-> the conjunction of the others
                r = bdd_biimp(bdd_ithvar(c.v), set_of(a, c.len, c.v));
                break;
            case trace_op::restrict_var:
                r = bdd_exist(f, bdd_ithvar(c.v));
                break;
            case trace_op::restrict_:
                r = bdd_exist(f, cube_above(k, c.v));
                break;
            case trace_op::proj_onto:  // every variable not listed (bdd_support breaks after a bdd_done)
                r = bdd_exist(f, drop_cube(k, t, c.drop));
                break;
            case trace_op::rename:
            case trace_op::reverse_rename:
            case trace_op::tagging:
            case trace_op::rename_apart: {
                const renaming& m = renaming_of(k, t, c.map);
                r = bdd_exist(f, m.drop);
                for (const auto& [same, x] : m.merge) r = bdd_appex(r, same, bddop_and, x);
                if (m.pair != nullptr) r = bdd_replace(r, m.pair);
                break;
            }
            case trace_op::entailed:
                value = bdd_imp(f, bdd_ithvar(c.v)) == bddtrue ? 1 : 0;
                break;
            case trace_op::down:
                r = down(k, f);
                break;
        }
        if (!c.result_is_ref) {
            if (c.expect == trace_expect::equal
                    ? static_cast<std::uint32_t>(value) != c.result
                    : c.expect == trace_expect::differ && static_cast<std::uint32_t>(value) == c.result)
                mismatch(i, "got " + std::to_string(value) + ", recorded " + std::to_string(c.result));
            continue;
        }
        if (c.sr < 0) continue;
        bdd& s = k.slot[static_cast<std::size_t>(c.sr)];
        const std::size_t id = static_cast<std::size_t>(r.id());
        if (id >= k.owner.size()) k.owner.resize(std::max(id + 1, 2 * k.owner.size()), -1);
        const std::int32_t own = k.owner[id];
        if (c.expect == trace_expect::differ) {
            if (own == c.sr) mismatch(i, "the function the output was bound to, where the call failed");
        } else if (own == -1 && c.sr >= 2 && s.id() == 0) {  // r's first time: it fills the slot
            s = r;
            k.owner[id] = c.sr;
            k.filled.push_back(c.sr);
        } else if (own != c.sr) {
            mismatch(i, "BuDDy node " + std::to_string(id) + " for slot " + std::to_string(c.sr) +
                            (own >= 0 ? ", which holds slot " + std::to_string(own) : ", a new node"));
        }
        if (hashes != nullptr && c.expect == trace_expect::equal) hashes->push_back(hash_of(r.id(), memo));
    }
    res.seconds = cpu_seconds() - start;
    res.peak_nodes = std::max<long>(res.peak_nodes, bdd_getnodenum());
    collections += buddy_collections();
    // The reset of the full store, as a bdd_start after the last call would make it. Dropping
    // the references alone would leave the collection to the next calls, so one kernel also
    // collects (bdd_gbc also empties BuDDy's caches, as initRep empties ours).
    const double before = cpu_seconds();
    if (restart) {
        k.drop_all();
        buddy_start(nodes, cache, kVars);
    } else {
        k.clear_slots();
        bdd_gbc();
    }
    res.reset_seconds = cpu_seconds() - before;
    k.drop_all();  // the tear-down, untimed
    res.collections = collections;
    return res;
}

}  // namespace peer
