#!/usr/bin/env python3
"""Prints the studio's folder-level include pairs and checks its layering.

Fails when a file outside studio/shell (other than studio/main.cpp) includes a
studio/shell header, when studio/model includes another studio folder, or when
the folders include each other through any chain."""
import re
import sys
from collections import defaultdict
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"studio/([^/"]+)/')


def main() -> int:
    root = Path(__file__).resolve().parent.parent / "studio"
    pairs = defaultdict(int)
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(root)
        if len(rel.parts) < 2:
            continue  # studio/main.cpp starts the program and may include the shell
        folder = rel.parts[0]
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) == folder:
                continue
            target = m.group(1)
            pairs[(folder, target)] += 1
            where = f"studio/{rel}:{number}"
            if target == "shell":
                faults.append(f"{where}: includes studio/shell from below")
            if folder == "model":
                faults.append(f"{where}: studio/model includes studio/{target}")

    graph = defaultdict(set)
    for (a, b), count in sorted(pairs.items()):
        print(f"{a} -> {b} ({count})")
        graph[a].add(b)

    # Depth-first search for a cycle; each one found is reported once by its path.
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph[node]):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                faults.append("cycle: " + " -> ".join(cycle))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node)

    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
