// Recording of predicate calls: with BDDS_TRACE=FILE in the environment when the binding
// loads, every call is written to FILE, one line a call, its arguments as they came in and
// its outcome (bench/README.md describes the format). Off, it costs one test of `on`.
#pragma once

#include <SWI-Prolog.h>

namespace bdds::swi::trace {

extern bool on;  // set once, when the binding loads

void open_from_environment();
// Around one call: `before` writes the arguments and holds the trace until `after` has
// written the outcome, so the lines of calls from several threads stay whole.
void before(const char* name, int arity, term_t t0);
void after(int arity, term_t t0, foreign_t outcome);

}  // namespace bdds::swi::trace
