#!/usr/bin/env bash
# The older-Windows path, seen for real: the fresh prefix is set to report Windows XP, then
#   1. start-up runs in-process with the real session and asks no elevation question;
#   2. the GUI driver checks and repairs a faulty runtime, and initialises the simulated token,
#      with the same scenarios as on the newer version.
#   xp-scenario.sh <win32_tests.exe> <gui_driver.exe>
# Runs inside a fresh prefix: start it through wine-run.sh --script.
set -uo pipefail
tests=$1 driver=$2

wine winecfg -v winxp </dev/null >/dev/null 2>&1
version=$(wine cmd /c ver </dev/null 2>/dev/null | tr -d '\r' | grep -o 'Windows [0-9.]*')
echo "the prefix reports $version"
case $version in
  "Windows 5.1"*) ;;
  *) echo "FAIL: the prefix does not report Windows XP"; exit 1 ;;
esac

status=0
KESTROVE_EXPECT_XP=1 wine "$tests" --gtest_filter='XpStartup.*' </dev/null || status=1
wine "$driver" --gtest_filter='GuiRuntime.RepairRewritesCspAndStartsTheDaemon:GuiToken.InitialisationWipesAndPersonalisesTheFirstToken' </dev/null || status=1
exit $status
