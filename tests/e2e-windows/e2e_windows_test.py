#!/usr/bin/python3
"""Sonvira.exe as a Windows user meets it, under Wine: started in an X server (run it under
tests/support/run-in-x11) on a throw-away 32-bit prefix, driven with xdotool at the places
of the window's skin, watched through screenshots and through the files it leaves in the
prefix. Screenshots are told apart by comparing them with off-screen renders of the same
window made by the Win32 driver's own render under the same Wine (sonvira_e2e_render_windows).

The places, the payload's entries and the comparisons are the Linux end-to-end test's
(tests/e2e/e2e_test.py), which this test imports."""

import argparse
import os
import shutil
import subprocess
import sys
import time

from PIL import Image, ImageChops, ImageGrab

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_test as e2e  # noqa: E402
from wine_prefix import Prefix, missing_tools  # noqa: E402
from e2e_test import (AWAY, CLOSE_BUTTON, ENTRIES, FAILING_SETUPS,  # noqa: E402
                      REPAIR_PREFIX, RESTORE_NAMES, RESTORE_PREFIX, STATUS_BUTTON, WINDOW,
                      check, codec_folder, matches, set_up_failing, xdotool)

# A point of the caption band: the status page's left placeholder, which drags the window.
CAPTION_POINT = (60, 150)
DRAG_BY = (-120, -80)
MIN_BUTTON = (428, 10)  # inside minbtn, clear of the sizing border
# The footer's three site links and the pages they open (after http:// and the site's host).
SITE_LINKS = [((34, 346), "/help/?software"), ((229, 346), "/?software"),
              ((424, 346), "/support/?software")]


