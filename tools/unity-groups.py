#!/usr/bin/env python3
"""Groups each target's sources for a unity build.

Usage: unity-groups.py LIST SIZE

LIST holds lines "target<TAB>source"; printed are lines "target<TAB>source<TAB>group" for
the sources that go into a group of at most SIZE.  Within a group no top-level name is
declared in two files (the same rule as clang-tidy's groups, tools/tidy-check.py); a
source that defines macros or includes its own moc output stays on its own.
"""
import importlib.util
import sys
from collections import defaultdict
from pathlib import Path

HERE = Path(__file__).resolve().parent
found = importlib.util.spec_from_file_location("tidy_check", HERE / "tidy-check.py")
tidy = importlib.util.module_from_spec(found)
found.loader.exec_module(tidy)


def alone(path):
    """Sources whose text changes how the next file in a group reads."""
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        s = line.strip()
        if s.startswith("#define") or s.startswith("#include \"moc_") \
                or (s.startswith("#include") and s.endswith(".moc\"")):
            return True
    return False


def main():
    listing, size = Path(sys.argv[1]), int(sys.argv[2])
    by_target = defaultdict(list)
    for line in listing.read_text().splitlines():
        target, source = line.split("\t")
        path = Path(source).resolve()
        if path.suffix == ".cpp" and not alone(path):
            by_target[target].append(path)
    out = []
    for target, sources in by_target.items():
        # Neighbours first: files of one folder share most of their headers.
        members = [(None, p) for p in sorted(sources)]
        for n, group in enumerate(tidy.pack(members, size)):
            if len(group) > 1:
                out.extend(f"{target}\t{p}\tg{n}" for _, p in group)
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


if __name__ == "__main__":
    main()
