# Sourced by the scripts that run Windows programs: a private X display and a prepared Wine prefix.
#   start_wine_session <display> <prefix>   starts Xvfb on <display> and exports the Wine environment
#   stop_wine_session                       stops the prefix's wineserver and that Xvfb
# A Windows program reads what the X server's screen shows through the session's screen reader: it writes an
# empty "<name>.request" into the folder QV_X_SCREEN_DIR names, and "<name>.ppm" (the whole screen) appears
# beside it. Under Wine the desktop's device context reads Wine's own window surfaces, not the X screen.
wine_session_xvfb=""
wine_session_prefix=""
wine_session_reader=""

# wine_session_screen_reader <folder>: answers the requests in the folder until it is stopped.
wine_session_screen_reader() {
    local folder=$1 request name
    while :; do
        for request in "$folder"/*.request; do
            [ -e "$request" ] || continue
            name=${request%.request}
            import -window root -depth 8 "ppm:$name.part" >/dev/null 2>&1 || : > "$name.part"
            mv -f "$name.part" "$name.ppm"
            rm -f "$request"
        done
        sleep 0.05
    done
}

start_wine_session() {
    local display=$1
    wine_session_prefix=$2
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    wine_session_xvfb=$!
    export DISPLAY="$display" WINEPREFIX="$wine_session_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export QV_X_SCREEN_DIR="$wine_session_prefix/x-screen-${display#:}"
    rm -rf "$QV_X_SCREEN_DIR"
    mkdir -p "$QV_X_SCREEN_DIR"
    wine_session_screen_reader "$QV_X_SCREEN_DIR" &
    wine_session_reader=$!
    if [ ! -f "$wine_session_prefix/system.reg" ]; then
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    # The Windows version is set once the prefix's first boot has ended: set while that boot still writes
    # the registry, it may not take, and the prefix then reports Windows 7.
    if ! grep -q '"CurrentMajorVersionNumber"=dword:0000000a' "$wine_session_prefix/system.reg" 2>/dev/null; then
        wine winecfg -v win10 >/dev/null 2>&1
        wineserver -w
    fi
    # Without a window manager, managed Wine windows wait two seconds on every hide and never maximise.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    # Direct3D's work on the thread that asks for it, not on a command-stream thread of Wine's own: the
    # editor draws only while its UI loop waits (Wine's display connection deadlocks when a frame waits on
    # it while the UI thread makes a window's surface), and a frame finished by another thread later would
    # escape that.
    wine reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

stop_wine_session() {
    if [ -n "$wine_session_reader" ]; then
        kill "$wine_session_reader" >/dev/null 2>&1 || true
        wait "$wine_session_reader" 2>/dev/null || true
        wine_session_reader=""
    fi
    if [ -n "$wine_session_prefix" ] && [ -d "$wine_session_prefix" ]; then
        WINEPREFIX="$wine_session_prefix" wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -n "$wine_session_xvfb" ]; then
        kill "$wine_session_xvfb" >/dev/null 2>&1 || true
        wait "$wine_session_xvfb" 2>/dev/null || true
        wine_session_xvfb=""
    fi
}
