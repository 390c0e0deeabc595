"""Home folders laid out as Wine and the programs that make prefixes leave them, for the
tests of the commands over every prefix (no Wine, Steam or launcher needed).

Each prefix gets what Sonvira reads: drive_c with the user's folders, and user.reg and
system.reg in the form Wine writes, naming the user folder Wine made (`profile`)."""

import os

LOGIN = "tester"
DECODERS = [
    "RevavirOdavIV.dll", "pncrt.dll", "Rpl/Codecs/14_43260.dll", "Rpl/Codecs/28_83260.dll",
    "Rpl/Codecs/atrc.dll", "Rpl/Codecs/cook.dll", "Rpl/Codecs/dnet3260.dll",
    "Rpl/Codecs/drv2.dll", "Rpl/Codecs/drvc.dll", "Rpl/Codecs/raac.dll",
    "Rpl/Codecs/ralf.dll", "Rpl/Codecs/sipr.dll",
]


def snapshot(folder):
    """Every entry below folder, links not followed: its mode, and for a file its size and
    time (a folder's time changes when Sonvira makes the folder for its settings)."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            out[os.path.relpath(path, folder)] = (
                (st.st_mode,) if name in dirs else (st.st_mode, st.st_size, st.st_mtime_ns))
    return out


def last_update(settings):
    """The time of the last repair in a settings file, or None."""
    if not os.path.exists(settings):
        return None
    with open(settings, encoding="latin-1") as f:
        for line in f:
            if line.startswith("LastUpdate="):
                return int(line.split("=", 1)[1])
    return None


def reg_escape(text):
    """A string as a Wine registry file holds it."""
    out = []
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif ord(ch) < 127:
            out.append(ch)
        else:
            out.append("\\x%x" % ord(ch))
    return "".join(out)


def make_prefix(root, profile=LOGIN, registry=True):
    """A prefix at root whose user folder is C:\\users\\<profile>; registry=False leaves
    out user.reg (system.reg stays: it is what makes a folder a prefix)."""
    drive_c = os.path.join(root, "drive_c")
    for folder in ["users/Public", "users/%s/AppData/Local" % profile,
                   "Program Files/Common Files", "Program Files (x86)/Common Files"]:
        os.makedirs(os.path.join(drive_c, folder), exist_ok=True)
    user = "C:\\users\\" + profile
    sid = "S-1-5-21-0-0-0-1000"
    with open(os.path.join(root, "system.reg"), "w") as f:
        f.write("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
                "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\ProfileList] 1799009637\n"
                "#time=1dd9bc48d26c786\n"
                "\"ProfilesDirectory\"=str(2):\"C:\\\\users\"\n"
                "\"Public\"=str(2):\"C:\\\\users\\\\Public\"\n\n"
                "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\ProfileList\\\\%s] "
                "1799009637\n#time=1dd9bc48d272294\n\"Flags\"=dword:00000000\n"
                "\"ProfileImagePath\"=\"%s\"\n\n" % (sid, reg_escape(user)))
    if registry:
        with open(os.path.join(root, "user.reg"), "w") as f:
            f.write("WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\%s\n\n"
                    "#arch=win64\n\n"
                    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell "
                    "Folders] 1799009636\n#time=1dd9bc48c62a356\n"
                    "\"Local AppData\"=\"%s\"\n\n"
                    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\User Shell "
                    "Folders] 1799009636\n#time=1dd9bc48c629ce4\n"
                    "\"Local AppData\"=str(2):\"%%USERPROFILE%%\\\\AppData\\\\Local\"\n\n"
                    % (sid, reg_escape(user + "\\AppData\\Local")))
    return root


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def vdf(libraries):
    entries = "".join('\t"%d"\n\t{\n\t\t"path"\t\t"%s"\n\t\t"label"\t\t""\n\t\t"apps"\n\t\t{\n'
                      '\t\t\t"620"\t\t"12345"\n\t\t}\n\t}\n' % (i, path)
                      for i, path in enumerate(libraries))
    return '"libraryfolders"\n{\n' + entries + "}\n"


class EveryLayout:
    """A home with a prefix in each usual place, and things that look like prefixes but
    aren't. `expected` lists (path, source, steam app) in the order `list` gives them."""

    def __init__(self, work):
        self.home = os.path.join(work, "home")
        home = self.home
        share = os.path.join(home, ".local/share")
        self.expected = []

        def prefix(path, source, app=None, **kw):
            make_prefix(path, **kw)
            self.expected.append((path, source, app))

        prefix(os.path.join(home, ".wine"), "wine")
        prefix(os.path.join(share, "wineprefixes/office"), "winetricks")
        os.makedirs(os.path.join(share, "wineprefixes/half-made/drive_c"))  # no system.reg
        # Lutris: a game configuration naming its prefix, one naming none that exists.
        prefix(os.path.join(home, "Games/player"), "lutris")
        write(os.path.join(home, ".config/lutris/games/player-1700000000.yml"),
              "game:\n  exe: ~/Games/player/drive_c/player.exe\n  prefix: ~/Games/player\n"
              "system: {}\nwine:\n  version: lutris-7.2\n")
        write(os.path.join(share, "lutris/games/gone-1700000001.yml"),
              "game:\n  prefix: /nonexistent/prefix\n")
        prefix(os.path.join(share, "bottles/bottles/Office"), "bottles")
        # and a bottle in the folder Bottles' preferences name for them
        prefix(os.path.join(work, "disk/bottles/Work"), "bottles")
        write(os.path.join(share, "bottles/data.yml"),
              "custom_bottles_path: %s\nnotifications: true\n" % os.path.join(work, "disk/bottles"))
        prefix(os.path.join(home, ".var/app/com.usebottles.bottles/data/bottles/bottles/Games"),
               "bottles-flatpak")
        prefix(os.path.join(home, ".PlayOnLinux/wineprefix/Foo"), "playonlinux")
        # Native Steam with a second library folder elsewhere, reached three ways.
        steam = os.path.join(share, "Steam")
        self.library = os.path.join(work, "games/SteamLibrary")
        prefix(os.path.join(steam, "steamapps/compatdata/620/pfx"), "steam", "620",
               profile="steamuser")
        os.makedirs(os.path.join(steam, "steamapps/compatdata/999/pfx"))  # never started
        os.makedirs(os.path.join(steam, "steamapps/compatdata/temp"))
        prefix(os.path.join(self.library, "steamapps/compatdata/1091500/pfx"), "steam",
               "1091500", profile="steamuser")
        write(os.path.join(steam, "steamapps/libraryfolders.vdf"), vdf([steam, self.library]))
        os.makedirs(os.path.join(home, ".steam"))
        os.symlink(steam, os.path.join(home, ".steam/steam"))
        os.symlink(steam, os.path.join(home, ".steam/root"))
        flatpak = os.path.join(home, ".var/app/com.valvesoftware.Steam/.local/share/Steam")
        prefix(os.path.join(flatpak, "steamapps/compatdata/730/pfx"), "steam-flatpak", "730",
               profile="steamuser")
        # No Wine prefix at all, wherever it is.
        os.makedirs(os.path.join(home, ".PlayOnLinux/wineprefix/Empty"))
