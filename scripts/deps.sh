# Installs the Debian packages that Korvan's scripts need, when any is missing.
# Sourced by run.sh and test.sh; apt-get runs only when something is absent.

# A package counts as present when dpkg has it installed, whatever is wanted
# of it (a held package is present too); unpacked or half-configured is not.
missing_packages() {
    local pkg status
    for pkg in "$@"; do
        status="$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null)" || status=
        [ "$status" = installed ] || printf '%s\n' "$pkg"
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
    # Another install running at the same time holds the lock: wait for it.
    local wait_for_lock=(-o DPkg::Lock::Timeout=300)
    apt-get "${wait_for_lock[@]}" update -qq
    # shellcheck disable=SC2086
    apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends $missing </dev/null
}

BUILD_PACKAGES="cmake g++ make qt6-base-dev libxcb1-dev fonts-dejavu-core"
TEST_PACKAGES="$BUILD_PACKAGES xvfb xauth xdotool openbox wmctrl x11-utils x11-xkb-utils imagemagick clang libclang-rt-14-dev util-linux desktop-file-utils appstream man-db dpkg-dev file lintian bash-completion dbus-daemon libglib2.0-bin xclip at-spi2-core python3-pyatspi sway wtype grim qt6-wayland passwd orca"
BENCH_PACKAGES="$BUILD_PACKAGES libbenchmark-dev xvfb xdotool openbox wmctrl x11-utils util-linux dbus-daemon linux-perf"
