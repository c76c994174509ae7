#!/usr/bin/env python3
"""What a test run left running. scripts/test.sh marks the run in the environment (a variable unique
to the run, which every program the tests start inherits, their children too) and runs ctest in a
session of its own; a process of the run is one that carries the mark, or is in the run's session
(ctest's process group, and the groups of their own the tests start their programs in). The session
finds what the mark cannot: a child started with a cleared environment, and an orphan whose parent
ended. A test ends what it started, children too; a process still there a while after the tests
ended is named, ended, and fails the run. Another run's processes, or a program a person started by
hand meanwhile, carry no such mark, are in another session and are left alone.

    left-running.py MARK [SESSION]
    left-running.py --self-test
"""
import os
import signal
import subprocess
import sys
import time


def boot_time():
    with open("/proc/stat") as f:
        for line in f:
            if line.startswith("btime "):
                return int(line.split()[1])
    return 0


def stat_of(pid):
    """State, parent, process group, session and start time (clock ticks after boot) of a process."""
    with open(f"/proc/{pid}/stat") as f:
        # After the command's name (which may hold spaces and parentheses): the state is field 3,
        # the parent 4, the group 5, the session 6, the start time 22.
        fields = f.read().rsplit(")", 1)[1].split()
    return fields[0], int(fields[1]), int(fields[2]), int(fields[3]), int(fields[19])


def own_line():
    """This checker and the processes it runs under (test.sh, a person's shell): never the run's
    leftovers, whatever their session."""
    pids, pid = set(), os.getpid()
    while pid > 1:
        pids.add(pid)
        try:
            pid = stat_of(pid)[1]
        except OSError:
            break
    return pids


def left(mark, session=None):
    """(pid, parent, seconds running, command, why) of each process of the run still running."""
    entry = f"TVAPP_TEST_RUN={mark}".encode()
    boot, ticks = boot_time(), os.sysconf("SC_CLK_TCK")
    mine = own_line()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in mine:
            continue
        pid = int(name)
        try:
            state, parent, group, sid, start = stat_of(pid)
            if state == "Z":
                continue
            if session is not None and sid == session:
                why = "in the run's process group" if group == session else "in the run's session"
            else:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if entry not in f.read().split(b"\0"):
                        continue
                why = "marked"
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            found.append((pid, parent, int(time.time() - (boot + start / ticks)), command, why))
        except OSError:
            continue  # gone meanwhile, or not ours to read
    return found


def end(found):
    for pid, *_ in found:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def self_test():
    """A run in a session of its own leaves three: a marked child, a child with a cleared environment
    in a group of its own, and an orphan with a cleared environment. Each is found, a process of
    another session without the mark is not, and none is found once they are ended."""
    mark = f"self-test-{os.getpid()}-{time.time_ns()}"
    environment = dict(os.environ, TVAPP_TEST_RUN=mark)
    # The run: the session leader starts the three and waits for a line on its input, as ctest
    # waits for its tests. The orphan's parent ends at once; the second child leads a group of its
    # own, as a test's program does.
    script = ("sleep 300 & "
              "env -i python3 -c 'import os; os.setpgid(0, 0); os.execvp(\"sleep\", [\"sleep\", \"301\"])' & "
              "(env -i sleep 302 & ) ; "
              "echo started; read -r _")
    run = subprocess.Popen(["setsid", "bash", "-c", script], env=environment, stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, text=True)
    outside = subprocess.Popen(["sleep", "303"], start_new_session=True)
    status = 0
    try:
        run.stdout.readline()
        session = run.pid
        # A moment for the orphan's and the cleared child's commands to be what they will run.
        deadline = time.time() + 10
        while time.time() < deadline:
            commands = {c for _, _, _, c, _ in left(mark, session)}
            if {"sleep 300", "sleep 301", "sleep 302"} <= commands:
                break
            time.sleep(0.1)
        found = left(mark, session)
        commands = {command: why for _, _, _, command, why in found}
        for command, why in (("sleep 300", "in the run's process group"), ("sleep 301", "in the run's session"),
                             ("sleep 302", "in the run's process group")):
            if commands.get(command) != why:
                print(f"left-running self-test failed: `{command}` should be found {why}, found {commands.get(command)}")
                status = 1
        if "sleep 303" in commands:
            print("left-running self-test failed: a process of another session without the mark was found")
            status = 1
        # Without the session, only the mark is seen: the cleared ones escape, as they did before.
        by_mark = {c: why for _, _, _, c, why in left(mark)}
        if by_mark.get("sleep 300") != "marked" or {"sleep 301", "sleep 302"} & set(by_mark):
            print(f"left-running self-test failed: the mark alone should find `sleep 300` only, found {by_mark}")
            status = 1
        run.stdin.close()
        run.wait(10)
        end(left(mark, session))
        deadline = time.time() + 10
        while left(mark, session) and time.time() < deadline:
            time.sleep(0.1)
        if left(mark, session):
            print("left-running self-test failed: the run's processes were not ended")
            status = 1
    finally:
        outside.kill()
        outside.wait()
        if run.poll() is None:
            run.kill()
        end(left(mark, run.pid))
    return status


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    mark = sys.argv[1]
    session = int(sys.argv[2]) if len(sys.argv) > 2 else None
    # A program killed at the very end of a test takes a moment to go (a display server asked to end,
    # a child ended with its parent).
    deadline = time.time() + 15
    while (found := left(mark, session)) and time.time() < deadline:
        time.sleep(0.5)
    if not found:
        return 0
    print("test.sh: the tests left these running (a test ends what it starts, its children too):", file=sys.stderr)
    for pid, parent, age, command, why in found:
        print(f"  pid {pid} (parent {parent}, running {age} s, {why}): {command}", file=sys.stderr)
    end(found)
    print("test.sh: they are ended now", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
