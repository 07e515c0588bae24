"""The heuristic lab: races solver configurations over sets of
argumentation frameworks (see bench/README.md). Python standard library
only; the plots need gnuplot."""
