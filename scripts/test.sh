#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit, window and
# case tests (with the end-to-end run under Xvfb), then the whole suite again
# under AddressSanitizer and UBSan, then each fuzzer for a bounded time. Ends
# with the tests that were skipped and why, for the normal and the sanitizer
# run alike, whether the run passed or not.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
junit=build/ctest-junit.xml
asan_junit=build-asan/ctest-junit.xml  # written by scripts/sanitize.sh
rm -f "$junit" "$asan_junit"
listSkipped() {
  bash scripts/skipped.sh "$junit" "build"
  bash scripts/skipped.sh "$asan_junit" "AddressSanitizer and UBSan"
}
trap listSkipped EXIT
export VORLIX_SKIPS_LISTED_LATER=1
ctest --test-dir build --no-tests=error --output-on-failure -j "$(nproc)" --output-junit "$PWD/$junit"
for extra in scripts/sanitize.sh scripts/fuzz.sh; do
  if [ -f "$extra" ]; then bash "$extra"; fi
done
