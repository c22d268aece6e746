% args: - eof_after_term.inc
% exit: 1
% The input ending inside a query says so, on the line where it ended (see eof.err): here
% inside an argument list, and in eof_after_term.inc after a whole term with no full stop.
X = read_first.
X = f(a,