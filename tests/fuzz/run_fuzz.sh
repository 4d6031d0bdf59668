#!/usr/bin/env bash
# Builds the page-logic fuzzer with clang from the plain sources, whatever
# compiler the main build uses, and fuzzes a copy of the kept corpus for a
# bounded time. Fails on a crash, a sanitizer report or a reference mismatch.
# Usage: run_fuzz.sh <source root> <work folder> [seconds]
# The kept corpus is refreshed by hand from a longer run's findings:
#   fuzz_pagelogic -set_cover_merge=1 -use_counters=0 -max_len=128 NEW corpus FOUND
set -euo pipefail
root="$1"
work="$2"
seconds="${3:-20}"
here="$root/tests/fuzz"
src="$root/src"

mkdir -p "$work"
fuzzer="$work/fuzz_pagelogic"
clang++ -std=c++17 -g -O1 -Wall -Wextra \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
    -I"$src" -I"$root/tests" \
    "$here/fuzz_pagelogic.cpp" \
    "$root/tests/support/memorybytes.cpp" \
    "$src/mainwindow/page.cpp" \
    "$src/mainwindow/pagemath.cpp" \
    "$src/mainwindow/keyrules.cpp" \
    "$src/mainwindow/hextext.cpp" \
    "$src/mainwindow/gotoanswer.cpp" \
    "$src/mainwindow/pathtext.cpp" \
    "$src/mainwindow/scrollrule.cpp" \
    "$src/support/fixes1.cpp" \
    -o "$fuzzer"

# New inputs go to the copy, never to the kept corpus.
corpus="$work/corpus"
rm -rf "$corpus" "$work/artifacts"
mkdir -p "$corpus" "$work/artifacts"
cp "$here"/corpus/* "$corpus"/

"$fuzzer" -max_total_time="$seconds" -runs=1000000000 -timeout=10 -max_len=128 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$corpus"
