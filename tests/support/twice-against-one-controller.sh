#!/usr/bin/env bash
# Runs test functions twice against one virtual controller started outside the tests, the way
# another controller is used through MIRABEL_TEST_CONTROLLER: whatever the first run leaves
# behind (position, alarm, parser modes), the second run must pass too.
# Usage: twice-against-one-controller.sh MIRABEL_SIM TEST_EXECUTABLE FUNCTION...
set -euo pipefail
simulator="$1"
test_executable="$2"
shift 2

output="$(mktemp)"
"$simulator" --pty --speed 50 >"$output" 2>&1 &
simulator_pid=$!
trap 'kill "$simulator_pid" 2>/dev/null; rm -f "$output"' EXIT

# The simulator prints its device path once the pseudo-terminal is open.
device=""
for _ in $(seq 100); do
    device="$(head -n 1 "$output")"
    [ -n "$device" ] && break
    sleep 0.1
done
if [ -z "$device" ]; then
    echo "error: the virtual controller printed no device path" >&2
    exit 1
fi

for run in 1 2; do
    echo "run $run against $device"
    MIRABEL_TEST_CONTROLLER="serial:$device" "$test_executable" "$@"
done
