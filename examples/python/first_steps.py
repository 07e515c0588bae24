"""tarvind from Python: a framework built in code and one read from a file,
every task under several semantics, an edit between questions, the IPAFAIR
solver and a flat ABA framework.

Run with the module of a CMake build or an install on the path:
    PYTHONPATH=build/python python3 examples/python/first_steps.py
"""
import os

import tarvind

HERE = os.path.dirname(os.path.abspath(__file__))

# a <-> b, b -> c
af = tarvind.Framework([("a", "b"), ("b", "a"), ("b", "c")])
for sem in ("GR", "CO", "PR", "ST"):
    print(f"EE-{sem}:", sorted(sorted(e) for e in tarvind.extensions(af, sem)))
yes, witness = tarvind.sceptical(af, "c", "PR")
print("DS-PR c:", "YES" if yes else "NO", "" if witness is None else f"(a preferred extension without it: {sorted(witness)})")
print("DC-ST per argument:", tarvind.accepted(af, "ST", mode="credulous"))

# An edit between questions: d attacks b, so b is out and a, c are in.
af.add_argument("d")
af.add_attack("d", "b")
print("after d -> b, DS-PR c:", tarvind.sceptical(af, "c", "PR")[0])

# A file in any of the formats; a bad one raises tarvind.Error (a ValueError).
chain = tarvind.Framework.from_file(os.path.join(HERE, "..", "chain.apx"))
print("chain.apx stable:", tarvind.some_extension(chain, "ST"))
try:
    tarvind.extensions(af, "XY")
except tarvind.Error as e:
    print("refused:", e)

# The IPAFAIR solver of the dynamic track: numbered arguments.
s = tarvind.AFSolver("PR")
for a in (1, 2, 3):
    s.add_argument(a)
s.add_attack(1, 2)
s.add_attack(2, 3)
print("AFSolver DC-PR 3:", s.solve_cred([3]), "witness", s.extract_witness())

# Flat ABA: assumptions a, b with contraries p, q; p <- b; q is a fact.
g = tarvind.AbaFramework(assumptions=["a", "b"], contraries={"a": "p", "b": "q"},
                         rules=[("p", ["b"]), ("q", [])])
print("ABA EE-PR:", tarvind.extensions(g, "PR"))
print("ABA grounded acceptance:", tarvind.accepted(g, "GR", mode="sceptical"))
