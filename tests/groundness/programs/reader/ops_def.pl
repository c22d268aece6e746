:- module(ops_def, [op(700, xfx, ~~>), op(200, xfy, ^^), rewrite/2]).

rewrite(X, X).
