#!/usr/bin/env bash
# The command-line rules of the real program: help and version answer and exit
# without a display, anything else without one ends with one line and status 1,
# an unknown option or a second file is refused with status 2, and after "--"
# an option-like word, also one of Qt's own, is a file name.
# Usage: check_command_line.sh KORVAN VERSION
set -uo pipefail
korvan="$1"
version="$2"
# shellcheck source-path=SCRIPTDIR source=checks.sh
. "$(dirname "$0")/checks.sh"

work="$(mktemp -d)"
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

# Runs korvan with no display at all; fills $out, $err and $status.
run_without_display() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$korvan" "$@" </dev/null >"$work/out" 2>"$work/err"
    status=$?
    out="$(cat "$work/out")"
    err="$(cat "$work/err")"
}

run_offscreen() {
    QT_QPA_PLATFORM=offscreen "$korvan" "$@" </dev/null >"$work/out" 2>"$work/err"
    status=$?
    out="$(cat "$work/out")"
    err="$(cat "$work/err")"
}

has_usage_and_keys() {
    local text="$1" piece
    for piece in "Usage: " "[options] FILE" "--version" "--help" "0-9, a-f" "Ctrl+G" "F1" "About Korvan"; do
        [[ $text == *"$piece"* ]] || return 1
    done
}

# Runs korvan OPTION with no display and checks that it exits with 0 and
# writes nothing to stderr; what it printed is left in $out.
run_answering_option() {
    local option="$1"
    run_without_display "$option"
    [ "$status" -eq 0 ] || fail "korvan $option exited $status"
    [ -z "$err" ] || fail "korvan $option wrote to stderr: $err"
}

check_help() {
    local option
    for option in --help -h; do
        run_answering_option "$option"
        has_usage_and_keys "$out" || fail "korvan $option printed no usage with the keys: $out"
    done
}

check_version() {
    local option
    for option in --version -v; do
        run_answering_option "$option"
        [ "$out" = "Korvan $version" ] || fail "korvan $option printed '$out'"
    done
}

check_unknown_option() {
    local option name
    while read -r option name; do
        run_offscreen "$option"
        [ "$status" -eq 2 ] || fail "korvan $option exited $status"
        [ -z "$out" ] || fail "korvan $option wrote to stdout: $out"
        [[ $err == *"Unknown option '$name'"* ]] || fail "korvan $option named no unknown option: $err"
        has_usage_and_keys "$err" || fail "korvan $option gave no usage on stderr: $err"
    done <<'ROWS'
--bogus bogus
-x x
ROWS
}

# Starts korvan -- NAME in an empty folder and waits, at most two minutes, for
# the window's first activation to create the file NAME there.
check_name_after_double_dash() {
    local name="$1" folder="$work/dash$1" tries=0
    mkdir "$folder"
    (cd "$folder" && exec env QT_QPA_PLATFORM=offscreen "$korvan" -- "$name" </dev/null >"$work/out" 2>"$work/err") &
    pid=$!
    while [ ! -e "$folder/$name" ] && kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 1200 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
    else
        fail "korvan -- $name ended by itself"
    fi
    wait "$pid" 2>/dev/null
    pid=
    [ -f "$folder/$name" ] || fail "korvan -- $name created no file '$name'"
    grep -qF "Usage: " "$work/out" "$work/err" && fail "korvan -- $name printed the usage"
    grep -qxF "Korvan $version" "$work/out" && fail "korvan -- $name printed the version"
}

# Korvan shows one file: a second name is refused, and neither file is made.
check_more_than_one_file() {
    local folder="$work/twofiles"
    mkdir "$folder"
    # A program that took the words as one file would keep running with its window.
    (cd "$folder" && exec timeout 60 env QT_QPA_PLATFORM=offscreen "$korvan" "$@" </dev/null >"$work/out" 2>"$work/err")
    status=$?
    err="$(cat "$work/err")"
    [ "$status" -eq 2 ] || fail "korvan $* exited $status"
    grep -qF "one FILE" <<<"$err" || fail "korvan $* did not say that it takes one FILE: $err"
    has_usage_and_keys "$err" || fail "korvan $* gave no usage on stderr: $err"
    [ -z "$(ls -A "$folder")" ] || fail "korvan $* created: $(ls -A "$folder")"
    rm -rf "$folder"
}

# Without a display the program says so in one line and exits with 1, before
# it creates the file it was given.
check_no_display() {
    local folder="$work/nodisplay"
    mkdir "$folder"
    cd "$folder" || return
    run_without_display "$@"
    cd - >/dev/null || return
    [ "$status" -eq 1 ] || fail "korvan $* without a display exited $status"
    [ -z "$out" ] || fail "korvan $* without a display wrote to stdout: $out"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "korvan $* without a display wrote more than one line: $err"
    grep -qF "no display" <<<"$err" || fail "korvan $* without a display did not say so: $err"
    [ -z "$(ls -A "$folder")" ] || fail "korvan $* without a display created: $(ls -A "$folder")"
    rm -rf "$folder"
}

check_help
check_version
check_unknown_option
check_more_than_one_file a.bin b.bin
check_more_than_one_file -- a.bin b.bin
check_no_display
check_no_display page.bin
check_name_after_double_dash --help
check_name_after_double_dash -v
check_name_after_double_dash -reverse
check_name_after_double_dash -title
finish
