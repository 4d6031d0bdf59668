#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build,
# once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=scripts/deps.sh
. "$here/scripts/deps.sh"
# shellcheck disable=SC2086
ensure_packages $TEST_PACKAGES
jobs="$(nproc)"

run_suite() {
    local dir="$1"; shift
    cmake -S "$here" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600
}

echo "== normal build =="
run_suite "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== sanitizer build =="
run_suite "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DKORVAN_SANITIZE=ON
