// What the host learns at load: three parallel tables (stub, name, arity), one entry a row
// of the predicate table, ended by a null stub, a null name and -1, handed out by
// sp_main_bdds. The stub of row I runs row I through run_stub.
#include <array>
#include <cstdint>
#include <utility>

#include "host/predicates.hpp"
#include "host/stubs.hpp"

namespace bdds {

namespace {

template <std::size_t I>
int table_stub(SP_word* frame_word) {
    return run_stub(frame_word, kPredicates[I]);
}

template <std::size_t... I>
constexpr std::array<SP_stub, kPredicateCount + 1> stub_column(std::index_sequence<I...>) {
    return {&table_stub<I>..., nullptr};
}

template <typename T, typename Column>
constexpr std::array<T, kPredicateCount + 1> column(Column of, T end) {
    std::array<T, kPredicateCount + 1> c{};
    for (int i = 0; i < kPredicateCount; ++i) c[i] = of(kPredicates[i]);
    c[kPredicateCount] = end;
    return c;
}

}  // namespace

constinit std::array<SP_stub, kPredicateCount + 1> bdds_funcs =
    stub_column(std::make_index_sequence<kPredicateCount>());
constinit std::array<const char*, kPredicateCount + 1> bdds_prednames =
    column<const char*>([](const predicate& p) { return p.name; }, nullptr);
constinit std::array<std::int32_t, kPredicateCount + 1> bdds_arities =
    column<std::int32_t>([](const predicate& p) { return static_cast<std::int32_t>(p.arity); }, -1);

// Host-owned storage: the library hands out their addresses and never touches them.
std::int32_t spfuncvars0;
std::int32_t spfuncvars1;

}  // namespace bdds

extern "C" void sp_main_bdds(SP_word* funcs, SP_word* prednames, SP_word* arities, SP_word* vars0,
                             SP_word* tag, SP_word* sixth, SP_word* seventh, SP_word* vars1) {
    *funcs = reinterpret_cast<SP_word>(bdds::bdds_funcs.data());
    *prednames = reinterpret_cast<SP_word>(bdds::bdds_prednames.data());
    *arities = reinterpret_cast<SP_word>(bdds::bdds_arities.data());
    *vars0 = reinterpret_cast<SP_word>(&bdds::spfuncvars0);
    *tag = BDDS_INTERFACE_TAG;
    *sixth = 0;
    *seventh = 0;
    if (vars1 == vars0 + 1) *vars1 = reinterpret_cast<SP_word>(&bdds::spfuncvars1);
}
