#!/usr/bin/env bash
# Builds every benchmark program (the bench preset: Release, QV_BENCHMARKS=ON), runs each once and prints,
# after its own table, the ratio of every peer's time to the time of this engine's code beside it.
#   scripts/bench.sh [filter]   filter: a Google Benchmark regular expression, passed to every program
#   scripts/bench.sh --wine [benchmark options...]
#                               the Windows benchmarks (the windows-bench preset: Release, QV_WINDOWS_BENCHMARKS=ON,
#                               after scripts/setup.sh unpacked the benchmark library's sources), run under Wine
#                               on an Xvfb display of their own (QV_BENCH_DISPLAY), their repetitions interleaved at
#                               random, compared by the submitting thread's CPU time per frame (and wall time beside it)
# A ratio above 1 means the peer takes longer. Benchmarks pair up by name: a peer is named for its library
# (stb..., glm..., tbb..., std..., libjpeg-turbo..., RapidJson..., Nlohmann..., Memcpy..., PlainD3D11...,
# PlainD3D12..., PlainLua..., TinyGltf, TinyObjLoader) in one part of the name (between "/", or a later "_" part
# of one), and is compared with this engine's benchmarks just before it that share the rest of its name, else
# with those whose name ends as the peer's does, else with all of them; always only with those of the same named
# arguments (threads:2/load:1), so a peer without arguments (stdAsync) is set against none of the argued cases.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${QV_BENCH_BUILD:-$root/build/bench}
jobs=${QV_BENCH_JOBS:-6}
filter=${1:-.}

wine_mode=0
if [ "${1:-}" = "--wine" ]; then
    wine_mode=1
    shift
    build=${QV_BENCH_BUILD:-$root/build/windows-bench}
    filter=.
fi
# What the ratios compare: the wall clock natively; under Wine the submitting thread's CPU time, as the
# software rasteriser's own threads would otherwise be counted in. A benchmark that reports its own per-frame
# figures (the counters cpu_us and wall_us, read around the frame alone with precise clocks) is compared by
# them: the library's thread times come in 10 ms ticks under Wine and count its own pauses in.
export QV_BENCH_TIME=real_time
export QV_BENCH_COUNTERS=""

if [ $wine_mode -eq 1 ]; then
    export QV_BENCH_TIME=cpu_time QV_BENCH_COUNTERS="cpu_us wall_us"
    cmake --preset windows-bench -B "$build" >/dev/null || exit 1
else
    cmake --preset bench -B "$build" >/dev/null || exit 1
fi
programs=$(cmake --build "$build" --target help | grep -o '^[A-Za-z0-9]*Benchmarks' | sort -u)
[ -n "$programs" ] || { echo "bench: no benchmark program in the build"; exit 1; }
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $programs || exit 1

prefix="$build/wineprefix"
launcher=()
if [ $wine_mode -eq 1 ]; then
    # shellcheck source=scripts/wine-session.sh
    source scripts/wine-session.sh
    trap stop_wine_session EXIT
    start_wine_session "${QV_BENCH_DISPLAY:-":$((90 + RANDOM % 400))"}" "$prefix"
    launcher=(wine)
fi

status=0
mkdir -p "$build/results"
for program in $programs; do
    echo "== $program"
    result="$build/results/$program.json"
    options=(--benchmark_filter="$filter")
    # Interleaved, so that a slow spell of the machine falls on every variant alike rather than on one; each
    # warmed up first, as a process's first second under Wine runs its buffer maps at several times their cost.
    [ $wine_mode -eq 1 ] && options=(--benchmark_enable_random_interleaving=true --benchmark_min_warmup_time=1 "$@")
    executable="$build/bin/$program"
    [ $wine_mode -eq 1 ] && executable="$executable.exe"
    # The engine's own programs run Direct3D as Wine does by default, its work on a thread of Wine's own: on
    # the submitting thread (the session's setting, which the editor needs) Direct3D 11 frames cost ten to
    # twenty times as much, which would misstate every comparison between back-ends.
    if [ $wine_mode -eq 1 ]; then
        csmt=1
        case $program in qvEditor*) csmt=0 ;; esac
        wine reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d $csmt /f >/dev/null 2>&1
    fi
    "${launcher[@]}" "$executable" "${options[@]}" --benchmark_out="$result" --benchmark_out_format=json ||
        { echo "bench: $program failed"; status=1; continue; }
    # A filter that matches none of this program's cases leaves its result empty: nothing to compare.
    [ -s "$result" ] || continue
    python3 - "$result" <<'PY'
