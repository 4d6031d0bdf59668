#!/bin/bash
# Makes docs/screenshot.png: a built korvan on a private X display (Xvfb with
# openbox), showing a file with one byte typed by the user (blue) and one
# changed meanwhile by another program (red), captured with its window frame.
#
# Usage: docs/make-screenshot.sh [KORVAN]   (default: build/korvan)
# Needs: xvfb openbox xdotool x11-utils imagemagick. Builds nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
korvan=${1:-$root/build/korvan}
output=$root/docs/screenshot.png
deadline_s=30

# The grid in client coordinates: cell 16r + c is 22 x 18 px at (52 + 22c, 20 + 18r).
typed_cell=18     # reached with Down, Right, Right
changed_cell=45   # written by another program
changed_value='\x5A'

die() {
    echo "make-screenshot: $*" >&2
    exit 1
}

[[ -x $korvan ]] || die "no korvan binary at $korvan (build it first, or pass its path)"
for tool in Xvfb openbox xdotool xwininfo import convert dd; do
    command -v "$tool" >/dev/null || die "$tool is missing"
done

work=$(mktemp -d /tmp/korvan-screenshot-XXXXXX)
pids=()
cleanup() {
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Polls a command every 0.1 s until it succeeds or the deadline passes.
wait_for() {
    local what=$1
    shift
    for _ in $(seq $((deadline_s * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    die "timed out waiting for $what"
}

# Settings, caches and runtime files stay in the work folder.
mkdir -p "$work"/{home,config,data,cache,runtime}
chmod 700 "$work/runtime"
# The server picks a free display itself and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for "Xvfb" grep -q . "$work/display"
display=$(tr -d '[:space:]' <"$work/display")
display_env=(-u DBUS_SESSION_BUS_ADDRESS -u SESSION_MANAGER -u WAYLAND_DISPLAY -u XAUTHORITY
    -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u QT_SCALE_FACTOR -u QT_FONT_DPI
    -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/config"
    XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime")
# Programs started in the background call env directly: it execs them, so $! is their PID.
run_on_display() {
    env "${display_env[@]}" "$@"
}

env "${display_env[@]}" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
openbox_is_up() {
    [[ $(run_on_display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]
}
wait_for "openbox" openbox_is_up

# Two pages that read well: a line of text, then counting bytes.
file=$work/emulator-ram.bin
{
    printf 'Korvan: real-time hex editing...'
    for ((i = 0x20; i < 0x80; i++)); do printf '%b' "\\x$(printf %02x "$i")"; done
} >"$file"

# Named as a user in that folder would name it, so the caption is just the file name.
env -C "$work" "${display_env[@]}" "$korvan" "$(basename "$file")" >"$work/korvan.out" 2>"$work/korvan.err" &
korvan_pid=$!
pids+=("$korvan_pid")

window=
main_window_is_active() {
    kill -0 "$korvan_pid" 2>/dev/null || die "korvan ended early: $(tail -c 2000 "$work/korvan.err")"
    window=$(run_on_display xdotool search --onlyvisible --pid "$korvan_pid" 2>/dev/null) || true
    window=${window%%$'\n'*}
    [[ -n $window && $(run_on_display xdotool getactivewindow 2>/dev/null) == "$window" ]]
}
wait_for "the korvan window" main_window_is_active

# How many pixels of a cell pass an awk test on r, g and b.
count_in_cell() {
    local cell=$1 test=$2 x y
    x=$((52 + 22 * (cell % 16)))
    y=$((20 + 18 * (cell / 16)))
    run_on_display import -silent -window "$window" png:- 2>/dev/null |
        convert png:- -crop "22x18+$x+$y" +repage -depth 8 txt:- |
        awk -v test="$test" -F'[(),]' 'NR > 1 {
            r = $3; g = $4; b = $5
            if (test == "selection" && r >= 196 && r <= 212 && g >= 220 && g <= 236 && b >= 247) n++
            if (test == "red" && r >= 200 && g <= 60 && b <= 60) n++
            if (test == "blue" && b >= 200 && r <= 60 && g <= 60) n++
        } END { print n + 0 }'
}
cell_is() {
    (($(count_in_cell "$1" "$2") >= $3))
}

# One key at a time: a key that arrives while another is handled is not handled by itself.
wait_for "the focus in cell 0" cell_is 0 selection 40
for step in "Down 16" "Right 17" "Right 18"; do
    read -r key cell <<<"$step"
    run_on_display xdotool key "$key"
    wait_for "the focus in cell $cell" cell_is "$cell" selection 40
done
run_on_display xdotool type --delay 80 '42'
wait_for "a blue cell $typed_cell" cell_is "$typed_cell" blue 4

# Another program writes a byte; the next re-read paints its cell red.
printf '%b' "$changed_value" | dd of="$file" bs=1 seek="$changed_cell" conv=notrunc status=none
wait_for "a red cell $changed_cell" cell_is "$changed_cell" red 4

# The window with its frame: its client area widened by openbox's frame extents.
geometry=$(run_on_display xwininfo -id "$window")
extents=$(run_on_display xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
read -r left right top bottom <<<"$extents"
x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
width=$(awk '$1 == "Width:" {print $NF}' <<<"$geometry")
height=$(awk '$1 == "Height:" {print $NF}' <<<"$geometry")
crop="$((width + left + right))x$((height + top + bottom))+$((x - left))+$((y - top))"
run_on_display import -silent -window root -crop "$crop" +repage -strip "$work/shot.png"
mv "$work/shot.png" "$output"
echo "wrote $output ($crop)"
