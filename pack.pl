name(bdds).
% The one version of bdds: CMake reads it (cmake/version.cmake) for bdds_version.h,
% libbdds's SONAME, bdds --version and bdds_version/1.
version('0.1.0').
title('Reduced ordered binary decision diagrams for abstract interpretation of logic programs').
keywords([bdd, 'abstract interpretation', groundness, 'set sharing']).
author('bdds developers', '').
