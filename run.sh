#!/usr/bin/env bash
# Builds Korvan (installing what is missing) and starts it, optionally on a file.
# Its Release build has a folder of its own, build-run/, beside the test builds.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=scripts/deps.sh
. "$here/scripts/deps.sh"
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES
cmake -S "$here" -B "$here/build-run" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build-run" -j"$(nproc)" --target korvan
exec "$here/build-run/korvan" "$@"
