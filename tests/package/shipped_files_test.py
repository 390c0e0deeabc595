#!/usr/bin/python3
"""The files shipped beside the program: the release's version in each of them, the desktop
entry's main category, the manual page as man reads it, and the completions as each shell
runs them (zsh and fish only where they are installed).

    shipped_files_test.py --source . --version 1.0.0
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
MAIN_CATEGORIES = {"AudioVideo", "Audio", "Video", "Development", "Education", "Game",
                   "Graphics", "Network", "Office", "Science", "Settings", "System", "Utility"}


def source(path):
    return os.path.join(ARGS.source, path)


def read(path):
    with open(source(path), encoding="utf-8") as f:
        return f.read()


class Version(unittest.TestCase):
    def test_one_version_everywhere(self):
        changelog = subprocess.run(["dpkg-parsechangelog", "-l", source("debian/changelog"),
                                    "-S", "Version"], capture_output=True, text=True, check=True)
        self.assertEqual(changelog.stdout.strip(), ARGS.version)
        self.assertIn('"Sonvira %s"' % ARGS.version, read("cli/sonvira.1").splitlines()[0])
        self.assertTrue(read("docs/windows/README.txt").startswith("Sonvira %s " % ARGS.version))
        self.assertIn("Sonvira-%s-win32.zip" % ARGS.version, read("README.md"))
        self.assertIn("sonvira_%s_amd64.deb" % ARGS.version, read("README.md"))

    def test_the_licence_names_its_holders(self):
        self.assertIn("Copyright (c) 2026 The Sonvira developers", read("LICENSE"))
        self.assertIn("Copyright: 2026 The Sonvira developers", read("debian/copyright"))


class DesktopEntry(unittest.TestCase):
    def test_one_main_category(self):
        line = [l for l in read("skin/desktop/com.sonvira.Sonvira.desktop").splitlines()
                if l.startswith("Categories=")][0]
        categories = [c for c in line.split("=", 1)[1].split(";") if c]
        self.assertEqual(len(MAIN_CATEGORIES.intersection(categories)), 1, categories)
        metainfo = read("skin/desktop/com.sonvira.Sonvira.metainfo.xml.in")
        self.assertEqual(re.findall(r"<category>(\w+)</category>", metainfo),
                         [c for c in categories if c in MAIN_CATEGORIES])


class ManualPage(unittest.TestCase):
    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_man_reads_it_without_a_warning(self):
        result = subprocess.run(["man", "--warnings", "-l", source("cli/sonvira.1")],
                                capture_output=True, text=True, env=dict(os.environ, MANWIDTH="80",
                                                                        MANPAGER="cat"))
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        for word in ["status", "repair", "restore", "list", "--all", "--prefix", "--steam-app",
                     "--json", "--version",
                     "EXIT STATUS", "WINEPREFIX"]:
            self.assertIn(word, result.stdout)


class Completions(unittest.TestCase):
    def bash_complete(self, line):
        """What bash offers for the last word of line, as the completion script answers."""
        words = line.split(" ")
        script = ('source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));'
                  ' _sonvira; printf "%s\\n" "${COMPREPLY[@]}"')
        result = subprocess.run(["bash", "-c", script, "bash",
                                 source("cli/completions/sonvira.bash"), *words],
                                capture_output=True, text=True, cwd=self.work, check=True)
        return [w for w in result.stdout.splitlines() if w]

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="sonvira-completion-")
        self.addCleanup(shutil.rmtree, self.work)
        os.makedirs(os.path.join(self.work, "games/player/drive_c"))
        os.makedirs(os.path.join(self.work, "game notes"))
        open(os.path.join(self.work, "gamefile"), "w").close()

    def test_bash(self):
        cases = [("sonvira ", ["status", "repair", "restore", "list"]),
                 ("sonvira re", ["repair", "restore"]),
                 ("sonvira --json st", ["status"]),
                 ("sonvira status ", []),
                 ("sonvira --", ["--prefix", "--steam-app", "--json", "--help", "--version"]),
                 ("sonvira repair --", ["--prefix", "--steam-app", "--json", "--help", "--wait"]),
                 ("sonvira status --a", ["--all"]),
                 ("sonvira list --", ["--json", "--help"]),
                 ("sonvira --steam-app ", []),
                 # folders only after --prefix, names with blanks whole
                 ("sonvira status --prefix game", ["game notes", "games"]),
                 ("sonvira --prefix games/p", ["games/player"])]
        for line, expected in cases:
            self.assertEqual(sorted(self.bash_complete(line)), sorted(expected), line)

    @unittest.skipUnless(shutil.which("zsh"), "zsh is not installed")
    def test_zsh_reads_it(self):
        subprocess.run(["zsh", "-n", source("cli/completions/_sonvira")], check=True)

    @unittest.skipUnless(shutil.which("fish"), "fish is not installed")
    def test_fish(self):
        def complete(line):
            script = "source %s; complete -C '%s'" % (source("cli/completions/sonvira.fish"),
                                                      line)
            result = subprocess.run(["fish", "-c", script], capture_output=True, text=True,
                                    cwd=self.work, check=True)
            return sorted(l.split("\t")[0] for l in result.stdout.splitlines())
        self.assertEqual(complete("sonvira re"), ["repair", "restore"])
        self.assertEqual(complete("sonvira l"), ["list"])
        self.assertEqual(complete("sonvira status "), [])
        self.assertEqual(complete("sonvira status --prefix gam"), ["game notes/", "games/"])

if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.source = os.path.abspath(ARGS.source)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
