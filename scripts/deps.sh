# Installs the Debian packages that Korvan's scripts need, when any is missing.
# Sourced by run.sh and test.sh; apt-get runs only when something is absent.

missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            printf '%s\n' "$pkg"
        fi
    done
}

ensure_packages() {
    local missing
    missing=$(missing_packages "$@" | tr '\n' ' ')
    if [ -z "${missing// /}" ]; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "Korvan needs these Debian packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing </dev/null
}

BUILD_PACKAGES="cmake g++ make qt6-base-dev fonts-dejavu-core"
TEST_PACKAGES="$BUILD_PACKAGES xvfb xauth xdotool openbox wmctrl x11-utils x11-xkb-utils imagemagick clang libclang-rt-14-dev util-linux desktop-file-utils appstream man-db dpkg-dev file"
BENCH_PACKAGES="$BUILD_PACKAGES libbenchmark-dev xvfb xdotool openbox wmctrl x11-utils"
