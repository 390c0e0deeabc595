#!/usr/bin/python3
"""The real executable's commands on temporary Wine prefixes: exit codes, lines, the
progress bar on a terminal, JSON, the files a repair and a restore leave, the settings a
repair records, a missing prefix, usage errors and the start without a display.

    cli_test.py --exe build/app/sonvira --payload-files payload/files --version 1.0.0
"""

import argparse
import fcntl
import json
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from fake_homes import DECODERS, LOGIN
from link_cases import LinkCases

ARGS = None
FOLDER = "C:\\Users\\Public\\rurez"
EXIT_DONE, EXIT_FAILED, EXIT_USAGE, EXIT_INCOMPLETE, EXIT_NOT_FOUND = 0, 1, 2, 3, 4


def tree(folder):
    """Every entry below folder: relative path -> ("dir",) or ("file", bytes, mtime)."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            if os.path.isdir(path):
                out[rel] = ("dir",)
            else:
                with open(path, "rb") as f:
                    out[rel] = ("file", f.read(), int(os.lstat(path).st_mtime))
    return out


def check_repaired(test, codecs, payload_files, before, recorded, status):
    """Every decoder as carried, the time of the repair (taken after `before`) recorded,
    and `status`, the status command's (exit code, JSON), saying so."""
    written = tree(codecs)
    for name in DECODERS:
        with open(os.path.join(payload_files, name), "rb") as f:
            test.assertEqual(written[name][1], f.read(), name)
    test.assertEqual(sorted(written), sorted(DECODERS + ["Rpl", "Rpl/Codecs"]))
    test.assertIsNotNone(recorded)
    test.assertLessEqual(int(before) - 1, recorded)
    test.assertLessEqual(recorded, time.time() + 1)
    code, report = status
    test.assertEqual(code, EXIT_DONE)
    test.assertEqual(report["last_repair"],
                     time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(recorded)))


class Prefix:
    """A folder laid out as a new Wine prefix is, as far as Sonvira looks."""

    def __init__(self, parent, name="prefix"):
        self.root = os.path.join(parent, name)
        for folder in ["users/Public", "users/%s/AppData/Local" % LOGIN,
                       "Program Files/Common Files", "Program Files (x86)/Common Files"]:
            os.makedirs(os.path.join(self.root, "drive_c", folder))

    def path(self, below_drive_c):
        return os.path.join(self.root, "drive_c", below_drive_c)

    @property
    def codecs(self):
        return self.path("users/Public/rurez")

    @property
    def settings(self):
        return self.path("users/%s/AppData/Local/sonvira/config" % LOGIN)

    def last_update(self):
        if not os.path.exists(self.settings):
            return None
        with open(self.settings, encoding="latin-1") as f:
            for line in f:
                if line.startswith("LastUpdate="):
                    return int(line.split("=", 1)[1])
        return None


class CommandTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="sonvira-cli-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.home = os.path.join(self.work, "home")
        os.mkdir(self.home)
        self.prefix = Prefix(self.work)
        # No display, no ~/.wine of the developer's: HOME is a fresh folder.
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "WINEPREFIX")}
        self.env.update(HOME=self.home, USER=LOGIN)

    def run_exe(self, *args, env=None, cwd=None, timeout=60):
        return subprocess.run([ARGS.exe, *args], env=env or self.env, cwd=cwd or self.work,
                              capture_output=True, text=True, timeout=timeout)

    def sonvira(self, command, *args):
        return self.run_exe(command, "--prefix", self.prefix.root, *args)

    def json_of(self, command, *args):
        result = self.sonvira(command, "--json", *args)
        return result.returncode, json.loads(result.stdout)

    def json_of_run(self, *args):
        result = self.run_exe(*args)
        return result.returncode, json.loads(result.stdout)

    def install_payload(self):
        shutil.copytree(ARGS.payload_files, self.prefix.codecs)


