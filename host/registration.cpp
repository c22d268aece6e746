// What the host learns at load: three parallel tables (stub, name, arity) for the 22
// predicates, ended by a null stub, a null name and -1, handed out by sp_main_bdds. Names
// and arities come from the predicate table; bdds_stub_i runs its row i.
#include <array>
#include <cstdint>

#include "host/predicates.hpp"
#include "host/stubs.hpp"

namespace bdds {

SP_stub bdds_funcs[23] = {bdds_stub_0,  bdds_stub_1,  bdds_stub_2,  bdds_stub_3,  bdds_stub_4,  bdds_stub_5,
                          bdds_stub_6,  bdds_stub_7,  bdds_stub_8,  bdds_stub_9,  bdds_stub_10, bdds_stub_11,
                          bdds_stub_12, bdds_stub_13, bdds_stub_14, bdds_stub_15, bdds_stub_16, bdds_stub_17,
                          bdds_stub_18, bdds_stub_19, bdds_stub_20, bdds_stub_21, nullptr};

namespace {
template <typename T, typename Column>
constexpr std::array<T, kPredicateCount + 1> column(Column of, T end) {
    std::array<T, kPredicateCount + 1> c{};
    for (int i = 0; i < kPredicateCount; ++i) c[i] = of(kPredicates[i]);
    c[kPredicateCount] = end;
    return c;
}
}  // namespace

constinit std::array<const char*, 23> bdds_prednames =
    column<const char*>([](const predicate& p) { return p.name; }, nullptr);
constinit std::array<std::int32_t, 23> bdds_arities =
    column<std::int32_t>([](const predicate& p) { return static_cast<std::int32_t>(p.arity); }, -1);

// Host-owned storage: the library hands out their addresses and never touches them.
std::int32_t spfuncvars0;
std::int32_t spfuncvars1;

}  // namespace bdds

extern "C" void sp_main_bdds(SP_word* funcs, SP_word* prednames, SP_word* arities, SP_word* vars0,
                             SP_word* tag, SP_word* sixth, SP_word* seventh, SP_word* vars1) {
    *funcs = reinterpret_cast<SP_word>(bdds::bdds_funcs);
    *prednames = reinterpret_cast<SP_word>(bdds::bdds_prednames.data());
    *arities = reinterpret_cast<SP_word>(bdds::bdds_arities.data());
    *vars0 = reinterpret_cast<SP_word>(&bdds::spfuncvars0);
    *tag = BDDS_INTERFACE_TAG;
    *sixth = 0;
    *seventh = 0;
    if (vars1 == vars0 + 1) *vars1 = reinterpret_cast<SP_word>(&bdds::spfuncvars1);
}
