#!/usr/bin/python3
"""The real program as a user meets it: started in an X server (run it under
tests/support/run-in-x11), driven with xdotool at the places of the window's skin, watched
through screenshots and through the files it leaves on a temporary Wine prefix.

What a screenshot shows is told apart by comparing it with off-screen renders of the same
window in the states expected (sonvira_e2e_render), so the test reads pages and label texts
from pixels only; the program under test has no test hooks at all."""

import argparse
import getpass
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageGrab, ImageStat

REPAIR_PREFIX = "正在进行修复：释放"
RESTORE_PREFIX = "正在进行还原：删除"
# The payload's entries in archive order (set from payload/entries.list); a run shows every
# one but the last.
ENTRIES = []
CODECS = []
# What a restore names: every item below the folder, relative to it.
RESTORE_NAMES = []


def load_entries(path):
    with open(path, encoding="utf-8") as f:
        ENTRIES[:] = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    CODECS[:] = [e for e in ENTRIES if not e.endswith("/")]
    RESTORE_NAMES[:] = [".\\" + e.rstrip("/").replace("/", "\\") for e in ENTRIES]

# Places in the window (client pixels).
STATUS_AREA = (0, 60, 458, 220)
PROGRESS_ROW = (0, 220, 458, 250)
WINDOW = (0, 0, 458, 358)
DAY_COUNT = (251, 220, 299, 250)
STATUS_BUTTON = (229, 126)
CLOSE_BUTTON = (447, 10)  # inside closebtn, clear of the sizing border
AWAY = (1015, 760)         # a screen point off the window, so that nothing stays hot

# How the sanitizers begin a report ("ERROR: AddressSanitizer: ...", "WARNING:
# ThreadSanitizer: ...", "ERROR: LeakSanitizer: ...").
SANITIZER_REPORT = "Sanitizer: "

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)
    return condition


def xdotool(*args, timeout=20):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True, timeout=timeout).stdout


