% The shell's syntax: comments, integers, atoms, variables, compound terms, lists and
% operators; each answer writes the bindings canonically.

% Integers, negative ones too, and the other notations.
X = 42.
X = -42, Y = - 42, Z = -(42), W = -(-(1)).
X = 0x1F, Y = 0o17, Z = 0b101, C = 0'a, Q = 0''', S = 0' .
X = 9223372036854775807, Y = -9223372036854775808.
X = 4294967295, Y = 1 - -1, Z = a- (-1).

/* Atoms: plain, quoted, symbol-char and solo. A block comment
   spans lines. */
X = abc, Y = 'hello world', Z = 'Abc', W = [].
X = 'it''s', Y = 'back\\slash', Z = 'new\nline', E = ''.
X = \==, Y = (=), Z = '+', W = ;, V = !, U = '|', T = ','.
X = 'don\'t', Y = '\x41\', Z = "ab".

% Variables: `_` alone is anonymous, `_Name` is not reported, the rest are, in order.
f(X, _, _Y, Z) = f(1, 2, 3, W).
_A = 1, B = _A.
X = Y.

% Compound terms and lists.
X = f(a, g(b, [c]), 'q r'(s)).
X = [1, 2, 3], Y = [a | b], Z = [a, b | T], W = '.'(1, []).
[H | T] = [first, second, third].
X = "", Y = [[], [[]], [a|[b]]].

% Operators: priorities, associativity and the parentheses the writer adds.
X = a + b * c, Y = (a + b) * c, Z = a - b - c, W = a - (b - c).
X = a ^ b ^ c, Y = (a ^ b) ^ c, Z = 2 * 3 ^ 2, W = - (a * b).
X = (a, b, c), Y = f((a, b)), Z = (a = b), W = [a = b, (c, d)].
X = (a :- b, c ; d -> e), Y = (\+ a), Z = - a, W = -(-).
X = (-) / 1, Y = f(-, +), Z = [-], W = (a = \+ b).
X = (a == b), Y = (a \== b), Z = 1 + 2 - 3, W = a mod b.
X = {a, b}, Y = '{}'(x).

% A directive or a query prefix runs its goal.
:- X = directive.
?- X = query.
