% args: files_first.inc - no_such_file.inc . files_last.inc
% exit: 1
% Several files run in order in one session, `-` standing for standard input (this
% script); a file that cannot be opened, or a directory, is reported with the reason and
% skipped (see files.err).
X = from_stdin.
