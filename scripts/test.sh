#!/usr/bin/env bash
# Builds and tests every configuration from a fresh clone:
#   native  - the portable libraries, native (clang), under AddressSanitizer and UndefinedBehaviorSanitizer,
#             every HLSL program the system makes compiled by glslang, and from the same build the libFuzzer
#             targets of the readers of outside data, each run 15 s
#   tsan    - the threaded libraries and the renderer's asynchronous loads under ThreadSanitizer, repeated
#   windows - every library as DLLs cross-compiled with MinGW-w64, tests run through Wine under Xvfb; the
#             editor's end-to-end program last, once the other chains have ended
# Prints the time of every phase at the end, passed or failed.
# Exits non-zero when a build or a test fails. Leaves no process behind.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_root=${QV_BUILD_ROOT:-$root/build}
jobs=$(nproc)
mkdir -p "$build_root"

# Phase times: every phase adds "<start> <wall s> <CPU s> <result> <name>" to one file (the builds run side
# by side in their own shells), and the table is printed when the run ends, passed or failed, so that the
# growth of any phase shows in every CI log. CPU is user + system time of all the phase's processes.
phase_file="$build_root/phase-times.txt"
: > "$phase_file"
run_start=$EPOCHREALTIME
exec {console}>&1

# timed <name> <command...>: runs the command in this shell, its output untouched, and records its phase.
timed() {
    local name=$1 start=$EPOCHREALTIME rc=0 err wall user system
    local TIMEFORMAT='%R %U %S' times_file="$phase_file.$BASHPID"
    shift
    exec {err}>&2
    { time { "$@" 2>&$err; rc=$?; }; } 2> "$times_file"
    exec {err}>&-
    read -r wall user system < "$times_file"
    rm -f "$times_file"
    record_phase "$start" "$name" "$rc" "$wall" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')"
    # A line on the run's own output as each phase ends: the chains' logs are shown only at the end.
    echo "test: $name: $([ $rc -eq 0 ] && echo ok || echo FAILED) after ${wall%.*} s" >&$console
    return $rc
}

# record_phase <start> <name> <exit status, or "skipped"> [wall s] [CPU s]
record_phase() {
    local result=ok
    if [ "$3" = skipped ]; then result=skipped; elif [ "$3" -ne 0 ]; then result=FAILED; fi
    echo "$1 ${4:-0} ${5:-0} $result $2" >> "$phase_file"
}

