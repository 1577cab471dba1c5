#!/bin/sh
# Runs a Qt Test program under Wine and shows its results: QTest's own report does not reach
# a pipe from a Windows program here, so it is written to a file and printed from there.
#   run_qt_test.sh PROGRAM.exe [arguments...]
set -u
program=$1; shift
report=$(mktemp)
wine "$program" -o "$report,txt" "$@"
status=$?
cat "$report"
rm -f "$report"
exit $status
