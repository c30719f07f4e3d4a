#!/usr/bin/env bash
# A transcript of some 200 MB through the whole program, then through Open
# again under memory limits (ulimit -v) that the read or the view cannot fit
# in: each such Open must end in the error dialog with "Out of memory",
# caught at the window's handler boundary, and the program must go on and
# end normally.
#
# Last, a transcript of more than 2^31 characters, more than a text view can
# hold (Qt counts the places in its document with int): its Open must end in
# the error dialog that names the view's limit, never in a crash inside Qt.
#
# Not part of CI: it takes a few minutes, some 7 GB of memory, and 11 GB and
# 4.4 GB of disk for the last run. It uses the
# normal build in build/ and the benchmark program, whose --window mode drives
# a shown window (offscreen) through Open, Check, Save and a search and prints
# each error dialog as "error shown: MESSAGE".
#   STRESS_LINES  lines of the generated transcript (default 5,400,000, ~210 MB)
#   STRESS_BUILD  the build folder (default build)
#   STRESS_GIANT  0 leaves out the last run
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

if [ "${STRESS_GIANT:-1}" != 0 ]; then
    # 2,200,000 lines of 999 characters: 2,200,000,000 characters with the
    # line ends. The read, and the text joined for the view, take some 11 GB.
    echo "== Open of a transcript of 2,200,000,000 characters"
    line=$(head -c 999 /dev/zero | tr '\0' x)
    yes "$line" | head -c 2200000000 >"$work/giant.txt" || true
    rm -f "$work/big.txt"
    status=0
    timeout 1200 "$bench" --window "$work/giant.txt" >"$work/giant.log" 2>&1 || status=$?
    show "$work/giant.log"
    [ "$status" -eq 0 ] || fail "ended with status $status on the giant transcript"
    grep -qx 'error shown: Too much text for "Text (original)": it would hold 2,200,000,000 characters, line ends included, and a view holds at most 2,000,000,000' \
        "$work/giant.log" || fail "no dialog naming the view's limit"
    grep -qx 'checked_lines 0' "$work/giant.log" || fail "a Check ran after the refused Open"
fi

if [ "$failed" -ne 0 ]; then
    echo "stress: FAILED"
    exit 1
fi
echo "stress: passed"
