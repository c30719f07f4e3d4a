#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer and UBSan) into
# build-fuzz and runs each for a bounded time, seeded from the transcripts in
# cases/. Any finding fails the run; the input that caused it is kept under
# build-fuzz/findings/. FUZZ_SECONDS sets the time per harness (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
seconds=${FUZZ_SECONDS:-60}

cmake -S . -B "$build" -G Ninja -DVORLIX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" --target fuzz_read fuzz_steps fuzz_search

# Seeds are made afresh from the case transcripts, so no binary corpus is kept
# in the tree: each file as it is, with CR LF, with CR and with a byte-order
# mark for the reader; behind the one-byte header that picks plain text for
# the steps; behind a search header (needle cut from the lines, or a needle
# line of its own) for the search.
seeds=$build/seeds
rm -rf "$seeds" "$build/findings"
mkdir -p "$seeds"/{read,steps,search} "$build/findings"
shopt -s nullglob
seed() {  # name, file; by file and not through a shell variable, which drops NUL bytes
    local name=$1 file=$2
    cp "$file" "$seeds/read/$name"
    sed 's/$/\r/' "$file" >"$seeds/read/$name.crlf"
    tr '\n' '\r' <"$file" >"$seeds/read/$name.cr"
    { printf '\xEF\xBB\xBF'; cat "$file"; } >"$seeds/read/$name.bom"
    { printf '\x00'; cat "$file"; } >"$seeds/steps/$name"
    { printf '\x0B\x00\x00\x00\x00'; cat "$file"; } >"$seeds/search/$name.cut"
    { printf '\x01\xFF\xFF\xFF\xFF[Speaker\n'; cat "$file"; } >"$seeds/search/$name"
}
for f in cases/*.in.txt; do
    seed "$(basename "$f" .in.txt)" "$f"
done
# One transcript of each shape even when the case folder is empty.
cat >"$build/builtin.txt" <<'TEXT'
[StartTime: 00:00:01] [Speaker: SP_1] Good morning [laughs] everyone.
[EndTime: 00:00:04]
[StartTime: 00:00:05] [Speaker: SP_1] As I said ... the plan , is  ready .
  [Speaker: SP_2]   Thanks[Speaker: SP_3] no [bracket
TEXT
seed builtin "$build/builtin.txt"

export LANG=en_US.UTF-8 LC_COLLATE=en_US.UTF-8 LC_ALL= LANGUAGE=
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
run() {  # harness, maximum input length, extra options
    local harness=$1 maxlen=$2
    shift 2
    local corpus=$build/corpus/$harness
    mkdir -p "$corpus"
    echo "== fuzz_$harness for ${seconds}s"
    if ! "$build/fuzz/fuzz_$harness" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 \
            -print_final_stats=1 -artifact_prefix="$build/findings/$harness-" "$@" \
            "$corpus" "$seeds/$harness" >"$build/fuzz-$harness.log" 2>&1; then
        tail -n 60 "$build/fuzz-$harness.log"
        echo "fuzz_$harness found a fault; its input: $(ls "$build/findings/$harness-"* 2>/dev/null)"
        status=1
        return
    fi
    grep -E '^Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb)' \
        "$build/fuzz-$harness.log"
}
run read 16384 -dict=fuzz/transcript.dict
run steps 8192 -dict=fuzz/transcript.dict
run search 4096 -dict=fuzz/transcript.dict
exit $status
