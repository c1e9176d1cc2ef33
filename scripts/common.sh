# Shared set-up of the two commands: packages, configure, build. Sourced, not run.
set -euo pipefail

MIRABEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MIRABEL_BUILD="${MIRABEL_BUILD:-$MIRABEL_ROOT/build}"

MIRABEL_PACKAGES=(build-essential cmake qtbase5-dev libqt5serialport5-dev libqt5opengl5-dev
    qttools5-dev qttools5-dev-tools libgl1-mesa-dri xvfb xauth libbenchmark-dev
    desktop-file-utils appstream iputils-ping lintian fonts-wqy-microhei)

missing_packages() {
    local package
    for package in "${MIRABEL_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || echo "$package"
    done
}

ensure_packages() {
    local missing
    missing="$(missing_packages | tr '\n' ' ')"
    [ -z "${missing// /}" ] && return 0
    echo "Installing missing packages: $missing"
    local runner=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            runner=(sudo)
        else
            echo "error: packages missing ($missing) and neither root nor sudo is available;" >&2
            echo "       install them by hand and run this command again." >&2
            exit 3
        fi
    fi
    # shellcheck disable=SC2086
    "${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq \
        && "${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing \
        || { echo "error: installing $missing failed" >&2; exit 3; }
}

# Parallel jobs: one per core, but no more than one per 2 GiB of memory.
build_jobs() {
    local cores memory_gib
    cores="$(nproc)"
    memory_gib="$(awk '/MemTotal/ {print int($2 / 1048576)}' /proc/meminfo)"
    local by_memory=$(( memory_gib / 2 ))
    [ "$by_memory" -lt 1 ] && by_memory=1
    [ "$cores" -lt "$by_memory" ] && echo "$cores" || echo "$by_memory"
}

configure() {
    cmake -S "$MIRABEL_ROOT" -B "$MIRABEL_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

configure_and_build() {
    configure "$@"
    cmake --build "$MIRABEL_BUILD" --parallel "$(build_jobs)"
}

# Builds only the named targets (the demo needs neither the tests nor the benchmarks).
build_targets() {
    cmake --build "$MIRABEL_BUILD" --parallel "$(build_jobs)" --target "$@"
}
