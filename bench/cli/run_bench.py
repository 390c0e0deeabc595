#!/usr/bin/python3
"""Command-line repair benchmark: `sonvira repair` on a fresh prefix beside Info-ZIP's
`unzip -o -q` of the same payload archive into an empty folder, alternating in one run.
Prints the median wall time of each (process start included) and Sonvira's ratio to unzip.

usage: run_bench.py SONVIRA PAYLOAD_ZIP [--runs N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

parser = argparse.ArgumentParser()
parser.add_argument("sonvira")
parser.add_argument("payload")
parser.add_argument("--runs", type=int, default=31)
args = parser.parse_args()


def measure(command, env):
    """Wall seconds of one run, which must succeed."""
    began = time.perf_counter()
    code = subprocess.call(command, env=env, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - began
    if code != 0:
        raise SystemExit("%s failed" % " ".join(command))
    return elapsed


def fresh_prefix(root):
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "drive_c/users/Public"))
    os.makedirs(os.path.join(root, "drive_c/users/bench/AppData/Local"))
    return root


work = tempfile.mkdtemp(prefix="sonvira-bench-cli-")
env = dict(os.environ, HOME=work, USER="bench")
env.pop("DISPLAY", None)
results = {"sonvira repair": [], "unzip -o -q": []}
try:
    for _ in range(args.runs):
        # Alternate, so that a busy moment of the shared machine weighs on both.
        prefix = fresh_prefix(os.path.join(work, "prefix"))
        results["sonvira repair"].append(
            measure([args.sonvira, "repair", "--prefix", prefix], env))
        target = os.path.join(work, "unzipped")
        shutil.rmtree(target, ignore_errors=True)
        os.mkdir(target)
        results["unzip -o -q"].append(
            measure(["unzip", "-o", "-q", args.payload, "-d", target], env))
finally:
    shutil.rmtree(work, ignore_errors=True)

medians = {name: statistics.median(runs) for name, runs in results.items()}
for name, seconds in medians.items():
    print("%-16s %8.2f ms  (median of %d)" % (name, seconds * 1000, len(results[name])))
print("ratio: sonvira repair takes %.2fx unzip's time"
      % (medians["sonvira repair"] / medians["unzip -o -q"]))