print_phase_times() {
    local total_wall cpu
    total_wall=$(awk -v now="$EPOCHREALTIME" -v start="$run_start" 'BEGIN { print now - start }')
    # The shell's own time and that of every process it waited for: the whole run's CPU.
    times > "$phase_file.all"
    cpu=$(tr -d 's' < "$phase_file.all" | awk '{ for (i = 1; i <= NF; i++) { split($i, t, "m"); c += t[1] * 60 + t[2] } }
        END { print c }')
    rm -f "$phase_file.all"
    echo "== phase times (seconds from the start of the run; CPU is user + system of all the phase's processes)"
    printf '  %-40s %7s %8s %9s  %s\n' phase start wall CPU result
    sort -n "$phase_file" | while read -r start wall cpu result name; do
        printf '  %-40s %7.1f %8.1f %9.1f  %s\n' "$name" "$(awk -v a="$start" -v b="$run_start" 'BEGIN { print a - b }')" \
            "$wall" "$cpu" "$result"
    done
    printf '  %-40s %7.1f %8.1f %9.1f\n' "whole run" 0 "$total_wall" "$cpu"
}

finish() {
    stop_wine_session
    print_phase_times
}

source "$root/scripts/wine-session.sh"
trap finish EXIT

timed "set-up" bash scripts/setup.sh || { echo "test: set-up failed"; exit 1; }

status=0
# The renderer's parts include one way and its portable code no back-end: checked before anything is built.
timed "layout check" bash scripts/check-layout.sh || status=1

# configure_and_build <preset> [targets...]: every target when none is named; the output goes to
# <build root>/<preset>-build.log and only its errors are shown.
configure_and_build() {
    local preset=$1 log="$build_root/$1-build.log"
    shift
    { cmake --preset "$preset" -B "$build_root/$preset" ${QV_CMAKE_ARGS:-} &&
        cmake --build "$build_root/$preset" -j "$jobs" ${1:+--target "$@"}; } > "$log" 2>&1
    local rc=$?
    grep -E 'error|warning:|FAILED' "$log"
    [ $rc -eq 0 ] || { echo "test: the $preset build failed"; tail -50 "$log"; }
    return $rc
}

# tsan_tests <log> <program> <GoogleTest arguments...>: the log's tail is shown when a race is reported. A
# filter that selects no test fails: the build compiles only the test files its runs name (see the preset).
tsan_tests() {
    local log=$1 program=$2
    shift 2
    TSAN_OPTIONS=halt_on_error=1 "$build_root/tsan/bin/$program" "$@" --gtest_brief=1 > "$build_root/$log" 2>&1 ||
        { tail -80 "$build_root/$log"; return 1; }
    grep -q 'PASSED  \] [1-9]' "$build_root/$log" ||
        { echo "test: $program $*: no test selected; its file may be missing from the tsan preset"; return 1; }
}

# tsan_tests_split <log> <processes> <repeats> <program> <GoogleTest arguments...>: the repeats shared out
# among processes side by side, each with its own log: the same rounds in a fraction of the time, as one
# process keeps fewer than two cores busy, its threads mostly waiting on one another.
tsan_tests_split() {
    local log=$1 processes=$2 repeats=$3 program=$4 i rc=0 pids=()
    shift 4
    for ((i = 0; i < processes; i++)); do
        tsan_tests "${log%.log}-$i.log" "$program" "$@" --gtest_repeat=$(((repeats + i) / processes)) &
        pids+=("$!")
    done
    for i in "${pids[@]}"; do
        wait "$i" || rc=1
    done
    return $rc
}

# wine_tests <ctest arguments...>: the Windows test programs CTest selects, under Wine in a session of their own,
# each run once: a failure fails the run.
wine_tests() {
    start_wine_session ":$((90 + RANDOM % 400))" "$build_root/windows/wineprefix"
    ctest --test-dir "$build_root/windows" --output-on-failure -j "$jobs" "$@"
    local rc=$?
    stop_wine_session
    return $rc
}

# end_to_end_tests: the editor's end-to-end rows shared out among sessions side by side, each with an X display
# and a copy of the Wine prefix of its own, so that no session's input, focus or windows reach another's (one
# session for two cores, at most four: a row mostly waits on the editor, about a fifth of a core busy). The
# rows form one queue, and a session takes the next row each time it is free: fixed shares of the rows ended
# up to half as long again as the longest share would have been had the rows been shared out by time.
end_to_end_tests() {
    local sessions=$((jobs / 2)) queue="$build_root/end-to-end-queue" i rc=0 pids=()
    ((sessions < 1)) && sessions=1
    ((sessions > 4)) && sessions=4
    end_to_end_rows > "$queue.rows" || { echo "test: the end-to-end rows could not be listed"; return 1; }
    echo 0 > "$queue.next"
    for ((i = 0; i < sessions; i++)); do
        end_to_end_session "$i" "$queue" > "$build_root/end-to-end-$i.log" 2>&1 &
        pids+=("$!")
    done
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || rc=1
        echo "== end-to-end session $i of $sessions"
        cat "$build_root/end-to-end-$i.log"
    done
    return $rc
}

# end_to_end_rows: the rows GTEST_FILTER selects (every row when unset), one "Suite.Row" a line, in the order of
# their file.
end_to_end_rows() {
    local listed
    listed=$(
        start_wine_session ":$((480 + RANDOM % 20))" "$build_root/windows/wineprefix"
        cd "$build_root/windows/bin" &&
            GTEST_FILTER=${GTEST_FILTER:-*} timeout -k 10 120 wine qvEditorEndToEndTests.exe --gtest_list_tests
        stop_wine_session
    ) || return 1
    tr -d '\r' <<<"$listed" | awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }' | grep .
}

# end_to_end_session <index> <queue>: takes rows from the queue until none is left, each in this session's own
# display and prefix. A row runs once: each row passed 20 runs of 20 alone and runs beside others under load, so
# a failure is a fault to look at.
end_to_end_session() {
    local index=$1 queue=$2 prefix="$build_root/windows/wineprefix-end-to-end-$1" row rc failed=0
    local output="$build_root/end-to-end-$1.output"
    rm -rf "$prefix"
    cp -a "$build_root/windows/wineprefix" "$prefix" || return 1
    start_wine_session ":$((500 + 100 * index + RANDOM % 100))" "$prefix"
    trap stop_wine_session EXIT
    cd "$build_root/windows/bin" || return 1
    while row=$(next_end_to_end_row "$queue"); do
        # CTest's limit for one program.
        GTEST_FILTER="$row" QV_WINE_REPORT="qvEditorEndToEndTests.$index" timeout -k 10 600 \
            bash "$root/scripts/wine-gtest.sh" qvEditorEndToEndTests.exe > "$output" 2>&1
        rc=$?
        cat "$output"
        if [ $rc -ne 0 ]; then
            echo "test: end-to-end row $row failed"
            # An editor left answering nothing would hold the next row's windows.
            wineserver -k > /dev/null 2>&1
            wineserver -w > /dev/null 2>&1
        fi
        [ $rc -eq 0 ] || failed=1
    done
    return $failed
}

