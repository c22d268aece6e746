/*
 * Works out set operations by brute force on a 64-bit mask with one bit for each subset of the
 * listed variables. A truth table's row number and a set's number use the same bits, so a function
 * becomes a mask, and a mask a function, by copying rows. The closures and combinations then treat
 * members as plain integers and use no BDD connective, which keeps them independent of the
 * operations they judge.
 */
#include "oracle/families.hpp"

namespace bdds::oracle {

namespace {
inline bool has(family a, unsigned s) { return ((a >> s) & 1) != 0; }
inline unsigned set_count(int k) { return 1u << k; }

// Pairs that combine to the same set merge in one bit. With a = 0b0010 and b = 0b0100, union takes
// x = 1 and y = 2 to set 3, giving 0b1000. An empty operand gives the empty family.
template <typename Combine>
family pairwise(family a, family b, int k, Combine combine) {
    family out = 0;
    for (unsigned x = 0; x < set_count(k); ++x)
        if (has(a, x))
            for (unsigned y = 0; y < set_count(k); ++y)
                if (has(b, y)) out |= family{1} << combine(x, y);
    return out;
}

template <typename Combine>
family closure(family a, int k, Combine combine) {
    // Members are never dropped and at most 64 exist, so a fixed point is reached. Under union,
    // sets 1, 2 and 4 gain 3, 5 and 6 in the first round and 7 in the second; the third adds
    // nothing.
    for (;;) {
        const family next = a | pairwise(a, a, k, combine);
        if (next == a) return a;
        a = next;
    }
}
}  // namespace

// For k = 6 the shift would be by 64, the full width of the type, which is undefined. For k = 2
// the result is (1 << 4) - 1 = 15.
family all_sets(int k) { return k == 6 ? ~family{0} : (family{1} << set_count(k)) - 1; }

family family_of(bdd f, const std::vector<int>& vars) {
    const table t = truth_table(f, vars);
    family a = 0;
    for (std::size_t s = 0; s < t.size(); ++s)
        if (t[s]) a |= family{1} << s;
    return a;
}

bdd bdd_of(family a, const std::vector<int>& vars) {
    table t(set_count(static_cast<int>(vars.size())));
    for (std::size_t s = 0; s < t.size(); ++s) t[s] = has(a, static_cast<unsigned>(s));
    return from_table(t, vars);
}

family union_closure(family a, int k) {
    return closure(a, k, [](unsigned x, unsigned y) { return x | y; });
}

family intersection_closure(family a, int k) {
    return closure(a, k, [](unsigned x, unsigned y) { return x & y; });
}

// The mask drops the high bits that ~x sets: for k = 3, x = 5 becomes 2.
family complements(family a, int k) {
    family out = 0;
    for (unsigned x = 0; x < set_count(k); ++x)
        if (has(a, x)) out |= family{1} << (~x & (set_count(k) - 1));
    return out;
}

family pairwise_unions(family a, family b, int k) {
    return pairwise(a, b, k, [](unsigned x, unsigned y) { return x | y; });
}

family pairwise_intersections(family a, family b, int k) {
    return pairwise(a, b, k, [](unsigned x, unsigned y) { return x & y; });
}

family superset_closure(family a, int k) {
    family out = 0;
    for (unsigned s = 0; s < set_count(k); ++s)
        for (unsigned x = 0; x < set_count(k); ++x)
            if (has(a, x) && (x & ~s) == 0) out |= family{1} << s;
    return out;
}

family subset_closure(family a, int k) {
    family out = 0;
    for (unsigned s = 0; s < set_count(k); ++s)
        for (unsigned x = 0; x < set_count(k); ++x)
            if (has(a, x) && (s & ~x) == 0) out |= family{1} << s;
    return out;
}

family random_family(rng& r, int k) {
    if (r.below(3) == 0) {  // a few members, so that closures stay far from every set
        family a = 0;
        for (std::uint64_t m = r.below(5); m > 0; --m) a |= family{1} << r.below(set_count(k));
        return a;
    }
    const table t = random_table(r, k);
    family a = 0;
    for (std::size_t s = 0; s < t.size(); ++s)
        if (t[s]) a |= family{1} << s;
    return a;
}

bdd random_formula(rng& r, const std::vector<int>& vars, int depth) {
    if (depth == 0 || r.below(6) == 0) {
        const bdd v = variableRep(vars[r.below(vars.size())]);
        return r.below(3) == 0 ? implies(v, 0) : v;
    }
    // Separate statements fix the order of the random draws. As arguments of one call they could
    // run in either order, and a seed would not name one formula.
    const bdd f = random_formula(r, vars, depth - 1);
    const bdd g = random_formula(r, vars, depth - 1);
    switch (r.below(4)) {
        case 0:
            return glb(f, g);
        case 1:
            return lub(f, g);
        case 2:
            return implies(f, g);
        default:
            return ite(f, g, random_formula(r, vars, depth - 1));
    }
}

std::string show_family(family a, const std::vector<int>& vars) {
    if (a == 0) return "none";
    std::string out;
    for (unsigned s = 0; s < set_count(static_cast<int>(vars.size())); ++s) {
        if (!has(a, s)) continue;
        if (!out.empty()) out += ' ';
        out += '{';
        bool first = true;
        for (std::size_t j = 0; j < vars.size(); ++j)
            if ((s >> j) & 1) {
                if (!first) out += ',';
                out += std::to_string(vars[j]);
                first = false;
            }
        out += '}';
    }
    return out;
}

}  // namespace bdds::oracle
