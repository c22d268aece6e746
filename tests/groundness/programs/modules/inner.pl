:- module(inner, [helper/2]).
helper(X, f(X)).
