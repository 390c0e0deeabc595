#!/usr/bin/python3
"""Window benchmark: the toolkit's window beside the floor (a minimal SDL2 program showing
one PNG with the same renderer), in one run on one X server (start it through
tests/support/run-in-x11). Prints the figures of each and the toolkit's ratios to the floor.

usage: run_bench.py FLOOR PICTURE TOOLKIT [--runs N] [--idle SECONDS]
"""
import argparse
import os
import signal
import statistics
import subprocess
import time

parser = argparse.ArgumentParser()
parser.add_argument("floor")
parser.add_argument("picture")
parser.add_argument("toolkit")
parser.add_argument("--runs", type=int, default=7)
parser.add_argument("--idle", type=float, default=10.0)
args = parser.parse_args()
TICK = os.sysconf("SC_CLK_TCK")

PROGRAMS = {
    "floor": [args.floor, args.picture],
    "still page": [args.toolkit, "0"],
    "animation page": [args.toolkit, "4"],
}


def start(command):
    """Starts a program; returns it and the seconds until it reported its first frame."""
    began = time.perf_counter()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
    line = proc.stdout.readline().strip()
    elapsed = time.perf_counter() - began
    if line != "first-frame":
        proc.kill()
        raise SystemExit("%s did not show a frame" % command[0])
    return proc, elapsed


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime + stime


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


# Start-up, one program at a time, interleaved so that drift on a shared machine hits all.
starts = {name: [] for name in PROGRAMS}
for _ in range(args.runs):
    for name, command in PROGRAMS.items():
        proc, elapsed = start(command)
        starts[name].append(elapsed)
        stop(proc)

# Idle: all three at once, left alone for the same seconds after settling.
running = {name: start(command)[0] for name, command in PROGRAMS.items()}
time.sleep(1.0)
before = {name: cpu_seconds(p.pid) for name, p in running.items()}
time.sleep(args.idle)
after = {name: cpu_seconds(p.pid) for name, p in running.items()}
peaks = {name: peak_kib(p.pid) for name, p in running.items()}
for p in running.values():
    stop(p)

figures = {}
for name in PROGRAMS:
    figures[name] = {
        "start_ms": statistics.median(starts[name]) * 1000,
        "peak_mib": peaks[name] / 1024,
        "cpu_pct": (after[name] - before[name]) / args.idle * 100,
    }

print("window benchmark: %d start-ups each (median), %.0f s idle" % (args.runs, args.idle))
print("%-16s %14s %12s %16s" % ("", "first frame ms", "peak MiB", "idle CPU % core"))
for name, f in figures.items():
    print("%-16s %14.1f %12.1f %16.2f" % (name, f["start_ms"], f["peak_mib"], f["cpu_pct"]))
floor = figures["floor"]
print("ratios to the floor:")
for name in ("still page", "animation page"):
    f = figures[name]
    print("  %-14s start %.2fx   peak memory %.2fx   idle CPU %.2f %% of a core (floor %.2f %%)"
          % (name, f["start_ms"] / floor["start_ms"], f["peak_mib"] / floor["peak_mib"],
             f["cpu_pct"], floor["cpu_pct"]))
