#!/usr/bin/python3
"""The commands over every prefix a user has, on fake home folders with each layout: what
`list` finds and that it changes nothing, `--steam-app`, `status --all` and its exit code,
and the settings file in the user folder the prefix's registry names (Proton's steamuser,
a login renamed since).

    prefixes_test.py --exe build/app/sonvira --payload-files payload/files
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from fake_homes import LOGIN, EveryLayout, last_update, make_prefix, snapshot

ARGS = None
EXIT_DONE, EXIT_FAILED, EXIT_USAGE, EXIT_INCOMPLETE, EXIT_NOT_FOUND = 0, 1, 2, 3, 4


class PrefixesTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="sonvira-prefixes-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.layout = EveryLayout(self.work)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WINEPREFIX", "XDG_DATA_HOME",
                                 "XDG_CONFIG_HOME")}
        self.env.update(HOME=self.layout.home, USER=LOGIN)

    def run_exe(self, *args, env=None):
        return subprocess.run([ARGS.exe, *args], env=env or self.env, cwd=self.work,
                              capture_output=True, text=True, timeout=60)

    def json_of(self, *args, env=None):
        result = self.run_exe(*args, "--json", env=env)
        return result.returncode, json.loads(result.stdout)

    def complete(self, prefix):
        shutil.copytree(ARGS.payload_files, os.path.join(prefix, "drive_c/users/Public/rurez"))

    def test_list_finds_every_layout_and_changes_nothing(self):
        before = snapshot(self.work)
        code, listed = self.json_of("list")
        self.assertEqual(code, EXIT_DONE)
        self.assertEqual((listed["schema"], listed["ok"]), (1, True))
        found = [(p["prefix"], p["source"], p["steam_app"]) for p in listed["prefixes"]]
        self.assertEqual(found, self.layout.expected)
        where = {p["source"]: p["found_in"] for p in listed["prefixes"]}
        self.assertTrue(where["lutris"].endswith("/.config/lutris/games/player-1700000000.yml"))
        steam = os.path.join(self.layout.home, ".local/share/Steam")
        by_app = {p["steam_app"]: p["found_in"] for p in listed["prefixes"]}
        self.assertEqual(by_app["620"], os.path.join(steam, "steamapps"))
        self.assertEqual(by_app["1091500"], os.path.join(steam, "steamapps/libraryfolders.vdf"))

        lines = self.run_exe("list")
        self.assertEqual(lines.returncode, EXIT_DONE)
        self.assertEqual([line.split("  (")[0] for line in lines.stdout.splitlines()],
                         [path for path, _, _ in self.layout.expected])
        self.assertEqual(snapshot(self.work), before)

        # $WINEPREFIX comes first, and a folder that isn't a prefix is never listed.
        env = dict(self.env, WINEPREFIX=os.path.join(self.work, "games"))
        code, listed = self.json_of("list", env=env)
        self.assertEqual(len(listed["prefixes"]), len(self.layout.expected))
        env["WINEPREFIX"] = self.layout.library + "/steamapps/compatdata/1091500/pfx"
        code, listed = self.json_of("list", env=env)
        self.assertEqual((listed["prefixes"][0]["source"], listed["prefixes"][0]["steam_app"]),
                         ("WINEPREFIX", None))
        self.assertEqual(len(listed["prefixes"]), len(self.layout.expected))

    def test_the_xdg_folders_move_the_launchers_data(self):
        data = os.path.join(self.work, "data")
        make_prefix(os.path.join(data, "wineprefixes/moved"))
        code, listed = self.json_of("list", env=dict(self.env, XDG_DATA_HOME=data))
        sources = [p["source"] for p in listed["prefixes"]]
        self.assertIn(os.path.join(data, "wineprefixes/moved"),
                      [p["prefix"] for p in listed["prefixes"]])
        self.assertNotIn("bottles", sources)  # ~/.local/share is no longer looked at

    def test_steam_app_names_the_prefix_in_any_library(self):
        code, status = self.json_of("status", "--steam-app", "1091500")
        self.assertEqual(code, EXIT_NOT_FOUND)
        self.assertEqual(status["prefix"], self.layout.library + "/steamapps/compatdata/1091500/pfx")

        for args, expected_code in [
                (["status", "--steam-app", "12"], EXIT_FAILED),  # no such game
                (["status", "--steam-app", "999"], EXIT_FAILED),  # never started: no prefix
                (["status", "--steam-app", "62O"], EXIT_USAGE),
                (["status", "--steam-app", ""], EXIT_USAGE),
                (["status", "--steam-app", "620", "--prefix", self.work], EXIT_USAGE),
                (["list", "--steam-app", "620"], EXIT_USAGE),
                (["status", "--all", "--prefix", self.work], EXIT_USAGE)]:
            result = self.run_exe(*args)
            self.assertEqual(result.returncode, expected_code, args)
            self.assertEqual(result.stdout, "", args)
            self.assertEqual(result.stderr.count("\n"), 1 if expected_code == 1 else 2, args)
        result = self.run_exe("status", "--steam-app", "12", "--json")
        self.assertEqual(json.loads(result.stdout)["ok"], False)

    def test_status_all_gives_each_prefix_and_the_worst_state(self):
        prefixes = [path for path, _, _ in self.layout.expected]
        for path in prefixes:
            self.complete(path)
        code, report = self.json_of("status", "--all")
        self.assertEqual(code, EXIT_DONE)
        self.assertEqual([p["prefix"] for p in report["prefixes"]], prefixes)
        self.assertTrue(all(p["complete"] and p["ok"] for p in report["prefixes"]))

        os.remove(os.path.join(prefixes[3], "drive_c/users/Public/rurez/Rpl/Codecs/cook.dll"))
        result = self.run_exe("status", "--all")
        self.assertEqual(result.returncode, EXIT_INCOMPLETE)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), len(prefixes))
        self.assertTrue(lines[3].startswith("incomplete  " + prefixes[3]), lines[3])
        self.assertTrue(lines[0].startswith("complete    " + prefixes[0]), lines[0])

        shutil.rmtree(os.path.join(prefixes[-1], "drive_c/users/Public/rurez"))
        code, report = self.json_of("status", "--all")
        self.assertEqual(code, EXIT_NOT_FOUND)
        self.assertEqual([p["found"] for p in report["prefixes"]].count(False), 1)

        empty = dict(self.env, HOME=os.path.join(self.work, "nobody"))
        os.mkdir(empty["HOME"])
        code, report = self.json_of("status", "--all", env=empty)
        self.assertEqual((code, report["prefixes"]), (EXIT_NOT_FOUND, []))

    def test_proton_prefix_keeps_its_date_in_steamuser_across_a_restore(self):
        pfx = [path for path, _, app in self.layout.expected if app == "620"][0]
        settings = os.path.join(pfx, "drive_c/users/steamuser/AppData/Local/sonvira/config")
        self.assertEqual(self.run_exe("repair", "--steam-app", "620").returncode, EXIT_DONE)
        recorded = last_update(settings)
        self.assertIsNotNone(recorded)
        self.assertEqual(self.run_exe("restore", "--steam-app", "620").returncode, EXIT_DONE)
        self.assertEqual(os.listdir(os.path.join(pfx, "drive_c/users/Public/rurez")), [])
        self.assertEqual(last_update(settings), recorded)
        code, status = self.json_of("status", "--steam-app", "620")
        self.assertIsNotNone(status["last_repair"])
        self.assertEqual(sorted(os.listdir(os.path.join(pfx, "drive_c/users"))),
                         ["Public", "steamuser"])  # nothing made for the login

    def test_a_user_folder_named_otherwise_than_the_login(self):
        for profile, registry, settings_user in [("ann", True, "ann"),
                                                 # no user.reg: the login's folder, as before
                                                 (LOGIN, False, LOGIN)]:
            prefix = make_prefix(os.path.join(self.work, "renamed-" + profile), profile,
                                 registry=registry)
            result = self.run_exe("repair", "--prefix", prefix)
            self.assertEqual(result.returncode, EXIT_DONE, result.stderr)
            self.assertIsNotNone(last_update(os.path.join(
                prefix, "drive_c/users", settings_user, "AppData/Local/sonvira/config")))
            self.assertEqual(sorted(os.listdir(os.path.join(prefix, "drive_c/users"))),
                             sorted(["Public", settings_user]))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload-files", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.exe = os.path.abspath(ARGS.exe)
    ARGS.payload_files = os.path.abspath(ARGS.payload_files)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
