#!/usr/bin/python3
"""Sonvira.exe's commands under Wine, on drive C: of a throw-away prefix of their own (made
afresh by tests/support/run-under-wine, no display): exit codes, lines, JSON, the files a
repair and a restore leave, the repair time recorded, a failed repair, and --prefix, which
Windows doesn't offer, and Sonvira.com, the console program that runs the commands in cmd.
The cases and names are the Linux command test's (tests/cli).

    cli_windows_test.py --exe Sonvira.exe --com Sonvira.com --prefix DIR \
        --payload-files payload/files --version 1.0.0
"""

import argparse
import getpass
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from cli_test import (DECODERS, EXIT_DONE, EXIT_FAILED, EXIT_INCOMPLETE,  # noqa: E402
                      EXIT_NOT_FOUND, EXIT_USAGE, FOLDER, check_repaired)
from link_cases import LinkCases, remove_tree  # noqa: E402

ARGS = None
RUN_UNDER_WINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                              "run-under-wine")


def drive_c(below):
    return os.path.join(ARGS.prefix, "drive_c", below)


CODECS = "users/Public/rurez"


def settings_file():
    # Wine names the user's folder after the login of the user running it.
    return drive_c("users/%s/AppData/Local/sonvira/config" % getpass.getuser())


def last_update():
    try:
        with open(settings_file(), encoding="latin-1") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                if key.strip() == "LastUpdate":
                    return int(value)
    except (OSError, ValueError):
        pass
    return None


class CommandTest(unittest.TestCase):
    def setUp(self):
        self.clean()
        self.addCleanup(self.clean)

    @staticmethod
    def clean():
        # Links as links: a linked folder is never emptied.
        remove_tree(drive_c(CODECS))
        remove_tree(os.path.dirname(settings_file()))

    def run_exe(self, *args, program=None, cwd=None):
        # cmd's own messages come in the console's code page (936 here).
        return subprocess.run([RUN_UNDER_WINE, ARGS.prefix, program or ARGS.exe, *args],
                              capture_output=True, text=True, errors="replace", timeout=120,
                              cwd=cwd)

    def run_com(self, *args):
        return self.run_exe(*args, program=ARGS.com)

    def json_of(self, command):
        result = self.run_exe(command, "--json")
        return result.returncode, json.loads(result.stdout)

    def install_payload(self):
        shutil.copytree(ARGS.payload_files, drive_c(CODECS))


class Status(CommandTest):
    def test_not_found(self):
        code, report = self.json_of("status")
        self.assertEqual(code, EXIT_NOT_FOUND)
        # No prefix to name on Windows: drive C: is the system's.
        self.assertEqual(report, {
            "schema": 1, "ok": True, "prefix": None, "folder": FOLDER, "found": False, "complete": False,
            "files": {name: "missing" for name in DECODERS}, "last_repair": None,
            "payload": "placeholder" if ARGS.placeholder else "decoders"})
        self.assertEqual(list(report["files"]), DECODERS)

    def test_damaged_and_missing_files(self):
        self.install_payload()
        self.assertEqual(self.json_of("status")[0], EXIT_DONE)
        codecs = drive_c(CODECS)
        open(os.path.join(codecs, "Rpl/Codecs/cook.dll"), "wb").close()
        sipr = os.path.join(codecs, "Rpl/Codecs/sipr.dll")
        size = os.path.getsize(sipr)
        with open(sipr, "wb") as f:
            f.write(b"\x5a" * size)
        ralf = os.path.join(codecs, "Rpl/Codecs/ralf.dll")
        os.remove(ralf)
        os.mkdir(ralf)
        os.remove(os.path.join(codecs, "pncrt.dll"))

        code, report = self.json_of("status")
        self.assertEqual(code, EXIT_INCOMPLETE)
        expected = {name: "ok" for name in DECODERS}
        expected.update({"Rpl/Codecs/cook.dll": "damaged", "Rpl/Codecs/sipr.dll": "damaged",
                         "Rpl/Codecs/ralf.dll": "damaged", "pncrt.dll": "missing"})
        self.assertEqual(report["files"], expected)
        lines = self.run_exe("status")
        self.assertEqual(lines.returncode, EXIT_INCOMPLETE)
        self.assertIn("damaged  Rpl/Codecs/cook.dll\n", lines.stdout)
        self.assertIn("incomplete: " + FOLDER, lines.stdout)