# next_end_to_end_row <queue>: prints the queue's next row and moves past it; fails when none is left.
next_end_to_end_row() {
    local queue=$1 lock next
    exec {lock}> "$queue.lock"
    flock "$lock"
    next=$(< "$queue.next")
    echo $((next + 1)) > "$queue.next"
    exec {lock}>&-
    sed -n "$((next + 1))p" "$queue.rows" | grep .
}

# skip <name>: a phase that could not run because its build failed still shows in the table.
skip() {
    record_phase "$EPOCHREALTIME" "$1" skipped
}

# Each configuration is one chain, its build then its checks, and the chains run side by side: the short
# ThreadSanitizer build starts its long repeated tests while the others still compile, and the Wine tests
# overlap the native ones. Every check of a chain runs even when an earlier one fails (not after a failed
# build). A chain's output goes to its own log, shown whole when all have ended.

# One native build serves the tests and the fuzz targets: its libraries carry libFuzzer's coverage
# instrumentation beside the sanitizers (the fuzz preset), so the targets link the test programs' objects
# instead of a second compile of every library.
native_chain() {
    timed "build native (clang, ASan, UBSan, fuzz)" configure_and_build fuzz all QuenvarFuzzers ||
        { skip "native tests"; skip "hlsl: every program compiled by glslang"; skip "fuzzing, 15 s per target"; return 1; }
    local rc=0
    echo "== native tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        timed "native tests" ctest --test-dir "$build_root/fuzz" --output-on-failure -j "$jobs" || rc=1
    # Every HLSL program the system makes (material and effect variants, editor and back-end programs), as
    # the Direct3D back-ends hand it to their compiler, compiled by glslang's HLSL front end: Wine's own
    # compiler cannot compile most of them. Lists every program; fails on any error not listed in the tool.
    echo "== HLSL programs (glslang)"
    timed "hlsl: every program compiled by glslang" "$build_root/fuzz/bin/qvHlslCheck" \
        --out "$build_root/fuzz/hlsl-check" --jobs "$jobs" || rc=1
    # Every reader of outside data under libFuzzer for 15 seconds; any finding fails the run.
    echo "== fuzz targets"
    QV_FUZZ_BUILD="$build_root/fuzz" QV_FUZZ_JOBS="$jobs" timed "fuzzing, 15 s per target" bash scripts/fuzz.sh 15 ||
        rc=1
    return $rc
}

# tsan_task_tests: the task library's tests 200 times, but for the three whose every run is already a long
# loop of contended operations (six threads taking a spin lock 20,000 times each, tasks taken from one queue
# by several threads, 40,000 tasks behind a blocked thread), which took seven tenths of the time: 50 times.
tsan_task_tests() {
    local loops='SpinLock.KeepsOutEveryOtherThreadWhileHeld:TaskQueue/TaskQueueRace.*'
    loops+=':ThreadPool.ATaskThatBlocksTheThreadTakingAloneDoesNotHoldUpTheTasksQueuedBehindIt'
    local rc=0
    tsan_tests_split tsan-tests.log 4 200 QuenvarTasksTests --gtest_filter="-$loops" || rc=1
    tsan_tests_split tsan-loop-tests.log 4 50 QuenvarTasksTests --gtest_filter="$loops" || rc=1
    return $rc
}

tsan_chain() {
    # Of the renderer's and the engine's test programs the tsan preset builds only the files these runs
    # take their tests from: a run of another file adds its name there.
    timed "build tsan (ThreadSanitizer)" configure_and_build tsan QuenvarTasksTests QuenvarGraphicsTests \
        QuenvarCalverinTests qvEditorTests ||
        { skip "tsan tests"; return 1; }
    local rc=0
    echo "== thread tests under ThreadSanitizer"
    # Orderings under contention, repeated: a race that shows once in a hundred runs shows here.
    # Beside the shorter runs below, which keep fewer cores busy than it leaves idle.
    timed "tsan: task tests x200 (x50 long loops)" tsan_task_tests &
    local repeated=$!
    # The shorter runs in a shell of their own: the repeated run above is this shell's child, and its
    # processes' time, taken when it ends, would otherwise count in whichever of them was running then.
    (
        rc=0
        # The renderer's asynchronous loads: pool threads parse and decode while the test's thread completes.
        timed "tsan: asynchronous loads x20" tsan_tests tsan-graphics-tests.log QuenvarGraphicsTests \
            --gtest_filter='AsyncWorker*:AsyncLoading*' --gtest_repeat=20 || rc=1
        # Large meshes share their attribute generation with those pool threads: fewer rounds, each is long.
        timed "tsan: attribute generation x3" tsan_tests tsan-attribute-tests.log QuenvarGraphicsTests \
            --gtest_filter='AttributeGenerationThreads*' --gtest_repeat=3 || rc=1
        # Script environments set up on several threads at once take the engine's vocabulary: alone in its
        # process, so that the very first set-up happens on those threads.
        timed "tsan: script set-up on threads x20" tsan_tests tsan-lua-tests.log QuenvarCalverinTests \
            --gtest_filter='LuaRegistrationThreads*' --gtest_repeat=20 || rc=1
        # The editor's threads meet in the message queues, the worker pool and the graphics thread's quit.
        timed "tsan: editor threads x20" tsan_tests tsan-editor-tests.log qvEditorTests \
            --gtest_filter='*Threads*' --gtest_repeat=20 || rc=1
        # Script threads: tasks handed from a script's thread to workers with environments of their own.
        timed "tsan: script threads and tasks x3" tsan_tests tsan-lua-thread-tests.log QuenvarCalverinTests \
            --gtest_filter='LuaScriptThreads*' --gtest_repeat=3 || rc=1
        # The irradiance of a large environment map, its rows shared out among helper threads.
        timed "tsan: irradiance threads x5" tsan_tests tsan-irradiance-tests.log QuenvarCalverinTests \
            --gtest_filter='ShIrradianceThreads*' --gtest_repeat=5 || rc=1
        exit $rc
    ) || rc=1
    wait "$repeated" || rc=1
    return $rc
}

