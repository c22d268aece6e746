// What the host learns at load: three parallel tables (stub, name, arity) for the 22
// predicates, ended by a null stub, a null name and -1, handed out by sp_main_bdds.
#include <cstdint>

#include "host/stubs.hpp"

namespace bdds {

SP_stub bdds_funcs[23] = {bdds_stub_0,  bdds_stub_1,  bdds_stub_2,  bdds_stub_3,  bdds_stub_4,  bdds_stub_5,
                          bdds_stub_6,  bdds_stub_7,  bdds_stub_8,  bdds_stub_9,  bdds_stub_10, bdds_stub_11,
                          bdds_stub_12, bdds_stub_13, bdds_stub_14, bdds_stub_15, bdds_stub_16, bdds_stub_17,
                          bdds_stub_18, bdds_stub_19, bdds_stub_20, bdds_stub_21, nullptr};

const char* bdds_prednames[23] = {"bdd_rename",
                                  "bdd_tagging",
                                  "bdd_rename_apart",
                                  "bdd_maximum",
                                  "bdd_reverse_rename",
                                  "bdd_proj_onto_exists",
                                  "bdd_iff",
                                  "bdd_print",
                                  "bdd_print_dot",
                                  "bdd_and",
                                  "bdd_and_list",
                                  "bdd_or",
                                  "bdd_down",
                                  "bdd_implies",
                                  "bdd_start",
                                  "bdd_finish",
                                  "bdd_restrict_var",
                                  "bdd_entailed",
                                  "bdd_restrict",
                                  "bdd_variable",
                                  "bdd_true",
                                  "bdd_false",
                                  nullptr};

std::int32_t bdds_arities[23] = {3, 2, 4, 1, 3, 3, 3, 1, 2, 3, 2, 3, 2, 3, 0, 0, 3, 3, 3, 2, 1, 1, -1};

// Host-owned storage: the library hands out their addresses and never touches them.
std::int32_t spfuncvars0;
std::int32_t spfuncvars1;

}  // namespace bdds

extern "C" void sp_main_bdds(SP_word* funcs, SP_word* prednames, SP_word* arities, SP_word* vars0,
                             SP_word* tag, SP_word* sixth, SP_word* seventh, SP_word* vars1) {
    *funcs = reinterpret_cast<SP_word>(bdds::bdds_funcs);
    *prednames = reinterpret_cast<SP_word>(bdds::bdds_prednames);
    *arities = reinterpret_cast<SP_word>(bdds::bdds_arities);
    *vars0 = reinterpret_cast<SP_word>(&bdds::spfuncvars0);
    *tag = BDDS_INTERFACE_TAG;
    *sixth = 0;
    *seventh = 0;
    if (vars1 == vars0 + 1) *vars1 = reinterpret_cast<SP_word>(&bdds::spfuncvars1);
}
