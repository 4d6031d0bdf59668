#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR with prefix /usr and checks the
# tree: exactly the expected files, and each one clean under its validator.
# Usage: check_install.sh BUILD_DIR VERSION HOMEPAGE_URL
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=checks.sh
. "$(dirname "$0")/checks.sh"
take_build_arguments "$@"
root="$work/root"

if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
fi
usr="$root/usr"

check_file_list() {
    local actual
    actual="$(cd "$root" && find . -type f -printf '%P\n' | sort)"
    if [ "$actual" != "$(expected_files)" ]; then
        fail "installed files differ from installed_files.txt:"
        diff <(expected_files) <(printf '%s\n' "$actual") >&2
    fi
}

check_program() {
    local out
    [ -x "$usr/bin/korvan" ] || { fail "usr/bin/korvan is not executable"; return; }
    out="$("$usr/bin/korvan" --version)"
    [ "$out" = "Korvan $version" ] || fail "installed korvan --version printed '$out'"
}

desktop_value() {
    sed -n "s/^$1=//p" "$usr/share/applications/io.github.korvan.Korvan.desktop"
}

check_desktop_file() {
    local desktop="$usr/share/applications/io.github.korvan.Korvan.desktop" out
    # Not even a hint: one main category, so that menus list Korvan once.
    if ! out="$(desktop-file-validate "$desktop" 2>&1)"; then
        fail "desktop-file-validate: $out"
    fi
    [ -z "$out" ] || fail "desktop-file-validate printed: $out"

    [ "$(desktop_value Exec)" = "korvan %f" ] || fail "Exec is '$(desktop_value Exec)'"
    [ -x "$usr/bin/$(desktop_value Exec | cut -d' ' -f1)" ] || fail "Exec names no installed program"
    [ "$(desktop_value Icon)" = "korvan" ] || fail "Icon is '$(desktop_value Icon)'"
    [ "$(desktop_value MimeType)" = "application/octet-stream;" ] || fail "MimeType is '$(desktop_value MimeType)'"
    [ "$(desktop_value Categories)" = "Development;" ] || fail "Categories is '$(desktop_value Categories)'"
    [ "$(desktop_value StartupNotify)" = "true" ] || fail "StartupNotify is '$(desktop_value StartupNotify)'"
}

check_icons() {
    local size description
    for size in 16 32 48; do
        description="$(file -b "$usr/share/icons/hicolor/${size}x${size}/apps/korvan.png")"
        case "$description" in
            "PNG image data, $size x $size,"*) ;;
            *) fail "${size}x${size} icon is: $description" ;;
        esac
    done
    description="$(file -b "$usr/share/icons/hicolor/scalable/apps/korvan.svg")"
    case "$description" in
        "SVG Scalable Vector Graphics image"*) ;;
        *) fail "scalable icon is: $description" ;;
    esac
}

check_metainfo() {
    local metainfo="$usr/share/metainfo/io.github.korvan.Korvan.metainfo.xml" out
    if ! out="$(appstreamcli validate --no-net "$metainfo" 2>&1)"; then
        fail "appstreamcli validate: $out"
    elif grep -q '^[EWIP]: ' <<<"$out"; then
        fail "appstreamcli validate reported: $out"
    fi
    grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" || fail "metainfo lacks the homepage $homepage"
    grep -qF '<id>io.github.korvan.Korvan</id>' "$metainfo" || fail "metainfo's id is not io.github.korvan.Korvan"
    grep -qF '<launchable type="desktop-id">io.github.korvan.Korvan.desktop</launchable>' "$metainfo" \
        || fail "metainfo launches no io.github.korvan.Korvan.desktop"
    grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
    grep -qF "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" || fail "metainfo names no GPL-3.0-or-later"
}

check_manual_page() {
    local page="$usr/share/man/man1/korvan.1.gz" text warnings section flat
    if ! text="$(MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err")"; then
        fail "man failed on korvan.1.gz"
    fi
    warnings="$(cat "$work/man.err")"
    [ -z "$warnings" ] || fail "man --warnings printed: $warnings"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES; do
        grep -qx "$section" <<<"$text" || fail "manual page lacks the section $section"
    done
    # One line, one blank between words: a mention may be broken across lines.
    flat="$(tr '\n' ' ' <<<"$text" | tr -s ' ')"
    for mention in Korvan.conf temp.bin .local/share/Korvan/Korvan undo save "whole file" \
        "--offset HEX" "--interval MS" "--fade S" "--read-only" "--new-window" "7FFFFFFF" "is refused: an offset is from 0 to 7FFFFFFF (hexadecimal)." "20 to 60000" "1 to 600" \
        "io.github.korvan.Korvan1" "gdbus call"; do
        [[ $flat == *"$mention"* ]] || fail "manual page never mentions '$mention'"
    done
}

# What bash offers after the words, with bash-completion and the installed
# completion loaded, one word a line.
completions() {
    # shellcheck disable=SC2016 # expanded by the inner bash
    (cd "$work/completion" && bash --norc --noprofile -c '
        . /usr/share/bash-completion/bash_completion || exit 1
        . "$1" || exit 1
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        _korvan korvan "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' completions "$usr/share/bash-completion/completions/korvan" "$@" | sort)
}

check_bash_completion() {
    local offered
    mkdir -p "$work/completion"
    : >"$work/completion/page.bin"
    offered="$(completions korvan --)"
    [ "$offered" = "$(printf '%s\n' -- --fade --help --help-all --interval --new-window --offset --read-only --version | sort)" ] \
        || fail "korvan -- completes to: $offered"
    offered="$(completions korvan --re)"
    [ "$offered" = "--read-only" ] || fail "korvan --re completes to: $offered"
    offered="$(completions korvan --offset "")"
    [ -z "$offered" ] || fail "korvan --offset completes to: $offered"
    offered="$(completions korvan --fade "")"
    [ -z "$offered" ] || fail "korvan --fade completes to: $offered"
    offered="$(completions korvan --interval 50 pa)"
    [ "$offered" = "page.bin" ] || fail "korvan --interval 50 pa completes to: $offered"
    offered="$(completions korvan -- --o)"
    [ -z "$offered" ] || fail "korvan -- --o completes to options: $offered"
}

check_file_list
check_program
check_bash_completion
check_desktop_file
check_icons
check_metainfo
check_manual_page
finish
