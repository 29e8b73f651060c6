#!/usr/bin/env python3
"""Checks that each file in src/ includes only its own room and the rooms below it.

Prints one line per include that reaches a room above the file's own or one beside it, and
exits 1 when there is any; with --report it prints the same lines and exits 0. A room that
does not exist yet is simply empty.
"""

import argparse
import pathlib
import re
import sys

# The rooms from top to bottom; the rooms of one row stand side by side. A file belongs to
# the room with the longest matching path, so a folder inside a room belongs to it.
ROOMS = [
    {"program": ["main.cpp", "program/"]},
    {"driver": ["driver/"]},
    {"console": ["console/"], "devices": ["devices/"]},
    {"runtime": ["runtime/"]},
    {"host": ["host/"], "virtual": ["virtual/"]},
    {"pdf": ["pdf/"]},
    {"epson": ["epson/"]},
    {"platform": ["platform/"]},
]

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def room_of(path):
    """The (name, level) of the room a path relative to src/ lies in, or None."""
    best = None
    for level, row in enumerate(ROOMS):
        for name, prefixes in row.items():
            for prefix in prefixes:
                matches = path == prefix if not prefix.endswith("/") else path.startswith(prefix)
                if matches and (best is None or len(prefix) > best[2]):
                    best = (name, level, len(prefix))
    return None if best is None else best[:2]


def resolve(src, including, included):
    """The included file relative to src/: next to the including file if it is there."""
    beside = (src / including).parent / included
    if beside.is_file():
        return beside.resolve().relative_to(src.resolve()).as_posix()
    return pathlib.PurePosixPath(included).as_posix()


def offences(src):
    for file in sorted(src.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
            continue
        path = file.relative_to(src).as_posix()
        own = room_of(path)
        if own is None:
            yield f"src/{path}: is in no room"
            continue
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            found = INCLUDE.match(line)
            if not found:
                continue
            target = resolve(src, path, found.group(1))
            other = room_of(target)
            if other is None or other[0] == own[0] or other[1] > own[1]:
                continue
            where = "above it" if other[1] < own[1] else "beside it"
            yield (f"src/{path}:{number}: includes {found.group(1)}: "
                   f"{own[0]} includes {other[0]}, {where}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("src", nargs="?", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent / "src")
    parser.add_argument("--report", action="store_true",
                        help="print the offending includes but do not fail")
    arguments = parser.parse_args()
    if not arguments.src.is_dir():
        print(f"{arguments.src}: no such folder", file=sys.stderr)
        return 2
    found = list(offences(arguments.src))
    for offence in found:
        print(offence)
    return 1 if found and not arguments.report else 0


if __name__ == "__main__":
    sys.exit(main())
