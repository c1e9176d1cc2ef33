#!/usr/bin/env bash
# Runs Mirabel for real without hardware: the virtual controller on 127.0.0.1:30501 and the
# window with a demo settings profile that points at it, plus a sample program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages
configure
DEMO_TARGETS=(mirabel mirabel-sim)
echo "Building only what the demo runs: ${DEMO_TARGETS[*]} (scripts/test.sh builds the rest)"
build_targets "${DEMO_TARGETS[@]}"

if [ -z "${DISPLAY:-}" ]; then
    echo "error: no X display (DISPLAY is not set); run this from a desktop session" >&2
    exit 4
fi

SIM_ADDRESS=127.0.0.1:30501
PROFILE="$MIRABEL_BUILD/demo-profile"
mkdir -p "$PROFILE/mirabel"
if [ ! -f "$PROFILE/mirabel/settings.ini" ]; then
    printf '[General]\nipaddress=127.0.0.1\n' > "$PROFILE/mirabel/settings.ini"
fi

children=()
cleanup() {
    local pid
    for pid in "${children[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

SIM="$MIRABEL_BUILD/bin/mirabel-sim"
"$SIM" --tcp "$SIM_ADDRESS" &
children+=($!)
echo "virtual controller listening on $SIM_ADDRESS"

# The network interface is preselected, so connecting is one click on the connect button.
XDG_CONFIG_HOME="$PROFILE" "$MIRABEL_BUILD/bin/mirabel" --interface ETHERNET \
    "$MIRABEL_ROOT/examples/square_arcs.nc" &
children+=($!)
wait "${children[-1]}"