class Status(CommandTest):
    def test_not_found(self):
        code, report = self.json_of("status")
        self.assertEqual(code, EXIT_NOT_FOUND)
        self.assertEqual(report, {
            "schema": 1, "ok": True, "prefix": self.prefix.root, "folder": FOLDER, "found": False, "complete": False,
            "files": {name: "missing" for name in DECODERS}, "last_repair": None,
            "payload": "placeholder" if ARGS.placeholder else "decoders"})
        self.assertEqual(list(report["files"]), DECODERS)  # in the order they are checked

    def test_complete(self):
        self.install_payload()
        code, report = self.json_of("status")
        self.assertEqual(code, EXIT_DONE)
        self.assertTrue(report["found"] and report["complete"])
        self.assertEqual(report["files"], {name: "ok" for name in DECODERS})

    def test_damaged_and_missing_files(self):
        self.install_payload()
        cook = os.path.join(self.prefix.codecs, "Rpl/Codecs/cook.dll")
        open(cook, "wb").close()                                  # 0 bytes
        sipr = os.path.join(self.prefix.codecs, "Rpl/Codecs/sipr.dll")
        size = os.path.getsize(sipr)
        with open(sipr, "wb") as f:
            f.write(b"\x5a" * size)                               # same size, other bytes
        ralf = os.path.join(self.prefix.codecs, "Rpl/Codecs/ralf.dll")
        os.remove(ralf)
        os.mkdir(ralf)                                            # a folder in its place
        os.remove(os.path.join(self.prefix.codecs, "pncrt.dll"))  # missing

        code, report = self.json_of("status")
        self.assertEqual(code, EXIT_INCOMPLETE)
        self.assertTrue(report["found"])
        self.assertFalse(report["complete"])
        expected = {name: "ok" for name in DECODERS}
        expected["Rpl/Codecs/cook.dll"] = "damaged"
        expected["Rpl/Codecs/sipr.dll"] = "damaged"
        expected["Rpl/Codecs/ralf.dll"] = "damaged"
        expected["pncrt.dll"] = "missing"
        self.assertEqual(report["files"], expected)

        lines = self.sonvira("status")
        self.assertEqual(lines.returncode, EXIT_INCOMPLETE)
        self.assertIn("damaged  Rpl/Codecs/cook.dll\n", lines.stdout)
        self.assertIn("missing  pncrt.dll\n", lines.stdout)
        self.assertIn("incomplete: " + FOLDER, lines.stdout)

    def test_reads_nothing_but_drive_c(self):
        # A folder under Common Files is judged when the preferred one is missing.
        shutil.copytree(ARGS.payload_files, self.prefix.path("Program Files/Common Files/rurez"))
        code, report = self.json_of("status")
        self.assertEqual(code, EXIT_DONE)
        self.assertEqual(report["folder"], "C:\\Program Files\\Common Files\\rurez")


