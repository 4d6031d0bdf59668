#!/usr/bin/env bash
# Builds the page-logic fuzzer with clang from the plain sources, whatever
# compiler the main build uses, and runs it. Fails on a crash, a sanitizer
# report or a reference mismatch.
#
# Usage:
#   run_fuzz.sh WORK                     what ctest runs: every input of the kept
#                                        corpus once, then a fixed seed for a fixed
#                                        number of runs, so one commit gives one result
#   run_fuzz.sh --explore MINUTES [WORK] random inputs for that long (WORK defaults
#                                        to build/fuzz-explore); findings stay in WORK
#
# The kept corpus takes a longer run's inputs that reach new code, and keeps
# every input it holds (the findings among them):
#   WORK/fuzz_pagelogic -merge=1 -use_counters=0 -max_len=128 tests/fuzz/corpus WORK/corpus
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
src="$root/src"

# The ctest check's fixed run: about 40 s of fuzzing on a loaded two-core machine.
check_seed=1
check_runs=8000

usage()
{
    echo "usage: $0 WORK | $0 --explore MINUTES [WORK]" >&2
    exit 2
}

explore_minutes=""
if [[ ${1:-} == --explore ]]; then
    [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage
    explore_minutes="$2"
    work="${3:-$root/build/fuzz-explore}"
else
    [[ $# -eq 1 ]] || usage
    work="$1"
fi

build_fuzzer()
{
    mkdir -p "$work"
    fuzzer="$work/fuzz_pagelogic"
    clang++ -std=c++17 -g -O1 -Wall -Wextra \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
        -I"$src" -I"$root/tests" \
        "$here/fuzz_pagelogic.cpp" \
        "$root/tests/support/memorybytes.cpp" \
        "$src/mainwindow/page.cpp" \
        "$src/pagereading/redfade.cpp" \
        "$src/mainwindow/pagemath.cpp" \
        "$src/mainwindow/keyrules.cpp" \
        "$src/mainwindow/hextext.cpp" \
        "$src/mainwindow/gotoanswer.cpp" \
        "$src/mainwindow/pathtext.cpp" \
        "$src/mainwindow/scrollrule.cpp" \
        "$src/mainwindow/wheelrows.cpp" \
        "$src/hexclip/hexclip.cpp" \
        "$src/support/fixes1.cpp" \
        "$src/support/hexnumbers.cpp" \
        -o "$fuzzer"
}

# New inputs go to the work folder's corpus, never to the kept one.
fresh_work_corpus()
{
    corpus="$work/corpus"
    rm -rf "$corpus" "$work/artifacts"
    mkdir -p "$corpus" "$work/artifacts"
}

common_options=(-timeout=60 -max_len=128 -print_final_stats=1)
# Compared pointer values differ from run to run; they must not steer the
# seeded run.
check_options=(-use_cmp=0 -use_memmem=0 -reload=0)

run_check()
{
    local kept=("$here"/corpus/*)
    echo "== every kept input once"
    "$fuzzer" -runs=1 "${common_options[@]}" -artifact_prefix="$work/artifacts/" "${kept[@]}"
    # The kept inputs come as a list in name order, not as a folder, whose
    # listing order differs between file systems: the seeded run is the same
    # on every machine.
    local list
    list="$(printf '%s,' "${kept[@]}")"
    printf '%s' "${list%,}" >"$work/kept-inputs"
    echo "== seed $check_seed, $check_runs runs"
    "$fuzzer" -seed="$check_seed" -runs="$check_runs" "${common_options[@]}" "${check_options[@]}" \
        -seed_inputs=@"$work/kept-inputs" -artifact_prefix="$work/artifacts/" "$corpus"
}

run_explore()
{
    cp "$here"/corpus/* "$corpus"/
    local status=0
    "$fuzzer" -max_total_time=$((explore_minutes * 60)) -runs=1000000000 "${common_options[@]}" \
        -artifact_prefix="$work/artifacts/" "$corpus" || status=$?
    echo "new inputs: $corpus; failing inputs: $work/artifacts"
    return "$status"
}

build_fuzzer
fresh_work_corpus
if [[ -n $explore_minutes ]]; then
    run_explore
else
    run_check
fi
