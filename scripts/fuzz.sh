#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for SECONDS (default 60). Seeds: fuzz/seeds/<target>/ and, for the program targets, the
# shared program corpus when it is beside the checkout (read in place). What a run learns goes
# to build-fuzz/corpus/<target>/, a crashing input to build-fuzz/findings/<target>/.
# Usage: [FUZZ_WORKERS=N] scripts/fuzz.sh [SECONDS] [TARGET...]
# With FUZZ_WORKERS, each target runs in N processes (libFuzzer's fork mode), and its last
# progress line counts the executions of all of them.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

MIRABEL_PACKAGES+=(clang libclang-rt-14-dev)
seconds="${1:-60}"
shift || true
fuzz_build="$MIRABEL_ROOT/build-fuzz"
corpus_folder="$MIRABEL_ROOT/../shared/corpus"

# Largest input: a program of 4 KiB already holds more arcs than fuzz_gcode's budget of
# segments, and larger inputs only cost time per execution (at 64 KiB it ran five times slower).
max_len=4096
workers="${FUZZ_WORKERS:-1}"
fork_option=()
if [ "$workers" -gt 1 ]; then
    fork_option=(-fork="$workers")
fi

seed_folders_of() {
    echo "$MIRABEL_ROOT/fuzz/seeds/$1"
    if [ "$1" = fuzz_gcode ] && [ -d "$corpus_folder" ]; then
        echo "$corpus_folder"
    fi
}

ensure_packages
CXX=clang++ CC=clang cmake -S "$MIRABEL_ROOT" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIRABEL_FUZZ=ON -DMIRABEL_TESTS=OFF >/dev/null
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for source in "$MIRABEL_ROOT"/fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi
cmake --build "$fuzz_build" --parallel "$(build_jobs)" --target "${targets[@]}"

failed=0
for target in "${targets[@]}"; do
    corpus="$fuzz_build/corpus/$target"
    findings="$fuzz_build/findings/$target"
    mkdir -p "$corpus" "$findings"
    mapfile -t seeds < <(seed_folders_of "$target")
    echo "== $target: ${seconds} s"
    if ! "$fuzz_build/bin/$target" -max_total_time="$seconds" -max_len="$max_len" "${fork_option[@]}" \
        -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "${seeds[@]}" 2>"$fuzz_build/$target.log"; then
        failed=1
        echo "   finding: see $fuzz_build/$target.log and $findings/"
    fi
    # Fork mode prints no final stats; its last progress line counts every process.
    if [ "$workers" -gt 1 ]; then
        grep -E "^#[0-9]+:" "$fuzz_build/$target.log" | tail -n 1
    else
        grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$fuzz_build/$target.log"
    fi | sed 's/^/   /' || true
done
exit "$failed"
