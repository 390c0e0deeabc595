#!/usr/bin/python3
"""Drives the toolkit's demo window on a real X server with a window manager (run it
through tests/support/run-in-x11): pointer states, clicks, a caption drag, a press on the
border, double clicks on the caption and the border, then, with the window manager gone, a
drag again and Alt+F4, checked on screenshots that stay in OUTDIR for a look afterwards.

usage: x11_interaction.py DEMO OUTDIR
"""
import os
import queue
import subprocess
import sys
import threading
import time

from PIL import Image

demo, outdir = sys.argv[1], sys.argv[2]
os.makedirs(outdir, exist_ok=True)
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True, timeout=10).stdout.strip()


def settle(seconds=0.3):
    time.sleep(seconds)


def screenshot(name):
    path = os.path.join(outdir, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True, timeout=10)
    return Image.open(path).convert("RGB")


def near(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


lines = queue.Queue()
proc = subprocess.Popen([demo], stdout=subprocess.PIPE, text=True)
threading.Thread(target=lambda: [lines.put(l.strip()) for l in proc.stdout], daemon=True).start()
seen = []


def wait_line(text, timeout=5.0):
    end = time.time() + timeout
    while time.time() < end:
        try:
            line = lines.get(timeout=max(0.01, end - time.time()))
        except queue.Empty:
            break
        seen.append(line)
        if line == text:
            return True
    return False


def drain():
    while True:
        try:
            seen.append(lines.get_nowait())
        except queue.Empty:
            return


try:
    check(wait_line("shown"), "the window shows")
    wid = xdotool("search", "--sync", "--onlyvisible", "--class", "UIMainFrame").split()[0]
    wm_class = subprocess.run(["xprop", "-id", wid, "WM_CLASS"], capture_output=True,
                              text=True).stdout
    check('"UIMainFrame", "UIMainFrame"' in wm_class, "WM_CLASS is the class name")
    check(xdotool("getwindowname", wid) == "Sonvira", "the title is the window text")

    def geometry():
        out = xdotool("getwindowgeometry", "--shell", wid)
        values = dict(line.split("=") for line in out.splitlines())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    x, y, w, h = geometry()
    check((w, h) == (458, 358), "458 x 358, not the creation size (%d x %d)" % (w, h))
    check(abs(x - (1024 - 458) // 2) <= 2 and abs(y - (768 - 358) // 2) <= 2,
          "centred on the screen (%d,%d)" % (x, y))
    settle()
    start = screenshot("01-start")

    red = (0xD1, 0x5A, 0x5A)
    # closebtn: hot, then pushed, then released outside (no click).
    xdotool("mousemove", x + 448, y + 10)
    settle()
    hot = screenshot("02-closebtn-hot")
    check(near(hot.getpixel((x + 440, y + 10)), red, 2), "closebtn hot is red")
    check(not near(start.getpixel((x + 440, y + 10)), red, 20), "closebtn normal is not red")
    xdotool("mousedown", 1)
    settle()
    pushed = screenshot("03-closebtn-pushed")
    check(near(pushed.getpixel((x + 440, y + 10)), red, 2), "closebtn pushed is red")
    xdotool("mousemove", x + 300, y + 150)
    settle()
    xdotool("mouseup", 1)
    settle()
    drain()
    check(not any(l.startswith("notify click") for l in seen),
          "a press released elsewhere is no click")

    # minbtn: the hot frame lightens its square; the pushed one lightens it less.
    spot = (x + 420, y + 3)
    xdotool("mousemove", x + 428, y + 10)
    settle()
    min_hot = screenshot("04-minbtn-hot")
    xdotool("mousedown", 1)
    settle()
    min_pushed = screenshot("05-minbtn-pushed")
    xdotool("mousemove", x + 300, y + 150)
    settle()
    xdotool("mouseup", 1)
    settle()
    check(sum(min_hot.getpixel(spot)) > sum(start.getpixel(spot)) + 30, "minbtn hot is lighter")
    check(sum(start.getpixel(spot)) + 10 < sum(min_pushed.getpixel(spot)) <
          sum(min_hot.getpixel(spot)) - 10, "minbtn pushed has a look between normal and hot")

    # A click on the page button reaches Notify.
    xdotool("mousemove", x + 229, y + 126)
    settle(0.1)
    xdotool("click", 1)
    check(wait_line("notify click repairbtn"), "a click on repairbtn reaches Notify")

    # A press in closebtn's top rows is on the sizing border: no click, window stays.
    xdotool("mousemove", x + 448, y + 1)
    settle(0.1)
    xdotool("click", 1)
    settle()
    drain()
    check("notify click closebtn" not in seen and proc.poll() is None,
          "a press on the border doesn't click closebtn")
    x, y, w, h = geometry()

    # A drag on the caption (a label of the status page) moves the window.
    xdotool("mousemove", x + 100, y + 150)
    settle(0.1)
    xdotool("mousedown", 1)
    for step in range(1, 11):
        xdotool("mousemove", x + 100 + 6 * step, y + 150 + 4 * step)
        time.sleep(0.03)
    xdotool("mouseup", 1)
    settle()
    nx, ny, _, _ = geometry()
    screenshot("06-after-drag")
    check((nx - x, ny - y) == (60, 40), "the caption drag moved the window by (%d,%d)"
          % (nx - x, ny - y))
    x, y = nx, ny

    def click_reaches(name, px, py):
        xdotool("mousemove", px, py)
        settle(0.1)
        xdotool("click", 1)
        return wait_line("notify click " + name)

    # The press that began the drag took nothing from the next click.
    check(click_reaches("repairbtn", x + 229, y + 126), "after a drag a click still reaches Notify")

    def quick_clicks_leave_the_window(where, px, py):
        # Quick clicks, then the pointer wanders with no button held: nothing follows it.
        # (A window manager told to move on a press can miss a quick release and go on
        # moving until the next press, so an odd count is the telling one.)
        for count in (1, 2):
            before = geometry()
            drain()
            seen.clear()
            xdotool("mousemove", px, py)
            settle(0.1)
            xdotool("click", "--repeat", count, "--delay", 80, 1)
            for i in range(1, 6):
                xdotool("mousemove", px + 70 * i, py + 50 * i)
                time.sleep(0.05)
            settle()
            drain()
            after = geometry()
            check(after == before and not any(l.startswith("notify click") for l in seen),
                  "%d quick click(s) on the %s move, size and click nothing (%s, then %s)"
                  % (count, where, before, after))

    quick_clicks_leave_the_window("caption", x + 100, y + 150)
    quick_clicks_leave_the_window("border", x + 1, y + 150)

    # A flick: the button comes up just past the threshold, often before the window manager
    # has taken the pointer, which then never sees the release. The window may move with
    # the flick, or for a moment after it while the manager is told the move is over, but
    # it doesn't go on following the pointer.
    followed = []
    for hold in ("0.001", "0.002", "0.003") * 3:  # the race is narrow: a few lengths
        bx, by, _, _ = geometry()
        xdotool("mousemove", bx + 100, by + 150)
        settle(0.1)
        xdotool("mousedown", 1, "mousemove", bx + 106, by + 154, "sleep", hold, "mouseup", 1)
        for i in range(1, 6):
            xdotool("mousemove", bx + 100 + 70 * i, by + 150 + 50 * i)
            time.sleep(0.05)
            if i == 2:
                settle()
                mx, my, _, _ = geometry()
        settle()
        ax, ay, _, _ = geometry()
        followed.append((ax - mx, ay - my))
        if followed[-1] != (0, 0):
            xdotool("click", 1)  # ends the manager's move, for the next round
            settle()
    check(all(f == (0, 0) for f in followed),
          "after a flick the window stops following the pointer (later moves: %s)" % followed)
    x, y, _, _ = geometry()
    check(click_reaches("repairbtn", x + 229, y + 126), "and the window takes clicks again")

    def caption_drag(dx, dy):
        x, y, _, _ = geometry()
        xdotool("mousemove", x + 100, y + 150)
        settle(0.1)
        xdotool("mousedown", 1)
        for step in range(1, 11):
            xdotool("mousemove", x + 100 + dx * step // 10, y + 150 + dy * step // 10)
            time.sleep(0.03)
        xdotool("mouseup", 1)
        settle()
        nx, ny, _, _ = geometry()
        return nx - x, ny - y

    # Without a window manager the window follows the pointer itself, and a double click
    # on the caption still moves nothing.
    def xprop(*args):
        return subprocess.run(["xprop", *args], capture_output=True, text=True)

    manager = xprop("-root", "_NET_SUPPORTING_WM_CHECK").stdout.split()[-1]
    subprocess.run(["openbox", "--exit"], check=True, timeout=10)
    end = time.time() + 5
    while time.time() < end and xprop("-id", manager).returncode == 0:
        time.sleep(0.05)
    check(xprop("-id", manager).returncode != 0, "the window manager has gone")
    settle()
    moved = caption_drag(-80, 50)
    check(moved == (-80, 50), "without a window manager the drag moved the window by %s"
          % (moved,))
    x, y, _, _ = geometry()
    quick_clicks_leave_the_window("caption, without a window manager,", x + 100, y + 150)

    # Alt+F4 closes the window and ends the loop (with no window manager to do it).
    xdotool("windowfocus", "--sync", wid)
    xdotool("key", "alt+F4")
    check(wait_line("destroy"), "Alt+F4 destroys the window")
    try:
        code = proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        code = None
    check(code == 0, "the loop ended and the program exited 0 (%s)" % code)
finally:
    if proc.poll() is None:
        proc.kill()
        proc.wait()

print("screenshots in", outdir)
sys.exit(1 if failures else 0)
