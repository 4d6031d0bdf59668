#!/usr/bin/env bash
# Builds the Debian package with cpack into a temporary folder and checks its
# control fields, its file list and the program inside it.
# Usage: check_deb.sh BUILD_DIR VERSION HOMEPAGE_URL
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=checks.sh
. "$(dirname "$0")/checks.sh"
take_build_arguments "$@"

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
    for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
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

check_control
check_contents
check_packaged_program
finish