class Runs(CommandTest):
    def test_repair_then_restore(self):
        before = time.time()
        result = self.sonvira("repair")
        self.assertEqual(result.returncode, EXIT_DONE, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 15)  # 14 items and the end
        self.assertEqual(lines[0].split(), ["written", "RevavirOdavIV.dll"])
        self.assertEqual(lines[2].split(), ["written", "Rpl"])
        self.assertIn("repaired " + FOLDER, lines[-1])
        self.assertEqual(result.stderr, "")

        recorded = self.prefix.last_update()
        check_repaired(self, self.prefix.codecs, ARGS.payload_files, before, recorded,
                       self.json_of("status"))

        code, report = self.json_of("restore")
        self.assertEqual(code, EXIT_DONE)
        self.assertTrue(report["ok"])
        self.assertEqual(len(report["items"]), 14)
        self.assertEqual(report["items"][0], {"name": "Rpl/Codecs/sipr.dll",
                                              "result": "removed"})
        self.assertEqual(os.listdir(self.prefix.codecs), [])  # the folder itself stays
        code, _ = self.json_of("status")
        self.assertEqual(code, EXIT_INCOMPLETE)

    def test_repair_json_over_a_damaged_folder(self):
        self.install_payload()
        open(os.path.join(self.prefix.codecs, "Rpl/Codecs/cook.dll"), "wb").close()
        code, report = self.json_of("repair")
        self.assertEqual(code, EXIT_DONE)
        self.assertEqual(report["ok"], True)
        self.assertEqual(report["prefix"], self.prefix.root)
        self.assertEqual(report["folder"], FOLDER)
        self.assertEqual([i["result"] for i in report["items"]], ["written"] * 14)
        self.assertEqual(report["items"][7]["name"], "Rpl/Codecs/cook.dll")
        self.assertEqual(self.json_of("status")[0], EXIT_DONE)

    def test_failed_repair_says_so_first_and_changes_nothing(self):
        self.install_payload()
        with open(os.path.join(self.prefix.codecs, "RevavirOdavIV.dll"), "wb") as f:
            f.write(b"Sonvira placeholder for an older build")
        shutil.rmtree(os.path.join(self.prefix.codecs, "Rpl"))
        with open(os.path.join(self.prefix.codecs, "Rpl"), "w") as f:
            f.write("a file where a folder belongs")
        before = tree(self.prefix.codecs)
        code, report = self.json_of("repair")
        self.assertEqual(code, EXIT_FAILED)
        self.assertFalse(report["ok"])
        # The run stops at the entry that failed; those before it were staged and dropped.
        self.assertEqual([i["result"] for i in report["items"]], ["kept", "kept", "failed"])
        self.assertTrue(report["items"][2]["error"])
        self.assertIsNone(self.prefix.last_update())
        self.assertEqual(tree(self.prefix.codecs), before)

        result = self.sonvira("repair")
        self.assertEqual(result.returncode, EXIT_FAILED)
        self.assertEqual(result.stderr, "sonvira: repair failed: cannot write Rpl\n")
        self.assertEqual([line.split(":")[0].split() for line in result.stdout.splitlines()],
                         [["kept", "RevavirOdavIV.dll"], ["kept", "pncrt.dll"],
                          ["failed", "Rpl"]])
        self.assertEqual(tree(self.prefix.codecs), before)

    def test_a_repair_that_cannot_start_ends_with_its_cause_alone(self):
        with open(self.prefix.codecs, "w") as f:
            f.write("a file where the folder belongs")
        result = self.sonvira("repair")
        self.assertEqual(result.returncode, EXIT_FAILED)
        self.assertEqual(result.stdout, "")
        self.assertEqual(result.stderr,
                         "sonvira: repair failed: cannot make the folder %s\n" % FOLDER)

    def test_a_repair_whose_date_cannot_be_recorded_says_so(self):
        os.makedirs(os.path.dirname(self.prefix.settings))
        with open(self.prefix.settings, "w") as f:
            f.write("[config]\nLastUpdate=5\n")
        os.chmod(self.prefix.settings, 0o444)
        result = self.sonvira("repair")
        self.assertEqual(result.returncode, EXIT_DONE, result.stderr)
        self.assertIn("repaired " + FOLDER, result.stdout)
        self.assertRegex(result.stderr, r"^sonvira: the decoders were repaired, but the date "
                                        r"of the repair could not be recorded in .*config\n$")
        self.assertEqual(self.prefix.last_update(), 5)

    @unittest.skipUnless(ARGS is None or ARGS.placeholder, "a build of real decoders")
    def test_a_placeholder_build_keeps_a_real_decoder(self):
        os.makedirs(os.path.join(self.prefix.codecs, "Rpl/Codecs"))
        cook = os.path.join(self.prefix.codecs, "Rpl/Codecs/cook.dll")
        real = b"MZ\x90\x00\x03\x00\x00\x00" + b"\x00" * 2000
        with open(cook, "wb") as f:
            f.write(real)
        result = self.sonvira("repair")
        self.assertEqual(result.returncode, EXIT_FAILED)
        self.assertRegex(result.stderr, r"^sonvira: repair incomplete: this build carries "
                                        r"placeholder decoders, and kept 1 file ")
        self.assertIn("kept        Rpl/Codecs/cook.dll: it is not one of this build's "
                      "placeholders", result.stdout)
        with open(cook, "rb") as f:
            self.assertEqual(f.read(), real)
        code, report = self.json_of("status")
        self.assertEqual(report["files"]["Rpl/Codecs/cook.dll"], "damaged")
        self.assertEqual(list(report["files"].values()).count("ok"), 11)
        self.assertIsNone(self.prefix.last_update())


    def test_restore_keeps_dot_folders_and_takes_strangers(self):
        self.install_payload()
        os.makedirs(os.path.join(self.prefix.codecs, ".keep"))
        with open(os.path.join(self.prefix.codecs, "笔记.txt"), "w") as f:
            f.write("mine")
        code, report = self.json_of("restore")
        self.assertEqual(code, EXIT_DONE)
        self.assertEqual(len(report["items"]), 15)
        # Names reach the output as UTF-8, whatever code page the program keeps them in.
        self.assertIn({"name": "笔记.txt", "result": "removed"}, report["items"])
        self.assertEqual(os.listdir(self.prefix.codecs), [".keep"])

    def test_restore_of_an_empty_or_missing_folder(self):
        result = self.sonvira("restore")  # nothing to empty: not a success, and nothing made
        self.assertEqual(result.returncode, EXIT_FAILED)
        self.assertIn("no folder " + FOLDER, result.stderr)
        self.assertFalse(os.path.exists(self.prefix.codecs))
        os.makedirs(self.prefix.codecs)
        result = self.sonvira("restore")
        self.assertEqual(result.returncode, EXIT_DONE, result.stderr)
        self.assertIn("it was empty", result.stdout)

    def test_progress_bar_on_a_terminal(self):
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(self.work)
            os.execve(ARGS.exe, [ARGS.exe, "repair", "--prefix", self.prefix.root], self.env)
        output = b""
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            output += chunk
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), EXIT_DONE)
        text = output.decode()
        self.assertIn("\r[" + "#" * 30 + "] 14/14 Rpl/Codecs/sipr.dll", text)
        self.assertNotIn("written     ", text)  # the bar stands in for the lines
        self.assertIn("repaired " + FOLDER, text.rstrip().rsplit("\r", 1)[-1])


