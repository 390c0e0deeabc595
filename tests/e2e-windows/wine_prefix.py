"""A throw-away 32-bit Wine prefix for the programs that run Sonvira.exe with a display (the
end-to-end test, the window benchmark)."""

import os
import shutil
import subprocess
import tempfile


def missing_tools():
    """What this machine lacks to make the prefix, or an empty string."""
    for tool in ("wine", "wineboot", "wineserver"):
        if not shutil.which(tool):
            return "%s is not installed" % tool
    if "zh_CN.utf8" not in subprocess.run(["locale", "-a"], capture_output=True,
                                          text=True).stdout.split():
        return "the zh_CN.UTF-8 locale is not generated (scripts/build-windows --test)"
    return ""


class Prefix:
    """One throw-away 32-bit prefix for the whole run (its first start takes a while), with a
    Chinese locale (ANSI code page 936), a time zone and WenQuanYi Micro Hei standing in for
    微软雅黑. Never ~/.wine: HOME points into the prefix's own folder too."""

    def __init__(self, lang="zh_CN.UTF-8"):
        """`lang` other than Chinese: a prefix as a user of another language has it, without
        the stand-in for 微软雅黑."""
        self.root = tempfile.mkdtemp(prefix="sonvira-e2e-windows-")
        self.path = os.path.join(self.root, "prefix")
        self.env = dict(os.environ, WINEPREFIX=self.path, WINEARCH="win32", WINEDEBUG="-all",
                        HOME=os.path.join(self.root, "home"), LANG=lang,
                        LC_ALL=lang, TZ="CST-8",
                        # No installer windows for .NET or the HTML engine.
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        os.makedirs(self.env["HOME"])
        quiet = dict(self.env)
        quiet.pop("DISPLAY", None)
        subprocess.run(["wineboot", "--init"], env=quiet, check=True, timeout=600,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if lang.startswith("zh_CN"):
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Fonts\Replacements",
                            "/v", "微软雅黑", "/d", "WenQuanYi Micro Hei", "/f"], env=quiet,
                           check=True, timeout=120, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "--wait"], env=quiet, timeout=120)
        # One wine server for all the starts of the program.
        subprocess.run(["wineserver", "--persistent"], env=self.env, timeout=60)

    def set_dpi(self, dpi):
        """The desktop's DPI for the programs started from now on."""
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                        "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=self.env, check=True,
                       timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def set_browser(self, program):
        """The program Wine's browser launcher runs for a web address (a host path)."""
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\WineBrowser", "/v",
                        "Browsers", "/d", program, "/f"], env=self.env, check=True,
                       timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def windows_path(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def close(self):
        subprocess.run(["wineserver", "--kill"], env=self.env, timeout=60)
        shutil.rmtree(self.root, ignore_errors=True)
