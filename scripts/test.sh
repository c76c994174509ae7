#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test. Arguments go to ctest (for example -R station);
# a test is a test program (test_<area>, or test_<area>-<shard>), see tests/CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Includes that run back up the layers fail the run before anything is built.
bash scripts/check-layers.sh
# So does a C++ file that differs from the house style (.clang-format).
bash scripts/check-format.sh
jobs=$(nproc)
# Sources are compiled in batches, which shortens a whole build (docs/building.md). Line tables (-g1) are
# all a sanitizer report needs; full debug information in every test program made the build tree
# several gigabytes, more than some machines have free. The benchmarks are built too, not run: every
# program the README names compiles in CI (bench/CMakeLists.txt says how they are built here).
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DTVAPP_SANITIZE=ON -DTVAPP_BENCH=ON -DTVAPP_UNITY_BUILD=ON >/dev/null
# The build is warning-free and stays so: a warning fails the run (a clean checkout compiles every
# file, so CI sees them all).
cmake --build build/test -j "$jobs" 2>&1 | tee build/test/build.log
if grep -q "warning:" build/test/build.log; then
  echo "test.sh: the build has warnings:" >&2
  grep "warning:" build/test/build.log | sort -u >&2
  exit 1
fi
# What the compiler actually read (the build's dependency log) runs up no layer either; the check's
# own test builds a small tree with each spelling that reaches a higher layer, and must catch them.
python3 scripts/check-layer-deps.py --self-test
python3 scripts/check-layer-deps.py build/test
# No service of the data layer or the long-running services looks another up, read from the objects
# the compiler made (their relocations and line tables); its own test plants each known shape.
python3 scripts/check-lookups.py --self-test
python3 scripts/check-lookups.py build/test
# Every hook the composition root and the application delegate set is a registration the
# application object holds, however far into their helpers the call is, read from the objects the
# compiler made; its own test plants each known shape.
python3 scripts/check-hooks.py --self-test
python3 scripts/check-hooks.py build/test
# Leaks fail a program as any other fault: what the system's libraries keep for the life of the
# process is suppressed in tests/lsan.supp (which ctest hands each program), each with its reason.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Each test program runs once (or in shards); the per-case results are summed up after ctest.
rm -rf build/test/test-results
# Every program the tests start inherits this run's mark, their children too; ctest runs in a
# session of its own, which they stay in whatever their environment, under a process that adopts
# every orphan of the run, whatever its session: one still running after ctest was left behind by a
# test, which fails the run (named, then ended). A Ctrl-C or a termination is handed to the
# checker, which hands it to the session. The checker's own test runs first, so a checker that
# stopped finding them fails too.
python3 scripts/left-running.py --self-test
export TVAPP_TEST_RUN="$$-$(date +%s%N)"
# One program more than there are processors: the programs wait on their pages, players and servers
# about a third of the time, and on two processors that idle time was minutes of a run.
test_jobs=$((jobs + 1))
status=0
python3 scripts/left-running.py --run "$TVAPP_TEST_RUN" -- \
  ctest --test-dir build/test -j "$test_jobs" --output-on-failure --timeout 600 "$@" &
checker=$!
trap 'kill -INT "$checker" 2>/dev/null || true' INT
trap 'kill -TERM "$checker" 2>/dev/null || true' TERM
while true; do
  ran=0
  wait "$checker" || ran=$?
  # A signal's trap ends the wait early; the checker's end ends it for good.
  kill -0 "$checker" 2>/dev/null || break
done
[ "$ran" -eq 0 ] || status=$ran
trap - INT TERM
python3 scripts/test-summary.py build/test/test-results || true
exit $status
