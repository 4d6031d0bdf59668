#!/usr/bin/env bash
# Runs test programs as a developer would by hand, not through ctest: with a
# HOME of their own and XDG folders set as a user's desktop sets them. They
# save settings (a closed main window keeps its placement), yet nothing may
# appear in those folders: each test program keeps its own.
# Usage: check_own_folders.sh TEST_PROGRAM...
set -uo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/user-config" "$work/user-data" "$work/user-cache"
failures=0
for program in "$@"; do
    if ! env QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/user-config" \
        XDG_DATA_HOME="$work/user-data" XDG_CACHE_HOME="$work/user-cache" \
        "$program" >"$work/out" 2>&1; then
        cat "$work/out" >&2
        echo "FAIL: $(basename "$program") failed" >&2
        failures=$((failures + 1))
    fi
    touched="$(cd "$work" && find home user-config user-data user-cache -mindepth 1)"
    if [ -n "$touched" ]; then
        echo "FAIL: $(basename "$program") wrote into the user's folders: $touched" >&2
        failures=$((failures + 1))
        rm -rf "${work:?}"/home/* "${work:?}"/home/.[!.]* "${work:?}"/user-*/*
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "all test programs kept to their own folders"
