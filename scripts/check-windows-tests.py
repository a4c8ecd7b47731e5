#!/usr/bin/env python3
"""check-windows-tests.py BUILD_DIR JUNIT_FILE: every unit-test program of the Windows build
really ran under Wine and passed tests.

A program that does not start under the emulator (a 32-bit or broken one under a 64-bit Wine)
can exit 0 and print nothing, which CTest would count as a pass, or list no tests at all. So
each program named in BUILD_DIR/test-programs.txt must own at least one CTest test whose
output shows GoogleTest's "[  PASSED  ] 1 test." line. Prints the totals; exits 1 otherwise.
"""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def main():
    build_dir, junit_file = sys.argv[1], sys.argv[2]
    with open(os.path.join(build_dir, "test-programs.txt"), encoding="utf-8") as listing:
        programs = [os.path.normpath(line.strip()) for line in listing if line.strip()]

    shown = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                           check=True, capture_output=True, text=True).stdout
    program_of = {}
    for test in json.loads(shown).get("tests", []):
        command = [os.path.normpath(word) for word in test.get("command", [])]
        owner = next((word for word in command if word in programs), None)
        if owner:
            program_of[test["name"]] = owner

    passed = {program: 0 for program in programs}
    for case in ElementTree.parse(junit_file).getroot().iter("testcase"):
        owner = program_of.get(case.get("name"))
        output = case.findtext("system-out") or ""
        if owner and case.get("status") == "run" and "[  PASSED  ] 1 test." in output:
            passed[owner] += 1

    silent = [program for program, count in passed.items() if count == 0]
    total = sum(passed.values())
    print(f"windows: {total} tests passed under Wine in {len(programs) - len(silent)} of "
          f"{len(programs)} test programs")
    for program in silent:
        print(f"windows: {os.path.basename(program)} reported no passed test", file=sys.stderr)
    return 1 if silent or not programs else 0


if __name__ == "__main__":
    sys.exit(main())
