name(bdds).
% The one version of bdds: CMake reads it (cmake/version.cmake) for bdds_version.h,
% libbdds's SONAME, bdds --version and bdds_version/1.
version('0.1.0').
title('Reduced ordered binary decision diagrams for abstract interpretation of logic programs').
keywords([bdd, 'abstract interpretation', groundness, 'set sharing']).
% SWI-Prolog 9.0's pack.pl has no licence key: the licence is said here and in LICENSE.
description(['BSD-2-Clause licence (see LICENSE); copyright 2026, the bdds developers.']).
% No author/2: it needs an e-mail address or a URL, and the bdds developers have neither
% (an empty address shows as "<>"); there is no home page or download URL either.