class Session:
    """One start of the program, up to its end."""

    def __init__(self, exe, env, log):
        self.process = subprocess.Popen([exe], env=env, stdout=log, stderr=log)
        ids = xdotool("search", "--sync", "--onlyvisible", "--class", "UIMainFrame").split()
        self.window = ids[-1]
        time.sleep(0.5)  # first frame
        geometry = dict(line.split("=", 1) for line in
                        xdotool("getwindowgeometry", "--shell", self.window).split())
        self.origin = (int(geometry["X"]), int(geometry["Y"]))
        self.size = (int(geometry["WIDTH"]), int(geometry["HEIGHT"]))

    def click(self, point):
        xdotool("mousemove", "--window", self.window, point[0], point[1], "click", "1",
                "mousemove", AWAY[0], AWAY[1])

    def current_size(self):
        geometry = dict(line.split("=", 1) for line in
                        xdotool("getwindowgeometry", "--shell", self.window).split())
        return int(geometry["WIDTH"]), int(geometry["HEIGHT"])

    def shot(self):
        screen = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB")
        x, y = self.origin
        return screen.crop((x, y, x + WINDOW[2], y + WINDOW[3]))

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def difference(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def closest(image, refs, region, names):
    part = image.crop(region)
    scored = sorted((difference(part, refs[n].crop(region)), n) for n in names)
    return scored[0][1], scored[0][0]


# A screenshot region "is" a reference when it is this close to it (mean difference per
# channel). Window and references come from the same drawing code and fonts, so they match
# exactly; two label texts that differ in a few letters are about 1 apart.
SAME = 0.5


def matches(image, refs, name, region):
    d = difference(image.crop(region), refs[name].crop(region))
    return d <= SAME, d


# Runs that can't do their work, each on a prefix of its own: what is done to the fresh
# prefix, the status page the window starts on and ends on (by detection), and the line
# the run's label shows. {prefix} stands for the prefix's path.
FAILING_SETUPS = [
    ("no-prefix", "no Wine prefix at all", 3, "修复失败：找不到 Wine 前缀 {prefix}"),
    ("rurez-file", "rurez a plain file", 2, "修复失败：无法创建文件夹 C:\\Users\\Public\\rurez"),
    ("rpl-file", "Rpl a file", 2, "修复失败：无法写入 Rpl"),
]
# Wine's rule, which Sonvira follows: a prefix that belongs to another user is left alone.
# Giving it away needs root (as here and in CI).
if os.geteuid() == 0:
    FAILING_SETUPS.append(("not-mine", "a prefix of another user", 3,
                           "修复失败：Wine 前缀 {prefix} 不属于当前用户"))


def render_references(render_exe, folder, failing_prefixes):
    states = [("start", 3, 0, ""), ("restart", 1, 0, ""), ("incomplete", 2, 0, ""),
              ("repair-ready", 4, 1, ""), ("repair-done", 5, 2, ""),
              ("restore-ready", 6, 3, ""), ("restore-done", 7, 4, "")]
    states += [("repair-%d" % i, 4, 1, REPAIR_PREFIX + n) for i, n in enumerate(ENTRIES)]
    states += [("restore-%d" % i, 6, 3, RESTORE_PREFIX + n) for i, n in enumerate(RESTORE_NAMES)]
    states += [("fail-" + key, page, 1, line.format(prefix=failing_prefixes[key]))
               for key, _, page, line in FAILING_SETUPS]
    # Last: the day count it sets stays for the states after it.
    states += [("restart-days-1", 1, 0, "1")]
    text = "".join("%s %d %d %s\n" % s for s in states)
    subprocess.run([render_exe, folder], input=text.encode(), check=True, timeout=60)
    return {s[0]: Image.open(os.path.join(folder, s[0] + ".png")).convert("RGB") for s in states}


def watch_run(session, refs, kind, before, out, limit=20.0):
    """Samples the progress row until the finished page has shown for a while; returns the
    label states seen, in order, without repeats, leaving out the state `before` the click
    while it still shows (a slow machine may take a moment to handle the click)."""
    names = ["%s-%d" % (kind, i) for i in range(len(ENTRIES))] + [kind + "-ready", kind + "-done"]
    names.append(before)
    seen = []
    done_samples = 0
    deadline = time.monotonic() + limit
    frame = 0
    while time.monotonic() < deadline and done_samples < 3:
        image = session.shot()
        name, d = closest(image, refs, PROGRESS_ROW, names)
        if d > SAME:
            name = "unknown"
        if (seen or name != before) and (not seen or seen[-1] != name):
            seen.append(name)
            image.save(os.path.join(out, "%s-run-%02d-%s.png" % (kind, frame, name)))
            frame += 1
        done_samples = done_samples + 1 if name == kind + "-done" else 0
        time.sleep(0.1)
    return seen, image


def session_env(prefix, home):
    env = dict(os.environ, WINEPREFIX=prefix, HOME=home)
    env.pop("SDL_VIDEODRIVER", None)
    # The test's X server comes with no session bus. Without an address, libdbus (which SDL
    # asks at start) forks to look for one, and under AddressSanitizer the forked child's
    # leak check can hang it for good; an address that leads nowhere fails at once instead.
    env.setdefault("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sonvira-e2e-bus")
    return env


def codec_folder(prefix):
    return os.path.join(prefix, "drive_c", "users", "Public", "rurez")


def settings_file(prefix):
    return os.path.join(prefix, "drive_c", "users", getpass.getuser(), "AppData", "Local",
                        "sonvira", "config")


def last_update(prefix):
    try:
        with open(settings_file(prefix), encoding="latin-1") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                if key.strip().lower() == "lastupdate":
                    return int(value.strip())
    except (OSError, ValueError):
        pass
    return None


def codecs_on_disk(prefix):
    return [c for c in CODECS if os.path.isfile(os.path.join(codec_folder(prefix), c))]


def make_prefix():
    root = tempfile.mkdtemp(prefix="sonvira-e2e-prefix-")
    for sub in ["users/Public", "users/%s/AppData/Local" % getpass.getuser(),
                "Program Files/Common Files", "Program Files (x86)/Common Files"]:
        os.makedirs(os.path.join(root, "drive_c", sub))
    return root


def set_up_failing(key, prefix):
    folder = codec_folder(prefix)
    if key == "no-prefix":
        shutil.rmtree(prefix)
    elif key == "rurez-file":
        with open(folder, "w") as f:
            f.write("not a folder")
    elif key == "rpl-file":
        os.makedirs(folder)
        with open(os.path.join(folder, "Rpl"), "w") as f:
            f.write("not a folder")
    elif key == "not-mine":
        os.chown(prefix, 4242, 4242)


def tree(folder):
    return sorted(os.path.join(root, name) for root, dirs, files in os.walk(folder)
                  for name in dirs + files)


def failing_runs(args, refs, prefixes, out, log):
    """A repair that can't do its work ends on the page detection gives, with a line that
    names the failure, and records no repair."""
    for key, what, page, _ in FAILING_SETUPS:
        prefix = prefixes[key]
        set_up_failing(key, prefix)
        before = tree(prefix)
        env = session_env(prefix, prefixes["home"])
        failed_repair(Session(args.exe, env, log), refs, key, what, page, prefix,
                      os.path.join(out, "06-fail-%s.png" % key))
        if key == "not-mine":
            check(tree(prefix) == before, "%s: something was made in the prefix" % what)


def failed_repair(s, refs, key, what, page, prefix, shot):
    """Starts a repair in session `s` on a prefix set up to fail (FAILING_SETUPS' `key`): it
    must end on status `page` with its failure line and record no repair; closebtn then
    ends the program with 0. The last screenshot is saved as `shot`."""
    s.click(STATUS_BUTTON)
    name = "fail-" + key
    deadline = time.monotonic() + 30
    ok_line = ok_page = False
    while time.monotonic() < deadline and not (ok_line and ok_page):
        image = s.shot()
        ok_line, d_line = matches(image, refs, name, PROGRESS_ROW)
        ok_page, d_page = matches(image, refs, name, STATUS_AREA)
        time.sleep(0.1)
    image.save(shot)
    print("%s: line %.2f, page %.2f" % (what, d_line, d_page), flush=True)
    check(ok_line, "%s: the label does not show its failure line (difference %.2f)" %
          (what, d_line))
    check(ok_page, "%s: the window is not on status page %d (difference %.2f)" %
          (what, page, d_page))
    check(last_update(prefix) is None, "%s: a failed repair recorded LastUpdate" % what)
    s.click(CLOSE_BUTTON)
    check(s.wait_exit(20) == 0, "%s: closebtn did not end the program with 0" % what)


def first_start(s, refs, out, shot):
    """A first start: page 3 (no decoder folder), day count 0, at the layout's size."""
    check(s.size == (458, 358), "window is %dx%d, not 458x358" % s.size)
    image = s.shot()
    image.save(os.path.join(out, shot))
    ok, d = matches(image, refs, "start", WINDOW)
    check(ok, "first start does not show page 3 with day count 0 (difference %.2f)" % d)


def watch_repair(s, refs, prefix, t0, out, shot, limit=20.0):
    """After a click on the status button at time t0 of the first start: the names go by in
    the label, then done; twelve files and LastUpdate in the prefix. Returns the label
    states seen and LastUpdate."""
    seen, image = watch_run(s, refs, "repair", "start", out, limit=limit)
    image.save(os.path.join(out, shot))
    print("repair showed:", " ".join(seen), flush=True)
    order = [int(n[7:]) for n in seen if n.startswith("repair-") and n[7:].isdigit()]
    # A busy machine may miss a name now and then; the order may never be wrong.
    check(order == sorted(set(order)) and len(order) >= 11 and max(order) == 12,
          "repair label did not show entries 1 to 13 in archive order: %s" % seen)
    check(seen and seen[-1] == "repair-done", "repair did not end on its finished text")
    ok, d = matches(image, refs, "repair-done", STATUS_AREA)
    check(ok, "repair did not end on the repair-finished page (difference %.2f)" % d)
    check(len(codecs_on_disk(prefix)) == 12,
          "repair left %d of 12 files" % len(codecs_on_disk(prefix)))
    stamp = last_update(prefix)
    check(stamp is not None and t0 <= stamp <= time.time() + 1,
          "LastUpdate after the repair is %r" % stamp)
    return seen, stamp


def second_start(s, refs, out, shot):
    """A start after the repair: found and complete, repaired today."""
    image = s.shot()
    image.save(os.path.join(out, shot))
    ok, d = matches(image, refs, "restart", WINDOW)
    check(ok, "second start does not show page 1 with day count 0 (difference %.2f)" % d)
    name, d = closest(image, refs, DAY_COUNT, ["restart", "restart-days-1"])
    check(name == "restart" and d <= SAME, "second start's day count is not 0")


def watch_restore(s, refs, prefix, stamp, out, shot, limit=20.0):
    """After a click on the status button of the second start: the names go by, then done;
    the folder stays, empty, and LastUpdate as it was. Returns the label states seen."""
    seen, image = watch_run(s, refs, "restore", "restart", out, limit=limit)
    image.save(os.path.join(out, shot))
    print("restore showed:", " ".join(seen), flush=True)
    shown = [n for n in seen if n.startswith("restore-") and n[8:].isdigit()]
    check(len(shown) >= 11 and len(set(shown)) == len(shown),
          "restore label did not show the items one after the other: %s" % seen)
    check(seen and seen[-1] == "restore-done", "restore did not end on its finished text")
    ok, d = matches(image, refs, "restore-done", STATUS_AREA)
    check(ok, "restore did not end on the restore-finished page (difference %.2f)" % d)
    folder = codec_folder(prefix)
    check(os.path.isdir(folder) and os.listdir(folder) == [],
          "after the restore the folder holds %s" %
          (os.listdir(folder) if os.path.isdir(folder) else "nothing (it is gone)"))
    check(last_update(prefix) == stamp, "a restore changed LastUpdate")
    return seen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--entries", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    load_entries(args.entries)

    out = args.out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, "references"))
    failing = {key: make_prefix() for key, _, _, _ in FAILING_SETUPS}
    failing["home"] = tempfile.mkdtemp(prefix="sonvira-e2e-home-")
    refs = render_references(args.render, os.path.join(out, "references"), failing)

    prefix = make_prefix()
    env = session_env(prefix, prefix)
    log = open(os.path.join(out, "program.log"), "w")
    try:
        # 1. First start: no decoder folder, no repair recorded.
        s = Session(args.exe, env, log)
        first_start(s, refs, out, "01-start.png")

        # 2. Repair from the status button: the names go by in the label, then done.
        t0 = int(time.time())
        s.click(STATUS_BUTTON)
        seen, stamp = watch_repair(s, refs, prefix, t0, out, "02-repaired.png")
        check("unknown" not in seen, "unrecognised label states during the repair: %s" % seen)

        # 3. The close button ends the program with 0.
        s.click(CLOSE_BUTTON)
        check(s.wait_exit(10) == 0, "closebtn did not end the program with exit code 0")

        # 4. Second start: found and complete, repaired today.
        s = Session(args.exe, env, log)
        second_start(s, refs, out, "03-restart.png")

        # 5. Restore: the names go by, then done; the folder stays, empty. The button named
        # "restorebtn" restores the decoders, never the window's size.
        s.click(STATUS_BUTTON)
        check(s.current_size() == (458, 358), "restorebtn changed the window to %dx%d" %
              s.current_size())
        seen = watch_restore(s, refs, prefix, stamp, out, "04-restored.png")
        check("unknown" not in seen, "unrecognised label states during the restore: %s" % seen)

        # 6. Alt+F4 ends the program with 0.
        xdotool("windowactivate", "--sync", s.window)
        xdotool("key", "alt+F4")
        check(s.wait_exit(10) == 0, "Alt+F4 did not end the program with exit code 0")

        # 7. Third start (found, incomplete): close in the middle of a repair.
        s = Session(args.exe, env, log)
        image = s.shot()
        ok, d = matches(image, refs, "incomplete", WINDOW)
        check(ok, "third start does not show page 2 (difference %.2f)" % d)
        before_close = tree(os.path.join(prefix, "drive_c/users/Public/rurez"))
        s.click(STATUS_BUTTON)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            name, d = closest(s.shot(), refs, PROGRESS_ROW, ["repair-%d" % i for i in range(14)])
            if d <= SAME and int(name[7:]) >= 3:
                break
            time.sleep(0.05)
        s.shot().save(os.path.join(out, "05-closing-during-repair.png"))
        closed_at = time.monotonic()
        s.click(CLOSE_BUTTON)
        code = s.wait_exit(10)
        took = time.monotonic() - closed_at
        print("close during the run: exit code %r after %.2f s" % (code, took), flush=True)
        check(code == 0, "closing during a run ended with exit code %r" % code)
        # A close that waited for the run would sit through its remaining 0.56 s pauses;
        # closing at once takes a fraction of a second, about 1 s under ThreadSanitizer.
        check(took < 4.0, "closing during a run took %.2f s" % took)
        # The run is given up before its commit: the folder is as it was, nothing staged left.
        check(tree(os.path.join(prefix, "drive_c/users/Public/rurez")) == before_close,
              "a repair closed part-way changed the folder")
        check(last_update(prefix) == stamp, "a repair closed part-way changed LastUpdate")

        # 8. Repairs that can't do their work.
        failing_runs(args, refs, failing, out, log)
    finally:
        log.close()
        shutil.rmtree(prefix, ignore_errors=True)
        for folder in failing.values():
            shutil.rmtree(folder, ignore_errors=True)

    # A sanitizer report from a worker thread can come while the process is already ending
    # with 0, so the exit codes alone don't show it.
    with open(os.path.join(out, "program.log"), errors="replace") as f:
        reports = [line.strip() for line in f if SANITIZER_REPORT in line]
    check(not reports, "sanitizer reports in program.log: %s" % reports[:3])

    if failures:
        print("%d check(s) failed; screenshots in %s" % (len(failures), out))
        return 1
    print("all checks passed; screenshots in", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
