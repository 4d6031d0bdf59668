#!/usr/bin/env bash
# The command-line rules of the real program: help and version answer and exit
# without a display, anything else without one ends with one line and status 1,
# an unknown option, a second file, an option given twice or a value that
# --offset, --interval or --fade does not take is refused with status 2 before anything
# else happens (with or without a display), Qt's own options before "--" are
# the toolkit's, and after "--" an option-like word, also one of Qt's own, is a
# file name. --read-only holds the file for reading alone.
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

has_usage_and_keys() {
    local text="$1" piece
    for piece in "Usage: " "[options] FILE" "--version" "--help" "--offset <HEX>" "--interval <MS>" "--fade <S>" "--read-only" "--new-window" \
        "0 to 7FFFFFFF" "0-9, a-f" "Ctrl+G" "Ctrl+I" "Ctrl+F" "F3, Shift+F3" "Ctrl+J" "Ctrl+Shift+C" "Ctrl+Shift+V" "mouse wheel" "F1" "About Korvan"; do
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

# A refusal is decided before anything else: with a display or without one,
# korvan WORDS in an empty folder writes one line naming the fault, then the
# usage (naming the program korvan), to stderr alone, exits with 2, and creates
# nothing, neither a file it was given nor the missing runtime folder. Leaves
# the error output in $err.
check_refusal() {
    local folder="$work/refused" runtime="$work/missing-runtime" how first second
    for how in "no display" offscreen; do
        mkdir "$folder"
        if [ "$how" = offscreen ]; then
            (cd "$folder" && exec timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
                XDG_RUNTIME_DIR="$runtime" "$korvan" "$@" </dev/null >"$work/out" 2>"$work/err")
        else
            (cd "$folder" && exec timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
                XDG_RUNTIME_DIR="$runtime" "$korvan" "$@" </dev/null >"$work/out" 2>"$work/err")
        fi
        status=$?
        out="$(cat "$work/out")"
        err="$(cat "$work/err")"
        first="${err%%$'\n'*}"
        second="${err#*$'\n'}"
        second="${second%%$'\n'*}"
        [ "$status" -eq 2 ] || fail "korvan $* ($how) exited $status: $err"
        [ -z "$out" ] || fail "korvan $* ($how) wrote to stdout: $out"
        [[ $first == "korvan: "* ]] || fail "korvan $* ($how) did not start with a one-line error: $err"
        [ "$second" = "Usage: korvan [options] FILE" ] || fail "korvan $* ($how) gave no usage of korvan right after the error line: $err"
        has_usage_and_keys "$err" || fail "korvan $* ($how) gave no usage on stderr: $err"
        [ -z "$(ls -A "$folder")" ] || fail "korvan $* ($how) created: $(ls -A "$folder")"
        [ ! -e "$runtime" ] || fail "korvan $* ($how) created the runtime folder"
        rm -rf "$folder" "$runtime"
    done
}

check_unknown_option() {
    local option name
    while read -r option name; do
        check_refusal "$option"
        [[ $err == *"Unknown option '$name'"* ]] || fail "korvan $option named no unknown option: $err"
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
    check_refusal "$@"
    grep -qF "one FILE" <<<"$err" || fail "korvan $* did not say that it takes one FILE: $err"
}

# A URI that names no local file is refused with its reason, and nothing is made.
check_refused_uri() {
    local reason="$1"
    shift
    check_refusal "$@"
    [[ ${err%%$'\n'*} == "korvan: $reason: "* ]] || fail "korvan $* did not say '$reason': $err"
}

# A refused value names the option in its error line.
check_refused_value() {
    check_refusal "$@"
    local option="${1%%=*}"
    [[ ${err%%$'\n'*} == *"$option"* ]] || fail "korvan $* did not name $option: $err"
}

check_refused_values() {
    local option value
    while read -r option value; do
        [ "$value" = "''" ] && value=
        check_refused_value "$option" "$value" f.bin
        # The go-to box's and GoTo's own refusal.
        [ "$option" != --offset ] || [[ ${err%%$'\n'*} == "korvan: --offset '$value' is refused: an offset is from 0 to 7FFFFFFF (hexadecimal)." ]] \
            || fail "korvan --offset '$value' f.bin did not refuse it as the go-to box does: $err"
    done <<'ROWS'
--offset ''
--offset 0x
--offset 80000000
--offset 0x80000000
--offset 100000000
--offset -10
--offset 1G
--offset 12h
--interval ''
--interval 0
--interval 19
--interval 60001
--interval -50
--interval 50ms
--interval 0x40
--interval 99999999999999999999
--fade ''
--fade 0
--fade 601
--fade -1
--fade 1.5
--fade 0x10
--fade 2s
--fade 99999999999999999999
ROWS
    check_refused_value --fade ' '
    check_refused_value --fade ' 2'
    check_refused_value --offset 1230
    check_refused_value --offset
    check_refused_value --interval
    check_refused_value --fade
}

# An option given twice is refused, whichever of its values would be taken.
check_repeated_options() {
    local words
    while read -r -a words; do
        check_refused_value "${words[@]}" f.bin
        grep -qF "more than once" <<<"$err" || fail "korvan ${words[*]} f.bin did not say that ${words[0]} came twice: $err"
    done <<'ROWS'
--offset zz --offset 10
--offset 10 --offset zz
--interval x --interval 50
--interval 50 --interval x
--offset 10 --offset 10
--offset=10 --offset 20
--interval 50 --read-only --interval=60
--fade 2 --fade 3
--fade=x --interval 50 --fade 2
--read-only --read-only
--new-window --new-window
ROWS
}

# Starts korvan with the words in an empty folder and waits, at most two
# minutes, until it holds FILE (the last word) open; fills $flags with the
# descriptor's open flags (octal) and leaves the program running as $pid.
start_holding() {
    local name="${!#}" folder="$work/held" tries=0 fd
    mkdir -p "$folder"
    flags=
    (cd "$folder" && exec env QT_QPA_PLATFORM=offscreen "$korvan" "$@" </dev/null >"$work/out" 2>"$work/err") &
    pid=$!
    while [ -z "$flags" ] && kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 1200 ]; do
        for fd in /proc/"$pid"/fd/*; do
            [ "$(readlink "$fd" 2>/dev/null)" = "$folder/$name" ] || continue
            flags="$(awk '$1 == "flags:" { print $2 }' "/proc/$pid/fdinfo/${fd##*/}" 2>/dev/null)"
        done
        [ -n "$flags" ] || sleep 0.1
        tries=$((tries + 1))
    done
}

