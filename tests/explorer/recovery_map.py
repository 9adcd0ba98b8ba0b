#!/usr/bin/python3
"""The recovery map: the explorer's table of states and runs, read as an administrator sees the
machine. States that look alike to an administrator (the entry and its version, product files
in the program folder, the product's devices, ".del" files, a restart pending) are one group;
for each group the map gives the shortest series of runs that takes every state of the group
back to the clean machine, and to each edition whole (the state that edition's "-h -i" gives
on the clean machine, whatever the folder holds of the other edition besides), whichever of the
group's states the machine is in.

    recovery_map.py STATES_MD OUT_DOT [OUT_MD]

STATES_MD is the table that explore.sh writes (states.md). OUT_DOT gets the Graphviz source of
the map; OUT_MD, when given, the same as a table. Exit 1 when a group has no way back.
"""
import re
import sys
from collections import deque

# The runs that an administrator chooses; the others in the table (a held module, a killed
# install, a failing sub-setup) are what happens to a machine, not what anyone runs.
RUNS = ["restart", "entry.u", "I.u", "C.u", "I.i", "C.i"]
RUN_WORDS = {
    "restart": "restart",
    "entry.u": "entry's QuietUninstallString",
    "I.u": "Indigo -h -u",
    "C.u": "Cobalt -h -u",
    "I.i": "Indigo -h -i",
    "C.i": "Cobalt -h -i",
}
EDITIONS = {"I": "Indigo 3.0.2.8", "C": "Cobalt 2.0.6.2"}
MAX_RUNS = 8


