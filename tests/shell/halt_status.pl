% args: - files_last.inc
% exit: 1
% halt ends the shell with the status it has so far (here 1, after a syntax error, see
% halt_status.err); the files after the one that halts are not read.
X = (broken.
X = before_halt.
halt.
X = never_run.
