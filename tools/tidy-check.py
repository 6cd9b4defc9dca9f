#!/usr/bin/env python3
"""Runs clang-tidy with .clang-tidy over every source of the compile database.

Usage: tidy-check.py [BUILD_DIR] [--jobs N] [--only REGEX] [--since REV] [--per-file] [--groups]
                     [--full] [--verbose]

Most of a translation unit's time goes into the toolkit's headers, so sources
whose compile commands differ only in their target's moc folder are checked in
groups: each group is one generated file that includes its members (each one's
main renamed), and clang-tidy parses the headers once per group.  Sources that
declare one name at their top level go into different groups; a group that
still does not compile as one file loses the members its errors point into
(or is halved), and those are checked again apart.  Warnings in the members
and in our headers are reported once each; any warning or error fails.

A source found clean is remembered (in $XDG_CACHE_HOME/orvane/tidy) by a hash of
clang-tidy's version, .clang-tidy, its compile command and the text of the source
and of every header of ours it reaches; it is not checked again while all of those
stay the same.  --full checks every source.

With --since REV only the sources that changed since REV, or that reach a header of
ours that changed, are checked; a change to .clang-tidy or this script checks them all.
A change to a CMake file also checks every source whose compile command differs from
the one it has in REV's tree, configured apart with this tree's options (all of them
when that tree cannot be configured).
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
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FOLDERS = ("platform", "library", "common", "studio", "manager", "timetempcontrol",
           "tests", "bench", "fuzz")
GROUP_SIZE = 24
DIAG = re.compile(r"^(?P<loc>[^\s:][^:]*:\d+:\d+): (?P<kind>warning|error): ")
# Names a source declares at its top level (at the start of a line): two sources that
# declare one name (internal helpers, overloads) go into different groups.
TOP_TYPE = re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:class|struct|union|enum(?:\s+class|\s+struct)?)"
                      r"\s+(\w+)\b(?!\s*;)")
TOP_ALIAS = re.compile(r"^using\s+(\w+)\s*=")
TOP_USING = re.compile(r"^using\s+(?!namespace\b)[\w:]*::(\w+)\s*;")
NAMESPACE_OPEN = re.compile(r"^namespace\s*([\w:]*)\s*\{\s*$")
NAMESPACE_CLOSE = re.compile(r"^\}\s*//\s*namespace\b")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TOP_DECL = re.compile(r"^(?!(?:namespace|using|return|typedef|template|extern\s+\"C\")\b)"
                      r"[^(=\[{;]*?(?<![:\w])(\w+)\s*(?:\(|=|\[|\{)")
SUMMARY = re.compile(r"^\d+ (warnings?|errors?)( and \d+ errors?)? generated\.$")


def source_files(database):
    """Entries of the database for our own sources (not generated files)."""
    build = database.parent.resolve()
    keep = []
    seen = set()
    for entry, path in members_of(json.loads(database.read_text()), build):
        try:
            rel = path.relative_to(ROOT)
        except ValueError:
            continue
        if path.is_relative_to(build) or rel.parts[0] not in FOLDERS or path in seen:
            continue
        seen.add(path)
        keep.append((path, entry))
    return keep


UNITY_MEMBER = re.compile(r'^#include "(/[^"]+)"$', re.M)


def members_of(entries, build):
    """(entry, source path) of each source: a unity build's file (ORVANE_UNITY) stands for
    the sources it includes, each with the file's command naming the source instead."""
    for entry in entries:
        path = Path(entry["directory"], entry["file"]).resolve()
        if not (path.is_relative_to(build) and path.name.startswith("unity_")):
            yield entry, path
            continue
        for member in UNITY_MEMBER.findall(path.read_text(encoding="utf-8", errors="replace")):
            source = dict(entry, file=member)
            for key in ("command", "arguments"):
                if key in source:
                    args = [member if a in (entry["file"], str(path)) else a for a in command_of(source)]
                    source[key] = shlex.join(args) if key == "command" else args
            yield source, Path(member).resolve()


def top_level_names(path):
    """{name: declared inside an anonymous namespace} of the lines at the left edge."""
    names = {}
    namespaces = []
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        m = NAMESPACE_OPEN.match(line)
        if m:
            namespaces.append(m.group(1) or "")
            continue
        if NAMESPACE_CLOSE.match(line):
            if namespaces:
                namespaces.pop()
            continue
        if not line or line[0] in " \t#/}*{)":
            continue
        for pattern in (TOP_TYPE, TOP_ALIAS, TOP_USING, TOP_DECL):
            m = pattern.match(line)
            if m:
                # Macros (TEST, BENCHMARK) and main (renamed per member) never clash.
                if m.group(1) != "main" and not re.fullmatch(r"[A-Z0-9_]+", m.group(1)):
                    names[m.group(1)] = names.get(m.group(1), False) or "" in namespaces
                break
    return names