def stand_in_browser(folder):
    """A browser that records each address it is asked to open; (program, record)."""
    program, record = os.path.join(folder, "browser"), os.path.join(folder, "opened.txt")
    with open(program, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\n" % record)
    os.chmod(program, 0o755)
    return program, record


def opened_lines(record, count, timeout=20.0):
    """The record's lines once it holds `count` of them (or what it holds at the timeout)."""
    deadline = time.monotonic() + timeout
    lines = []
    while time.monotonic() < deadline:
        if os.path.exists(record):
            with open(record) as f:
                lines = f.read().splitlines()
            if len(lines) >= count:
                break
        time.sleep(0.1)
    return lines


def wait_for_state(session, state, timeout=10.0):
    """Waits until the window manager's WM_STATE of the window is `state` (Normal, Iconic)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xprop", "-id", session.window, "WM_STATE"], capture_output=True,
                             text=True).stdout
        if "window state: " + state in out:
            return True
        time.sleep(0.1)
    return False


def grab():
    return ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB")


def bright(pixel, at_least=200):
    return min(pixel) >= at_least


def look_and_feel(s, factor, out, tag):
    """What a user sees at a factor: the window's size, hover from the background (the first
    move onto a control counts), the status circle's tooltip clear of the line below it,
    Tab to the circle with its round ring, Shift+Tab back, and a click at a control's place.
    Ends the session."""
    px = lambda v: int(round(v * factor))  # noqa: E731
    mid = lambda v: px(v + 0.5)  # noqa: E731
    check(s.size == (px(458), px(358)),
          "at factor %s the window is %dx%d, not %dx%d" % (factor, *s.size, px(458), px(358)))
    x0, y0 = s.origin
    screen = lambda p: (x0 + mid(p[0]), y0 + mid(p[1]))  # noqa: E731
    # From the background onto the close button: hot (red) at once.
    xdotool("mousemove", *screen(CAPTION_POINT))
    time.sleep(0.5)
    xdotool("mousemove", *screen(CLOSE_BUTTON))
    time.sleep(0.4)
    hot = grab().getpixel((x0 + px(455), y0 + px(17)))
    check(abs(hot[0] - 0xD1) <= 8 and abs(hot[1] - 0x5A) <= 8,
          "at factor %s the close button is not hot after the first move from the background "
          "(%s)" % (factor, hot))
    # From the background onto the circle: its tooltip shows after a rest, not over the line.
    xdotool("mousemove", *screen(CAPTION_POINT))
    time.sleep(0.6)
    before = grab()
    xdotool("mousemove", *screen(STATUS_BUTTON))
    time.sleep(1.5)
    after = grab()
    after.save(os.path.join(out, "%s-tooltip.png" % tag))
    box = ImageChops.difference(before, after).getbbox()
    line = (x0 + px(129), y0 + px(220), x0 + px(329), y0 + px(250))
    check(box is not None, "at factor %s the status circle shows no tooltip" % factor)
    if box:
        covers = box[0] < line[2] and line[0] < box[2] and box[1] < line[3] and line[1] < box[3]
        check(not covers, "at factor %s the circle's tooltip %s covers its line %s" %
              (factor, box, line))
    xdotool("mousemove", AWAY[0], AWAY[1])
    time.sleep(0.3)
    # Tab three times: the ring round the circle, clear of its corners; Shift+Tab: closebtn.
    xdotool("windowactivate", "--sync", s.window)
    for _ in range(3):
        xdotool("key", "Tab")
    time.sleep(0.5)
    ring = grab()
    ring.crop((x0, y0, x0 + s.size[0], y0 + s.size[1])).save(
        os.path.join(out, "%s-focus.png" % tag))
    top = [ring.getpixel((x0 + mid(229), y0 + y)) for y in range(px(60), px(64))]
    check(sum(bright(p) for p in top) >= 2,
          "at factor %s no ring shows round the status circle: %s" % (factor, top))
    check(not bright(ring.getpixel((x0 + px(166), y0 + px(63)))),
          "at factor %s the ring is not round" % factor)
    xdotool("key", "shift+Tab")
    time.sleep(0.5)
    back = grab()
    check(not bright(back.getpixel((x0 + mid(229), y0 + px(62)))),
          "at factor %s Shift+Tab left the ring on the circle" % factor)
    # The close button at its place times the factor ends the program.
    s.click((mid(CLOSE_BUTTON[0]), mid(CLOSE_BUTTON[1])))
    check(s.wait_exit(20) == 0, "closebtn at factor %s did not end the program with 0" % factor)


def text_in_locale(exe, refs, lang, out, log):
    """A prefix of another language, without a stand-in for the layout's face: the window
    draws its Chinese as in the Chinese prefix (no boxes), and no dark frame round it."""
    prefix = Prefix(lang)
    try:
        # A white desktop: a shadow that can't be blended would show as a dark frame on it.
        white = os.path.join(out, "white.png")
        Image.new("RGB", (16, 16), (255, 255, 255)).save(white)
        # ImageMagick keeps serving the root's picture until it is ended.
        backdrop = subprocess.Popen(["display", "-window", "root", white],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        s = Session(exe, prefix, log)
        image = s.shot()
        image.save(os.path.join(out, "07-%s.png" % lang))
        x0, y0 = s.origin
        w, h = s.size
        screen = grab()
        around = [screen.getpixel(p) for p in ((x0 - 2, y0 + 100), (x0 + 200, y0 - 2),
                                                (x0 + w + 1, y0 + 100), (x0 + 200, y0 + h + 1))]
        check(bright(screen.getpixel((2, 2)), 240), "the white desktop didn't show")
        check(all(bright(p, 240) for p in around),
              "a dark frame round the window without a compositing manager: %s" % around)
        backdrop.terminate()
        backdrop.wait(timeout=10)
        for region, what in ((WINDOW, "the window"), ((0, 0, 458, 30), "the title"),
                             ((0, 328, 458, 358), "the links")):
            d = e2e.difference(image.crop(region), refs["start"].crop(region))
            print("%s in %s: difference %.2f" % (what, lang, d), flush=True)
            check(d <= 1.0, "in %s %s is not drawn as in the Chinese prefix (difference %.2f)" %
                  (lang, what, d))
        s.click(CLOSE_BUTTON)
        check(s.wait_exit(20) == 0, "closebtn in %s did not end the program with 0" % lang)
    finally:
        prefix.close()


# Skipped (ctest's SKIP_RETURN_CODE) without Wine or the locale for code page 936.
SKIP = 77
# The Linux test's repairs that can't do their work, those that exist on Windows: there
# drive C: is the system's, so it is never missing nor another user's.
FAILING = [f for f in FAILING_SETUPS if f[0] in ("rurez-file", "rpl-file")]


class Session(e2e.Session):
    """One start of Sonvira.exe, up to its end."""

    def __init__(self, exe, prefix, log):
        self.process = subprocess.Popen(["wine", exe], env=prefix.env, stdout=log, stderr=log)
        ids = xdotool("search", "--sync", "--onlyvisible", "--name", "^Sonvira$",
                      timeout=120).split()
        self.window = ids[-1]
        time.sleep(1.0)  # first frame
        self.locate()

    def locate(self):
        geometry = dict(line.split("=", 1) for line in
                        xdotool("getwindowgeometry", "--shell", self.window).split())
        self.origin = (int(geometry["X"]), int(geometry["Y"]))
        self.size = (int(geometry["WIDTH"]), int(geometry["HEIGHT"]))

    def drag(self, point, by, steps=10):
        """Presses the left button at `point` (window coordinates), moves by `by` in small
        steps and releases, as a hand does."""
        x, y = self.origin[0] + point[0], self.origin[1] + point[1]
        xdotool("mousemove", x, y)
        time.sleep(0.2)
        xdotool("mousedown", "1")
        time.sleep(0.3)
        for i in range(1, steps + 1):
            xdotool("mousemove", x + by[0] * i // steps, y + by[1] * i // steps)
            time.sleep(0.05)
        time.sleep(0.3)
        xdotool("mouseup", "1")
        time.sleep(0.5)
        xdotool("mousemove", AWAY[0], AWAY[1])


def render_references(render_exe, prefix, folder):
    states = [("start", 3, 0, ""), ("restart", 1, 0, ""),
              ("repair-ready", 4, 1, ""), ("repair-done", 5, 2, ""),
              ("restore-ready", 6, 3, ""), ("restore-done", 7, 4, "")]
    states += [("repair-%d" % i, 4, 1, REPAIR_PREFIX + n) for i, n in enumerate(ENTRIES)]
    states += [("restore-%d" % i, 6, 3, RESTORE_PREFIX + n) for i, n in enumerate(RESTORE_NAMES)]
    states += [("fail-" + key, page, 1, line) for key, _, page, line in FAILING]
    # Last: the day count it sets stays for the states after it.
    states += [("restart-days-1", 1, 0, "1")]
    text = "".join("%s %d %d %s\n" % s for s in states)
    # Its window stays hidden, but Wine makes windows only where it has a display.
    subprocess.run(["wine", render_exe, prefix.windows_path(folder)], input=text.encode(),
                   env=prefix.env, check=True, timeout=120)
    return {s[0]: Image.open(os.path.join(folder, s[0] + ".ppm")).convert("RGB") for s in states}


def failing_runs(exe, prefix, refs, out, log):
    for key, what, page, _ in FAILING:
        set_up_failing(key, prefix.path)
        e2e.failed_repair(Session(exe, prefix, log), refs, key, what, page, prefix.path,
                          os.path.join(out, "00-fail-%s.png" % key))
        folder = codec_folder(prefix.path)
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        elif os.path.lexists(folder):
            os.remove(folder)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--entries", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    e2e.load_entries(args.entries)
    missing = missing_tools()
    if missing:
        print("SKIP:", missing)
        return SKIP

    out = args.out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, "references"))
    prefix = Prefix()
    log = open(os.path.join(out, "program.log"), "w")
    try:
        # Rendered on the fresh prefix: no decoder folder, no repair recorded.
        refs = render_references(args.render, prefix, os.path.join(out, "references"))

        # 0. Repairs that can't do their work end on the page detection gives, with the line
        # that names the failure, and record no repair; the prefix is fresh again after each.
        failing_runs(args.exe, prefix, refs, out, log)

        # 1. First start: page 3 (no decoder folder), day count 0, at the layout's size.
        s = Session(args.exe, prefix, log)
        e2e.first_start(s, refs, out, "01-start.png")

        # 2. Repair from the status button: the names go by in the label, then done; twelve
        # files and LastUpdate in the prefix.
        t0 = int(time.time())
        s.click(STATUS_BUTTON)
        _, stamp = e2e.watch_repair(s, refs, prefix.path, t0, out, "02-repaired.png",
                                    limit=40.0)

        # 3. The close button ends the program with 0.
        s.click(CLOSE_BUTTON)
        check(s.wait_exit(20) == 0, "closebtn did not end the program with exit code 0")

        # 4. Second start: found and complete, repaired today.
        s = Session(args.exe, prefix, log)
        e2e.second_start(s, refs, out, "03-restart.png")

        # 4b. The site links open their pages through Wine's browser launcher, here a
        # stand-in that records each address; the window stays as it was.
        browser, record = stand_in_browser(prefix.root)
        prefix.set_browser(browser)
        for i, (point, page) in enumerate(SITE_LINKS):
            s.click(point)
            lines = opened_lines(record, i + 1)
            check(len(lines) == i + 1 and lines[i].startswith("http://") and
                  lines[i].endswith(page) and lines[i][7:-len(page)] != "",
                  "link %d opened %s, not http://<site>%s" % (i + 1, lines, page))
        s.locate()
        ok, d = matches(s.shot(), refs, "restart", WINDOW)
        check(ok, "after the links the window does not show page 1 (difference %.2f)" % d)

        # 5. A drag on the caption band moves the window by as much as the pointer went,
        # and it shows the same afterwards.
        before = s.origin
        s.drag(CAPTION_POINT, DRAG_BY)
        s.locate()
        moved = (s.origin[0] - before[0], s.origin[1] - before[1])
        check(abs(moved[0] - DRAG_BY[0]) <= 2 and abs(moved[1] - DRAG_BY[1]) <= 2,
              "a drag by %s moved the window by %s" % (DRAG_BY, moved))
        image = s.shot()
        image.save(os.path.join(out, "04-dragged.png"))
        ok, d = matches(image, refs, "restart", WINDOW)
        check(ok, "after the drag the window does not show page 1 (difference %.2f)" % d)

        # 6. minbtn minimises the window to its task bar button; activated again it comes
        # back as it was.
        s.click(MIN_BUTTON)
        check(wait_for_state(s, "Iconic"), "minbtn did not minimise the window")
        xdotool("windowactivate", "--sync", s.window)
        check(wait_for_state(s, "Normal"), "the minimised window did not come back")
        time.sleep(0.5)
        s.locate()
        ok, d = matches(s.shot(), refs, "restart", WINDOW)
        check(ok, "after minimising the window does not show page 1 (difference %.2f)" % d)

        # 7. Restore: the names go by, then done; the folder stays, empty.
        s.click(STATUS_BUTTON)
        e2e.watch_restore(s, refs, prefix.path, stamp, out, "05-restored.png", limit=40.0)

        # 8. Alt+F4 ends the program with 0.
        xdotool("windowactivate", "--sync", s.window)
        xdotool("key", "alt+F4")
        check(s.wait_exit(20) == 0, "Alt+F4 did not end the program with exit code 0")

        # 9. At 96, 144 and 192 dpi: drawn at factors 1, 1.5 and 2 (DPI / 96), and what the
        # pointer and the keys do there.
        for dpi, tag in ((96, "08-factor-1"), (144, "09-factor-1.5"), (192, "10-factor-2")):
            prefix.set_dpi(dpi)
            s = Session(args.exe, prefix, log)
            look_and_feel(s, dpi / 96, out, tag)
        prefix.set_dpi(96)

        # 10. Outside a Chinese locale the text is still Chinese, not boxes.
        for lang in ("en_US.UTF-8", "C.UTF-8"):
            text_in_locale(args.exe, refs, lang, out, log)
    finally:
        log.close()
        prefix.close()

    if e2e.failures:
        print("%d check(s) failed; screenshots in %s" % (len(e2e.failures), out))
        return 1
    print("all checks passed; screenshots in", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