class OneRunPerFolder(CommandTest):
    def lock_file(self):
        """The run lock of the decoder folder, as the program names it: the only lock file
        in its settings folder once a run has taken it."""
        self.assertEqual(self.sonvira("repair").returncode, EXIT_DONE)
        shutil.rmtree(self.prefix.codecs)
        folder = os.path.dirname(self.prefix.settings)
        locks = [n for n in os.listdir(folder) if n.startswith("run-") and n.endswith(".lock")]
        self.assertEqual(len(locks), 1, locks)
        return os.path.join(folder, locks[0])

    def test_a_second_run_says_why_and_waits_when_asked(self):
        lock = self.lock_file()
        os.makedirs(self.prefix.codecs)
        with open(lock) as held:
            fcntl.flock(held, fcntl.LOCK_EX)  # another run holds the folder
            for command in ["repair", "restore"]:
                result = self.sonvira(command)
                self.assertEqual(result.returncode, EXIT_FAILED, command)
                self.assertEqual(result.stdout, "")
                self.assertIn("another repair or restore is running", result.stderr)
            self.assertEqual(os.listdir(self.prefix.codecs), [])
            code, report = self.json_of("repair")
            self.assertEqual(code, EXIT_FAILED)
            self.assertIn("another repair or restore is running", report["message"])

            waiting = subprocess.Popen([ARGS.exe, "repair", "--wait", "--prefix",
                                        self.prefix.root], env=self.env, cwd=self.work,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            time.sleep(0.5)
            self.assertIsNone(waiting.poll(), "it didn't wait")
            fcntl.flock(held, fcntl.LOCK_UN)
        out, err = waiting.communicate(timeout=60)
        self.assertEqual(waiting.returncode, EXIT_DONE, err)
        self.assertEqual(self.json_of("status")[0], EXIT_DONE)

    def test_concurrent_runs_one_runs_the_others_say_why(self):
        for count in [2, 3] * 5:
            runs = [subprocess.Popen([ARGS.exe, "repair", "--prefix", self.prefix.root],
                                     env=self.env, cwd=self.work, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True) for _ in range(count)]
            for run in runs:
                out, err = run.communicate(timeout=60)
                if run.returncode != EXIT_DONE:
                    self.assertEqual(run.returncode, EXIT_FAILED)
                    self.assertIn("another repair or restore is running", err)
                    self.assertEqual(out, "")
            self.assertIn(EXIT_DONE, [run.returncode for run in runs])
            self.assertEqual(self.json_of("status")[0], EXIT_DONE)
            leftovers = [name for _, _, files in os.walk(self.prefix.codecs) for name in files
                         if name.startswith("~sv")]
            self.assertEqual(leftovers, [])

    def test_a_drive_c_without_the_users_own_folder_has_no_place_for_the_lock(self):
        shutil.rmtree(self.prefix.path("users/%s" % LOGIN))
        for command, folder_there in [("repair", False), ("restore", True)]:
            if folder_there:
                self.install_payload()
            result = self.sonvira(command)
            self.assertEqual(result.returncode, EXIT_FAILED, command)
            self.assertEqual(result.stderr,
                             "sonvira: %s failed: cannot take the lock that keeps other runs out "
                             "of the decoder folder: the user's local application data folder "
                             "(AppData\\Local) can't be found\n" % command)
            self.assertEqual(os.path.exists(self.prefix.codecs), folder_there, command)
        self.assertEqual(tree(self.prefix.codecs), tree(ARGS.payload_files))

class Prefixes(CommandTest):
    def test_missing_prefix(self):
        nowhere = os.path.join(self.work, "nowhere")
        half_made = os.path.join(self.work, "half-made")  # wineboot stopped before drive_c
        os.mkdir(half_made)
        open(os.path.join(half_made, "system.reg"), "w").close()
        cases = [(nowhere, "there is no Wine prefix at " + nowhere, True),
                 # someone's folder: said to be none, and no wineboot suggested on it
                 (self.home, self.home + " is not a Wine prefix", False),
                 (half_made, "the Wine prefix %s has no drive_c folder" % half_made, True)]
        for folder, message, wineboot in cases:
            for command in ["status", "repair", "restore"]:
                result = self.run_exe(command, "--prefix", folder)
                self.assertEqual(result.returncode, EXIT_FAILED, (command, folder))
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.count("\n"), 1)
                self.assertIn(message, result.stderr)
                self.assertEqual("wineboot" in result.stderr, wineboot, result.stderr)
                code, report = self.json_of_run(command, "--prefix", folder, "--json")
                self.assertEqual((code, report["ok"], report["prefix"]),
                                 (EXIT_FAILED, False, folder))
                self.assertIn(message, report["error"])
        self.assertFalse(os.path.exists(nowhere))
        self.assertEqual(os.listdir(self.home), [])
        self.assertEqual(os.listdir(half_made), ["system.reg"])

    @unittest.skipUnless(os.geteuid() == 0, "making another user's prefix needs root")
    def test_prefix_of_another_user(self):
        for root, dirs, files in os.walk(self.prefix.root):
            for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                os.lchown(name, 65534, 65534)
        for command in ["status", "repair", "restore"]:
            result = self.sonvira(command)
            self.assertEqual(result.returncode, EXIT_FAILED, command)
            self.assertIn("belongs to another user", result.stderr)
        self.assertFalse(os.path.exists(self.prefix.codecs))
        self.assertFalse(os.path.exists(os.path.dirname(self.prefix.settings)))

    def test_option_wins_over_the_variable(self):
        other = Prefix(self.work, "other")
        env = dict(self.env, WINEPREFIX=other.root)
        result = self.run_exe("repair", "--prefix", self.prefix.root, env=env)
        self.assertEqual(result.returncode, EXIT_DONE, result.stderr)
        self.assertTrue(os.path.isdir(self.prefix.codecs))
        self.assertFalse(os.path.exists(other.codecs))
        # Without the option the variable holds.
        self.assertEqual(self.run_exe("status", env=env).returncode, EXIT_NOT_FOUND)

    def test_relative_prefix_and_option_after_or_before_the_command(self):
        self.assertEqual(self.run_exe("--prefix", "prefix", "repair").returncode, EXIT_DONE)
        self.assertEqual(self.run_exe("status", "--prefix", "./prefix/").returncode, EXIT_DONE)

    def test_default_prefix_is_home_wine(self):
        os.rename(self.prefix.root, os.path.join(self.home, ".wine"))
        self.assertEqual(self.run_exe("status").returncode, EXIT_NOT_FOUND)


