#!/usr/bin/env bash
# Checks the Debian package in BUILD (made by `make package`) with lintian: prints every tag,
# the informational ones included, and fails on an error or a warning.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
debs=("$build"/tarvelin_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "lint-package: expected one tarvelin_*.deb in $build, found ${#debs[@]}" >&2
  exit 2
fi
lintian --display-info --tag-display-limit 0 --fail-on error,warning "${debs[0]}"
