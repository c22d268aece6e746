% One file of a program of two (with read_program_b.pl): its delete/3 is the one that
% the other file's calls reach, not library(lists)'s.
delete(_, _, none).
helper(a).
shared(a).
