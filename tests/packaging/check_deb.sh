#!/usr/bin/env bash
# Builds the Debian package with cpack into a temporary folder and checks its
# control fields, its file list, the program inside it (hardened and
# stripped), its licence and changelog, and what lintian says of it.
# Usage: check_deb.sh BUILD_DIR VERSION HOMEPAGE_URL hardened|unhardened
# (unhardened for the sanitizers' build, whose program lintian and the
# hardening checks are not for).
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=checks.sh
. "$(dirname "$0")/checks.sh"
hardening="$4"
take_build_arguments "$1" "$2" "$3"

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack failed" >&2
    exit 1
fi
deb="$work/korvan_${version}_amd64.deb"
[ -f "$deb" ] || { echo "FAIL: cpack made no $(basename "$deb"): $(ls "$work")" >&2; exit 1; }

check_field() {
    local field="$1" expected="$2" actual
    actual="$(dpkg-deb -f "$deb" "$field")"
    [ "$actual" = "$expected" ] || fail "$field is '$actual', not '$expected'"
}

check_control() {
    local depends library description names
    check_field Package korvan
    check_field Version "$version"
    check_field Architecture amd64
    check_field Section editors
    check_field Homepage "$homepage"
    [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
    description="$(dpkg-deb -f "$deb" Description)"
    [ "${description%%$'\n'*}" = "Real-time hex editor" ] || fail "Description starts '${description%%$'\n'*}'"
    # Found by dpkg-shlibdeps from the program's libraries.
    depends="$(dpkg-deb -f "$deb" Depends)"
    names="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')"
    for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libxcb1; do
        grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
    done
}

check_contents() {
    local listed not_root
    listed="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)"
    if [ "$listed" != "$(expected_files)" ]; then
        fail "package files differ from installed_files.txt:"
        diff <(expected_files) <(printf '%s\n' "$listed") >&2
    fi
    not_root="$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')"
    [ -z "$not_root" ] || fail "entries not owned by root: $not_root"
}

check_packaged_program() {
    local out
    dpkg-deb -x "$deb" "$work/root"
    out="$("$work/root/usr/bin/korvan" --version)"
    [ "$out" = "Korvan $version" ] || fail "packaged korvan --version printed '$out'"
}

# As dpkg-buildflags hardens: position-independent, full RELRO, bound at once,
# stack protector and fortified calls; and stripped.
check_hardened_program() {
    local program="$work/root/usr/bin/korvan" headers dynamic symbols
    headers="$(readelf -hlW "$program")"
    dynamic="$(readelf -dW "$program")"
    symbols="$(readelf --dyn-syms -W "$program")"
    grep -qF "DYN (Position-Independent Executable file)" <<<"$headers" || fail "korvan is no PIE"
    grep -qF "GNU_RELRO" <<<"$headers" || fail "korvan has no RELRO segment"
    grep -qE "\(FLAGS\).*BIND_NOW" <<<"$dynamic" || fail "korvan is not bound at once"
    grep -qF "__stack_chk_fail" <<<"$symbols" || fail "korvan has no stack protector"
    grep -qE "__[a-z]+_chk@" <<<"$symbols" || fail "korvan calls no fortified function"
    [[ $(file -b "$program") == *", stripped"* ]] || fail "korvan is not stripped: $(file -b "$program")"
}

check_documents() {
    local doc="$work/root/usr/share/doc/korvan" top
    grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright" \
        || fail "copyright is not in the machine-readable format"
    grep -qx "License: GPL-3+" "$doc/copyright" || fail "copyright names no GPL-3+"
    top="$(gzip -dc "$doc/changelog.gz" | head -n 1)" # the whole file is read: no SIGPIPE
    [[ $top == "korvan ($version) "* ]] || fail "changelog.gz starts '$top', not with version $version"
}

# Any error or warning fails, and so does any hardening tag, whatever its
# level. lintian's status is not 0 after an error tag, or when it could not
# check the package at all.
check_lintian() {
    local out status problems
    out="$(lintian --pedantic -I "$deb" 2>"$work/lintian.err")"
    status=$?
    problems="$(grep -E '^[EW]: |hardening' <<<"$out")"
    if [ -n "$problems" ]; then
        fail "lintian reported: $problems"
    elif [ "$status" -ne 0 ]; then
        fail "lintian exited $status: $out $(cat "$work/lintian.err")"
    fi
}

check_control
check_contents
check_packaged_program
check_documents
case "$hardening" in
hardened)
    check_hardened_program
    check_lintian
    ;;
unhardened)
    echo "an unhardened build: its package's hardening and lintian are checked in the normal build"
    ;;
*)
    fail "the fourth argument is '$hardening', not hardened or unhardened"
    ;;
esac
finish