class Declarations:
    """Where each top-level name of a source and of our headers it includes is declared."""

    def __init__(self):
        self.cache = {}

    def includes(self, path):
        found = []
        for m in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace")):
            for base in (path.parent, ROOT):
                header = (base / m.group(1)).resolve()
                if header.is_file() and header.is_relative_to(ROOT):
                    found.append(header)
                    break
        return found

    def of(self, path):
        """{name: file that declares it} over path and the headers it reaches."""
        if path in self.cache:
            return self.cache[path]
        self.cache[path] = {}  # include cycles end here
        names = {}
        for header in self.includes(path):
            names.update(self.of(header))
        # A name the headers declare already is theirs (a definition of it, a re-declaration),
        # unless this file declares it in an anonymous namespace.
        for name, internal in top_level_names(path).items():
            if internal:
                names[name] = path
            else:
                names.setdefault(name, path)
        self.cache[path] = names
        return names


def pack(members, size):
    """Members in groups of at most size; in a group each name is declared in one file."""
    declarations = Declarations()
    groups = []
    for member in members:
        names = declarations.of(member[1])
        for group, taken in groups:
            if len(group) < size and all(taken.get(n, f) == f for n, f in names.items()):
                group.append(member)
                taken.update(names)
                break
        else:
            groups.append(([member], dict(names)))
    return [g for g, _ in groups]


