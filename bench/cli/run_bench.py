#!/usr/bin/python3
"""The commands as processes beside their peers, alternating in one run (process start
included in every figure), medians:

- start: `sonvira --version` beside `/bin/true`;
- status: `sonvira status` on a complete decoder folder beside the floor, the twelve files
  read and summed with crc32 by a plain C program, as a process of its own and in-process;
- repair: `sonvira repair` on a fresh prefix beside Info-ZIP's `unzip -o -q` of the same
  payload archive into an empty folder.

Everything lies below TMPDIR (default /dev/shm, where the file system costs least).

usage: run_bench.py SONVIRA PAYLOAD_ZIP DETECTION_FLOOR [--runs N]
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
parser.add_argument("floor")
parser.add_argument("--runs", type=int, default=41)
args = parser.parse_args()


def measure(command, env, expect=0):
    """Wall seconds of one run, which must end with `expect`."""
    began = time.perf_counter()
    code = subprocess.call(command, env=env, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - began
    if code != expect:
        raise SystemExit("%s ended with %d" % (" ".join(command), code))
    return elapsed


def fresh_prefix(root):
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "drive_c/users/Public"))
    os.makedirs(os.path.join(root, "drive_c/users/bench/AppData/Local"))
    return root


def report(title, results, peer):
    medians = {name: statistics.median(runs) for name, runs in results.items()}
    print(title)
    for name, seconds in medians.items():
        runs = sorted(results[name])
        quarter = len(runs) // 4
        print("  %-24s %7.2f ms  (median of %d; middle half %.2f to %.2f)"
              % (name, seconds * 1000, len(runs), runs[quarter] * 1000,
                 runs[-1 - quarter] * 1000))
    for name, seconds in medians.items():
        if name != peer:
            print("  %s / %s = %.2f" % (name, peer, seconds / medians[peer]))
    return medians


base = os.environ.get("TMPDIR") or ("/dev/shm" if os.path.isdir("/dev/shm") else None)
work = tempfile.mkdtemp(prefix="sonvira-bench-cli-", dir=base)
env = dict(os.environ, HOME=work, USER="bench")
env.pop("DISPLAY", None)
env.pop("WAYLAND_DISPLAY", None)
print("below %s" % work)
try:
    # Alternate, so that a busy moment of the shared machine weighs on both sides.
    start = {"sonvira --version": [], "/bin/true": []}
    for _ in range(args.runs):
        start["sonvira --version"].append(measure([args.sonvira, "--version"], env))
        start["/bin/true"].append(measure(["/bin/true"], env))

    repair = {"sonvira repair": [], "unzip -o -q": []}
    prefix = os.path.join(work, "prefix")
    for _ in range(args.runs):
        fresh_prefix(prefix)
        repair["sonvira repair"].append(
            measure([args.sonvira, "repair", "--prefix", prefix], env))
        target = os.path.join(work, "unzipped")
        shutil.rmtree(target, ignore_errors=True)
        os.mkdir(target)
        repair["unzip -o -q"].append(
            measure(["unzip", "-o", "-q", args.payload, "-d", target], env))

    # The last repair left a complete folder.
    codecs = os.path.join(prefix, "drive_c/users/Public/rurez")
    files = sorted(os.path.join(root, name) for root, _, names in os.walk(codecs)
                   for name in names)
    status = {"sonvira status": [], "floor as a process": []}
    for _ in range(args.runs):
        status["sonvira status"].append(
            measure([args.sonvira, "status", "--prefix", prefix], env))
        status["floor as a process"].append(measure([args.floor] + files, env))
    in_process = float(subprocess.check_output([args.floor, "--rounds", "200"] + files))
finally:
    shutil.rmtree(work, ignore_errors=True)

report("start", start, "/bin/true")
report("repair", repair, "unzip -o -q")
medians = report("status (%d files)" % len(files), status, "floor as a process")
print("  the floor in-process: %.2f ms a pass (median of 200)" % in_process)
print("  sonvira status / the floor in-process = %.2f"
      % (medians["sonvira status"] * 1000 / in_process))
