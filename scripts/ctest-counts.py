#!/usr/bin/env python3
"""Counts one ctest run from its JUnit file (ctest --output-junit FILE).

Prints "PASSED FAILED SKIPPED" on one line. ctest writes a test it could not start (its
program missing, say) as not run, like a skipped one; only a test that skipped itself
(SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION) or is disabled counts as skipped here, and the
others as failed, as ctest's own summary counts them. Exit status 2 when the file is missing,
not JUnit, or lists no test at all.
"""
import sys
import xml.etree.ElementTree as ElementTree


def main(path):
    try:
        cases = ElementTree.parse(path).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"ctest-counts: {path}: {error}", file=sys.stderr)
        return 2
    passed = failed = skipped = 0
    for case in cases:
        status = case.get("status")
        skip = case.find("skipped")
        reason = skip.get("message", "") if skip is not None else ""
        if status == "run":
            passed += 1
        elif status == "disabled" or (status == "notrun" and reason.startswith("SKIP_")):
            skipped += 1
        else:
            failed += 1
    if passed + failed + skipped == 0:
        print(f"ctest-counts: {path} lists no test", file=sys.stderr)
        return 2
    print(passed, failed, skipped)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: ctest-counts.py JUNIT.xml", file=sys.stderr)
        sys.exit(64)
    sys.exit(main(sys.argv[1]))