class Runs(CommandTest):
    def test_repair_then_restore(self):
        before = time.time()
        result = self.run_exe("repair")
        self.assertEqual(result.returncode, EXIT_DONE, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 15)  # 14 items and the end
        self.assertEqual(lines[0].split(), ["written", "RevavirOdavIV.dll"])
        self.assertIn("repaired " + FOLDER, lines[-1])
        recorded = last_update()
        check_repaired(self, drive_c(CODECS), ARGS.payload_files, before, recorded,
                       self.json_of("status"))

        code, report = self.json_of("restore")
        self.assertEqual(code, EXIT_DONE)
        self.assertTrue(report["ok"])
        self.assertEqual(len(report["items"]), 14)
        self.assertEqual(os.listdir(drive_c(CODECS)), [])
        self.assertEqual(last_update(), recorded, "a restore records no repair")

    def test_failed_repair_says_so_first_and_changes_nothing(self):
        os.makedirs(drive_c(CODECS))
        with open(os.path.join(drive_c(CODECS), "Rpl"), "w") as f:
            f.write("a file where a folder belongs")
        code, report = self.json_of("repair")
        self.assertEqual(code, EXIT_FAILED)
        self.assertFalse(report["ok"])
        self.assertEqual([i["result"] for i in report["items"]], ["kept", "kept", "failed"])
        self.assertIsNone(last_update())
        result = self.run_exe("repair")
        self.assertEqual(result.returncode, EXIT_FAILED)
        self.assertRegex(result.stderr, r"^Sonvira: repair failed: cannot write Rpl\n")
        self.assertEqual(os.listdir(drive_c(CODECS)), ["Rpl"])

    def test_a_kill_at_a_random_moment_never_leaves_a_mix(self):
        """Sonvira.exe killed (SIGKILL to its Wine process) at random moments of a repair:
        the decoders are the old ones or the new ones, or a commit's record is there for the
        next run, which then repairs cleanly."""
        codecs = drive_c(CODECS)
        def old(name):
            return ("Sonvira placeholder for %s, as an older build had it" % name).encode()

        def install_old():
            shutil.rmtree(codecs, ignore_errors=True)
            os.makedirs(os.path.join(codecs, "Rpl/Codecs"))
            for name in DECODERS:
                with open(os.path.join(codecs, name), "wb") as f:
                    f.write(old(name))

        def state():
            carried = olds = 0
            for name in DECODERS:
                try:
                    with open(os.path.join(codecs, name), "rb") as f:
                        data = f.read()
                except OSError:
                    continue
                olds += data == old(name)
                with open(os.path.join(ARGS.payload_files, name), "rb") as f:
                    carried += data == f.read()
            return "old" if olds == 12 else "new" if carried == 12 else "mix"

        install_old()
        started = time.monotonic()
        self.assertEqual(self.run_exe("repair").returncode, EXIT_DONE)
        whole = time.monotonic() - started
        rng = random.Random(20)
        seen = {"old": 0, "new": 0, "mix": 0}
        for trial in range(20):
            install_old()
            run = subprocess.Popen([RUN_UNDER_WINE, ARGS.prefix, ARGS.exe, "repair"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0.3, 1.05) * whole)
            run.send_signal(signal.SIGKILL)
            run.wait(timeout=60)
            cut = state()
            seen[cut] += 1
            recorded = os.path.exists(os.path.join(codecs, "~svcommit.tmp"))
            self.assertTrue(cut != "mix" or recorded, "trial %d: a mix, no record" % trial)
            self.assertEqual(self.run_exe("repair").returncode, EXIT_DONE, "trial %d" % trial)
            self.assertEqual(state(), "new", "trial %d" % trial)
            leftovers = [n for _, _, files in os.walk(codecs) for n in files if n.startswith("~sv")]
            self.assertEqual(leftovers, [], "trial %d" % trial)
        print("20 kills under Wine: %(old)d left the old decoders, %(new)d the new, "
              "%(mix)d a commit to undo" % seen, file=sys.stderr)

    def test_restore_names_reach_the_output_as_utf8(self):
        self.install_payload()
        with open(os.path.join(drive_c(CODECS), "笔记.txt"), "w") as f:
            f.write("mine")
        code, report = self.json_of("restore")
        self.assertEqual(code, EXIT_DONE)
        self.assertIn({"name": "笔记.txt", "result": "removed"}, report["items"])
        self.assertEqual(os.listdir(drive_c(CODECS)), [])


