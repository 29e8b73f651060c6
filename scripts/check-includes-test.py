#!/usr/bin/env python3
"""Runs check-includes.py on small source trees and compares what it reports."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent / "check-includes.py"


def make_tree(root, files):
    for path, includes in files.items():
        file = root / "src" / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text("".join(f'#include "{name}"\n' for name in includes) + "int x;\n")


def run(root, *options):
    done = subprocess.run([sys.executable, SCRIPT, *options, root / "src"], capture_output=True,
                          text=True, check=False)
    return done.returncode, done.stdout.splitlines(), done.stderr


class CheckIncludes(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.directory.name)

    def tearDown(self):
        self.directory.cleanup()

    def test_includes_of_the_own_room_and_below_pass_silently(self):
        make_tree(self.root, {
            "main.cpp": ["driver/driver.h", "program/wiring.h", "host/host.h"],
            "program/wiring.h": ["console/screen.h", "devices/printer.h"],
            "driver/driver.h": ["console/screen.h", "runtime/errors.h"],
            "console/screen.cpp": ["screen.h", "runtime/errors.h", "platform/platform.h"],
            "console/screen.h": [],
            "devices/printer.h": ["runtime/errors.h"],
            "runtime/errors.h": ["platform/platform.h"],
            "host/host.h": ["pdf/page.h", "epson/reader.h", "host/disk/x.h"],
            "host/disk/x.h": ["host/host.h"],
            "virtual/machine.h": ["pdf/page.h", "platform/platform.h"],
            "pdf/page.h": ["epson/reader.h", "platform/platform.h"],
            "epson/reader.h": ["platform/platform.h"],
            "platform/platform.h": ["platform/pc_keys.h"],
            "platform/pc_keys.h": [],
        })
        self.assertEqual(run(self.root), (0, [], ""))

    def test_each_include_above_or_beside_is_named_with_both_rooms(self):
        make_tree(self.root, {
            "console/screen.h": ["runtime/errors.h", "devices/printer.h"],
            "devices/printer.h": [],
            "runtime/errors.cpp": ["runtime/errors.h", "console/screen.h", "driver/driver.h"],
            "runtime/errors.h": [],
            "platform/platform.h": ["host/host.h"],
            "host/host.h": ["virtual/machine.h", "runtime/errors.h"],
            "virtual/machine.h": [],
            "epson/reader.h": ["pdf/page.h"],
            "pdf/page.h": ["program/wiring.h"],
        })
        status, lines, _ = run(self.root)
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            "src/console/screen.h:2: includes devices/printer.h: console includes devices, "
            "beside it",
            "src/epson/reader.h:1: includes pdf/page.h: epson includes pdf, above it",
            "src/host/host.h:1: includes virtual/machine.h: host includes virtual, beside it",
            "src/host/host.h:2: includes runtime/errors.h: host includes runtime, above it",
            "src/pdf/page.h:1: includes program/wiring.h: pdf includes program, above it",
            "src/platform/platform.h:1: includes host/host.h: platform includes host, above it",
            "src/runtime/errors.cpp:2: includes console/screen.h: runtime includes console, "
            "above it",
            "src/runtime/errors.cpp:3: includes driver/driver.h: runtime includes driver, "
            "above it",
        ])

    def test_a_file_beside_the_including_one_is_found_there(self):
        make_tree(self.root, {
            "runtime/errors.cpp": ["errors.h"],
            "runtime/errors.h": [],
            "console/screen.cpp": ["errors.h"],
        })
        # From console/, "errors.h" is not next to the file, so it is src/errors.h, which
        # no room holds.
        self.assertEqual(run(self.root), (0, [], ""))

    def test_report_mode_prints_the_same_and_passes(self):
        make_tree(self.root, {"runtime/errors.cpp": ["console/screen.h"]})
        status, lines, _ = run(self.root, "--report")
        self.assertEqual(status, 0)
        self.assertEqual(lines, ["src/runtime/errors.cpp:1: includes console/screen.h: runtime "
                                 "includes console, above it"])

    def test_a_file_in_no_room_fails(self):
        make_tree(self.root, {"stray.cpp": [], "driver/driver.h": []})
        self.assertEqual(run(self.root), (1, ["src/stray.cpp: is in no room"], ""))

    def test_a_missing_source_folder_is_an_error(self):
        status, lines, error = run(self.root)
        self.assertEqual((status, lines), (2, []))
        self.assertIn("no such folder", error)


if __name__ == "__main__":
    unittest.main()
