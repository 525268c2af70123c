#!/usr/bin/env bash
# Runs the editor under Wine:
#   scripts/editor.sh [--api d3d11|gles|auto] [--screenshot] [project]
# Builds what it needs (windows preset; the editor and its driver only) and runs qvEditor.exe from
# build/windows/editor/, where its qvEditor_cfg.json stays between runs. With an X server on DISPLAY and
# without --screenshot, the editor opens there until the user closes it; the script exits with its status.
# Otherwise it starts its own Xvfb and Wine session, waits until the main window shows its tab strip,
# writes build/windows/artifacts/editor.bmp, saves the "Scene" tab's engine view through its "Take screen"
# button until it shows the basic compositor's colour (build/windows/artifacts/editor-view.bmp, with the time
# from the start), reads the view's area of the X screen until it shows that picture within 2 per channel in
# 99 % of its pixels (build/windows/artifacts/editor-screen.bmp), closes the editor with WM_CLOSE and exits
# non-zero unless the view was drawn, the screen showed it and the editor ended with 0. Leaves no process
# behind. Default API: gles, on which the whole editor works under Wine (there "auto" takes Direct3D 11, whose
# compiler refuses most effects, the material's programs and the gizmo's geometry stages). A project (its
# ".qvs" file, relative to the caller's folder) is loaded once the editor has started, as File, "Load" would;
# with --screenshot the view must then show the project's picture (more than the basic compositor's clear) and
# the log's last load line must be the project's.
set -uo pipefail

caller=$(pwd)

root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${QV_BUILD_ROOT:-$root/build}
build="$build_root/windows"

api=gles
screenshot=0
project=
while [ $# -gt 0 ]; do
    case "$1" in
        --api)
            api=${2:-}
            shift 2 || { echo "editor: --api needs d3d11, gles or auto"; exit 2; }
            ;;
        --screenshot) screenshot=1; shift ;;
        -*) echo "editor: unknown argument '$1' (usage: scripts/editor.sh [--api d3d11|gles|auto] [--screenshot] [project])"; exit 2 ;;
        *)
            [ -z "$project" ] || { echo "editor: one project only ('$project', then '$1')"; exit 2; }
            project=$1
            shift
            ;;
    esac
done
case "$api" in
    d3d11 | gles | auto) ;;
    *) echo "editor: unknown API '$api' (d3d11, gles or auto)"; exit 2 ;;
esac

# The editor runs from its own folder: it is given the project as a Windows path.
editor_project=()
if [ -n "$project" ]; then
    case "$project" in
        /*) absolute=$project ;;
        *) absolute="$caller/$project" ;;
    esac
    [ -f "$absolute" ] || { echo "editor: no project file at $absolute"; exit 2; }
    editor_project=("Z:${absolute//\//\\}")
fi

cd "$root"
if [ ! -f "$build/build.ninja" ]; then
    cmake --preset windows -B "$build" ${QV_CMAKE_ARGS:-} > "$build_root/editor-configure.log" 2>&1 ||
        { tail -30 "$build_root/editor-configure.log"; echo "editor: configure failed"; exit 1; }
fi
cmake --build "$build" -j "${QV_JOBS:-4}" --target qvEditor qvEditorDriver > "$build_root/editor-build.log" 2>&1 ||
    { grep -E 'error|FAILED' "$build_root/editor-build.log" | head -30; echo "editor: build failed"; exit 1; }

work="$build/editor"
mkdir -p "$work" "$build/artifacts"
source "$root/scripts/wine-session.sh"

# Whether an X server answers on DISPLAY: xset when there is one, else the local server's socket.
x_server_answers() {
    [ -n "${DISPLAY:-}" ] || return 1
    if command -v xset >/dev/null 2>&1; then
        xset -q >/dev/null 2>&1
        return
    fi
    local number=${DISPLAY#*:}
    [ -S "/tmp/.X11-unix/X${number%%.*}" ]
}

if [ $screenshot -eq 0 ] && x_server_answers; then
    export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    cd "$work"
    wine "$build/bin/qvEditor.exe" --api "$api" "${editor_project[@]}"
    status=$?
    wineserver -w
    exit $status
fi

trap stop_wine_session EXIT
# A display of its own, away from the test run's range.
start_wine_session ":$((500 + RANDOM % 400))" "$build/wineprefix"
cd "$build/bin"
picture="$build/artifacts/editor.bmp"
rm -f "$picture"
wine ./qvEditorDriver.exe ./qvEditor.exe "$work" "$picture" --api "$api" "${editor_project[@]}"
status=$?
if [ $status -eq 0 ] && [ ! -s "$picture" ]; then
    echo "editor: no picture at $picture"
    status=1
fi
exit $status
