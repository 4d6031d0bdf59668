#!/bin/bash
# The source folder's includes form layers:
# - no chain of includes between its parts comes back to where it started
#   (a part is a header with its source file: cellbox.h and cellbox.cpp);
# - bytefile/, filewatch/, placement/ and support/ include nothing from mainwindow/, filescan/,
#   about/, inspector/ or pagereading/, and about/ nothing from mainwindow/ or
#   pagereading/;
# - pagereading/ (every clock that decides when the page is read) includes
#   only from filewatch/ and support/ besides itself: the main window wires it;
# - hexclip/ (the page as hex text, a pasted text's bytes) includes only from
#   support/ besides itself: the page wires it;
# - inspector/ (the value inspector) includes only from bytefile/, placement/
#   and support/ besides itself: the main window wires it;
# - changes/ (another program's changes beyond the page) includes only from
#   inspector/ (its value rules), bytefile/, filewatch/, placement/ and
#   support/ besides itself: the main window wires it;
# - filescan/ (reading the whole file: the search) includes only from
#   bytefile/ and support/ besides itself: the main window wires it;
# - remote/ (the session bus) stands above the window and is wired by
#   main.cpp: nothing else includes it, and it includes from mainwindow/ only
#   what needs no toolkit (the rules and the interface that frmMain implements);
# - the toolkit-free library (korvan_logic) includes no Qt header and nothing
#   outside itself but plain headers (an interface that io2 implements);
# - the main window is the form: only main.cpp includes it, so every part it
#   tells (the page, the steering, the inspector's feed...) stands without it,
#   and only the form's own files (frmMain, rowlabels) include its design
#   (formdesign);
# - the main window reaches its tool windows (inspector/, changes/, the find
#   box in mainwindow/filefinder) only through toolfeed, which tells them what
#   happened, and toolwindows, which makes them at their keys: the form
#   includes none of them.
# Usage: check_include_layers.sh SRC_FOLDER
set -euo pipefail

src=${1:?usage: check_include_layers.sh SRC_FOLDER}
cd "$src"
failed=0

fail() {
    echo "FAIL: $*"
    failed=1
}

part_of() {
    local path=$1
    echo "${path%.*}"
}

# "from to" lines: one for each include of another source file.
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
    while IFS= read -r included; do
        [ -e "$included" ] || continue
        from=$(part_of "$file")
        to=$(part_of "$included")
        [ "$from" = "$to" ] || echo "$from $to" >>"$edges"
    done < <(sed -n 's/^#include "\(.*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

if ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
    fail "the includes go round in a circle: $(grep -v 'input contains a loop' "$edges.loop" | sed 's/^tsort: //' | tr '\n' ' ')"
fi
rm -f "$edges.loop"

# A header without a source file that includes only the standard library.
is_plain_header() {
    local header=$1
    [ ! -e "$(part_of "$header").cpp" ] && ! grep -q '^#include <Q\|^#include "' "$header"
}

# The toolkit-free library's sources, as CMakeLists.txt lists them.
logic=$(sed -n '/^add_library(korvan_logic/,/^)/p' CMakeLists.txt | sed -n 's/^ *\([a-z0-9_/]*\)\.cpp$/\1/p')
[ -n "$logic" ] || fail "CMakeLists.txt lists no korvan_logic sources"

while read -r from to; do
    case "$from" in
        bytefile/* | filewatch/* | placement/* | support/*)
            case "$to" in mainwindow/* | about/* | inspector/* | pagereading/* | remote/* | hexclip/* | changes/* | filescan/*) fail "$from includes $to, a layer above it" ;; esac ;;
        hexclip/*)
            case "$to" in
                hexclip/* | support/*) ;;
                *) fail "$from includes $to: the hex text of the clipboard stands on support/ only" ;;
            esac ;;
        changes/*)
            case "$to" in
                changes/* | inspector/* | bytefile/* | filewatch/* | placement/* | support/*) ;;
                *) fail "$from includes $to: the changes stand on inspector/, bytefile/, filewatch/, placement/ and support/ only" ;;
            esac ;;
        inspector/*)
            case "$to" in
                inspector/* | bytefile/* | placement/* | support/*) ;;
                *) fail "$from includes $to: the inspector stands on bytefile/, placement/ and support/ only" ;;
            esac ;;
        pagereading/*)
            case "$to" in
                pagereading/* | filewatch/* | support/*) ;;
                *) fail "$from includes $to: the page's reading stands on filewatch/ and support/ only" ;;
            esac ;;
        filescan/*)
            case "$to" in
                filescan/* | bytefile/* | support/*) ;;
                *) fail "$from includes $to: the file's scan stands on bytefile/ and support/ only" ;;
            esac ;;
        about/*)
            case "$to" in mainwindow/* | pagereading/* | remote/* | changes/*) fail "$from includes $to, a layer above it" ;; esac ;;
        mainwindow/*)
            case "$to" in remote/*) fail "$from includes $to, a layer above it" ;; esac ;;
        remote/*)
            case "$to" in
                about/*) fail "$from includes $to, which is the window's" ;;
                mainwindow/*)
                    grep -qx "$to" <<<"$logic" || is_plain_header "$to.h" \
                        || fail "$from includes $to, which needs the toolkit: reach the window through the interface it implements" ;;
            esac ;;
    esac
    case "$to" in
        mainwindow/frmMain)
            [ "$from" = main ] || fail "$from includes $to: the window tells the parts, they never reach it" ;;
        mainwindow/formdesign)
            case "$from" in
                mainwindow/frmMain | mainwindow/rowlabels) ;;
                *) fail "$from includes $to, the form's own design" ;;
            esac ;;
        inspector/* | changes/* | mainwindow/filefinder)
            case "$from" in
                mainwindow/toolfeed | mainwindow/toolwindows | mainwindow/filefinder) ;;
                mainwindow/*) fail "$from includes $to: the window reaches its tool windows through toolfeed and toolwindows" ;;
            esac ;;
    esac
done <"$edges"
for part in $logic; do
    for file in "$part.h" "$part.cpp"; do
        [ -e "$file" ] || continue
        if grep -q '^#include <Q' "$file"; then
            fail "$file is toolkit-free and includes $(grep -m1 '^#include <Q' "$file")"
        fi
        while IFS= read -r included; do
            [ -e "$included" ] || continue
            [ "$(part_of "$included")" = "$part" ] && continue
            grep -qx "$(part_of "$included")" <<<"$logic" && continue
            is_plain_header "$included" || fail "$file is toolkit-free and includes $included, which is not"
        done < <(sed -n 's/^#include "\(.*\)".*/\1/p' "$file")
    done
done

[ "$failed" -eq 0 ] && echo "PASS: the includes form layers"
exit "$failed"
