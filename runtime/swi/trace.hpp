// Recording of predicate calls: with BDDS_TRACE=FILE in the environment when the binding
// loads, every call is written to FILE, one line a call, its arguments as they came in and
// its outcome (bench/README.md describes the format). Off, it costs one test of `on`.
// One process records to a file at a time: a file that another process is recording to is
// refused with a warning, and so is one that cannot be written; a write that fails later is
// said once on user_error and recording stops.
#pragma once

#include <SWI-Prolog.h>

#include <string>

namespace bdds::swi::trace {

extern bool on;  // set once, when the binding loads

void open_from_environment();

// One call's line, built in memory outside any lock: `start` writes the name and the
// arguments, `finish` the outcome and then hands the whole line to the file under a lock
// held for nothing else, so lines of several threads stay whole and no Prolog code runs
// while it is held.
struct line {
    std::string text;
    bool last_unbound = false;  // the last argument came in unbound
};
void start(line& l, const char* name, int arity, term_t t0);
void finish(line& l, int arity, term_t t0, foreign_t outcome);
// Outside the store lock: the first failure to write is said on user_error.
void report_failure();

}  // namespace bdds::swi::trace
