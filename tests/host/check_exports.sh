#!/bin/sh
# libbdds.so must export sp_main_bdds and nothing else, and leave the host functions undefined
# (the optional glue_put_text and glue_interrupted weakly).
lib=$1
defined=$(nm -D --defined-only "$lib" | awk '{print $3}')
if [ "$defined" != "sp_main_bdds" ]; then
    echo "libbdds.so exports: $defined"
    exit 1
fi
for f in SP_new_term_refs SP_new_term_ref SP_reset_term_refs SP_put_term SP_get_list SP_get_integer \
         SP_get_functor SP_get_arg glue_get_integer glue_get_string glue_make_integer glue_error; do
    nm -D --undefined-only "$lib" | grep -qw "$f" || { echo "$f is not left to the host"; exit 1; }
done
# Optional host output: a weak reference, so a host without it (the shell) still loads the library.
for f in glue_put_text glue_interrupted; do
    nm -D "$lib" | grep -Eq "^ +w $f\$" || { echo "$f is not a weak reference"; exit 1; }
done
echo "libbdds.so: exports sp_main_bdds only; the twelve host functions are the host's"
