// Text rendering: printOut, print_paths, bdd_print. A depth-first walk, then-branch first,
// that keeps the current path in two bitsets (variables taken true, taken false) and prints a
// line at each arrival at the true terminal. It keeps no cache: a shared node is walked once
// per path into it. Each line goes to the sink in one piece, or to stdout, never flushed here.
// Lines count as work for the host's interrupt poll. A sink may let the host run code that
// empties the store (SWI-Prolog: a stream hook calling bdd_start); the walk then stops with
// store_emptied before it reads another node.
#include <cstdio>

#include "output/output.hpp"

namespace bdds {

namespace {

void emit(text_sink sink, const char* text, std::size_t length) {
    if (sink != nullptr) {
        const std::uint32_t generation = store_generation;
        sink(text, length);
        if (store_generation != generation) throw store_emptied{};
    } else
        std::fwrite(text, 1, length, stdout);
}

// Prints the path held by the two sets, its variables in ascending order. The scan skips
// empty words and empty bytes and finds each variable with one lookup in first_one_bit.
void print_line(const bitset& then_set, const bitset& else_set, text_sink sink) {
    char line[MAXVAR * 5 + 3];  // "(" or " ", "~", three digits for each variable, ")\n"
    std::size_t length = 0;
    char sep = '(';
    bitset path;
    for (int w = 0; w < 4; ++w) path.word[w] = then_set.word[w] | else_set.word[w];
    int vr = 0;
    int wd = 0;
    for (;;) {
        BDDS_ASSERT(vr >= 0 && vr < MAXVAR, "vr >= 0 && vr < MAXVAR");
        std::uint32_t word = path.word[wd] & (~0u << (vr & 31));
        if (word == 0) {
            do ++wd;
            while (wd < 4 && path.word[wd] == 0);
            if (wd == 4) break;
            word = path.word[wd];
        }
        vr = wd << LOG_BITS_PER_WORD;
        while ((word & 0xFFu) == 0) {
            BDDS_ASSERT(vr < (wd + 1) << LOG_BITS_PER_WORD, "vr < (wd+1)<<LOG_BITS_PER_WORD");
            vr += 8;
            word >>= 8;
        }
        vr += first_one_bit[word & 0xFFu];
        line[length++] = sep;
        if (!bitset_member(then_set, vr)) line[length++] = '~';
        if (vr >= 100) line[length++] = static_cast<char>('0' + vr / 100);
        if (vr >= 10) line[length++] = static_cast<char>('0' + vr / 10 % 10);
        line[length++] = static_cast<char>('0' + vr % 10);
        sep = ' ';
        if (++vr == MAXVAR) break;
        if ((vr & 31) == 0) ++wd;
    }
    line[length++] = ')';
    line[length++] = '\n';
    emit(sink, line, length);
}

}  // namespace

int print_paths(bdd f, bitset& then_set, bitset& else_set, int count, text_sink sink) {
    if (f == 0) return count;
    if (f == 1) {
        print_line(then_set, else_set, sink);
        count_work(kPollPerLine);
        return count + 1;
    }
    const node& n = node_at(f);
    const int v = n.value;
    bitset_add(then_set, v);
    int r = print_paths(n.tr, then_set, else_set, count, sink);
    bitset_remove(then_set, v);
    bitset_add(else_set, v);
    r = print_paths(n.fa, then_set, else_set, r, sink);
    bitset_remove(else_set, v);
    return r;
}

void printOut(bdd f, text_sink sink) {
    if (f == 1) {
        emit(sink, "TRUE", 4);
        return;
    }
    if (f == 0) {
        emit(sink, "FALSE", 5);
        return;
    }
    bitset then_set;
    bitset else_set;
    bitset_clear(then_set);
    bitset_clear(else_set);
    print_paths(f, then_set, else_set, 0, sink);
}

void bdd_print(bdd f, text_sink sink) { printOut(f, sink); }

}  // namespace bdds
