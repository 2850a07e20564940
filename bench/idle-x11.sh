#!/usr/bin/env bash
# The real program left alone on an X desktop: under a virtual X server with openbox
# (scripts/with-xvfb, started here), with another application in front, as on an everyday
# desktop. Lets corvane settle for 5 s, then measures over SECONDS (60 by default) how much of
# one core its threads ran and how often they woke up, and the same of the X server.
#
#     bench/idle-x11.sh front [CORVANE [SECONDS]]      an xterm in front
#     bench/idle-x11.sh tiled [CORVANE [SECONDS]]      200 windows of 200 applications, auto-tiling
#                                                      on, the last one opened in front
#
# CORVANE defaults to build/release/corvane; the windows of `tiled` come from
# bench/bench-open-x11-windows of its build (or $CORVANE_OPEN_WINDOWS). Targets: `front` under 0.2 % of a core and at most 3 wake-ups
# a second (5 where udev is missing and the input devices are looked for every tick); `tiled`
# under 0.5 %. Wake-ups are steady; the shares of a core are not on a busy machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${CORVANE_IDLE_X11:-}" ]; then
    CORVANE_IDLE_X11=1 exec "$root/scripts/with-xvfb" "$0" "$@"
fi
scenario=${1:?"front or tiled"}
program=${2:-build/release/corvane}
seconds=${3:-60}
windows=200

source "$root/bench/idle-measure.sh"
helper=
cleanup() {
    if [ -n "$helper" ]; then kill "$helper" 2>/dev/null && wait "$helper" 2>/dev/null || true; fi
    idle_cleanup
}
trap cleanup EXIT
# The X server with-xvfb started for this run, beside this script.
server=$(pgrep -P "$PPID" -x Xvfb || true)

case "$scenario" in
front)
    xterm -e sleep 100000 >/dev/null 2>&1 &
    helper=$!
    ;;
tiled)
    echo '{"lentoraAutoTile": true}' >"$idle_home/.config/Corvane/local.quillmont.Corvane.json"
    mkfifo "$idle_home/windows"
    "${CORVANE_OPEN_WINDOWS:-$(dirname "$program")/bench/bench-open-x11-windows}" "$windows" <"$idle_home/windows" >"$idle_home/windows.out" &
    helper=$!
    # Held open until the end, so that the windows stay.
    exec 7>"$idle_home/windows"
    for _ in $(seq 600); do
        grep -q ready "$idle_home/windows.out" 2>/dev/null && break
        kill -0 "$helper" 2>/dev/null || { echo "the windows did not open" >&2; exit 1; }
        sleep 0.1
    done
    ;;
*)
    echo "unknown scenario $scenario (front or tiled)" >&2
    exit 2
    ;;
esac
sleep 1
QT_QPA_PLATFORM=xcb idle_start "$program"
sleep 5
idle_check

read -r ns0 switches0 < <(idle_sample "$idle_pid")
if [ -n "$server" ]; then read -r sns0 sswitches0 < <(idle_sample "$server"); fi
sleep "$seconds"
read -r ns1 switches1 < <(idle_sample "$idle_pid")
idle_report "corvane ($scenario)" $((ns1 - ns0)) $((switches1 - switches0)) "$seconds"
if [ -n "$server" ]; then
    read -r sns1 sswitches1 < <(idle_sample "$server")
    idle_report "X server ($scenario)" $((sns1 - sns0)) $((sswitches1 - sswitches0)) "$seconds"
fi
grep -v "^Corvane: " "$idle_home/output" >&2 || true