def command_of(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def split_command(args, path):
    """The compile command without its output, input and moc include folders
    (the group key), and those folders apart."""
    out = []
    generated = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c"):
            skip = arg == "-o"
            continue
        if arg.startswith("-I") and arg.endswith("_autogen/include"):
            generated.append(arg)
            continue
        if arg.endswith(path.name) and Path(arg).name == path.name:
            continue
        out.append(arg)
    return out, generated


def parse_output(text):
    """Splits clang-tidy's output into diagnostics: (first line, whole block)."""
    blocks = []
    current = None
    for line in text.splitlines():
        if SUMMARY.match(line) or line.startswith("Suppressed ") or line.startswith(
                "Use -header-filter") or line.startswith("Error while processing"):
            current = None
            continue
        m = DIAG.match(line)
        if m:
            current = [line]
            blocks.append(current)
        elif current is not None:
            current.append(line)
    return [(b[0], "\n".join(b)) for b in blocks]


class CleanCache:
    """Keys of sources clang-tidy found clean, one empty file a key."""

    def __init__(self, tidy, enabled):
        base = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache")
        self.folder = base / "orvane" / "tidy"
        self.enabled = enabled
        self.declarations = Declarations()
        config = (ROOT / ".clang-tidy").read_bytes()
        version = subprocess.run([tidy, "--version"], capture_output=True, text=True).stdout
        self.salt = hashlib.sha256(config + version.encode()).hexdigest()

    def reached(self, path):
        """path and the headers of ours it includes, directly or not."""
        seen = {}
        todo = [path]
        while todo:
            current = todo.pop()
            if current in seen:
                continue
            seen[current] = True
            todo.extend(self.declarations.includes(current))
        return sorted(seen)

    def key(self, command, path):
        digest = hashlib.sha256(self.salt.encode())
        # The same source in another clone or build folder has the same key.
        for arg in command:
            digest.update(arg.replace(str(ROOT), "<root>").encode() + b"\0")
        for file in self.reached(path):
            digest.update(str(file.relative_to(ROOT)).encode() + b"\0")
            digest.update(hashlib.sha256(file.read_bytes()).digest())
        return digest.hexdigest()

    def is_clean(self, key):
        return self.enabled and (self.folder / key[:2] / key).exists()

    def remember(self, keys):
        for key in keys:
            (self.folder / key[:2]).mkdir(parents=True, exist_ok=True)
            (self.folder / key[:2] / key).touch()


class Runner:
    def __init__(self, args, build):
        self.tidy = args.clang_tidy
        self.work = build / "tidy-check"
        self.verbose = args.verbose
        root = re.escape(str(ROOT))
        folders = "|".join(FOLDERS)
        # Our headers and the members of a group, never the build tree's generated files.
        self.header_filter = f"^{root}/({folders})/"
        self.runs = 0
        self.splits = 0

    def without_gcc_pch(self, args):
        """The command with each prefix header that has a GCC precompiled form beside it
        replaced by a copy without one (clang would try to read the GCC form)."""
        out = list(args)
        for i in range(len(out) - 1):
            header = Path(out[i + 1])
            if out[i] == "-include" and Path(f"{header}.gch").exists():
                copy = self.work / "prefix" / (hashlib.sha1(str(header).encode()).hexdigest()[:16]
                                               + header.suffix)
                if not copy.exists():
                    copy.parent.mkdir(parents=True, exist_ok=True)
                    shutil.copyfile(header, copy)
                out[i + 1] = str(copy)
        return out

    def tidy_file(self, directory, args, path):
        """Runs clang-tidy on one file with the given compile command."""
        db = self.work / hashlib.sha1(str(path).encode()).hexdigest()[:16]
        db.mkdir(parents=True, exist_ok=True)
        (db / "compile_commands.json").write_text(json.dumps(
            [{"directory": directory, "arguments": args + ["-c", str(path)], "file": str(path)}]))
        self.runs += 1
        proc = subprocess.run(
            [self.tidy, "--quiet", "-p", str(db), f"--header-filter={self.header_filter}",
             str(path)], cwd=directory, capture_output=True, text=True)
        text = proc.stdout + proc.stderr
        diags = parse_output(text)
        failed = proc.returncode != 0 or any(" error: " in d[0] for d in diags)
        if self.verbose:
            print(f"  {path.name}: {len(diags)} diagnostics", file=sys.stderr)
        return failed, diags, text

    def tidy_group(self, directory, command, members):
        """Diagnostics of a group of (moc folders, path) of one command, split where
        it must be."""
        generated = list(dict.fromkeys(g for gen, _ in members for g in gen))
        args = command[:1] + generated + command[1:]
        if len(members) == 1:
            path = members[0][1]
            failed, diags, text = self.tidy_file(directory, args, path)
            if failed and not diags:
                diags = [(f"{path}: error: clang-tidy failed", text)]
            return diags
        key = hashlib.sha1("\n".join(str(p) for _, p in members).encode()).hexdigest()[:16]
        unity = self.work / f"group-{key}.cpp"
        # Each member may be a program of its own: its main is renamed.
        unity.write_text("".join(
            f'#define main main_{i}\n#include "{p}"  // NOLINT(bugprone-suspicious-include)\n'
            "#undef main\n" for i, (_, p) in enumerate(members)))
        failed, diags, _ = self.tidy_file(directory, args, unity)
        if not failed:
            return diags
        self.splits += 1
        if self.verbose:
            errors = [d[0] for d in diags if " error: " in d[0]]
            print(f"  split {len(members)}: {errors[:1]}", file=sys.stderr)
        # The members an error points into leave the group; the rest are checked again.
        paths = {str(p) for _, p in members}
        wrong = {d[0].split(":", 1)[0] for d in diags if " error: " in d[0]} & paths
        if wrong and len(wrong) < len(members):
            rest = [m for m in members if str(m[1]) not in wrong]
            apart = [m for m in members if str(m[1]) in wrong]
        else:
            half = len(members) // 2
            rest, apart = members[:half], members[half:]
        return (self.tidy_group(directory, command, rest) +
                self.tidy_group(directory, command, apart))


def changed_since(rev):
    """(our files changed since rev, whether a CMake file is among them), or None (check
    everything) when rev is unknown or the change reaches every source's check."""
    diff = subprocess.run(["git", "diff", "--name-only", rev, "--"], cwd=ROOT, capture_output=True, text=True)
    if diff.returncode != 0:
        print(f"tidy-check: no revision {rev}; every source is checked", file=sys.stderr)
        return None
    names = [line for line in diff.stdout.splitlines() if line]
    if any(n == ".clang-tidy" or n == "tools/tidy-check.py" for n in names):
        return None
    cmake = any(n.endswith((".cmake", "CMakeLists.txt")) for n in names)
    return {(ROOT / n).resolve() for n in names}, cmake


def commands_at(rev, build):
    """Each source's compile command (as split_command's key, with rev's folders written as
    this tree's) in rev's tree configured apart with the options of the tree in build, or
    None when that tree cannot be made or configured."""
    options = []
    wanted = re.compile(r"^(ORVANE_\w+|CMAKE_BUILD_TYPE|CMAKE_C_COMPILER|CMAKE_CXX_COMPILER):(\w+)=(.*)$")
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        m = wanted.match(line)
        if m:
            options.append(f"-D{m.group(1)}:{m.group(2)}={m.group(3)}")
    with tempfile.TemporaryDirectory(prefix="tidy-since-") as scratch:
        source, tree = Path(scratch).resolve() / "src", Path(scratch).resolve() / "build"
        source.mkdir()
        archive = subprocess.Popen(["git", "archive", rev], cwd=ROOT, stdout=subprocess.PIPE)
        unpack = subprocess.run(["tar", "-x", "-C", str(source)], stdin=archive.stdout, capture_output=True)
        archive.stdout.close()
        if archive.wait() != 0 or unpack.returncode != 0:
            return None
        configure = subprocess.run(["cmake", "-S", str(source), "-B", str(tree), "-G", "Ninja",
                                    "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"] + options, capture_output=True, text=True)
        database = tree / "compile_commands.json"
        if configure.returncode != 0 or not database.is_file():
            return None
        here = {str(source): str(ROOT), str(tree): str(build)}
        moved = re.compile("|".join(re.escape(k) for k in sorted(here, key=len, reverse=True)))
        commands = {}
        for entry, path in members_of(json.loads(database.read_text()), tree.resolve()):
            if not path.is_relative_to(source) or path.is_relative_to(tree):
                continue
            mine = ROOT / path.relative_to(source)
            args = [moved.sub(lambda m: here[m.group(0)], a) for a in command_of(entry)]
            commands.setdefault(mine, tuple(split_command(args, mine)[0]))
        return commands


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS") or len(os.sched_getaffinity(0))))
    parser.add_argument("--clang-tidy", default=os.environ.get("CLANG_TIDY", "clang-tidy"))
    parser.add_argument("--per-file", action="store_true", help="one run per source, no groups")
    parser.add_argument("--group-size", type=int, default=GROUP_SIZE)
    parser.add_argument("--only", metavar="REGEX", help="only sources whose path matches")
    parser.add_argument("--groups", action="store_true", help="list the groups, check nothing")
    parser.add_argument("--full", action="store_true",
                        help="check every source, also those remembered as clean")
    parser.add_argument("--since", metavar="REV", help="only what changed since REV (or reaches a change)")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    since = changed_since(args.since) if args.since and not args.full else None
    changed, before = None, None
    if since is not None:
        changed, cmake = since

    build = (ROOT / args.build).resolve() if not Path(args.build).is_absolute() else Path(args.build)
    database = build / "compile_commands.json"
    if not database.is_file():
        print(f"tidy-check: {database} not found; build first", file=sys.stderr)
        return 2
    if shutil.which(args.clang_tidy) is None:
        print(f"tidy-check: {args.clang_tidy} not found", file=sys.stderr)
        return 2

    runner = Runner(args, build)
    shutil.rmtree(runner.work, ignore_errors=True)
    runner.work.mkdir(parents=True)

    # Sources whose commands differ only in the targets' moc folders share groups;
    # a group's command names the moc folders of its members.
    only = re.compile(args.only) if args.only else None
    cache = CleanCache(args.clang_tidy, not args.full)
    if changed is not None and cmake:
        before = commands_at(args.since, build)
        if before is None:
            print(f"tidy-check: {args.since}'s tree could not be configured; every source is checked",
                  file=sys.stderr)
            changed = None
    commands = {}
    keys = {}
    remembered = 0
    for path, entry in source_files(database):
        if only and not only.search(str(path.relative_to(ROOT))):
            continue
        command, generated = split_command(command_of(entry), path)
        if changed is not None and not changed.intersection(cache.reached(path)) \
                and (before is None or before.get(path) == tuple(command)):
            continue
        keys[path] = cache.key(command + list(generated), path)
        if cache.is_clean(keys[path]):
            remembered += 1
            continue
        command = runner.without_gcc_pch(command)
        key = (entry["directory"], tuple(command))
        commands.setdefault(key, []).append((tuple(generated), path))
    jobs = []
    for (directory, command), members in sorted(commands.items()):
        members.sort()
        size = 1 if args.per_file else args.group_size
        for group in pack(members, size):
            jobs.append((directory, list(command), group))
    # Largest groups first, so that the last ones to finish are short.
    jobs.sort(key=lambda j: -len(j[2]))
    if args.groups:
        for _, _, group in jobs:
            print(" ".join(str(p.relative_to(ROOT)) for _, p in group))
        return 0

    start = time.monotonic()
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda j: runner.tidy_group(*j), jobs))
    seen = {}
    for job, diags in zip(jobs, results):
        for head, block in diags:
            seen.setdefault(head, block)
        if not diags:
            cache.remember(keys[p] for _, p in job[2])
    for block in seen.values():
        print(block)
    files = sum(len(j[2]) for j in jobs)
    scope = f", changed since {args.since} or reaching a change" if changed is not None else ""
    print(f"tidy-check: {files} files{scope} ({remembered} more remembered clean), {runner.runs} "
          f"clang-tidy runs ({runner.splits} groups split), {len(seen)} findings, "
          f"{time.monotonic() - start:.0f} s at -j{args.jobs}", file=sys.stderr)
    shutil.rmtree(runner.work, ignore_errors=True)
    return 1 if seen else 0


if __name__ == "__main__":
    sys.exit(main())
