# Sourced by the scripts that run Windows programs: a Wine prefix of its own on a fresh Xvfb display.
#   wine_session_start <prefix> <display>   starts Xvfb, exports the Wine environment, boots the prefix once
#   wine_session_stop <prefix>              ends the prefix's wineserver and the Xvfb started here
wine_session_xvfb=""

wine_session_start() {
    local prefix=$1 display=$2
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    wine_session_xvfb=$!
    export DISPLAY="$display" WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$prefix/system.reg" ]; then
        wineboot -i >/dev/null 2>&1
        wine winecfg -v win10 >/dev/null 2>&1
        wineserver -w
    fi
    # Without a window manager, managed Wine windows wait two seconds on every hide and never maximise.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}

wine_session_stop() {
    local prefix=$1
    if [ -d "$prefix" ]; then
        WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -n "$wine_session_xvfb" ]; then
        kill "$wine_session_xvfb" >/dev/null 2>&1 || true
        wait "$wine_session_xvfb" 2>/dev/null || true
        wine_session_xvfb=""
    fi
}
