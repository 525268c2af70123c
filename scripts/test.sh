#!/usr/bin/env bash
# Builds and tests both configurations from a fresh clone:
#   linux   - the portable libraries, native, under AddressSanitizer and UndefinedBehaviorSanitizer
#   windows - every library as DLLs cross-compiled with MinGW-w64, tests run through Wine under Xvfb
#   fuzz    - the libFuzzer targets of the readers of outside data (clang), each run for 15 seconds
# Exits non-zero when a build or a test fails. Leaves no process behind.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_root=${QV_BUILD_ROOT:-$root/build}
jobs=$(nproc)

bash scripts/setup.sh || { echo "test: set-up failed"; exit 1; }

status=0
# The renderer's parts include one way and its portable code no back-end: checked before anything is built.
bash scripts/check-layout.sh || status=1

source "$root/scripts/wine-session.sh"
trap stop_wine_session EXIT

# configure_and_build <preset> [targets...]: every target when none is named.
configure_and_build() {
    local preset=$1
    shift
    cmake --preset "$preset" -B "$build_root/$preset" ${QV_CMAKE_ARGS:-} &&
        cmake --build "$build_root/$preset" -j "$jobs" ${1:+--target "$@"}
}

# The two builds are independent: run them side by side.
configure_and_build linux > "$build_root.linux.log" 2>&1 &
linux_build=$!
configure_and_build tsan QuenvarTasksTests QuenvarGraphicsTests > "$build_root.tsan.log" 2>&1 &
tsan_build=$!
QV_FUZZ_BUILD="$build_root/fuzz" QV_FUZZ_JOBS="$jobs" bash scripts/fuzz.sh --build-only > "$build_root.fuzz.log" 2>&1 &
fuzz_build=$!
mkdir -p "$build_root"
configure_and_build windows 2>&1 | tee "$build_root/windows-build.log" | grep -E 'error|warning:|FAILED' || true
windows_ok=${PIPESTATUS[0]}
wait $linux_build
linux_ok=$?
wait $tsan_build
tsan_ok=$?
wait $fuzz_build
fuzz_ok=$?
mv "$build_root.linux.log" "$build_root/linux-build.log"
mv "$build_root.tsan.log" "$build_root/tsan-build.log"
mv "$build_root.fuzz.log" "$build_root/fuzz-build.log"
if [ $fuzz_ok -ne 0 ]; then
    echo "test: fuzz target build failed"; tail -50 "$build_root/fuzz-build.log"; status=1
fi
if [ $tsan_ok -ne 0 ]; then
    echo "test: ThreadSanitizer build failed"; tail -50 "$build_root/tsan-build.log"; status=1
fi
if [ $linux_ok -ne 0 ]; then
    echo "test: native build failed"; tail -50 "$build_root/linux-build.log"; status=1
fi
if [ $windows_ok -ne 0 ]; then
    echo "test: Windows build failed"; tail -50 "$build_root/windows-build.log"; status=1
fi

if [ $linux_ok -eq 0 ]; then
    echo "== native tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$build_root/linux" --output-on-failure -j "$jobs" || status=1
fi

if [ $tsan_ok -eq 0 ]; then
    # Orderings under contention, repeated: a race that shows once in a hundred runs shows here.
    echo "== thread tests under ThreadSanitizer"
    TSAN_OPTIONS=halt_on_error=1 "$build_root/tsan/bin/QuenvarTasksTests" --gtest_repeat=200 --gtest_brief=1 \
        > "$build_root/tsan-tests.log" 2>&1 || { tail -80 "$build_root/tsan-tests.log"; status=1; }
    # The renderer's asynchronous loads: pool threads parse and decode while the test's thread completes.
    TSAN_OPTIONS=halt_on_error=1 "$build_root/tsan/bin/QuenvarGraphicsTests" --gtest_filter='AsyncWorker*:AsyncLoading*' \
        --gtest_repeat=20 --gtest_brief=1 > "$build_root/tsan-graphics-tests.log" 2>&1 ||
        { tail -80 "$build_root/tsan-graphics-tests.log"; status=1; }
    # Large meshes share their attribute generation with those pool threads: fewer rounds, each is long.
    TSAN_OPTIONS=halt_on_error=1 "$build_root/tsan/bin/QuenvarGraphicsTests" --gtest_filter='AttributeGenerationThreads*' \
        --gtest_repeat=3 --gtest_brief=1 > "$build_root/tsan-attribute-tests.log" 2>&1 ||
        { tail -80 "$build_root/tsan-attribute-tests.log"; status=1; }
fi

if [ $fuzz_ok -eq 0 ]; then
    # Every reader of outside data under libFuzzer for 15 seconds; any finding fails the run.
    echo "== fuzz targets"
    QV_FUZZ_BUILD="$build_root/fuzz" bash scripts/fuzz.sh 15 || status=1
fi

if [ $windows_ok -eq 0 ]; then
    echo "== Windows tests (Wine)"
    start_wine_session ":$((90 + RANDOM % 400))" "$build_root/windows/wineprefix"
    ctest --test-dir "$build_root/windows" --output-on-failure -j "$jobs" || status=1
    stop_wine_session
    # The engine end to end: the test scene drawn by the render program, the picture kept in artifacts/.
    echo "== first frame (scripts/render.sh)"
    QV_BUILD_ROOT="$build_root" QV_JOBS="$jobs" bash scripts/render.sh || status=1
    # The physically based scene on OpenGL: the project's materials file is read before its resource set.
    echo "== physically based scene (scripts/render.sh --api gles)"
    QV_BUILD_ROOT="$build_root" QV_JOBS="$jobs" bash scripts/render.sh --api gles \
        QuenvarCalverin/tests/fixtures/pbsScene/pbsScene.qvs "$build_root/windows/artifacts/pbs-scene.bmp" || status=1
fi

if [ $status -eq 0 ]; then echo "test: all passed"; else echo "test: FAILED"; fi
exit $status
