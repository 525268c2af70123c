#!/usr/bin/env bash
# wine-gtest.sh <program.exe> [GoogleTest arguments...]: runs a test program under Wine, from the folder
# CTest starts it in, with an XML report under wine-reports/, and exits with the program's status.
#
# Wine's server kills a process with SIGKILL (status 137) when its Unix side has not ended within a second
# of its last Windows thread; on a loaded machine the graphics drivers' own clean-up at exit can take longer
# than that. When the kill comes after the program has written its report, the report holds the run's
# result: the status is then 0 if it lists no failure and no error, 1 otherwise. A kill before the report
# (a crash, a hang) stays a failure.
set -u
program=$1
shift
# QV_WINE_REPORT names the report when runs side by side would otherwise share one.
name=${QV_WINE_REPORT:-$(basename "$program" .exe)${GTEST_SHARD_INDEX:+.$GTEST_SHARD_INDEX}}
# Relative to the working folder: GoogleTest under Windows takes a path without a drive letter as relative.
report="wine-reports/$name.xml"
mkdir -p wine-reports
rm -f "$report"
wine "$program" --gtest_output="xml:$report" "$@"
status=$?
if [ $status -eq 137 ]; then
    if [ ! -s "$report" ]; then
        echo "wine-gtest: $name was killed before it wrote its report"
    elif grep -q '<testsuites [^>]*failures="0"[^>]*errors="0"' "$report"; then
        echo "wine-gtest: Wine killed $name at its exit, after its report; the report lists no failure"
        status=0
    else
        echo "wine-gtest: Wine killed $name at its exit, after its report; the report lists failures"
        status=1
    fi
fi
exit $status
