#!/usr/bin/env python3
"""Sums up the per-case results the test programs wrote (build/test/test-results/*.xml).

ctest runs each test program once (or in a few shards), so its own summary counts programs; this
prints every program's cases, names each case that failed or was skipped, and ends with one line
for the whole suite. A program that died before writing its results is missing here: ctest's own
output names it.
"""
import pathlib
import sys
import xml.etree.ElementTree as ET


def main() -> int:
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/test/test-results")
    files = sorted(folder.glob("*.xml"))
    if not files:
        print(f"test-summary: no results in {folder}")
        return 1
    passed = failed = skipped = 0
    unreadable = []
    lines = []
    for path in files:
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError as error:
            unreadable.append(f"{path.name}: {error}")
            continue
        p = f = s = 0
        for case in root.iter("testcase"):
            name = f"{case.get('classname')}.{case.get('name')}"
            failure = case.find("failure")
            if failure is not None:
                f += 1
                first = (failure.get("message") or "").strip().splitlines()
                lines.append(f"  FAILED  {name}: {first[0] if first else ''}")
            elif case.get("result") == "skipped" or case.find("skipped") is not None:
                s += 1
                lines.append(f"  skipped {name}")
            else:
                p += 1
        passed, failed, skipped = passed + p, failed + f, skipped + s
        print(f"{path.stem}: {p} passed, {f} failed, {s} skipped ({float(root.get('time', 0)):.1f} s)")
    for line in lines:
        print(line)
    for line in unreadable:
        print(f"  unreadable results: {line}")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed or unreadable else 0


if __name__ == "__main__":
    sys.exit(main())
