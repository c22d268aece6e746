// The one pattern every predicate stub follows: it runs a predicate of the table (or, in
// tests, any predicate) for a host. registration.cpp makes the stub of each row from it.
#pragma once

#include "host/host_interface.h"

namespace bdds {
struct predicate;
int run_stub(SP_word* frame_word, const predicate& p);
}  // namespace bdds