stop_holding() {
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
    else
        fail "korvan $* ended by itself: $(cat "$work/err")"
    fi
    wait "$pid" 2>/dev/null
    pid=
}

# O_ACCMODE of octal open flags: 0 read-only, 2 read-write.
access_mode() {
    echo $((8#$1 & 3))
}

check_accepted_values() {
    local words
    while read -r -a words; do
        start_holding "${words[@]}" f.bin
        [ -n "$flags" ] || fail "korvan ${words[*]} f.bin never held f.bin"
        [ -z "$flags" ] || [ "$(access_mode "$flags")" -eq 2 ] || fail "korvan ${words[*]} f.bin held f.bin with flags $flags"
        stop_holding "${words[@]}"
        rm -rf "$work/held"
    done <<'ROWS'
--offset 0
--offset 7FFFFFC0
--offset 7FFFFFFF
--offset 0x7fffffff
--offset 0X1a
--offset=1234
--interval 20
--interval 60000
--interval=50
--offset 10 --interval 1000
--fade 1
--fade 600
--fade=0010 --interval 50
-reverse
-style Fusion
--style=Fusion
-platform offscreen
-qwindowtitle T
-reverse --offset 10 -style Fusion --interval 50
ROWS
}

# Held for reading alone although the file may be written, and a missing
# file is not made.
check_read_only() {
    mkdir -p "$work/held"
    printf 'sixteen bytes!!\n' >"$work/held/f.bin"
    chmod 666 "$work/held/f.bin"
    start_holding --read-only f.bin
    [ -n "$flags" ] || fail "korvan --read-only f.bin never held f.bin"
    [ -z "$flags" ] || [ "$(access_mode "$flags")" -eq 0 ] || fail "korvan --read-only held f.bin with flags $flags"
    stop_holding --read-only f.bin
    [ "$(cat "$work/held/f.bin")" = "sixteen bytes!!" ] || fail "korvan --read-only changed f.bin"
    rm -rf "$work/held"

    local folder="$work/readonlymissing"
    mkdir "$folder"
    (cd "$folder" && exec env QT_QPA_PLATFORM=offscreen "$korvan" --read-only --interval 20 missing.bin </dev/null >"$work/out" 2>"$work/err") &
    pid=$!
    # Long enough for the first activation and many re-reads.
    sleep 3
    stop_holding --read-only missing.bin
    [ -z "$(ls -A "$folder")" ] || fail "korvan --read-only missing.bin created: $(ls -A "$folder")"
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
check_refused_values
check_refused_uri "not a local file: http URI" http://example.org/f.bin
check_refused_uri "a file on another host: elsewhere.invalid" file://elsewhere.invalid/tmp/f.bin
check_refused_uri "a bad percent sign in the file URI" file:///tmp/100%.bin
check_repeated_options
check_accepted_values
check_read_only
check_no_display
check_no_display page.bin
check_no_display --read-only --offset 10 --interval 50 page.bin
check_name_after_double_dash --help
check_name_after_double_dash -v
check_name_after_double_dash -reverse
check_name_after_double_dash -title
finish
