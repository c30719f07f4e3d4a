#!/usr/bin/env bash
# Lists the tests that a CTest run skipped, each with its reason, from the
# JUnit file that `ctest --output-junit FILE` wrote. A test that skips
# because this machine refuses what it needs (a loop device, a mount, FUSE)
# still passes; this list keeps a green run from hiding that it did not run.
#     bash scripts/skipped.sh FILE [TITLE]
# Prints nothing when no test was skipped.
set -euo pipefail
file=$1
title=${2:-}
[ -f "$file" ] || exit 0

# GoogleTest prints a skip as "FILE:LINE: Skipped", then the reason on the
# lines up to "[  SKIPPED ]"; for any other test the last line it printed
# stands for the reason.
awk -v title="$title" '
    function unescape(s) {
        gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
        gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
        return s
    }
    function flush() {
        if (name == "") return
        if (reason == "") reason = last
        if (count++ == 0) print "Skipped tests" (title == "" ? "" : " (" title ")") ":"
        print "  " name ": " (reason == "" ? "no reason given" : reason)
        name = ""
    }
    /<testcase / {
        flush()
        skipped = $0 ~ /status="notrun"/
        if (skipped) {
            name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
            name = unescape(name)
            sub(/  # GetParam\(\) = .*/, "", name)  # what CTest adds to a parameterised name
        }
        reason = ""; last = ""; inReason = 0
        next
    }
    !skipped { next }
    /\[  SKIPPED \]/ { inReason = 0; next }
    /: Skipped$/ { inReason = 1; next }
    {
        line = $0; sub(/^[ \t]*<system-out>/, "", line); sub(/<\/system-out>.*/, "", line)
        line = unescape(line)
        if (line ~ /^[ \t]*$/ || line ~ /^[ \t]*<\/?(testcase|skipped)/) next
        if (inReason) reason = reason (reason == "" ? "" : " ") line
        else if (line !~ /^\[/) last = line
    }
    END { flush() }
' "$file"
