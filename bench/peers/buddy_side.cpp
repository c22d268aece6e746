// Starting and stopping BuDDy for one run; its default handler would print every collection.
#include "bench/peers/buddy_side.hpp"

#include <cstdio>
#include <cstdlib>

#include "bench/peers/peer_bench.hpp"

namespace peer {

namespace {

long collections = 0;

void count_gbc(int pre, bddGbcStat*) {
    if (pre) ++collections;
}

void fail(int code) {
    std::fprintf(stderr, "BuDDy error: %s\n", bdd_errstring(code));
    std::exit(2);
}

}  // namespace

void buddy_start(int nodes, int cache, int vars) {
    if (bdd_isrunning()) bdd_done();
    if (bdd_init(nodes, cache) != 0) fail(BDD_MEMORY);
    bdd_error_hook(fail);
    bdd_gbc_hook(count_gbc);
    bdd_resize_hook(nullptr);
    bdd_setvarnum(vars);
    collections = 0;
}

void buddy_stop() {
    if (bdd_isrunning()) bdd_done();
}

long buddy_collections() { return collections; }

const char* bdd_version_text() { return bdd_versionstr(); }

}  // namespace peer