import json, os, re, sys

PEERS = ("libjpeg-turbo", "stb", "glm", "tbb", "std", "rapidjson", "nlohmann", "memcpy", "plaind3d11", "plaind3d12", "plainlua",
         "tinygltf", "tinyobjloader")
NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

TIME = os.environ.get("QV_BENCH_TIME", "real_time")
COUNTERS = os.environ.get("QV_BENCH_COUNTERS", "").split()

def seconds(run, measure):
    if measure in COUNTERS:
        return run[measure]
    return run[measure] * NANOSECONDS.get(run.get("time_unit", "ns"), 1.0)

# The benchmark's own per-frame counters where it reports them all, else the library's time.
def measures(run):
    return [c for c in COUNTERS if c in run] or [TIME]
OURS = ("quenvar", "qv")

# Google Benchmark's own suffixes of how a case was timed (real_time, iterations:1, min_time:2.000) name no case;
# the named arguments (threads:2/load:1) do, and a peer is compared only with our case of the same arguments.
TIMING = ("real_time", "manual_time", "process_time")
TIMING_KEYS = ("iterations", "repeats", "min_time", "min_warmup_time")

def split(name):
    parts = [p for p in name.split("/") if p and p not in TIMING and p.split(":")[0] not in TIMING_KEYS]
    for i, part in enumerate(parts):
        lower = part.lower()
        for token in PEERS + OURS:
            if lower.startswith(token):
                rest = part[len(token):]
                kept = [rest] if rest and i > 0 else []
                return token not in OURS, "/".join(parts[:i] + kept + parts[i + 1:]), rest.lower()
    # A side named by a later "_" segment of a part of its own (BM_Normals_Quenvar beside BM_Normals_Memcpy):
    # the case is the part without it.
    for i, part in enumerate(parts):
        segments = part.split("_")
        for j in range(1, len(segments)):
            if segments[j].lower() in PEERS + OURS:
                kept = "_".join(segments[:j] + segments[j + 1:])
                return segments[j].lower() not in OURS, "/".join(parts[:i] + [kept] + parts[i + 1:]), ""
    return False, "/".join(parts[1:]), ""

def arguments(case):
    return [p for p in case.split("/") if ":" in p]

# The last part of a name that is not an argument: the case's own name (Rgb8ToRgba8, MemcpyRgba8).
def last(name):
    named = [p for p in name.split("/") if p and ":" not in p and p not in TIMING]
    return named[-1] if named else ""

measured = json.load(open(sys.argv[1]))["benchmarks"]
# A case run once: its run. A repeated case: the median of its repetitions, under the name of the run, whether
# the repetitions themselves were reported or not.
runs = [b for b in measured if b.get("run_type", "iteration") == "iteration" and b.get("repetitions", 1) <= 1]
runs += [dict(b, name=b["run_name"]) for b in measured if b.get("aggregate_name") == "median"]
# In the order the benchmarks were registered, whatever order interleaved repetitions finished in.
runs.sort(key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))
block, after_peer, lines = [], False, []
for run in runs:
    peer, case, rest = split(run["name"])
    if not peer:
        if after_peer:
            block, after_peer = [], False
        block.append((case, run))
        continue
    after_peer = True
    # The same case; else the ones whose name ends as the peer's does (Memcpy<Format> after <x>To<Format>); else
    # every one of the block; always among the cases of the same named arguments alone.
    same = [(c, r) for c, r in block if arguments(c) == arguments(case)]
    matches = ([r for c, r in same if c == case] or
               [r for _, r in same if rest and last(r["name"]).lower().endswith(rest)] or
               [r for _, r in same])
    for ours in matches:
        shared = [m for m in measures(run) if m in measures(ours)]
        if shared and all(seconds(ours, m) > 0 for m in shared):
            ratios = "  ".join("%8.2f x %-8s" % (seconds(run, m) / seconds(ours, m), m) for m in shared)
            lines.append("%-60s %s  %s" % (run["name"], ratios, ours["name"]))
print("-- side by side: peer, peer time / our time (by %s), ours" % (" and ".join(COUNTERS) or TIME))
print("\n".join(lines) if lines else "(no pair)")
PY
done
exit $status
