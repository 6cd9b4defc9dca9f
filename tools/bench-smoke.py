#!/usr/bin/env python3
"""Runs a benchmark once at its smallest size, so that a test run shows it builds, runs
and ends by itself.

Usage: bench-smoke.py BENCH_EXECUTABLE [ARGS...]

Of every benchmark family (the name before the first "/") it runs the instance with
the smallest arguments, for as few iterations as the benchmark allows. A benchmark
that fails, is skipped with an error, does not run or does not end within --timeout
seconds fails. The limits a benchmark keeps (a stall, a parse time, a ratio) are printed, not
judged: the run sets ORVANE_BENCH_ONCE (see benchsupport::keepLimit), under which some roads
take a smaller input than their names give (benchsupport::sized).
An executable that is not a Google Benchmark (no benchmark list) runs with ARGS.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile


def smallest(names):
    """The instance with the smallest numeric arguments of each family, in list order."""
    best = {}
    order = []
    for name in names:
        family, _, rest = name.partition("/")
        size = tuple(int(p) for p in rest.split("/") if p.isdigit())
        if family not in best:
            order.append(family)
            best[family] = (size, name)
        elif size < best[family][0]:
            best[family] = (size, name)
    return [best[f][1] for f in order]


def ere_escape(text):
    """text as a POSIX extended regular expression that matches it alone (the benchmark filter's kind)."""
    return "".join("\\" + c if c in ".[]()*+?{}|^$\\" else c for c in text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--timeout", type=float, default=540)
    parser.add_argument("args", nargs="*")
    a = parser.parse_args()
    os.environ["ORVANE_BENCH_ONCE"] = "1"
    listing = subprocess.run([a.bench, "--benchmark_list_tests=true"], capture_output=True, text=True,
                             timeout=a.timeout)
    # The benchmarks' names; a summary heading that a benchmark prints after its list is no name.
    names = [line.strip() for line in listing.stdout.splitlines()
             if line.strip() and not any(c.isspace() for c in line.strip())]
    if listing.returncode != 0 or not names:
        print(f"bench-smoke: {a.bench} lists no benchmarks; run with {a.args}", flush=True)
        return subprocess.run([a.bench] + a.args, timeout=a.timeout).returncode
    chosen = smallest(names)
    print("bench-smoke: " + ", ".join(chosen), flush=True)
    print("bench-smoke: some roads take a smaller input here than their names give"
          " (benchsupport::sized); the figures are no measure", flush=True)
    pattern = "^(" + "|".join(ere_escape(n) for n in chosen) + ")$"
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "results.json")
        run = subprocess.run([a.bench, "--benchmark_filter=" + pattern, "--benchmark_min_time=0.000001",
                              "--benchmark_out=" + report, "--benchmark_out_format=json"],
                             capture_output=True, text=True, timeout=a.timeout)
        sys.stdout.write(run.stdout)
        sys.stderr.write(run.stderr)
        if run.returncode != 0:
            print(f"bench-smoke: {a.bench} ended with {run.returncode}")
            return 1
        try:
            with open(report, encoding="utf-8") as f:
                results = json.load(f).get("benchmarks", [])
        except (OSError, ValueError) as e:
            print(f"bench-smoke: {a.bench} wrote no results ({e})")
            return 1
    # Every chosen benchmark ran, and none failed.
    ran = {r.get("run_name", r.get("name")) for r in results} | {r.get("name") for r in results}
    missing = [n for n in chosen if n not in ran]
    if missing:
        print(f"bench-smoke: these benchmarks of {a.bench} did not run: {', '.join(missing)}")
        return 1
    failed = [r.get("name") for r in results if r.get("error_occurred")]
    if failed or "ERROR OCCURRED" in run.stdout or "ERROR OCCURRED" in run.stderr:
        print(f"bench-smoke: a benchmark of {a.bench} failed: {', '.join(n for n in failed if n)}")
        return 1
    return 0

if __name__ == "__main__":
    try:
        sys.exit(main())
    except subprocess.TimeoutExpired as e:
        print(f"bench-smoke: {e.cmd[0]} did not end within {e.timeout:.0f} s")
        sys.exit(1)
