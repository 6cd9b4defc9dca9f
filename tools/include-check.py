#!/usr/bin/env python3
"""Checks that every source compiles on its own: with its own includes only.

Usage: include-check.py [BUILD_DIR] [--jobs N] [--only REGEX] [--since REV] [--full]

A tree built with unity groups (ORVANE_UNITY) or a precompiled header (ORVANE_PCH)
compiles each source after the headers other sources of its group, or the prefix
header, brought in: a source that lacks an include of its own still builds there and
fails in a plain tree. Each such source of the compile database is parsed alone
(clang++ -fsyntax-only, its target's flags, without the prefix header); any error
fails the run. Sources the tree compiles alone already are left to the build.

A source found to compile is remembered (in $XDG_CACHE_HOME/orvane/includes) by a
hash of the compiler's version, its command and the text of the source and of every
header of ours it reaches; it is not parsed again while all of those stay the same.
--full parses every source.

With --since REV only the sources that changed since REV, or that reach a header of
ours that changed, are parsed: a source whose text and headers are as they were
compiles alone as it did then. ./test.sh gives HEAD~1 (a merge's first parent: all that
the merge brings in).
"""
import argparse
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FOLDERS = ("platform", "library", "common", "studio", "manager", "timetempcontrol",
           "tests", "bench", "fuzz")
UNITY_MEMBER = re.compile(r'^#include "(/[^"]+)"$', re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def command_of(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def alone_command(args, compiler):
    """The compile command as a syntax check of one source: no output, no input, no
    prefix header, no warnings; the source is added by the caller."""
    out = [compiler]
    skip = False
    dropped = 0
    for i, arg in enumerate(args[1:], start=1):
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c"):
            skip = True
            continue
        if arg == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            skip = True
            continue
        if dropped:
            dropped -= 1
            continue
        # clang's form: -Xclang -include-pch -Xclang <pch> -Xclang -include -Xclang <header>.
        if arg == "-Xclang" and i + 3 < len(args) and args[i + 1] in ("-include-pch", "-include") \
                and "cmake_pch" in args[i + 3]:
            dropped = 3
            continue
        if arg == "-Winvalid-pch" or arg.startswith("-W") or arg.startswith("-fsanitize") or arg.startswith(
                "-g") or arg.startswith("-O"):
            continue
        out.append(arg)
    return out + ["-w", "-fsyntax-only"]


def sources(database, compiler):
    """(source, command) of every source of ours the tree compiles with others or with a
    prefix header."""
    build = database.parent.resolve()
    found = {}
    for entry in json.loads(database.read_text()):
        path = Path(entry["directory"], entry["file"]).resolve()
        args = command_of(entry)
        grouped = path.is_relative_to(build) and path.name.startswith("unity_")
        prefixed = any("cmake_pch" in a for a in args)
        if grouped:
            members = [Path(m) for m in UNITY_MEMBER.findall(path.read_text())]
        elif prefixed:
            members = [path]
        else:
            continue
        for member in members:
            try:
                rel = member.relative_to(ROOT)
            except ValueError:
                continue
            if member.is_relative_to(build) or rel.parts[0] not in FOLDERS or member.suffix != ".cpp":
                continue
            found.setdefault(member, alone_command(args, compiler))
    return sorted(found.items())


class Cache:
    """Keys of sources found to compile alone, one empty file a key."""

    def __init__(self, compiler, enabled):
        base = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache")
        self.folder = base / "orvane" / "includes"
        self.enabled = enabled
        version = subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout
        self.salt = hashlib.sha256(version.encode()).hexdigest()
        self.headers = {}

    def includes(self, path):
        if path not in self.headers:
            found = []
            for m in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace")):
                for base in (path.parent, ROOT):
                    header = (base / m.group(1)).resolve()
                    if header.is_file() and header.is_relative_to(ROOT):
                        found.append(header)
                        break
            self.headers[path] = found
        return self.headers[path]

    def reached(self, path):
        """path and the headers of ours it includes, directly or not."""
        seen = set()
        todo = [path]
        while todo:
            current = todo.pop()
            if current in seen:
                continue
            seen.add(current)
            todo.extend(self.includes(current))
        return seen

    def key(self, command, path):
        digest = hashlib.sha256(self.salt.encode())
        for arg in command:
            digest.update(arg.replace(str(ROOT), "<root>").encode() + b"\0")
        for file in sorted(self.reached(path)):
            digest.update(str(file.relative_to(ROOT)).encode() + b"\0")
            digest.update(hashlib.sha256(file.read_bytes()).digest())
        return digest.hexdigest()

    def known(self, key):
        return self.enabled and (self.folder / key[:2] / key).exists()

    def remember(self, key):
        (self.folder / key[:2]).mkdir(parents=True, exist_ok=True)
        (self.folder / key[:2] / key).touch()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS") or len(os.sched_getaffinity(0))))
    parser.add_argument("--only", help="check only the sources whose path matches")
    parser.add_argument("--full", action="store_true", help="check every source, remembered or not")
    parser.add_argument("--since", help="check only what changed since this revision (or reaches it)")
    args = parser.parse_args()
    changed = None
    if args.since and not args.full:
        diff = subprocess.run(["git", "diff", "--name-only", args.since, "--"], cwd=ROOT, capture_output=True,
                              text=True)
        if diff.returncode == 0:
            changed = {(ROOT / line).resolve() for line in diff.stdout.splitlines() if line}
        else:
            print(f"include-check: no revision {args.since}; every source is checked")

    database = (ROOT / args.build / "compile_commands.json") if not Path(args.build).is_absolute() else Path(
        args.build) / "compile_commands.json"
    if not database.is_file():
        sys.exit(f"include-check: no compile database in {args.build}; configure it first")
    compiler = shutil.which("clang++")
    if not compiler:
        print("include-check: clang++ is not installed; sources not checked")
        return 0
    cache = Cache(compiler, not args.full)
    todo = []
    for path, command in sources(database, compiler):
        if args.only and not re.search(args.only, str(path)):
            continue
        if changed is not None and not changed.intersection(cache.reached(path)):
            continue
        key = cache.key(command, path)
        if not cache.known(key):
            todo.append((path, command, key))
    total = len(sources(database, compiler))
    scope = f" (changed since {args.since}, or reaching a change)" if changed is not None else ""
    print(f"include-check: {len(todo)} of {total} sources to parse alone{scope}, {args.jobs} at a time",
          flush=True)

    def check(item):
        path, command, key = item
        # An hour bounds a compiler that hangs.
        r = subprocess.run(command + [str(path)], cwd=database.parent, capture_output=True, text=True,
                           timeout=3600)
        if r.returncode == 0:
            cache.remember(key)
            return None
        errors = [line for line in r.stderr.splitlines() if ": error: " in line or ": fatal error: " in line]
        return path, "\n".join(errors[:6]) or r.stderr[-2000:]

    started = time.monotonic()
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        failures = [f for f in pool.map(check, todo) if f]
    for path, text in failures:
        print(f"include-check: {path.relative_to(ROOT)} does not compile on its own:\n{text}")
    print(f"include-check: {len(todo) - len(failures)} parsed clean, {len(failures)} failed, "
          f"{time.monotonic() - started:.0f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
