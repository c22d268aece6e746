% exit: 1
% A syntax error goes to standard error with the file and line; reading resumes after the
% next full stop, and the exit status becomes 1. Standard output shows only the queries
% that were read. The expected standard error is syntax_errors.err.
X = before.
X = f(a b).
X = after_operator_expected.
X = 'a quoted atom. with a full stop inside' y.
X = after_quoted.
X = 'never closed.
X = skipped_with_the_line_above. X = after_unterminated.
X = 18446744073709551616.
X = 9223372036854775808, Y = -9223372036854775809.
X = 9223372036854775807, Y = -9223372036854775808.
X = 1.5.
X = after_float.
X = [a, b.
X = f(a,
  b,
  ).
X = 'bad \q escape'.
X = `back quoted`.
X = ok, Y = (a = b = c).
X = .
X = after_empty.
)
X = skipped_up_to_this_full_stop.
X = last /* an unterminated comment runs to the end of the file
X = never_read.
