// Loads libbdds.so as a host does and checks what sp_main_bdds hands out: 22 predicates
// then the null/-1 terminator, the names and arities of the predicate table, and the rule
// for the 8th word.
// No stub runs here, so the host functions below only have to exist.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/host_interface.h"
#include "host/predicates.hpp"

extern "C" {
SP_term_ref SP_new_term_refs(int) { std::abort(); }
SP_term_ref SP_new_term_ref(void) { std::abort(); }
void SP_reset_term_refs(SP_term_ref) { std::abort(); }
void SP_put_term(SP_term_ref, SP_term_ref) { std::abort(); }
int SP_get_list(SP_term_ref, SP_term_ref, SP_term_ref) { std::abort(); }
int SP_get_integer(SP_term_ref, int32_t*) { std::abort(); }
int SP_get_functor(SP_term_ref, SP_word*, int32_t*) { std::abort(); }
int SP_get_arg(int, SP_term_ref, SP_term_ref) { std::abort(); }
int glue_get_integer(SP_word, int32_t*) { std::abort(); }
int glue_get_string(SP_word, char**) { std::abort(); }
int glue_make_integer(SP_term_ref, int32_t) { std::abort(); }
void glue_error(const char*, int, int, int, SP_word) { std::abort(); }
}

namespace {

// The predicate table's names and arities, read at compile time: no entry function is used,
// so this program needs nothing of the library but what dlopen gives it.
struct name_arity {
    std::string_view name;
    int arity;
};
constexpr auto kTable = [] {
    std::array<name_arity, bdds::kPredicateCount> t{};
    for (int i = 0; i < bdds::kPredicateCount; ++i)
        t[i] = {bdds::kPredicates[i].name, bdds::kPredicates[i].arity};
    return t;
}();
const auto kExpected = [] {
    std::array<std::string, bdds::kPredicateCount> e;
    for (int i = 0; i < bdds::kPredicateCount; ++i)
        e[i] = std::string(kTable[i].name) + "/" + std::to_string(kTable[i].arity);
    return e;
}();

using main_fn = void (*)(SP_word*, SP_word*, SP_word*, SP_word*, SP_word*, SP_word*, SP_word*, SP_word*);

main_fn load() {
    const char* path = std::getenv("BDDS_LIBRARY");
    void* lib = dlopen(path != nullptr ? path : "libbdds.so", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) ADD_FAILURE() << dlerror();
    return lib != nullptr ? reinterpret_cast<main_fn>(dlsym(lib, "sp_main_bdds")) : nullptr;
}

TEST(Registration, TablesListTheTwentyTwoPredicates) {
    const main_fn sp_main = load();
    ASSERT_NE(sp_main, nullptr);
    SP_word w[7] = {0, 0, 0, 0, 0, 7, 7};
    SP_word vars[2] = {0, 0};  // the host's two storage words, side by side
    sp_main(&w[0], &w[1], &w[2], &vars[0], &w[4], &w[5], &w[6], &vars[1]);
    auto* funcs = reinterpret_cast<SP_stub*>(w[0]);
    auto* names = reinterpret_cast<const char**>(w[1]);
    auto* arities = reinterpret_cast<const int32_t*>(w[2]);
    int n = 0;
    for (; funcs[n] != nullptr; ++n) {
        ASSERT_LT(n, 22);
        EXPECT_EQ(std::string(names[n]) + "/" + std::to_string(arities[n]), kExpected[n]);
    }
    EXPECT_EQ(n, 22);
    EXPECT_EQ(names[22], nullptr);
    EXPECT_EQ(arities[22], -1);
    EXPECT_EQ(w[3], 0u);
    EXPECT_EQ(w[4], static_cast<SP_word>(BDDS_INTERFACE_TAG));
    EXPECT_EQ(w[5], 0u);
    EXPECT_EQ(w[6], 0u);
    EXPECT_NE(vars[0], 0u);
    EXPECT_NE(vars[1], 0u);  // the 8th pointer was one word past the 4th
    EXPECT_NE(vars[1], vars[0]);
}

TEST(Registration, EighthWordOnlyWhenItFollowsTheFourth) {
    const main_fn sp_main = load();
    ASSERT_NE(sp_main, nullptr);
    SP_word w[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    SP_word apart = 12345;
    sp_main(&w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &apart);
    EXPECT_EQ(apart, 12345u);
    SP_word next[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    sp_main(&next[0], &next[1], &next[2], &next[3], &next[7], &next[5], &next[6], &next[4]);
    for (int i : {0, 1, 2, 3, 5, 6}) EXPECT_EQ(next[i], w[i]) << "word " << i + 1;  // written alike
    EXPECT_EQ(next[7], static_cast<SP_word>(BDDS_INTERFACE_TAG));
    EXPECT_NE(next[4], 0u);  // the 8th pointer addressed the word after the 4th
}

}  // namespace
