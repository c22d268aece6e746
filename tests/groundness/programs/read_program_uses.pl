% Loaded after read_program_hooks.pl: its operator reads this file, and its hook
% expands twice(a) into twice(a) and single(a).
X ===> X.
twice(a).
