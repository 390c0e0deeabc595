#!/usr/bin/python3
"""A distributor's build: SONVIRA_PAYLOAD_DIR names a folder of twelve real-looking decoder
files. Configuring checks the folder against payload/entries.list (a missing file stops
it); the program built from it says nothing of placeholders and repairs with those files,
replacing whatever stands in their place.

    distributor_build_test.py --source DIR --build DIR --jobs N
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
LOGIN = "tester"


def entries():
    with open(os.path.join(ARGS.source, "payload", "entries.list")) as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def decoders():
    return [name for name in entries() if not name.endswith("/")]


def real_looking(name):
    """The bytes of a made-up Windows DLL: an MZ header, then content of its own."""
    return b"MZ\x90\x00\x03\x00\x00\x00" + (name.encode() + b"\x00\xcc") * 300


def make_folder(root, leave_out=None):
    for name in decoders():
        if name == leave_out:
            continue
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(real_looking(name))


def configure(build, payload):
    return subprocess.run(["cmake", "-S", ARGS.source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                           "-DSONVIRA_BUILD_TESTS=OFF", "-DSONVIRA_PAYLOAD_DIR=" + payload],
                          capture_output=True, text=True)


class DistributorBuild(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="sonvira-distributor-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def test_a_folder_that_lacks_a_decoder_is_refused_at_configure_time(self):
        payload = os.path.join(self.work, "incomplete")
        make_folder(payload, leave_out="Rpl/Codecs/sipr.dll")
        result = configure(os.path.join(self.work, "build"), payload)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("has no file Rpl/Codecs/sipr.dll", " ".join(result.stderr.split()))

    def test_the_build_carries_and_repairs_with_the_distributors_files(self):
        payload = os.path.join(self.work, "decoders")
        make_folder(payload)
        result = configure(ARGS.build, payload)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Payload: the decoder files of " + payload, result.stdout)
        subprocess.run(["cmake", "--build", ARGS.build, "--target", "sonvira", "-j", ARGS.jobs],
                       check=True, stdout=subprocess.DEVNULL)
        exe = os.path.join(ARGS.build, "app", "sonvira")

        home = os.path.join(self.work, "home")
        prefix = os.path.join(self.work, "prefix")
        for folder in ["users/Public", "users/%s/AppData/Local" % LOGIN]:
            os.makedirs(os.path.join(prefix, "drive_c", folder))
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WINEPREFIX")}
        env.update(HOME=home, USER=LOGIN)
        os.makedirs(home)

        def run(*args):
            return subprocess.run([exe, *args, "--prefix", prefix], env=env,
                                  capture_output=True, text=True, timeout=60)

        version = subprocess.run([exe, "--version"], env=env, capture_output=True, text=True)
        self.assertEqual(version.returncode, 0)
        self.assertNotIn("placeholder", version.stdout)

        # A placeholder in a decoder's place is replaced as anything else is.
        codecs = os.path.join(prefix, "drive_c", "users", "Public", "rurez")
        os.makedirs(os.path.join(codecs, "Rpl", "Codecs"))
        shutil.copy(os.path.join(ARGS.source, "payload", "files", "Rpl", "Codecs", "cook.dll"),
                    os.path.join(codecs, "Rpl", "Codecs", "cook.dll"))
        repair = run("repair")
        self.assertEqual(repair.returncode, 0, repair.stderr)
        for name in decoders():
            with open(os.path.join(codecs, name), "rb") as f:
                self.assertEqual(f.read(), real_looking(name), name)
        status = run("status", "--json")
        self.assertEqual(status.returncode, 0)
        report = json.loads(status.stdout)
        self.assertEqual(report["payload"], "decoders")
        self.assertTrue(report["complete"])
        self.assertNotIn("placeholder", run("status").stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--jobs", default="4")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
