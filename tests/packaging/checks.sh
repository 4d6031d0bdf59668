# shellcheck shell=bash
# Shared by the packaging checks: failure reporting and the expected file list.

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# The files a /usr install holds, relative to the root, sorted.
expected_files() {
    sort "$(dirname "${BASH_SOURCE[0]}")/installed_files.txt"
}