class Links(CommandTest, LinkCases):
    def codecs(self):
        return self.prefix.codecs

    def settings(self):
        return self.prefix.settings

    def outside(self):
        return os.path.join(self.work, "outside")

    def payload_files(self):
        return ARGS.payload_files

    def command(self, name, *args):
        return self.sonvira(name, *args)


class Usage(CommandTest):
    def test_usage_errors(self):
        p = self.prefix.root
        cases = [["bogus"], ["status", "extra", "--prefix", p], ["status", "--bogus"],
                 ["--json", "--prefix", p], ["status", "--prefix"], ["status", "repair"],
                 ["--prefix", "", "status"], ["--prefix=", "status"], ["repair", "--", "--json"]]
        for args in cases:
            result = self.run_exe(*args)
            self.assertEqual(result.returncode, EXIT_USAGE, args)
            self.assertTrue(result.stderr.startswith("sonvira: "), args)
            if "--json" in args[:args.index("--") if "--" in args else None]:
                report = json.loads(result.stdout)
                self.assertEqual((report["schema"], report["ok"]), (1, False), args)
                self.assertIn(report["error"], result.stderr)
            else:
                self.assertEqual(result.stdout, "", args)
        self.assertFalse(os.path.exists(self.prefix.codecs))
        # An option left without its value is named, with what it takes.
        for args in [["status", "--prefix"], ["--prefix"]]:
            self.assertIn("sonvira: --prefix needs a folder: --prefix DIR\n",
                          self.run_exe(*args).stderr)

    def test_help_and_version(self):
        for args in [["--help"], ["-h"], ["status", "--help"], ["--json", "repair", "--help"]]:
            result = self.run_exe(*args)
            self.assertEqual(result.returncode, EXIT_DONE, args)
            self.assertIn("--prefix", result.stdout)
        top = self.run_exe("--help").stdout
        for word in ["status", "repair", "restore", "--version"]:
            self.assertIn(word, top)
        self.assertIn("--json", self.run_exe("repair", "--help").stdout)

        for flag in ["--version", "-V"]:
            version = self.run_exe(flag)
            self.assertEqual(version.returncode, EXIT_DONE)
            if ARGS.placeholder:
                self.assertEqual(version.stdout.splitlines()[0],
                                 "Sonvira %s (placeholder build)" % ARGS.version)
                self.assertIn("placeholder decoder files, not real decoders", version.stdout)
            else:
                self.assertEqual(version.stdout, "Sonvira %s\n" % ARGS.version)


