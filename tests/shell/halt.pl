% exit: 3
% halt(N) ends the shell at once with exit status N: no answer line, no later goal or
% query; a bad status is an error of halt/1 and the shell goes on.
halt(a).
halt(X).
write(before), nl, halt(3), write(after).
X = never_run.
