"""Links on the host, planted before the program runs, and what the commands do with them:
the folder rule (files/FolderRule.h) held on both builds. Each case keeps a canary tree
outside the prefix that must stay byte for byte as it was. Used by the Linux command test
(tests/cli) and by the Windows one, which runs Sonvira.exe under Wine (tests/cli-windows).

A subclass provides: codecs() and settings() (host paths of the decoder folder and the
settings file), outside() (a host folder outside the prefix), command(name, *args) (the
finished process) and json_of(name) (exit code and JSON), and says with
FOLDER_LINKS_REMOVABLE whether a link to a folder can be removed as itself (under Wine it
can't: every call there that removes it reaches its target instead).
"""

import os
import shutil

DECODER_FILES = ["RevavirOdavIV.dll", "pncrt.dll"]


def snapshot(folder):
    """Every entry below folder, links not followed: relative path -> what it is."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            if os.path.islink(path):
                out[rel] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                out[rel] = ("dir",)
            else:
                with open(path, "rb") as f:
                    out[rel] = ("file", f.read())
    return out


def remove_tree(path):
    if os.path.islink(path) or os.path.isfile(path):
        os.unlink(path)
    elif os.path.isdir(path):
        shutil.rmtree(path)


class LinkCases:
    FOLDER_LINKS_REMOVABLE = True

    def plant_outside(self):
        """A canary tree outside the prefix; returns its snapshot."""
        outside = self.outside()
        remove_tree(outside)
        os.makedirs(os.path.join(outside, "folder"))
        os.makedirs(os.path.join(outside, "empty"))
        for name, data in [("secret.txt", b"secret"), ("b.txt", b"bee"),
                           ("folder/keep.dll", b"keep"), ("config", b"[config]\nLastUpdate=5\n")]:
            with open(os.path.join(outside, name), "wb") as f:
                f.write(data)
        self.addCleanup(remove_tree, outside)
        return snapshot(outside)

    def assertOutsideUntouched(self, before):
        self.assertEqual(snapshot(self.outside()), before, "outside the prefix")

    def link(self, target, below_codecs):
        os.symlink(os.path.join(self.outside(), target),
                   os.path.join(self.codecs(), below_codecs))

    def test_restore_removes_links_as_links_and_says_what_stayed(self):
        before = self.plant_outside()
        self.install_payload()
        self.link("secret.txt", "filelink")
        self.link("folder", "folderlink")
        self.link("empty", "emptylink")
        self.link("", "linkdir")
        # A host name with a separator, which reads as a path through the link beside it.
        with open(os.path.join(self.codecs(), "linkdir\\b.txt"), "wb") as f:
            f.write(b"mine")
        with open(os.path.join(self.codecs(), "a*b.txt"), "wb") as f:
            f.write(b"mine")

        code, report = self.json_of("restore")
        self.assertOutsideUntouched(before)
        left = [item for item in report["items"] if item["result"] == "left"]
        remaining = snapshot(self.codecs())
        # Each item line tells the truth: what is said to be left is still there, the rest
        # is gone (a name shown under an alias has no host path to look at).
        self.assertEqual(len(left), len(remaining), (left, sorted(remaining)))
        for item in report["items"]:
            path = os.path.join(self.codecs(), item["name"][2:].replace("\\", "/"))
            if item["result"] == "removed" and "~" not in item["name"]:
                self.assertFalse(os.path.lexists(path), item)
        self.assertNotIn("filelink", remaining)
        if self.FOLDER_LINKS_REMOVABLE:
            self.assertEqual(code, 0, report)
            self.assertEqual(remaining, {})
        else:
            self.assertEqual(code, 1, report)
            self.assertFalse(report["ok"])
            self.assertEqual(sorted(remaining),
                             ["a*b.txt", "emptylink", "folderlink", "linkdir", "linkdir\\b.txt"])

    def test_repair_writes_nothing_through_a_linked_folder_on_its_way(self):
        for linked in ["Rpl", "Rpl/Codecs"]:
            with self.subTest(linked=linked):
                before = self.plant_outside()
                remove_tree(self.codecs())
                os.makedirs(os.path.dirname(os.path.join(self.codecs(), linked)))
                self.link("empty", linked)
                code, report = self.json_of("repair")
                self.assertEqual(code, 1, report)
                self.assertFalse(report["ok"])
                self.assertOutsideUntouched(before)
                # Status says what repair and restore see: the decoders aren't there, and a
                # repair that fails writes none of them.
                code, status = self.json_of("status")
                self.assertEqual(code, 3, status)
                self.assertNotEqual(status["files"]["Rpl/Codecs/cook.dll"], "ok")
                self.assertEqual(status["files"]["pncrt.dll"], "missing")

    def test_a_linked_decoder_folder_is_no_folder_to_all_three_commands(self):
        self.plant_outside()
        shutil.copytree(self.payload_files(), os.path.join(self.outside(), "complete"))
        before = snapshot(self.outside())
        remove_tree(self.codecs())
        os.symlink(os.path.join(self.outside(), "complete"), self.codecs())
        self.assertEqual(self.json_of("status")[0], 4)
        code, report = self.json_of("repair")
        self.assertEqual(code, 1)
        self.assertIn("cannot make the folder", report["message"])
        code, report = self.json_of("restore")
        self.assertEqual(code, 1)
        self.assertIn("no folder", report["message"])
        self.assertOutsideUntouched(before)

    def test_the_settings_file_is_never_written_through_a_link(self):
        settings_folder = os.path.dirname(self.settings())
        for linked in ["file", "folder"]:
            with self.subTest(linked=linked):
                before = self.plant_outside()
                remove_tree(self.codecs())
                remove_tree(settings_folder)
                if linked == "file":
                    os.makedirs(settings_folder)
                    os.symlink(os.path.join(self.outside(), "config"), self.settings())
                else:
                    os.symlink(self.outside(), settings_folder)
                # A linked settings folder can't hold the run's lock either: the repair then
                # doesn't start, and says why; a linked settings file only goes unwritten.
                result = self.command("repair")
                if linked == "file":
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn("cannot take the lock", result.stderr)
                self.assertOutsideUntouched(before)
                remove_tree(settings_folder)

    def test_times_past_2038_read_and_show(self):
        for stored, shown in [("2200000000", "2039-09-18T23:06:40Z"),
                              ("99999999999", "5138-11-16T09:46:39Z")]:
            with self.subTest(stored=stored):
                os.makedirs(os.path.dirname(self.settings()), exist_ok=True)
                with open(self.settings(), "w") as f:
                    f.write("[config]\nLastUpdate=%s\n" % stored)
                self.assertEqual(self.json_of("status")[1]["last_repair"], shown)
