#!/usr/bin/env bash
# Runs the suite of the build folder $1 with ctest (the other arguments are ctest's) and shows
# only the tests that did not pass, with their output, and the summary. ctest's full log is
# $1/Testing/Temporary/LastTest.log.
set -uo pipefail
cd "$1"
shift
ctest --output-on-failure "$@" 2>&1 |
  grep -Ev '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$'
