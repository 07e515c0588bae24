# %% [markdown]
# # Acceptance across semantics on a random framework
#
# A notebook-style script: each `# %%` cell runs in Jupyter (through
# jupytext or VS Code's cells) and the whole file runs as a plain script:
#     PYTHONPATH=build/python python3 examples/python/notebook.py
# It draws a seeded random framework, tabulates how many arguments each
# semantics accepts credulously and sceptically, then watches the numbers
# move as attacks are removed one by one.

# %%
import random

import tarvind

rng = random.Random(7)
N = 40
attacks = {(rng.randrange(N), rng.randrange(N)) for _ in range(2 * N)}
af = tarvind.Framework(attacks, range(N))
print(f"{len(af)} arguments, {len(af.attacks())} attacks")

# %% [markdown]
# Credulous and sceptical acceptance per semantics. Grounded is the most
# sceptical; preferred and complete agree on credulous acceptance.

# %%
SEMANTICS = ["GR", "CO", "PR", "ST", "SST", "STG", "ID"]


def table(framework):
    rows = []
    for sem in SEMANTICS:
        cred = sum(tarvind.accepted(framework, sem, mode="credulous").values())
        scep = sum(tarvind.accepted(framework, sem, mode="sceptical").values())
        rows.append((sem, len(tarvind.extensions(framework, sem)), cred, scep))
    return rows


print(f"{'sem':>4} {'extensions':>10} {'credulous':>9} {'sceptical':>9}")
for sem, count, cred, scep in table(af):
    print(f"{sem:>4} {count:>10} {cred:>9} {scep:>9}")

# %% [markdown]
# The framework keeps its SAT instances across edits: removing attacks and
# asking again encodes nothing anew.

# %%
for a, b in sorted(attacks)[:5]:
    af.remove_attack(a, b)
    grounded = tarvind.some_extension(af, "GR") or set()
    stable = len(tarvind.extensions(af, "ST"))
    print(f"without {a} -> {b}: grounded {len(grounded)} arguments, {stable} stable extensions")
