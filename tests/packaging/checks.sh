# shellcheck shell=bash
# Shared by the packaging checks: failure reporting, the arguments and work folder
# of the checks of a build, and the expected file list.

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

# For the checks of a build, called with BUILD_DIR VERSION HOMEPAGE_URL: sets
# $build, $version and $homepage, and $work, a temporary folder removed at exit.
# shellcheck disable=SC2034 # used by the scripts that source this one
take_build_arguments() {
    build="$1"
    version="$2"
    homepage="$3"
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
}

# The files a /usr install holds, relative to the root, sorted.
expected_files() {
    sort "$(dirname "${BASH_SOURCE[0]}")/installed_files.txt"
}
