#!/usr/bin/env python3
"""What a test run left running. scripts/test.sh marks the run in the environment (a variable unique
to the run, which every program the tests start inherits, their children too) and runs ctest through
this script, in a session of its own, under a process that adopts every orphan of the run (a child
subreaper): a process of the run is one that carries the mark, is in the run's session (ctest's
process group, and the groups of their own the tests start their programs in), or descends from the
adopter. The session finds what the mark cannot: a child started with a cleared environment; the
adoption finds what neither can: a child started with a cleared environment in a session of its own
(env -i setsid), even once its parent has ended. A test ends what it started, children too; a
process still there a while after the tests ended is named, ended, and fails the run. Another run's
processes, or a program a person started by hand meanwhile, carry no such mark, are in another
session, descend from another process, and are left alone.

    left-running.py --run MARK [--grace SECONDS] -- COMMAND...   run the tests, then the check
    left-running.py MARK [SESSION]                                the check alone
    left-running.py --self-test

With --run the command's status is the answer when it failed, else 1 when something was left.
"""
import ctypes
import os
import signal
import subprocess
import sys
import time

# prctl(2): orphans of the descendants of a child subreaper are reparented to it, not to init.
PR_SET_CHILD_SUBREAPER = 36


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


def descendants(ancestor):
    """Every living process below `ancestor`, whatever its session or environment."""
    children = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                children.setdefault(stat_of(int(name))[1], []).append(int(name))
            except OSError:
                continue
    found, pending = set(), [ancestor]
    while pending:
        for child in children.get(pending.pop(), []):
            if child not in found:
                found.add(child)
                pending.append(child)
    return found


def left(mark, session=None, adopter=None):
    """(pid, parent, seconds running, command, why) of each process of the run still running: marked,
    in the run's session, or (when the run has an adopter of its orphans) descended from the adopter."""
    entry = f"TVAPP_TEST_RUN={mark}".encode()
    boot, ticks = boot_time(), os.sysconf("SC_CLK_TCK")
    mine = own_line()
    adopted = descendants(adopter) if adopter is not None else set()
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
                    marked = entry in f.read().split(b"\0")
                if marked:
                    why = "marked"
                elif pid in adopted:
                    why = "descended from the run"
                else:
                    continue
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


def reap():
    """Collects the orphans adopted here that have ended, so none stays a zombie."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def report(mark, session, adopter=None, grace=15.0):
    """Names and ends what the run left; 1 when it left something. A program killed at the very end
    of a test takes a moment to go (a display server asked to end, a child ended with its parent)."""
    deadline = time.time() + grace
    while (found := left(mark, session, adopter)) and time.time() < deadline:
        if adopter is not None:
            reap()
        time.sleep(0.5)
    if not found:
        return 0
    print("test.sh: the tests left these running (a test ends what it starts, its children too):", file=sys.stderr)
    for pid, parent, age, command, why in found:
        print(f"  pid {pid} (parent {parent}, running {age} s, {why}): {command}", file=sys.stderr)
    end(found)
    if adopter is not None:
        while left(mark, session, adopter) and time.time() < deadline + 60:
            reap()
            time.sleep(0.1)
        reap()
    print("test.sh: they are ended now", file=sys.stderr)
    return 1


def run(mark, command, grace):
    """Runs the command in a session of its own, adopting the orphans of everything it starts, then
    checks what it left. An interrupt or a termination is handed to the session."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")
    tests = subprocess.Popen(command, env=dict(os.environ, TVAPP_TEST_RUN=mark), start_new_session=True)

    def hand_on(number, _frame):
        try:
            os.killpg(tests.pid, number)
        except OSError:
            pass

    for number in (signal.SIGINT, signal.SIGTERM):
        signal.signal(number, hand_on)
    status = tests.wait()
    for number in (signal.SIGINT, signal.SIGTERM):
        signal.signal(number, signal.SIG_DFL)
    left_something = report(mark, tests.pid, os.getpid(), grace)
    if status != 0:
        return status if status > 0 else 128 - status
    return left_something


