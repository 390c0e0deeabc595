#!/usr/bin/python3
"""Window benchmark under Wine: Sonvira.exe's start to its first frame beside the floor (a
minimal Win32 program showing one PNG the way the toolkit's Win32 driver does), in one run
on one X server (start it through tests/support/run-in-x11) and one Wine prefix; and the
stripped size of Sonvira.exe. Prints the figures of each and the ratios to the floor.

Neither program reports anything: a start ends when the screen's centre, where both windows
are centred, shows the colour that program's finished window has there.

usage: run_bench.py FLOOR PICTURE SONVIRA --strip STRIP [--runs N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import ImageGrab

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e-windows"))
from wine_prefix import Prefix, missing_tools  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("floor")
parser.add_argument("picture")
parser.add_argument("sonvira")
parser.add_argument("--strip", required=True)
parser.add_argument("--runs", type=int, default=15)
args = parser.parse_args()
missing = missing_tools()
if missing:
    raise SystemExit("window benchmark: " + missing)


def centre_colour():
    screen = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB")
    return screen.getpixel((screen.width // 2, screen.height // 2))


def launch(prefix, command):
    return subprocess.Popen(["wine"] + command, env=prefix.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def start(prefix, command, finished, timeout=60.0):
    """Starts a program; returns it and the seconds until the centre shows `finished`."""
    began = time.perf_counter()
    proc = launch(prefix, command)
    while time.perf_counter() - began < timeout:
        if centre_colour() == finished:
            return proc, time.perf_counter() - began
        time.sleep(0.002)
    proc.kill()
    raise SystemExit("%s showed nothing in %.0f s" % (command[0], timeout))


def finished_colour(prefix, command, empty, settle=3.0):
    """Starts a program untimed and returns it and what the centre shows once it has
    settled."""
    proc = launch(prefix, command)
    deadline = time.monotonic() + 60
    while centre_colour() == empty and time.monotonic() < deadline:
        time.sleep(0.05)
    time.sleep(settle)
    return proc, centre_colour()


def stop(proc, empty):
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    deadline = time.monotonic() + 10
    while centre_colour() != empty and time.monotonic() < deadline:
        time.sleep(0.01)


def stripped_size(path):
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "stripped.exe")
        shutil.copy(path, copy)
        subprocess.run([args.strip, copy], check=True)
        return os.path.getsize(copy)


prefix = Prefix()
try:
    picture = prefix.windows_path(args.picture)
    programs = {"floor": [args.floor, picture], "Sonvira.exe": [args.sonvira]}
    empty = centre_colour()
    # A first start of each, untimed: it warms the caches and tells each finished colour.
    finished = {}
    for name, command in programs.items():
        proc, finished[name] = finished_colour(prefix, command, empty)
        stop(proc, empty)
    # Interleaved, so that drift on a shared machine hits both alike.
    starts = {name: [] for name in programs}
    for _ in range(args.runs):
        for name, command in programs.items():
            proc, elapsed = start(prefix, command, finished[name])
            starts[name].append(elapsed)
            stop(proc, empty)
finally:
    prefix.close()

floor_ms = statistics.median(starts["floor"]) * 1000
sonvira_ms = statistics.median(starts["Sonvira.exe"]) * 1000
print("window benchmark under Wine: %d starts each (median, first frame)" % args.runs)
print("  floor        %8.1f ms" % floor_ms)
print("  Sonvira.exe  %8.1f ms   %.2fx the floor" % (sonvira_ms, sonvira_ms / floor_ms))
print("stripped size: Sonvira.exe %.2f MB (%d bytes), floor %.2f MB" %
      (stripped_size(args.sonvira) / 1e6, stripped_size(args.sonvira),
       stripped_size(args.floor) / 1e6))
