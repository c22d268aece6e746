% Not a module: its operators apply to whoever loads it.
:- op(700, xfx, ===>).
x ===> y.
