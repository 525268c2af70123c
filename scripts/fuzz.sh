#!/usr/bin/env bash
# Builds every libFuzzer target (the fuzz preset, clang) and runs them side by side for [seconds] each
# (default 60), every one from a fresh corpus seeded with the test fixtures of its format, and with the
# dictionary of its format's keys when it has one.
#   scripts/fuzz.sh [seconds]      build, then run
#   scripts/fuzz.sh --build-only   build only (CI runs it beside the other builds)
# Exits non-zero when the build fails or a target finds a crash, a sanitizer report, a leak or a timeout;
# the input that shows it is kept under <build>/findings/.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${QV_FUZZ_BUILD:-$root/build/fuzz}
jobs=${QV_FUZZ_JOBS:-$(nproc)}

# Target, then the fixture file patterns its seeds are made from. "bundle:<pattern>" makes one seed of
# each matching file followed by the other files of its folder, each after a line "--- <name>" (the
# resource-set target's input layout); "dict:<path>" names the target's dictionary. The inputs kept in a
# library's fuzz/corpus/<target>/ (those that once showed a fault) join the seeds.
targets=(
    "QuenvarImagesBmpFuzzer *.bmp"
    "QuenvarImagesDdsFuzzer *.dds"
    "QuenvarImagesJpegFuzzer *.jpg"
    "QuenvarImagesHdrFuzzer *.hdr"
    "QuenvarImagesCompositeFuzzer *.bmp *.dds *.jpg *.hdr"
    "QuenvarExportJsonFuzzer *.json"
    "QuenvarScriptsObjectFuzzer *.scriptobject"
    "QuenvarScriptsDeclarationFuzzer *.qvscripts *.json"
    "QuenvarWinUiDescriptionFuzzer *.json"
    "QuenvarGraphicsGltfFuzzer *.gl[tb]* dict:QuenvarGraphics/fuzz/Gltf.dict"
    "QuenvarGraphicsObjFuzzer *.obj *.mtl dict:QuenvarGraphics/fuzz/Obj.dict"
    "QuenvarGraphicsDeclarationFuzzer *.json"
    "QuenvarGraphicsResourceSetFuzzer bundle:*.qvs *.qvs"
    "QuenvarCalverinMaterialFuzzer *_materials.qvm"
    "QuenvarCalverinDeclarationFuzzer *.qvm *.material.json"
    "qvEditorScriptDeclarationFuzzer *.qvsc"
    "qvEditorConfigFuzzer *.qvEditor_cfg.json"
    "qvEditorPanelLoadFuzzer *.qvbs *.qvbu *.qvca *.qvds *.qvrs *.qvsa *.qvco *.qvsh"
    "qvEditorMeshDeclarationFuzzer *.qvme"
    "qvEditorEditorSpecsFuzzer *.qved"
    "qvEditorProjectLoadFuzzer *.qvs"
    "qvEditorRenderInfoFuzzer *.qvri"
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
    read -r target rest <<<"$entry"
    # Read as words without expanding the patterns here.
    read -ra patterns <<<"$rest"
    corpus="$work/$target"
    mkdir -p "$corpus"
    options=()
    for kept in "$root"/*/fuzz/corpus/"$target"; do
        [ ! -d "$kept" ] || cp "$kept"/* "$corpus/"
    done
    for pattern in "${patterns[@]}"; do
        case "$pattern" in
        dict:*) options+=("-dict=$root/${pattern#dict:}") ;;
        bundle:*)
            find "$root" -path "$root/build" -prune -o -path "*/tests/*" -type f -name "${pattern#bundle:}" -print |
                while read -r set; do
                    {
                        cat "$set"
                        for side in "$(dirname "$set")"/*; do
                            [ "$side" = "$set" ] || [ ! -f "$side" ] || { printf '\n--- %s\n' "$(basename "$side")"; cat "$side"; }
                        done
                    } >"$corpus/bundle-$(basename "$set")"
                done
            ;;
        *) find "$root" -path "$root/build" -prune -o -path "*/tests/*" -type f -name "$pattern" -exec cp {} "$corpus/" \; ;;
        esac
    done
    # An input may declare an image of up to 65,535 pixels a side from a few hundred bytes, which the sanitized
    # decoders fill whole, three times over (DecodeUnderLayouts.h): a 65,515 x 239 JPEG takes 5.5 s on a quiet
    # machine and passed 10 s beside the Wine tests. A loop that does not end still shows at 30 s.
    "$build/bin/$target" "$corpus" "${options[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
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