def self_test():
    """A run, through --run, leaves five: a marked child, a child with a cleared environment in a
    group of its own, an orphan with a cleared environment, and a child and an orphan with a cleared
    environment in sessions of their own. Each is named with why it is the run's and ended, and the
    run fails; a process of another session, neither marked nor descended from the run, is left
    alone; a command that fails answers its own status."""
    mark = f"self-test-{os.getpid()}-{time.time_ns()}"
    # The run starts the five and waits for a line on its input, as ctest waits for its tests: the
    # orphans' parents end at once; the second child leads a group of its own, as a test's program
    # does; the last two lead sessions of their own.
    script = ("sleep 300 & "
              "env -i python3 -c 'import os; os.setpgid(0, 0); os.execvp(\"sleep\", [\"sleep\", \"301\"])' & "
              "(env -i sleep 302 & ) ; "
              "env -i setsid sleep 304 & "
              "(env -i setsid sleep 305 & ) ; "
              "read -r _")
    expected = {"sleep 300": "in the run's process group", "sleep 301": "in the run's session",
                "sleep 302": "in the run's process group", "sleep 304": "descended from the run",
                "sleep 305": "descended from the run"}
    outside = subprocess.Popen(["sleep", "303"], start_new_session=True)
    checker = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--run", mark, "--grace", "1", "--",
                                "bash", "-c", script], stdin=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    status = 0
    started = set()
    try:
        # The run's commands become what they will run in a moment; the check waits for them all.
        deadline = time.time() + 60
        while time.time() < deadline:
            seen = left(mark, adopter=checker.pid)
            started.update(pid for pid, *_ in seen)
            if set(expected) <= {c for _, _, _, c, _ in seen}:
                break
            time.sleep(0.1)
        # Without the session or the adopter, only the mark is seen: the cleared ones escape.
        by_mark = {c: why for _, _, _, c, why in left(mark)}
        if by_mark.get("sleep 300") != "marked" or (set(expected) - {"sleep 300"}) & set(by_mark):
            print(f"left-running self-test failed: the mark alone should find `sleep 300` only, found {by_mark}")
            status = 1
        checker.stdin.close()
        said = checker.stderr.read()
        answer = checker.wait(120)
        named = {}
        for line in said.splitlines():
            if line.startswith("  pid ") and "): " in line:
                detail, command = line.split("): ", 1)
                named[command] = (int(detail.split()[1]), detail.rsplit(", ", 1)[1])
        for command, why in expected.items():
            if named.get(command, (0, None))[1] != why:
                print(f"left-running self-test failed: `{command}` should be named {why}, named {named.get(command)}")
                status = 1
        if "sleep 303" in named:
            print("left-running self-test failed: a process of another session without the mark was named")
            status = 1
        if answer != 1:
            print(f"left-running self-test failed: a run that left processes should fail, it answered {answer}")
            status = 1
        still = [command for command, (pid, _) in named.items() if running(pid)]
        if still:
            print(f"left-running self-test failed: {still} were not ended")
            status = 1
        failing = subprocess.run([sys.executable, os.path.abspath(__file__), "--run", mark, "--", "bash", "-c",
                                  "exit 3"], stderr=subprocess.PIPE)
        if failing.returncode != 3 or failing.stderr:
            print(f"left-running self-test failed: a failing command that left nothing should answer its own "
                  f"status, answered {failing.returncode}: {failing.stderr!r}")
            status = 1
    finally:
        outside.kill()
        outside.wait()
        if checker.poll() is None:
            checker.kill()
            checker.wait()
        end([(pid,) for pid in started if running(pid)])
    return status


def running(pid):
    try:
        return stat_of(pid)[0] != "Z"
    except OSError:
        return False


def main():
    arguments = sys.argv[1:]
    if arguments == ["--self-test"]:
        return self_test()
    if arguments[:1] == ["--run"] and "--" in arguments:
        split = arguments.index("--")
        options, command = arguments[1:split], arguments[split + 1:]
        grace = float(options[options.index("--grace") + 1]) if "--grace" in options else 15.0
        return run(options[0], command, grace)
    mark = arguments[0]
    session = int(arguments[1]) if len(arguments) > 1 else None
    return report(mark, session)


if __name__ == "__main__":
    sys.exit(main())