class SystemVersion(CommandTest):
    """The decoder folder follows the version the system reports: the prefix is set to
    report Windows XP, 7 and 10 for Sonvira.exe alone."""

    KEY = r"HKCU\Software\Wine\AppDefaults\Sonvira.exe"  # the program's own settings

    def set_version(self, version):
        subprocess.run([RUN_UNDER_WINE, ARGS.prefix, "reg", "add", self.KEY, "/v", "Version",
                        "/d", version, "/f"], check=True, capture_output=True, timeout=120)

    def test_folder_by_reported_version(self):
        self.addCleanup(subprocess.run, [RUN_UNDER_WINE, ARGS.prefix, "reg", "delete",
                                         self.KEY, "/f"], capture_output=True, timeout=120)
        for version, folder in [("winxp", "C:\\Documents and Settings\\All Users\\rurez"),
                                ("win7", FOLDER), ("win10", FOLDER)]:
            with self.subTest(version=version):
                self.set_version(version)
                code, report = self.json_of("status")
                self.assertEqual(code, EXIT_NOT_FOUND)
                self.assertEqual(report["folder"], folder)


class SettingsWrite(CommandTest):
    def test_a_kill_never_cuts_the_settings_file(self):
        # A large file, so that writing it takes a while; each run is killed a little after
        # the settings folder first changes (the write has begun), a little later each time.
        others = "[other]\n" + "".join("Key%06d=%d\n" % (i, i) for i in range(200000))
        original = "[config]\nLastUpdate=5\n" + others
        folder = os.path.dirname(settings_file())
        os.makedirs(folder)
        for delay in [0, 0.002, 0.005, 0.01, 0.02, 0.05]:
            with self.subTest(delay=delay):
                with open(settings_file(), "w", newline="") as f:
                    f.write(original)
                before = os.stat(settings_file())
                run = subprocess.Popen([RUN_UNDER_WINE, ARGS.prefix, ARGS.exe, "repair"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                deadline = time.time() + 60
                while run.poll() is None and time.time() < deadline:
                    now = os.stat(settings_file())
                    if (len(os.listdir(folder)) > 1 or now.st_size != before.st_size or
                            now.st_mtime_ns != before.st_mtime_ns):
                        break
                time.sleep(delay)
                run.kill()
                run.wait()
                with open(settings_file(), newline="") as f:
                    content = f.read().replace("\r\n", "\n")
                # The old file or the new one, whole: never a part of either.
                self.assertTrue(content.startswith("[config]\nLastUpdate="), content[:80])
                self.assertIn("\n" + others, content)


class Links(CommandTest, LinkCases):
    # Wine opens a host link as its target, and removes the target by every call that
    # removes an entry; a link to a file can be replaced by a file of our own first, a link
    # to a folder can't, and stays.
    FOLDER_LINKS_REMOVABLE = False

    def codecs(self):
        return drive_c(CODECS)

    def settings(self):
        return settings_file()

    def outside(self):
        return ARGS.prefix + ".outside"

    def payload_files(self):
        return ARGS.payload_files

    def command(self, name, *args):
        return self.run_exe(name, *args)


class Usage(CommandTest):
    def test_usage_errors_in_the_console_program(self):
        for args in [["bogus"], ["status", "--bogus"], ["status", "repair"],
                     ["status", "--prefix", ARGS.prefix], ["status", "--prefix"],
                     # finding Wine prefixes is Linux's
                     ["list"], ["status", "--all"], ["status", "--steam-app", "620"]]:
            for json_too in [False, True]:
                result = self.run_com(*args, *(["--json"] if json_too else []))
                self.assertEqual(result.returncode, EXIT_USAGE, args)
                self.assertTrue(result.stderr.startswith("Sonvira: "), args)
                if json_too:
                    report = json.loads(result.stdout)
                    self.assertEqual((report["schema"], report["ok"]), (1, False), args)
                else:
                    self.assertEqual(result.stdout, "", args)
        self.assertIn("on Windows Sonvira works on drive C:",
                      self.run_com("status", "--prefix", "x").stderr)
        self.assertFalse(os.path.exists(drive_c(CODECS)))

    def test_the_window_program_opens_its_window_for_what_is_no_command(self):
        # No display here: the window's start fails as it does with no arguments at all.
        for args in [["bogus"], ["--json"], ["--prefix", "x"], ["/unknown"]]:
            result = self.run_exe(*args)
            self.assertEqual(result.returncode, EXIT_FAILED, args)
            self.assertIn("the window could not be opened", result.stderr, args)
        # A line that names a command is the command's, and its mistakes are said.
        self.assertEqual(self.run_exe("status", "--bogus").returncode, EXIT_USAGE)

    def test_help_and_version(self):
        for args in [["--help"], ["/?"]]:
            top = self.run_com(*args)
            self.assertEqual(top.returncode, EXIT_DONE, args)
            for word in ["Usage: Sonvira ", "status", "repair", "restore", "--version",
                         "Sonvira.exe", "drive C:"]:
                self.assertIn(word, top.stdout, args)
            for word in ["--prefix", "--steam-app", "list", "Wine", "sonvira"]:
                self.assertNotIn(word, top.stdout, args)
        for flag in ["--version", "-V"]:
            version = self.run_com(flag)
            self.assertEqual(version.returncode, EXIT_DONE)
            self.assertEqual(version.stdout.splitlines()[0], "Sonvira %s%s" % (
                ARGS.version, " (placeholder build)" if ARGS.placeholder else ""))


class ConsoleProgram(CommandTest):
    def test_cmd_waits_for_the_command_and_gets_its_exit_code(self):
        # As a user types it, in the folder of the programs (Wine starts cmd there, on Z:):
        # "Sonvira" finds Sonvira.com before Sonvira.exe.
        for command, code in [("status", EXIT_NOT_FOUND), ("repair", EXIT_DONE),
                              ("status", EXIT_DONE)]:
            result = self.run_exe("/c", "Sonvira %s & echo exit=%%errorlevel%%" % command,
                                  program="cmd", cwd=os.path.dirname(ARGS.com))
            self.assertTrue(result.stdout.rstrip().endswith("exit=%d" % code),
                            (command, result.stdout, result.stderr))
        self.assertEqual(sorted(os.listdir(drive_c(CODECS))),
                         sorted(["RevavirOdavIV.dll", "pncrt.dll", "Rpl"]))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--payload-files", required=True)
    parser.add_argument("--com", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--placeholder", action="store_true",
                        help="the build carries placeholder decoders")
    ARGS, rest = parser.parse_known_args()
    ARGS.exe = os.path.abspath(ARGS.exe)
    ARGS.com = os.path.abspath(ARGS.com)
    ARGS.prefix = os.path.abspath(ARGS.prefix)
    ARGS.payload_files = os.path.abspath(ARGS.payload_files)
    # A fresh prefix for every run; run-under-wine makes it on first use.
    shutil.rmtree(ARGS.prefix, ignore_errors=True)
    shutil.rmtree(ARGS.prefix + ".home", ignore_errors=True)
    subprocess.run([RUN_UNDER_WINE, ARGS.prefix, "cmd", "/c", "exit"], check=True, timeout=600)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