windows_chain() {
    trap stop_wine_session EXIT
    timed "build windows (MinGW)" configure_and_build windows ||
        { skip "Windows tests (Wine)"; skip "render: first frame"; skip "render: first frame d3d12";
          skip "render: physically based scene"; skip "editor: screenshot"; return 1; }
    touch "$windows_built"
    local rc=0
    echo "== Windows tests (Wine)"
    # The editor's end-to-end program is left for the end of the run (below).
    timed "Windows tests (Wine)" wine_tests -E '^qvEditorEndToEndTests$' || rc=1
    # The engine end to end: the test scene drawn by the render program, the picture kept in artifacts/.
    echo "== first frame (scripts/render.sh)"
    QV_BUILD_ROOT="$build_root" QV_JOBS="$jobs" timed "render: first frame" bash scripts/render.sh || rc=1
    # The same scene on Direct3D 12.
    echo "== first frame on Direct3D 12 (scripts/render.sh --api d3d12)"
    QV_BUILD_ROOT="$build_root" QV_JOBS="$jobs" timed "render: first frame d3d12" bash scripts/render.sh \
        --api d3d12 QuenvarGraphics/tests/fixtures/firstFrame/firstFrame.qvs "$build_root/windows/artifacts/first-frame-d3d12.bmp" || rc=1
    # The physically based scene on OpenGL: the project's materials file is read before its resource set.
    echo "== physically based scene (scripts/render.sh --api gles)"
    QV_BUILD_ROOT="$build_root" QV_JOBS="$jobs" timed "render: physically based scene" bash scripts/render.sh \
        --api gles QuenvarCalverin/tests/fixtures/pbsScene/pbsScene.qvs "$build_root/windows/artifacts/pbs-scene.bmp" ||
        rc=1
    # The editor started, looked at and closed: the picture of its main window kept in artifacts/.
    echo "== editor (scripts/editor.sh --screenshot)"
    QV_BUILD_ROOT="$build_root" QV_JOBS="$jobs" timed "editor: screenshot" bash scripts/editor.sh --screenshot || rc=1
    return $rc
}

# Set by the Windows chain once its build has passed: the end-to-end program runs only then.
windows_built="$build_root/windows-built"
rm -f "$windows_built"

# The Windows chain is the longest (its build, then the Wine tests, which cannot start before it ends): the
# other two chains run at a lower priority and take the cores it leaves idle, its links and its Wine tests.
chains=(native tsan windows)
declare -A chain_niceness=([native]=10 [tsan]=10 [windows]=0)
pids=()
for chain in "${chains[@]}"; do
    ( renice -n "${chain_niceness[$chain]}" -p "$BASHPID" > /dev/null; "${chain}_chain" ) > "$build_root/$chain-chain.log" 2>&1 &
    pids+=("$!")
done
for i in "${!chains[@]}"; do
    wait "${pids[$i]}" || status=1
done
for chain in "${chains[@]}"; do
    echo "==== ${chain}"
    cat "$build_root/$chain-chain.log"
done

# The editor's end-to-end rows drive the real program with real input, which the builds and the other test
# programs running on every core beside them starved: clicks came too late and rows failed, and beside the
# other chains' work alone, at the lowest priority, more rows failed than on a quiet machine. They run last.
echo "==== Windows end-to-end (Wine)"
if [ -f "$windows_built" ]; then
    timed "Windows end-to-end (Wine)" end_to_end_tests || status=1
else
    skip "Windows end-to-end (Wine)"
fi

if [ $status -eq 0 ]; then echo "test: all passed"; else echo "test: FAILED"; fi
exit $status
