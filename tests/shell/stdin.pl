% args:
% exit: 1
% With no file argument the shell reads standard input (this script); its syntax errors
% name <stdin> (see stdin.err).
X = from_stdin.
X = (broken.
X = still_reading.
