// The 22 predicate stubs, numbered as in the registration tables, and the one pattern they
// share, which runs a predicate of the table (or, in tests, any predicate) for a host.
#pragma once

#include "host/host_interface.h"

namespace bdds {
struct predicate;
int run_stub(SP_word* frame_word, const predicate& p);

int bdds_stub_0(SP_word*);
int bdds_stub_1(SP_word*);
int bdds_stub_2(SP_word*);
int bdds_stub_3(SP_word*);
int bdds_stub_4(SP_word*);
int bdds_stub_5(SP_word*);
int bdds_stub_6(SP_word*);
int bdds_stub_7(SP_word*);
int bdds_stub_8(SP_word*);
int bdds_stub_9(SP_word*);
int bdds_stub_10(SP_word*);
int bdds_stub_11(SP_word*);
int bdds_stub_12(SP_word*);
int bdds_stub_13(SP_word*);
int bdds_stub_14(SP_word*);
int bdds_stub_15(SP_word*);
int bdds_stub_16(SP_word*);
int bdds_stub_17(SP_word*);
int bdds_stub_18(SP_word*);
int bdds_stub_19(SP_word*);
int bdds_stub_20(SP_word*);
int bdds_stub_21(SP_word*);
}  // namespace bdds
