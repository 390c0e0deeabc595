#!/usr/bin/python3
"""The Ansible module sonvira_decoders through Debian's ansible-core against localhost
(-c local), with the example playbook, on a fake home: check mode changes nothing, the
first run repairs and changes, the second changes nothing; state=absent the same way; the
facts it returns; a missing prefix fails the task.

    ansible_test.py --exe build/app/sonvira --contrib contrib/ansible

Exits 77 (skipped) with the reason when ansible-playbook isn't installed.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../cli"))
from fake_homes import DECODERS, LOGIN, make_prefix, snapshot  # noqa: E402

ARGS = None
SKIPPED = 77


class AnsibleModuleTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="sonvira-ansible-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.home = os.path.join(self.work, "home")
        self.prefix = make_prefix(os.path.join(self.home, "Games/player"))
        self.codecs = os.path.join(self.prefix, "drive_c/users/Public/rurez")
        self.settings_folder = "drive_c/users/%s/AppData/Local/sonvira" % LOGIN
        config = os.path.join(self.work, "ansible.cfg")
        with open(config, "w") as f:
            f.write("[defaults]\n")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WINEPREFIX")
                    and not k.startswith("ANSIBLE_")}
        self.env.update(HOME=self.home, USER=LOGIN, ANSIBLE_CONFIG=config,
                        ANSIBLE_LIBRARY=os.path.join(ARGS.contrib, "library"),
                        ANSIBLE_LOCAL_TEMP=os.path.join(self.work, "tmp-local"),
                        ANSIBLE_REMOTE_TEMP=os.path.join(self.work, "tmp-remote"),
                        ANSIBLE_PYTHON_INTERPRETER="/usr/bin/python3",
                        ANSIBLE_NOCOLOR="1", ANSIBLE_RETRY_FILES_ENABLED="0")

    def playbook(self, *extra, state="present", prefix=None):
        """Runs the example playbook: (exit code, changed count of the recap, output)."""
        result = subprocess.run(
            ["ansible-playbook", "-i", "localhost,", "-c", "local",
             os.path.join(ARGS.contrib, "playbook.yml"),
             "-e", "sonvira_prefix=" + (prefix or "~/Games/player"), "-e",
             "sonvira_state=" + state, "-e", "sonvira_executable=" + ARGS.exe, *extra],
            env=self.env, cwd=self.work, capture_output=True, text=True, timeout=240)
        recap = re.search(r"localhost\s*:\s*ok=(\d+)\s+changed=(\d+)", result.stdout)
        self.assertIsNotNone(recap, result.stdout + result.stderr)
        return result.returncode, int(recap.group(2)), result.stdout

    def test_runs_change_once_and_check_mode_changes_nothing(self):
        for state, done in [("present", lambda: sorted(snapshot(self.codecs)) ==
                             sorted(DECODERS + ["Rpl", "Rpl/Codecs"])),
                            ("absent", lambda: os.listdir(self.codecs) == [])]:
            before = snapshot(self.prefix)
            code, changed, out = self.playbook("--check", state=state)
            self.assertEqual((code, changed), (0, 1), out)
            # Reading the time of the last repair makes its folder, empty, as any start of
            # Sonvira does; nothing else may change.
            after = snapshot(self.prefix)
            after.pop(self.settings_folder, None)
            before.pop(self.settings_folder, None)
            self.assertEqual(after, before, state)

            code, changed, out = self.playbook(state=state)
            self.assertEqual((code, changed), (0, 1), out)
            self.assertTrue(done(), state)

            code, changed, out = self.playbook(state=state)
            self.assertEqual((code, changed), (0, 0), out)
            code, changed, out = self.playbook("--check", state=state)
            self.assertEqual((code, changed), (0, 0), out)

    def test_returns_the_status_as_facts_and_fails_on_a_missing_prefix(self):
        result = subprocess.run(
            ["ansible", "localhost", "-i", "localhost,", "-c", "local", "-m", "sonvira_decoders",
             "-a", "prefix=~/Games/player executable=" + ARGS.exe],
            env=self.env, cwd=self.work, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        reply = json.loads(result.stdout.split("=>", 1)[1])
        self.assertTrue(reply["changed"])
        facts = reply["ansible_facts"]["sonvira_decoders"]
        self.assertEqual(facts, reply["status"])
        self.assertTrue(facts["complete"])
        self.assertEqual(sorted(facts["files"]), sorted(DECODERS))
        self.assertIsNotNone(facts["last_repair"])
        self.assertTrue(reply["run"]["ok"])

        code, changed, out = self.playbook(prefix=os.path.join(self.work, "nowhere"))
        self.assertNotEqual(code, 0)
        self.assertIn("no Wine prefix", out)
        self.assertFalse(os.path.exists(os.path.join(self.work, "nowhere")))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--contrib", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.exe = os.path.abspath(ARGS.exe)
    ARGS.contrib = os.path.abspath(ARGS.contrib)
    if not shutil.which("ansible-playbook"):
        print("skipped: ansible-playbook is not installed (scripts/deps --test installs "
              "Debian's ansible-core)")
        sys.exit(SKIPPED)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
