#!/usr/bin/env bash
# A transcript of some 200 MB through the whole program, then through Open
# again under memory limits (ulimit -v) that the read or the view cannot fit
# in: each such Open must end in the error dialog with "Out of memory",
# caught at the window's handler boundary, and the program must go on and
# end normally.
#
# Not part of CI: it takes a few minutes and some 7 GB of memory. It uses the
# normal build in build/ and the benchmark program, whose --window mode drives
# a shown window (offscreen) through Open, Check, Save and a search and prints
# each error dialog as "error shown: MESSAGE".
#   STRESS_LINES  lines of the generated transcript (default 5,400,000, ~210 MB)
#   STRESS_BUILD  the build folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${STRESS_BUILD:-build}

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target vorlix-bench
bench=$build/tools/bench/vorlix-bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LANG=en_US.UTF-8 LC_COLLATE=en_US.UTF-8 LC_ALL= LANGUAGE= QT_QPA_PLATFORM=offscreen
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
# The lines a run prints, less Qt's start-up chatter.
show() { grep -v -E '^(QStandardPaths|This plugin)' "$1" | sed 's/^/    /'; }

"$bench" --generate realistic "${STRESS_LINES:-5400000}" "$work/big.txt"
size=$(stat -c %s "$work/big.txt")
echo "transcript: $size bytes"

echo "== the read and the nine steps, each the best of three runs (seconds; peak in bytes)"
"$bench" --core "$work/big.txt" "$work/cleaned.txt" >"$work/core.log" 2>&1 ||
    fail "the core run ended with status $?"
show "$work/core.log"

echo "== Open, Check, Save and a search through the window (seconds; peaks in bytes)"
start=$SECONDS
"$bench" --window "$work/big.txt" >"$work/window.log" 2>&1 || fail "the window run ended with status $?"
show "$work/window.log"
echo "    (whole run $((SECONDS - start)) s)"
grep -q '^error shown' "$work/window.log" && fail "the window showed an error"
lines=$(sed -n 's/^checked_lines //p' "$work/window.log")
[ "${lines:-0}" -gt 0 ] || fail "no checked lines"
[ "$(sed -n 's/^search_line //p' "$work/window.log")" = "$((lines - 1))" ] ||
    fail "the search did not find the word on the last line"

# 512 MB fails while the file is read, 1 GB while it is decoded, 2 GB while
# it is cut into lines; at 4 and 8 GB the read fits but "Text (original)"
# finds no room for its lines before it is touched. The window itself
# starts in about 150 MB.
for limit in 512 1024 2048 4096 8192; do
    echo "== Open under ulimit -v of $limit MB"
    status=0
    (
        ulimit -v $((limit * 1024))
        exec timeout 600 "$bench" --window "$work/big.txt"
    ) >"$work/limited.log" 2>&1 || status=$?
    show "$work/limited.log"
    [ "$status" -eq 0 ] || fail "ended with status $status under $limit MB"
    grep -qx 'error shown: Out of memory' "$work/limited.log" ||
        fail "no \"Out of memory\" dialog under $limit MB"
    grep -qx 'checked_lines 0' "$work/limited.log" || fail "a Check ran after the failed Open"
done

if [ "$failed" -ne 0 ]; then
    echo "stress: FAILED"
    exit 1
fi
echo "stress: passed"
