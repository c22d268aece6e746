// A small walk through the store: build a few functions, show that equal functions are one
// node, and watch the pools grow.
#include <cstdio>

#include "store/store.hpp"

using namespace bdds;

int main() {
    initRep();
    const bdd x1 = bdd_variable(1), x2 = bdd_variable(2), x3 = bdd_variable(3);
    const bdd f = bdd_and(x1, bdd_or(x2, x3));
    const bdd g = bdd_or(bdd_and(x1, x2), bdd_and(x3, x1));
    std::printf("x1 & (x2 | x3) = %u, (x1 & x2) | (x3 & x1) = %u, same node: %s\n", f, g,
                f == g ? "yes" : "no");
    std::printf("x1 -> x1 = %u (true), x1 & ~x1 = %u (false)\n", bdd_implies(x1, x1),
                bdd_and(x1, bdd_implies(x1, bdd_false())));
    int vars[] = {5, 0, 9};
    std::printf("x0 & x5 & x9 = %u, %d nodes in %d pool(s), MAXVAR = %d\n", glb_array(3, vars),
                nodes_in_use(), pool_count, bdd_maximum());
    check_store();
    initRep();
    std::printf("after bdd_start: %d nodes, %d pools\n", nodes_in_use(), pool_count);
    return 0;
}
