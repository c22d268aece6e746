name(bdds).
version('0.1.0').
title('Reduced ordered binary decision diagrams for abstract interpretation of logic programs').
keywords([bdd, 'abstract interpretation', groundness, 'set sharing']).
author('bdds developers', '').