def read_table(path):
    """{state: signature} and {(state, run): next state}; a run that changes nothing or has
    nothing to start leads back to its own state."""
    sigs, edges = {}, {}
    columns = None
    for line in open(path, encoding="utf-8"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells and cells[0] == "State":
            columns = cells
            continue
        if not columns or not re.fullmatch(r"S\d+", cells[0]):
            continue
        state = cells[0]
        sigs[state] = cells[2].strip("`")
        for run, cell in zip(columns[3:], cells[3:]):
            if cell in ("=", "n/a") or cell.startswith("= "):
                edges[state, run] = state
            elif cell:
                edges[state, run] = cell.split()[0]
    return sigs, edges


def fields(sig):
    return dict(part.split("=", 1) for part in sig.split())


def observed(sig):
    """What an administrator sees of a state, as one line per thing looked at."""
    f = fields(sig)
    entry = EDITIONS.get(f["entry"], "none") if f["entry"] != "?" else "unreadable"
    files = "none" if f["I"] == "none" and f["C"] == "none" else "product files"
    devices = "none" if set(f["dev"]) == {"0"} else "present"
    return (
        f"entry: {entry}",
        f"program folder: {files}",
        f"devices: {devices}",
        f".del files: {'yes' if f['del'] == '1' else 'no'}",
        f"restart pending: {'yes' if f['pend'] == '1' else 'no'}",
    )


def shortest(group, targets, edges):
    """The shortest series of runs that leads every state of `group` into `targets`, or None."""
    start = frozenset(group)
    if start <= targets:
        return []
    seen = {start}
    queue = deque([(start, [])])
    while queue:
        states, runs = queue.popleft()
        if len(runs) >= MAX_RUNS:
            continue
        for run in RUNS:
            nxt = set()
            for s in states:
                if (s, run) not in edges:
                    break
                nxt.add(edges[s, run])
            else:
                nxt = frozenset(nxt)
                if nxt <= targets:
                    return runs + [run]
                if nxt not in seen:
                    seen.add(nxt)
                    queue.append((nxt, runs + [run]))
    return None


def main(argv):
    sigs, edges = read_table(argv[0])
    clean = "S0"
    goals = {"absent": frozenset([clean])}
    # An edition whole: the state that its "-h -i" gives on the clean machine, whatever the
    # program folder holds of the other edition besides.
    for e, words in EDITIONS.items():
        whole = edges.get((clean, f"{e}.i"))
        if whole and whole != clean:
            other = "C" if e == "I" else "I"
            want = {k: v for k, v in fields(sigs[whole]).items() if k != other}
            goals[f"{words.split()[0]} whole"] = frozenset(
                s for s, sig in sigs.items()
                if {k: v for k, v in fields(sig).items() if k != other} == want)
    groups = {}
    for s in sorted(sigs, key=lambda s: int(s[1:])):
        groups.setdefault(observed(sigs[s]), []).append(s)

    rows, failed = [], 0
    for look, states in groups.items():
        ways = {}
        for goal, targets in goals.items():
            ways[goal] = shortest(states, targets, edges)
            if ways[goal] is None:
                failed += 1
        rows.append((look, states, ways))

    # The map: one box per group, and from each the first run of its shortest way to the clean
    # machine (black) and, where it differs, to each edition whole (in that edition's colour).
    # After each run the administrator looks again and follows the box that the machine is in.
    colours = {"absent": "black", "Indigo whole": "#3a3aa0", "Cobalt whole": "#1f7a8c"}
    group_of = {s: i for i, (_, states, _) in enumerate(rows) for s in states}
    goal_group = {goal: group_of[min(t, key=lambda s: int(s[1:]))] for goal, t in goals.items()}
    dot = [
        "digraph recovery {",
        "  rankdir=LR; nodesep=0.15; ranksep=0.5; newrank=true;",
        '  node [shape=box, fontname="DejaVu Sans", fontsize=10, margin="0.08,0.04"];',
        '  edge [fontname="DejaVu Sans", fontsize=9];',
    ]
    for i, (look, states, ways) in enumerate(rows):
        names = [g for g, gi in goal_group.items() if gi == i]
        head = (" / ".join(n.upper() for n in names) + "\\n") if names else ""
        label = head + "\\l".join(look) + "\\l" + f"({' '.join(states)})\\l"
        style = ', style="bold,filled", fillcolor="#eeeeee"' if names else ""
        dot.append(f'  G{i} [label="{label}"{style}];')
    drawn = set()
    for i, (look, states, ways) in enumerate(rows):
        for goal, runs in ways.items():
            if runs is None:
                dot.append(f'  G{i} -> G{i} [label="no way to {goal}", color=red, fontcolor=red];')
                continue
            if not runs:
                continue
            first = runs[0]
            if goal != "absent" and ways["absent"] and ways["absent"][0] == first:
                continue
            for nxt in sorted({group_of[edges[s, first]] for s in states}):
                if (i, nxt, first) in drawn:
                    continue
                drawn.add((i, nxt, first))
                colour = colours.get(goal, "black")
                dashed = ", style=dashed" if goal != "absent" else ""
                towards = "" if goal == "absent" else f"\\n(to {goal})"
                dot.append(f'  G{i} -> G{nxt} [label="{RUN_WORDS[first]}{towards}", color="{colour}",'
                           f' fontcolor="{colour}"{dashed}];')
    dot.append("}")
    with open(argv[1], "w", encoding="utf-8") as f:
        f.write("\n".join(dot) + "\n")

    if len(argv) > 2:
        with open(argv[2], "w", encoding="utf-8") as f:
            heads = [line.split(":")[0] for line in rows[0][0]]
            f.write("| " + " | ".join(h[0].upper() + h[1:] for h in heads) + " | States | "
                    + " | ".join(f"To {g}" for g in goals) + " |\n")
            f.write("|" + "---|" * (len(heads) + 1 + len(goals)) + "\n")
            for look, states, ways in rows:
                seen = [line.split(": ", 1)[1] for line in look]
                cells = []
                for goal in goals:
                    runs = ways[goal]
                    cells.append("no way back" if runs is None else
                                 (", ".join(RUN_WORDS[r] for r in runs) or "nothing to run"))
                f.write("| " + " | ".join(seen) + f" | {' '.join(states)} | " + " | ".join(cells) + " |\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