class Conventions(CommandTest):
    def test_a_failed_write_to_standard_output_fails(self):
        for args in [["status"], ["status", "--json"], ["repair"], ["--help"], ["--version"]]:
            with open("/dev/full", "w") as full:
                result = subprocess.run([ARGS.exe, *args, "--prefix", self.prefix.root],
                                        env=self.env, stdout=full, stderr=subprocess.PIPE,
                                        text=True, timeout=60)
            self.assertEqual(result.returncode, EXIT_FAILED, args)
            self.assertEqual(result.stderr,
                             "sonvira: cannot write to standard output: "
                             "No space left on device\n", args)

    def test_a_reader_that_goes_away_does_not_cut_a_repair_short(self):
        run = subprocess.Popen([ARGS.exe, "repair", "--prefix", self.prefix.root], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        run.stdout.close()
        _, err = run.communicate(timeout=60)
        self.assertEqual(run.returncode, EXIT_FAILED)
        self.assertIn(b"cannot write to standard output", err)
        self.assertEqual(self.json_of("status")[0], EXIT_DONE)  # the run went to its end

    def test_one_spelling_of_an_item_everywhere(self):
        _, repaired = self.json_of("repair")
        lines = self.sonvira("repair").stdout.splitlines()
        names = [item["name"] for item in repaired["items"]]
        self.assertEqual([line.split(None, 1)[1] for line in lines[:-1]], names)
        self.assertEqual([n for n in names if n.endswith(".dll")], DECODERS)
        self.assertEqual(list(self.json_of("status")[1]["files"]), DECODERS)
        _, restored = self.json_of("restore")
        self.assertEqual(sorted(item["name"] for item in restored["items"]), sorted(names))
        # A failure line names the item the same way.
        with open(os.path.join(self.prefix.codecs, "Rpl"), "w") as f:
            f.write("a file where a folder belongs")
        failed = self.sonvira("repair")
        self.assertRegex(failed.stderr, r"cannot write Rpl[^\\]*\n$")

    def test_json_and_prefix_anywhere_the_last_prefix_winning(self):
        nowhere = os.path.join(self.work, "nowhere")
        for args in [["--json", "status", "--prefix", self.prefix.root],
                     ["--prefix", nowhere, "--json", "status", "--prefix", self.prefix.root],
                     ["--prefix", nowhere, "--prefix=" + self.prefix.root, "status", "--json"]]:
            code, report = self.json_of_run(*args)
            self.assertEqual((code, report["prefix"]), (EXIT_NOT_FOUND, self.prefix.root), args)
        code, report = self.json_of_run("status", "--prefix", self.prefix.root, "--json",
                                        "--prefix", nowhere)
        self.assertEqual((code, report["ok"], report["prefix"]), (EXIT_FAILED, False, nowhere))

    def test_a_failed_run_in_json_says_why(self):
        code, report = self.json_of("restore")  # no folder to empty
        self.assertEqual(code, EXIT_FAILED)
        self.assertEqual((report["schema"], report["ok"]), (1, False))
        self.assertIn("no folder", report["error"])
        self.assertEqual(report["error"], report["message"])


class NoDisplay(CommandTest):
    def test_window_start_without_a_display(self):
        for args in [[], ["--prefix", self.prefix.root]]:
            started = time.monotonic()
            result = self.run_exe(*args, timeout=30)
            self.assertEqual(result.returncode, EXIT_FAILED)
            self.assertLess(time.monotonic() - started, 10)  # at once, not after a hang
            self.assertEqual(result.stdout, "")
            self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
            self.assertIn("display", result.stderr)
            self.assertIn("sonvira status", result.stderr)
        self.assertEqual(os.listdir(self.home), [])
        self.assertFalse(os.path.exists(self.prefix.codecs))


# What only the window needs; the loader's debug output names each object it maps.
WINDOW_LIBRARIES = re.compile(r"sonvira-window|SDL|X11|Xext|xcb|fontconfig|freetype|pugixml")


class Startup(CommandTest):
    def loaded(self, *args, env=None):
        """The shared objects the dynamic loader mapped for one run, by file name."""
        env = dict(env or self.env, LD_DEBUG="files")
        result = self.run_exe(*args, env=env)
        return result, set(re.findall(r"file=(\S+)\s+\[\d+\];\s+(?:needed|dynamically)",
                                      result.stderr))

    def test_commands_load_none_of_the_windows_libraries(self):
        self.install_payload()
        for args in [["--version"], ["--help"], ["status", "--prefix", self.prefix.root],
                     ["repair", "--prefix", self.prefix.root],
                     ["restore", "--prefix", self.prefix.root, "--json"],
                     ["restore", "--prefix", os.path.join(self.work, "none")]]:
            result, objects = self.loaded(*args)
            self.assertTrue(objects, args)  # the loader did report
            self.assertEqual([o for o in objects if WINDOW_LIBRARIES.search(o)], [], args)
        # The window's start does load them, from its module beside the executable.
        result, objects = self.loaded()
        self.assertEqual(result.returncode, EXIT_FAILED)
        self.assertTrue(any("sonvira-window.so" in o for o in objects), objects)
        self.assertTrue(any("SDL2" in o for o in objects), objects)

    def test_window_module_missing(self):
        # The executable alone, without its module: the commands work, the window says why
        # it can't start.
        alone = os.path.join(self.work, "bin")
        os.mkdir(alone)
        exe = shutil.copy(ARGS.exe, alone)
        result = subprocess.run([exe], env=self.env, capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, EXIT_FAILED)
        self.assertEqual(result.stdout, "")
        self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
        self.assertIn("sonvira-window.so", result.stderr)
        self.assertIn("sonvira status", result.stderr)
        status = subprocess.run([exe, "status", "--prefix", self.prefix.root], env=self.env,
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(status.returncode, EXIT_NOT_FOUND)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload-files", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--placeholder", action="store_true",
                        help="the build carries placeholder decoders")
    ARGS, rest = parser.parse_known_args()
    ARGS.exe = os.path.abspath(ARGS.exe)
    ARGS.payload_files = os.path.abspath(ARGS.payload_files)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
