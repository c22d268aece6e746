// The node store: reduction, pools at their boundary, the lifetime, live references.
#include "store/store.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <new>
#include <vector>

#include "oracle/oracle.hpp"

namespace bdds {
namespace {

using oracle::make_new_nodes;

// The constants are the words 1 and 0 and hold no record. A variable is a node whose true child is
// 1 and false child is 0, and asking for it twice must give the same reference, since equality of
// functions is tested by comparing references.
TEST(Store, ConstantsAndVariables) {
    initRep();
    EXPECT_EQ(bdd_true(), 1u);
    EXPECT_EQ(bdd_false(), 0u);
    EXPECT_EQ(bdd_maximum(), 128);
    const bdd x = bdd_variable(5);
    EXPECT_EQ(bdd_variable(5), x);
    EXPECT_EQ(node_at(x).value, 5);
    EXPECT_EQ(node_at(x).tr, 1u);
    EXPECT_EQ(node_at(x).fa, 0u);
    EXPECT_NE(bdd_variable(127), x);
    // Valid variables run from 0 to 127, so -1 and 128 lie just outside each end and 1 << 30 far
    // beyond. The error must carry the refused number as its culprit.
    for (int v : {-1, 128, 1 << 30}) {
        try {
            bdd_variable(v);
            ADD_FAILURE() << "bdd_variable(" << v << ") made a node";
        } catch (const input_error& e) {
            EXPECT_EQ(e.fault, input_fault::domain_bdd_variable);
            EXPECT_EQ(e.culprit, v);
        }
    }
    check_store();
}

// A node with equal children would test a variable that decides nothing, so make_node hands back
// the child. The unchanged count shows that no record was spent on it.
TEST(Store, EqualChildrenMakeNoNode) {
    initRep();
    const bdd x = variableRep(3);
    const int before = nodes_in_use();
    EXPECT_EQ(make_node(1, x, x), x);
    EXPECT_EQ(make_node(1, 0, 0), 0u);
    EXPECT_EQ(make_node(1, 1, 1), 1u);
    EXPECT_EQ(nodes_in_use(), before);
}

TEST(Store, WorksBeforeTheFirstStart) {
    // In its own process (ctest runs each test apart), nothing has reset the store yet.
    const bdd x = variableRep(1);
    EXPECT_GE(pool_count, 1);
    // x1 ∧ x2 is x2 where variable 1 is true and 0 where it is false.
    EXPECT_EQ(glb(x, variableRep(2)), make_node(1, variableRep(2), 0));
    check_store();
}

TEST(Store, PoolBoundary) {
    initRep();
    EXPECT_EQ(nodes_in_use(), 0);
    EXPECT_EQ(pool_count, 0);
    EXPECT_EQ(curr_pool, nullptr);
    make_new_nodes(static_cast<int>(POOL_SIZE));
    EXPECT_EQ(nodes_in_use(), 65535);
    EXPECT_EQ(pool_count, 1);
    // The pool is exactly full, yet a second one is opened only when the next node needs it.
    EXPECT_EQ(curr_pool_ptr, curr_pool_end_ptr);
    const bdd first_of_second = make_node(0, 1, 0);
    EXPECT_EQ(nodes_in_use(), 65536);
    EXPECT_EQ(pool_count, 2);
    // A reference is the pool number times 65536 plus the slot. Pools count from 1, so slot 0 of
    // pool 2 is 131072.
    EXPECT_EQ(first_of_second, 2u * 65536u);
    EXPECT_EQ(curr_pool->link, pool_table[1]);
    check_store();
    initRep();
    EXPECT_EQ(nodes_in_use(), 0);
    EXPECT_EQ(pool_count, 0);
    EXPECT_EQ(curr_pool, nullptr);
    EXPECT_EQ(curr_pool_ptr, nullptr);
    EXPECT_EQ(curr_pool_end_ptr, nullptr);
}

TEST(Store, TableGrowsPastItsFirstPoolsAndShrinksAtReset) {
    initRep();
    EXPECT_EQ(unique_buckets, UNIQUE_TABLE_SIZE);
    // The second pool moves every node into a grown table, the third into one twice as large.
    const std::vector<bdd> made = make_new_nodes(3 * static_cast<int>(POOL_SIZE) + 1);
    EXPECT_EQ(pool_count, 4);
    EXPECT_GE(unique_buckets, 8u * POOL_SIZE);
    check_store();  // every node in the bucket bucket_of gives, none lost or doubled
    const int count = nodes_in_use();
    // Making a sampled node again must find the old record after the moves; a node lost from its
    // bucket would come back under a new reference and raise the count checked below.
    for (std::size_t i = 0; i < made.size(); i += 31) {
        const node& n = node_at(made[i]);
        ASSERT_EQ(make_node(n.value, n.tr, n.fa), made[i]) << "found in the grown table";
    }
    EXPECT_EQ(nodes_in_use(), count);
    initRep();
    EXPECT_EQ(unique_buckets, UNIQUE_TABLE_SIZE);
    // The next store starts on an empty fixed table and grows again as the first did.
    const std::vector<bdd> again = make_new_nodes(static_cast<int>(POOL_SIZE) + 1);
    EXPECT_EQ(pool_count, 2);
    check_store();
    EXPECT_EQ(make_node(node_at(again[7]).value, node_at(again[7]).tr, node_at(again[7]).fa), again[7]);
}

TEST(Store, MakingNodesAllocatesOnlyPools) {
    initRep();
    const std::vector<bdd> kids = make_new_nodes(300);
    const auto heap = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    // The sum includes hblkhd because glibc serves large blocks by mmap, outside uordblks. The
    // vector and the first pool exist already, so filling that pool must leave the figure
    // unchanged.
    const std::size_t before = heap();
    int made = 300;
    for (std::size_t i = 0; i < kids.size() && made < static_cast<int>(POOL_SIZE); ++i)
        for (std::size_t j = 0; j < kids.size() && made < static_cast<int>(POOL_SIZE); ++j)
            if (i != j) make_node(0, kids[i], kids[j]), ++made;
    EXPECT_EQ(heap(), before);
    EXPECT_EQ(nodes_in_use(), 65535);
    EXPECT_EQ(pool_count, 1);
    // The loops need 65235 pairs and each i gives 299, so they stop at i = 218. The pair (299,
    // 298) is therefore new and needs a second pool.
    make_node(0, kids[299], kids[298]);
    EXPECT_EQ(pool_count, 2);
}

TEST(Store, FinishChangesNothing) {
    initRep();
    const bdd f = glb(variableRep(1), variableRep(2));
    const int made = nodes_in_use();
    concludeRep();
    free_rep();
    EXPECT_EQ(nodes_in_use(), made);
    EXPECT_TRUE(is_live(f));
    EXPECT_EQ(glb(variableRep(2), variableRep(1)), f);
    EXPECT_EQ(nodes_in_use(), made);
}

TEST(Store, ResetStartsAfresh) {
    initRep();
    const bdd x = variableRep(7);
    const bdd f = lub(x, variableRep(9));
    initRep();
    EXPECT_FALSE(is_live(f));
    const bdd y = variableRep(7);
    EXPECT_TRUE(is_live(y));
    EXPECT_EQ(y, x);  // the first record of the first pool again
    // f's old address now holds another node; no cached result may answer for it.
    const bdd g = make_node(3, 1, 0);
    EXPECT_EQ(lub(y, variableRep(9)), make_node(7, 1, variableRep(9)));
    // Variable 3 is tested above 7, so the conjunction has 3 on top and y as its true child.
    EXPECT_EQ(glb(g, y), make_node(3, y, 0));
    check_store();
}

TEST(Store, LiveReferences) {
    initRep();
    EXPECT_TRUE(is_live(0));
    EXPECT_TRUE(is_live(1));
    EXPECT_FALSE(is_live(65536));  // no pool yet
    const bdd a = variableRep(0);
    const bdd b = variableRep(1);
    EXPECT_TRUE(is_live(a));
    EXPECT_TRUE(is_live(b));
    EXPECT_FALSE(is_live(b + 1));
    // In turn: two words below the first pool, the slot no pool has, a pool not yet opened, and
    // the largest word.
    for (bdd r : {2u, 65535u, 65536u + 65535u, 2u * 65536u, 0xFFFFFFFFu}) EXPECT_FALSE(is_live(r)) << r;
    // With a and b this makes 65537 nodes: 65535 fill pool 1 and two land in slots 0 and 1 of pool
    // 2.
    make_new_nodes(static_cast<int>(POOL_SIZE));
    EXPECT_TRUE(is_live(65536u + 65534u));
    EXPECT_FALSE(is_live(65536u + 65535u));  // a pool has no slot 65535
    EXPECT_TRUE(is_live(2u * 65536u + 1u));
    EXPECT_FALSE(is_live(2u * 65536u + 2u));
}

TEST(Store, PoolExhaustionLeavesAUsableStore) {
    initRep();
    set_pool_limit(1);
    // The 65536th node needs a second pool, which the limit refuses; the 65535 made before it must
    // survive the throw.
    EXPECT_THROW(make_new_nodes(static_cast<int>(POOL_SIZE) + 1), std::bad_alloc);
    EXPECT_EQ(nodes_in_use(), 65535);
    check_store();
    set_pool_limit(kMaxPools);
    make_node(0, 1, 0);
    EXPECT_EQ(pool_count, 2);
    check_store();
    initRep();
}

}  // namespace
}  // namespace bdds
