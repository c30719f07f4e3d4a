#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan into build-asan (the
# project's own code only: Qt from Debian is not instrumented) and runs the
# whole CTest suite under it. Any report stops the test that made it, and so
# fails the run; LeakSanitizer is on. The tests it skipped, and why, are
# listed at its end (and kept in build-asan/ctest-junit.xml).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan

cmake -S . -B "$build" -G Ninja -DVORLIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

# The program run on a real X display (the end-to-end test) starts the
# session bus client, whose libdbus keeps a buffer to the end of the process.
# That is the system's, not ours; every other leak still fails the run.
cat >"$build/lsan.supp" <<'SUPP'
leak:libdbus-1.so
SUPP

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$PWD/$build/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# scripts/test.sh lists them itself, after the fuzzers.
if [ -z "${VORLIX_SKIPS_LISTED_LATER:-}" ]; then
  trap 'bash scripts/skipped.sh "$build/ctest-junit.xml" "AddressSanitizer and UBSan"' EXIT
fi
ctest --test-dir "$build" --no-tests=error --output-on-failure -j "$(nproc)" \
      --output-junit "$PWD/$build/ctest-junit.xml"
