#!/usr/bin/env python3
"""What a test run left running: every process whose environment carries the run's mark (the
variable scripts/test.sh sets, unique to the run, before ctest; every program the tests start
inherits it, and their children too). A test ends what it started, children too; a process still
there a while after the tests ended is named, ended, and fails the run. Another run's processes, or
a program a person started by hand meanwhile, carry no such mark and are left alone.

    left-running.py MARK
"""
import os
import signal
import sys
import time


def boot_time():
    with open("/proc/stat") as f:
        for line in f:
            if line.startswith("btime "):
                return int(line.split()[1])
    return 0


def started_at(pid, boot, ticks):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # After the command's name: state is field 3, the start time (clock ticks after boot) field 22.
    return fields[0], boot + int(fields[19]) / ticks


def left(mark):
    entry = f"TVAPP_TEST_RUN={mark}".encode()
    boot, ticks = boot_time(), os.sysconf("SC_CLK_TCK")
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        pid = int(name)
        try:
            state, start = started_at(pid, boot, ticks)
            if state == "Z":
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                marked = entry in f.read().split(b"\0")
            if not marked:
                continue
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            with open(f"/proc/{pid}/stat") as f:
                parent = f.read().rsplit(")", 1)[1].split()[1]
            found.append((pid, parent, int(time.time() - start), command))
        except OSError:
            continue  # gone meanwhile, or not ours to read
    return found


def main():
    mark = sys.argv[1]
    # A program killed at the very end of a test takes a moment to go (a display server asked to end,
    # a child ended with its parent).
    deadline = time.time() + 15
    while (found := left(mark)) and time.time() < deadline:
        time.sleep(0.5)
    if not found:
        return 0
    print("test.sh: the tests left these running (a test ends what it starts, its children too):", file=sys.stderr)
    for pid, parent, age, command in found:
        print(f"  pid {pid} (parent {parent}, running {age} s): {command}", file=sys.stderr)
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    print("test.sh: they are ended now", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
