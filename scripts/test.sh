#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit, window and
# case tests (with the end-to-end run under Xvfb), then the whole suite again
# under AddressSanitizer and UBSan, then each fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
ctest --test-dir build --no-tests=error --output-on-failure -j "$(nproc)"
for extra in scripts/sanitize.sh scripts/fuzz.sh; do
  if [ -f "$extra" ]; then bash "$extra"; fi
done
