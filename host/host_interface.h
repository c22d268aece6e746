/* The contract between bdds and the Prolog host that loads it: the call frame a stub
 * receives, the twelve host functions the library calls, the registration entry point,
 * and the error codes a stub passes to glue_error. A host defines the twelve functions
 * with C linkage; libbdds.so leaves them unresolved and exports only sp_main_bdds.
 *
 * A word is pointer-sized (uintptr_t): it must hold a table address in sp_main_bdds and
 * the host's one-word form of a term. Integers cross as 32-bit values. */
#ifndef BDDS_HOST_INTERFACE_H
#define BDDS_HOST_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uintptr_t SP_word; /* a host word; an argument term is one */
typedef long SP_term_ref;  /* index of a term slot: slot r is word r of the slot table */

/* What a stub's parameter points at holds the address of this frame. */
typedef struct SP_call_frame {
    SP_word* slots; /* base of the host's table of term slots */
    SP_word* args;  /* the predicate's arguments, first argument first */
    SP_word status; /* 1 while a call runs; the host sets it to 0 when it raises an error */
} SP_call_frame;

typedef int (*SP_stub)(SP_word* frame_word);

SP_term_ref SP_new_term_refs(int count);
SP_term_ref SP_new_term_ref(void);
void SP_reset_term_refs(SP_term_ref first);
void SP_put_term(SP_term_ref to, SP_term_ref from);
int SP_get_list(SP_term_ref list, SP_term_ref head, SP_term_ref tail);
int SP_get_integer(SP_term_ref ref, int32_t* value);
int SP_get_functor(SP_term_ref ref, SP_word* name, int32_t* arity);
int SP_get_arg(int index, SP_term_ref term, SP_term_ref arg);
int glue_get_integer(SP_word arg, int32_t* value);
int glue_get_string(SP_word arg, char** text);
int glue_make_integer(SP_term_ref ref, int32_t value);
void glue_error(const char* name, int arity, int argno, int code, SP_word culprit);

/* Optional, outside Windows: a host with an output of its own (SWI-Prolog: current_output)
 * defines it and receives bdd_print's text, a line at a time, during the stub call. Where
 * no loaded object defines it, the library prints on C's stdout. */
void glue_put_text(const char* text, size_t length);

/* Optional, outside Windows: a host that can stop a running call (a time limit, Ctrl-C, a
 * signal to the thread) defines it. The library calls it during long work, at bounded
 * intervals (every 65,536 nodes asked for, every 4,096 lines printed); nonzero asks the call
 * to stop. The library then unwinds, leaving the store consistent (every node made before
 * stays valid, no cache entry holds a partial result), and reports BDDS_INTERRUPTED. The host
 * may run its own handlers inside it (SWI-Prolog: PL_handle_signals). Where no loaded object
 * defines it, calls run to their end. */
int glue_interrupted(void);

/* Expected-type codes of a failed conversion: the culprit is the argument term. A host whose
 * glue_get_string refuses a text holding a NUL character answers the 0x200 report that follows
 * for that argument with domain_error(file_name, Arg), not a type error. */
#define BDDS_EXPECTED_INTEGER 0x300 /* instantiation_error, or type_error(integer, Arg) */
#define BDDS_EXPECTED_TEXT 0x200    /* instantiation_error, or type_error(atom, Arg) */

/* Errors found after conversion. With BDDS_CULPRIT_VALUE added, the culprit word is not a
 * term but a signed integer value (an intptr_t, which may lie outside 32 bits: a renaming
 * target computed from two 32-bit numbers), for the host to make into an integer term; with BDDS_CULPRIT_REF
 * added, it is a term reference; with neither, it is an argument term. Codes without a culprit pass 0. */
#define BDDS_DOMAIN_BDD 0x301          /* domain_error(bdd, Culprit) */
#define BDDS_DOMAIN_BDD_VARIABLE 0x302 /* domain_error(bdd_variable, Culprit) */
#define BDDS_TYPE_INTEGER 0x303        /* type_error(integer, Culprit); instantiation_error if unbound */
#define BDDS_TYPE_CALLABLE 0x304       /* type_error(callable, Culprit); instantiation_error if unbound */
#define BDDS_MAX_ARITY 0x306           /* representation_error(max_arity) */
#define BDDS_RESOURCE_MEMORY 0x307     /* resource_error(memory) */
#define BDDS_OPEN_PERMISSION 0x308     /* permission_error(open, source_sink, Culprit) */
#define BDDS_OPEN_EXISTENCE 0x309      /* existence_error(source_sink, Culprit) */
/* A list with more cells than the reader takes, the culprit a term reference to the list as
 * passed: type_error(list, Culprit) when the list is cyclic, else representation_error(max_arity).
 * Only the host can tell a cyclic list from a long one; the library stops reading either way. */
#define BDDS_LONG_LIST 0x30A
#define BDDS_IO_WRITE 0x30B /* io_error(write, Culprit): writing or closing a file failed */
/* A fault of the library itself (a bug), not of the input nor of memory; no culprit.
 * Our hosts raise system_error(bdds_internal_fault). */
#define BDDS_INTERNAL_FAULT 0x30C
/* The call stopped because glue_interrupted asked it to; no culprit. The host raises the
 * exception that made it ask (SWI-Prolog: the pending one), the shell system_error(interrupted). */
#define BDDS_INTERRUPTED 0x30D
/* A file that cannot be opened for a reason of its own, as SWI-Prolog's open/3 reports it; no
 * culprit: a name (or one of its components) too long, too many symbolic links on the way,
 * too many files open. */
#define BDDS_OPEN_PATH_LENGTH 0x30E /* representation_error(max_path_length) */
#define BDDS_OPEN_SYMLINKS 0x30F    /* representation_error(max_symbolic_links) */
#define BDDS_OPEN_FILES 0x310       /* resource_error(max_files) */
#define BDDS_CULPRIT_VALUE 0x1000
#define BDDS_CULPRIT_REF 0x2000 /* the culprit word is a term reference whose term is the culprit */
/* Added to BDDS_CULPRIT_VALUE where the value does not fit an intptr_t (a 32-bit host): the
 * culprit word is the address of an int64_t holding it, valid while glue_error runs. */
#define BDDS_CULPRIT_WIDE 0x4000

#define BDDS_INTERFACE_TAG 0x02010201

/* The registration entry point: writes the three table addresses, the storage words and
 * the tag into the words its parameters point at (the 8th only when it follows the 4th).
 * On Windows it is cdecl, so its export stays undecorated and the caller pops the eight. */
#if defined(_WIN32)
#define BDDS_ENTRY_CALL __cdecl
__declspec(dllexport)
#else
#define BDDS_ENTRY_CALL
__attribute__((visibility("default")))
#endif
    void BDDS_ENTRY_CALL sp_main_bdds(SP_word* funcs, SP_word* prednames, SP_word* arities, SP_word* vars0,
                                      SP_word* tag, SP_word* sixth, SP_word* seventh, SP_word* vars1);

#ifdef __cplusplus
}
#endif

#endif
