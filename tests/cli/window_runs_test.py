#!/usr/bin/python3
"""A repair and a restore from the command line leave the decoder folder as the window's
runs do: the same entries, bytes, times and modes. The window is started on its prefix with
--prefix and driven with xdotool; run this under tests/support/run-in-x11.

    window_runs_test.py --exe build/app/sonvira
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

STATUS_BUTTON = (229, 126)  # repair on the "not found" page, restore on the "complete" one
CLOSE_BUTTON = (447, 10)
LOGIN = "tester"


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True, timeout=30).stdout


def make_prefix(parent, name):
    root = os.path.join(parent, name)
    for sub in ["users/Public", "users/%s/AppData/Local" % LOGIN]:
        os.makedirs(os.path.join(root, "drive_c", sub))
    return root


def codecs(prefix):
    return os.path.join(prefix, "drive_c/users/Public/rurez")


def last_update(prefix):
    path = os.path.join(prefix, "drive_c/users/%s/AppData/Local/sonvira/config" % LOGIN)
    try:
        with open(path, encoding="latin-1") as f:
            return next((l for l in f if l.startswith("LastUpdate=")), None)
    except OSError:
        return None


def tree(folder):
    """Every entry below folder with its mode, and for a file its time and bytes."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    out[os.path.relpath(path, folder)] = (st.st_mode, int(st.st_mtime), f.read())
            else:
                # A folder's time is when its last file was written, which a paced run
                # makes later; its mode counts.
                out[os.path.relpath(path, folder)] = (st.st_mode,)
    return out


def window_run(exe, env, prefix, done):
    """Starts the window on prefix, clicks the status button and waits for done()."""
    proc = subprocess.Popen([exe, "--prefix", prefix], env=env)
    window = xdotool("search", "--sync", "--onlyvisible", "--class", "UIMainFrame").split()[-1]
    time.sleep(0.5)  # first frame
    xdotool("mousemove", "--window", window, *STATUS_BUTTON, "click", "1")
    deadline = time.monotonic() + 60  # 14 items at 560 ms each, on a loaded machine
    while time.monotonic() < deadline and not done():
        time.sleep(0.2)
    finished = done()
    time.sleep(1)  # the run's end reaches the window
    xdotool("mousemove", "--window", window, *CLOSE_BUTTON, "click", "1")
    code = proc.wait(timeout=20)
    return finished and code == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    exe = os.path.abspath(parser.parse_args().exe)
    work = tempfile.mkdtemp(prefix="sonvira-window-runs-")
    failures = []
    try:
        env = {k: v for k, v in os.environ.items() if k not in ("WINEPREFIX", "SDL_VIDEODRIVER")}
        env.update(HOME=work, USER=LOGIN)
        by_window, by_command = make_prefix(work, "window"), make_prefix(work, "command")

        if not window_run(exe, env, by_window, lambda: last_update(by_window) is not None):
            failures.append("the window's repair did not finish")
        subprocess.run([exe, "repair", "--prefix", by_command], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        repaired = tree(codecs(by_command))
        if len(repaired) != 14 or tree(codecs(by_window)) != repaired:
            failures.append("a repair from the command line left other files than the window's")
        if last_update(by_command) is None:
            failures.append("the command line's repair recorded no LastUpdate")

        # Something of the user's and a folder kept by design, in both.
        for prefix in (by_window, by_command):
            with open(os.path.join(codecs(prefix), "notes.txt"), "w") as f:
                f.write("mine")
            os.mkdir(os.path.join(codecs(prefix), ".keep"))
        if not window_run(exe, env, by_window,
                          lambda: os.listdir(codecs(by_window)) == [".keep"]):
            failures.append("the window's restore did not finish")
        subprocess.run([exe, "restore", "--prefix", by_command], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        if tree(codecs(by_window)) != tree(codecs(by_command)):
            failures.append("a restore from the command line left other files than the window's")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else "%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
