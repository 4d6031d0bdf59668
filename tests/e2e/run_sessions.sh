#!/bin/bash
# Random whole sessions against the real program, for as long as asked:
#
#   tests/e2e/run_sessions.sh --explore MINUTES [--build DIR] [--jobs N] [--without KINDS] [--actions N]
#                             [--route x11|wayland|reader|mixed]
#
# Each session takes a new seed, and the seed its route: X11 keys, Wayland
# keys (sway, wtype), or X11 keys through a screen reader's keystroke listener.
# --route keeps to seeds of one route; mixed (the default) takes all three.
# One that fails is written as a replay naming its route, then shortened
# (actions dropped while it still fails), into DIR/sessions-explore/
# (seed-N.session, and seed-N-whole.session as it was found), with its log and
# the evidence of both runs (seed-N-evidence/, seed-N-whole-evidence/: the
# desktop's and the program's logs, stderr with any sanitizer report, a
# picture of the screen) beside it. DIR is build/ unless named; it must hold a built tst_e2e_sessions.
# --without leaves kinds of action out (their first word in a replay, comma
# separated: "char,wheel"), so that a fault already found does not hide the
# others. Replay one by hand with
#   KORVAN_SESSIONS_REPLAY=FILE DIR/tests/e2e/tst_e2e_sessions
# and see CONTRIBUTING.md for what to do with a finding.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
minutes=""
build="$root/build"
jobs=1
without=""
actions=120
route=mixed

usage() {
    sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --explore) minutes=${2:-}; shift 2 ;;
        --build) build=$(cd "${2:-}" && pwd); shift 2 ;;
        --jobs) jobs=${2:-}; shift 2 ;;
        --without) without=${2:-}; shift 2 ;;
        --actions) actions=${2:-}; shift 2 ;;
        --route) route=${2:-}; shift 2 ;;
        *) usage ;;
    esac
done
[[ $minutes =~ ^[0-9]+$ && $minutes -gt 0 && $jobs =~ ^[0-9]+$ && $jobs -gt 0 && $actions =~ ^[0-9]+$ ]] || usage
[[ $route =~ ^(x11|wayland|reader|mixed)$ ]] || usage
# The program moves a seed on to the first one of the route asked for.
[[ $route == mixed ]] && route=""

program="$build/tests/e2e/tst_e2e_sessions"
[[ -x $program ]] || { echo "no $program: build it first (cmake --build $build --target tst_e2e_sessions)" >&2; exit 2; }
# As ctest runs it: in a sanitizer build the leaks of the libraries that the
# suppressions name are not the program's.
export LSAN_OPTIONS="suppressions=$here/lsan.supp" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
findings="$build/sessions-explore"
mkdir -p "$findings"
deadline=$(( $(date +%s) + minutes * 60 ))

# One worker: sessions one after another until the deadline.
explore() {
    local worker=$1
    local seed log taken
    while (( $(date +%s) < deadline )); do
        seed=$(( ($(date +%s%N) / 1000 + worker * 7919) % 4000000000 ))
        log="$findings/seed-$seed.log"
        if KORVAN_SESSIONS_SEED=$seed KORVAN_SESSIONS_ACTIONS=$actions KORVAN_SESSIONS_WITHOUT=$without \
            KORVAN_SESSIONS_ROUTE=$route KORVAN_SESSIONS_FINDINGS=$findings "$program" >"$log" 2>&1; then
            taken=$(grep -o 'seed [0-9]*, route [a-z0-9]*' "$log" | head -n 1 || true)
            echo "${taken:-seed $seed}: held"
            rm -f "$log"
        else
            taken=$(grep -o 'seed [0-9]*, route [a-z0-9]*' "$log" | head -n 1 || true)
            echo "${taken:-seed $seed}: FAILED, see $log"
            grep -o 'evidence[a-z ]*: .*' "$log" | sort -u || true
        fi
    done
}

for (( worker = 0; worker < jobs; ++worker )); do
    explore "$worker" &
done
wait

shopt -s nullglob
found=("$findings"/seed-*[0-9].session)
echo "${#found[@]} shortened finding(s) in $findings"
for file in "${found[@]}"; do
    echo "== $file"
    cat "$file"
done
