:- module(bdds,
          [ bdd_start/0,
            bdd_finish/0,
            bdd_maximum/1,
            bdd_true/1,
            bdd_false/1,
            bdd_variable/2,
            bdd_and/3,
            bdd_or/3,
            bdd_implies/3,
            bdd_and_list/2,
            bdd_iff/3,
            bdd_restrict_var/3,
            bdd_restrict/3,
            bdd_proj_onto_exists/3,
            bdd_rename/3,
            bdd_reverse_rename/3,
            bdd_tagging/2,
            bdd_rename_apart/4,
            bdd_entailed/3,
            bdd_down/2,
            bdd_print/1,
            bdd_print_dot/2
          ]).

/** <module> Reduced ordered binary decision diagrams for abstract interpretation

A function over the variables 0..127 (the smallest at the root) is an
integer: 0 is false, 1 is true and any other value names one node of the
store, so equal functions are equal integers. References are unsigned
32-bit integers, valid until the next bdd_start/0.

    bdd_start/0              empty the store (every reference becomes invalid)
    bdd_finish/0             do nothing
    bdd_maximum(-Max)        Max = 128, the number of variables
    bdd_true(-F), bdd_false(-F)
    bdd_variable(+V, -F)     F = x_V
    bdd_and(+F, +G, -R)      R = F /\ G;  bdd_or/3: F \/ G;  bdd_implies/3: F -> G
    bdd_and_list(+Vs, -R)    R = the conjunction of the variables Vs
    bdd_iff(+V, +Vs, -R)     R = x_V <-> the conjunction of Vs
    bdd_restrict_var(+V, +F, -R)     R = exists x_V . F
    bdd_restrict(+T, +F, -R)         every variable above T quantified away
    bdd_proj_onto_exists(+F, +Vs, -R) every variable of F not in Vs quantified away
    bdd_rename(+F, +Map, -R)         variable I becomes argument I of the term Map
                                     (-1 quantifies it away; variable 0 is projected out)
    bdd_reverse_rename(+F, +Map, -R) the inverse renaming
    bdd_tagging(+F, -R)              every variable shifted up by 64
    bdd_rename_apart(+F, +N, +Offset, -R) variables 0..N shifted by Offset
    bdd_entailed(+F, +V, -B)         B = 1 if F entails x_V, else 0
    bdd_down(+F, -R)                 closure of F's set-sharing family under intersection
    bdd_print(+F)                    the paths of F to true, on current_output
    bdd_print_dot(+File, +F)         F as a Graphviz DOT graph in File

Bad input raises error(Formal, context(Name/Arity, _)): instantiation_error,
type_error(integer, X) (also for integers outside -2^31..2^32-1),
type_error(atom, File), domain_error(bdd, X) for an integer that is no live
reference, domain_error(bdd_variable, V), representation_error(max_arity),
permission_error(open, source_sink, File), existence_error(source_sink, File)
or resource_error(memory); the store stays as it was.

The store is global to the process: calls from several threads are
serialised. bdd_print/1 writes on current_output, as write/1 does.
*/

:- use_foreign_library(foreign(bdds_swi)).
