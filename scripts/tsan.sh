#!/usr/bin/env bash
# Builds the test programs of the parts that start threads (the run loop, the HTTP client, the web
# engine, the sound output, the recorder and its camera, the chat's microphone, the store) with
# ThreadSanitizer, in build/tsan, and runs them. A change to those parts runs it before it lands;
# the sanitizer cannot share a build with AddressSanitizer, and this build would not fit CI's time
# beside the test build. Arguments replace the list of areas (scripts/tsan.sh net web); TSAN_JOBS
# sets the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
areas=("$@")
if [ ${#areas[@]} -eq 0 ]; then
  # The capture threads: the recorder's camera and microphone (recorder), press-to-talk's (chat).
  areas=(foundation net web media recorder chat store)
fi
jobs=${TSAN_JOBS:-$(nproc)}
# The libraries the programs load when they draw, play, sound or show a page are built with them.
targets=(tvapp_render tvapp_media tvapp_sound tvapp_web tvapp_window)
for area in "${areas[@]}"; do
  targets+=("test_${area}")
done
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DTVAPP_SANITIZE_THREAD=ON -DTVAPP_BENCH=OFF -DTVAPP_UNITY_BUILD=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target "${targets[@]}"
# A report fails the program (exitcode), and the run goes on to the next program, so one run lists
# them all. Reports inside the system's libraries are suppressed in tests/tsan.supp, each with why.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=0 exitcode=66 second_deadlock_stack=1 history_size=4"
status=0
for area in "${areas[@]}"; do
  start=$(date +%s)
  if build/tsan/tests/test_${area} --gtest_brief=1 >"build/tsan/test_${area}.log" 2>&1; then
    echo "tsan: test_${area} passed ($(($(date +%s) - start)) s)"
  else
    status=1
    echo "tsan: test_${area} failed ($(($(date +%s) - start)) s), see build/tsan/test_${area}.log" >&2
    grep -E "^(WARNING|SUMMARY): ThreadSanitizer|^\[  FAILED  \]" "build/tsan/test_${area}.log" | sort | uniq -c >&2 || true
  fi
done
exit $status
