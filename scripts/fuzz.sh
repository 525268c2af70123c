#!/usr/bin/env bash
# Builds every libFuzzer target (the fuzz preset, clang) and runs them side by side for [seconds] each
# (default 60), every one from a fresh corpus seeded with the test fixtures of its format.
#   scripts/fuzz.sh [seconds]      build, then run
#   scripts/fuzz.sh --build-only   build only (CI runs it beside the other builds)
# Exits non-zero when the build fails or a target finds a crash, a sanitizer report, a leak or a timeout;
# the input that shows it is kept under <build>/findings/.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${QV_FUZZ_BUILD:-$root/build/fuzz}
jobs=${QV_FUZZ_JOBS:-$(nproc)}

# Target, then the fixture file patterns its seeds are made from.
targets=(
    "QuenvarImagesBmpFuzzer *.bmp"
    "QuenvarImagesDdsFuzzer *.dds"
    "QuenvarImagesJpegFuzzer *.jpg"
    "QuenvarImagesHdrFuzzer *.hdr"
    "QuenvarExportJsonFuzzer *.json"
    "QuenvarScriptsObjectFuzzer *.scriptobject"
    "QuenvarGraphicsGltfFuzzer *.gl[tb]*"
    "QuenvarGraphicsObjFuzzer *.obj"
    "QuenvarGraphicsDeclarationFuzzer *.json"
)

mkdir -p "$(dirname "$build")"
cmake --preset fuzz -B "$build" >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
rm -f "$build.configure.log"
cmake --build "$build" --target QuenvarFuzzers -j "$jobs" >"$build/fuzz-build.log" 2>&1 ||
    { tail -50 "$build/fuzz-build.log"; echo "fuzz: build failed"; exit 1; }
if [ "${1:-}" = "--build-only" ]; then
    exit 0
fi
seconds=${1:-60}

work="$build/runs"
rm -rf "$work"
mkdir -p "$work" "$build/findings"
pids=()
for entry in "${targets[@]}"; do
    read -r target pattern <<<"$entry"
    corpus="$work/$target"
    mkdir -p "$corpus"
    find "$root" -path "$root/build" -prune -o -path "*/tests/*" -type f -name "$pattern" \
        -exec cp {} "$corpus/" \;
    "$build/bin/$target" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$target-" -print_final_stats=1 >"$work/$target.log" 2>&1 &
    pids+=("$!")
done

status=0
for i in "${!targets[@]}"; do
    read -r target _ <<<"${targets[$i]}"
    if wait "${pids[$i]}"; then
        echo "fuzz: $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" |
            grep -o '[0-9]*$') inputs, no finding"
    else
        echo "fuzz: $target: FINDING"
        grep -E 'ERROR|SUMMARY|artifact|Test unit written' "$work/$target.log" | head -20
        status=1
    fi
done
exit $status
