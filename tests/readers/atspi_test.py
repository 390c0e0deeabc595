#!/usr/bin/python3
"""The Linux program as a screen reader meets it: on a private session bus (run this under
dbus-run-session inside tests/support/run-in-x11) accessibility is switched on as Orca does it,
the program starts on a throw-away prefix (once before that, once after), and the test walks
its tree on the AT-SPI bus with pyatspi: names and roles per page, the circle's default
action through a repair, the run's text-changed events (each file once, the outcome in
full), the focus after Tab, the places (also at 1.5 times the size), and the close button's
action."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_test as e2e  # noqa: E402

SKIP = 77  # ctest's SKIP_RETURN_CODE


def require(condition, message):
    """A check the rest of the test can't go on without."""
    if not e2e.check(condition, message):
        raise SystemExit(1)


def enable_accessibility():
    """Sets org.a11y.Status.IsEnabled on the session bus, as a screen reader's start does;
    the bus launcher is started for it."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)


class Events:
    """What the program tells the bus, gathered while the test pumps GLib's context."""

    def __init__(self, pyatspi):
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.seen = []
        self.pyatspi = pyatspi
        pyatspi.Registry.registerEventListener(self.on_event, "object:text-changed:insert",
                                               "object:state-changed:focused")

    def on_event(self, event):
        try:
            name = event.source.name
        except Exception:  # the source may have gone meanwhile
            name = None
        self.seen.append((event.type, event.detail1, str(event.any_data), name))

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.context.iteration(False):
                pass
            time.sleep(0.01)

    def wait(self, done, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if done():
                return True
            self.pump(0.05)
        return done()


def find_app(pyatspi, pid, events, timeout=30):
    found = []

    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    found.append(app)
                    return True
            except Exception:
                pass
        return False

    return found[0] if events.wait(look, timeout) else None


def children(frame):
    return [(c.getRoleName(), c.name) for c in frame]


def child(frame, name):
    for c in frame:
        if c.name == name:
            return c
    return None


def window_tree(pyatspi, page):
    host = os.environ.get("SITE_HOST", "")
    return ([("label", "Sonvira播放器插件"), ("push button", "最小化"), ("push button", "关闭")]
            + page + [("link", "使用帮助"), ("link", host), ("link", "支持我们")])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--entries", required=True)
    parser.add_argument("--site-host", required=True)
    args = parser.parse_args()
    os.environ["SITE_HOST"] = args.site_host
    e2e.load_entries(args.entries)
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi
    except (ImportError, ValueError) as error:
        print("SKIP: pyatspi is not installed (%s)" % error)
        return SKIP
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        print("SKIP: at-spi2-core is not installed")
        return SKIP

    prefix = e2e.make_prefix()
    home = tempfile.mkdtemp(prefix="sonvira-readers-home-")
    env = dict(os.environ, WINEPREFIX=prefix, HOME=home)
    env.pop("SDL_VIDEODRIVER", None)
    log = open(os.path.join(home, "program.log"), "w")
    process = subprocess.Popen([args.exe], env=env, stdout=log, stderr=log)
    try:
        # Started before any reader: the program appears once accessibility is switched on.
        e2e.xdotool("search", "--sync", "--onlyvisible", "--class", "UIMainFrame")
        time.sleep(0.5)
        enable_accessibility()
        events = Events(pyatspi)
        app = find_app(pyatspi, process.pid, events)
        require(app is not None, "a program started first did not appear on the bus later")
        close = child(app[0], "关闭")
        require(close is not None, "no close button in %s" % children(app[0]))
        close.queryAction().doAction(0)
        e2e.check(process.wait(timeout=20) == 0, "the program did not end with 0")

        # Started with accessibility on, as under a running reader.
        process = subprocess.Popen([args.exe], env=env, stdout=log, stderr=log)
        app = find_app(pyatspi, process.pid, events)
        require(app is not None, "the program did not appear on the accessibility bus")
        e2e.check(app.getRoleName() == "application", "the top object is a %s" % app.getRoleName())
        frame = app[0]
        require(frame.getRoleName() == "frame" and frame.name == "Sonvira",
                  "the window reads as %s %r" % (frame.getRoleName(), frame.name))

        # No decoder folder: the circle offers the repair; the day count below it.
        tree = children(frame)
        days = tree[5][1] if len(tree) > 5 else ""
        expected = window_tree(pyatspi, [("push button", "立即修复"), ("status bar", "您的电脑上次修复在"),
                                         ("label", days), ("status bar", "天前")])
        e2e.check(tree == expected, "the start page reads\n%s\nnot\n%s" % (tree, expected))

        # Places: the close button's 20 x 20 at the window's top right.
        close = child(frame, "关闭")
        require(close is not None, "no close button in %s" % children(frame))
        extents = close.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        e2e.check((extents.x, extents.y, extents.width, extents.height) == (438, 0, 20, 20),
                  "the close button lies at %s" % (extents,))
        at = frame.queryComponent().getAccessibleAtPoint(229, 126, pyatspi.WINDOW_COORDS)
        e2e.check(at is not None and at.name == "立即修复", "the circle's place holds %r" %
                  (at.name if at else None))

        # Tab: the focus goes to the first button, and the bus hears of it.
        window = e2e.xdotool("search", "--sync", "--onlyvisible", "--class", "UIMainFrame").split()[-1]
        e2e.xdotool("windowactivate", "--sync", window)
        e2e.xdotool("key", "--window", window, "Tab")
        e2e.check(events.wait(lambda: any(t.startswith("object:state-changed:focused") and d == 1
                                          and n == "最小化" for t, d, _, n in events.seen), 10),
                  "no focus event for 最小化 after Tab: %s" % events.seen)
        e2e.check(child(frame, "最小化").getState().contains(pyatspi.STATE_FOCUSED),
                  "最小化 is not focused after Tab")

        # The circle's action starts a repair: each file is said once, then the outcome.
        circle = child(frame, "立即修复")
        action = circle.queryAction()
        require(action.nActions == 1 and action.getName(0) == "click",
                  "the circle's actions: %d, %r" % (action.nActions, action.getName(0)))
        require(action.doAction(0), "the circle's action was refused")
        require(events.wait(lambda: child(frame, "修复完成") is not None, 40),
                  "the repair did not end on 修复完成: %s" % children(frame))
        events.pump(0.5)
        inserted = [data for t, _, data, _ in events.seen if t.startswith("object:text-changed:insert")]
        items = [line for line in inserted if line.startswith(e2e.REPAIR_PREFIX)]
        e2e.check(len(items) == len(e2e.ENTRIES) - 1 and len(set(items)) == len(items),
                  "the run's lines were told as %s" % inserted)
        e2e.check(inserted and inserted[-1] == "修复完成", "the outcome was not told last: %s" % inserted)
        e2e.check(len(e2e.codecs_on_disk(prefix)) == 12, "the repair left %d files" %
                  len(e2e.codecs_on_disk(prefix)))
        tree = children(frame)
        expected = window_tree(pyatspi, [("push button", "还原"), ("status bar", "修复完成")])
        e2e.check(tree == expected, "the finished page reads\n%s\nnot\n%s" % (tree, expected))

        # The close button's action ends the program.
        e2e.check(child(frame, "关闭").queryAction().doAction(0), "close was refused")
        e2e.check(process.wait(timeout=20) == 0, "the program did not end with 0")

        # At one and a half times the size, places and hit tests are the screen's pixels.
        process = subprocess.Popen([args.exe], env=dict(env, GDK_DPI_SCALE="1.5"), stdout=log,
                                   stderr=log)
        app = find_app(pyatspi, process.pid, events)
        require(app is not None, "the program at 1.5x did not appear on the bus")
        frame = app[0]
        close = child(frame, "关闭")
        require(close is not None, "no close button at 1.5x in %s" % children(frame))
        extents = close.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        e2e.check((extents.x, extents.y, extents.width, extents.height) == (657, 0, 30, 30),
                  "at 1.5x the close button lies at %s" % (extents,))
        at = frame.queryComponent().getAccessibleAtPoint(343, 189, pyatspi.WINDOW_COORDS)
        e2e.check(at is not None and at.name in ("立即修复", "还原"),
                  "at 1.5x the circle's place holds %r" % (at.name if at else None))
        close.queryAction().doAction(0)
        e2e.check(process.wait(timeout=20) == 0, "the program at 1.5x did not end with 0")
        if e2e.failures:
            return 1
        print("the tree, the actions and the events read as they should")
        return 0
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        log.close()
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
