#!/usr/bin/env bash
# scripts/with-wayland as the tests meet it: the session it makes, the status it passes on, and
# nothing left of it afterwards (no compositor, no bus, no runtime folder).
#
#     tests/apps/with-wayland-command.sh PATH-TO-with-wayland
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
pass() { echo "ok: $1"; }
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# check_session COMPOSITOR DESKTOP: the session's facts, written down from inside it; the command's
# status comes back out, and nothing of the session is left.
check_session() {
  local compositor_name=$1 desktop_name=$2
  DISPLAY=:99 "$script" --compositor "$compositor_name" sh -c '
    echo "runtime=$XDG_RUNTIME_DIR"
    echo "mode=$(stat -c %a "$XDG_RUNTIME_DIR")"
    echo "type=$XDG_SESSION_TYPE"
    echo "desktop=$XDG_CURRENT_DESKTOP"
    echo "display=${DISPLAY:-none}"
    echo "socket=$([ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && echo yes)"
    echo "bus=${DBUS_SESSION_BUS_ADDRESS}"
    echo "compositor=$CORVANE_COMPOSITOR_PID"
    bus_pid=$(pgrep -f "dbus-daemon.*${DBUS_SESSION_BUS_ADDRESS#unix:path=}" | head -n 1)
    echo "buspid=$bus_pid"
    exit 3' >"$work/facts" 2>"$work/err"
  status=$?
  [ "$status" -eq 3 ] && pass "$compositor_name: the command's status comes back" || fail "status $status (wanted 3): $(cat "$work/err")"
  fact() { sed -n "s/^$1=//p" "$work/facts"; }
  [ "$(fact mode)" = 700 ] && pass "the runtime folder is private" || fail "runtime folder mode $(fact mode)"
  [ "$(fact type)" = wayland ] && pass "XDG_SESSION_TYPE is wayland" || fail "XDG_SESSION_TYPE $(fact type)"
  [ "$(fact desktop)" = "$desktop_name" ] && pass "XDG_CURRENT_DESKTOP names $desktop_name" ||
    fail "XDG_CURRENT_DESKTOP $(fact desktop)"
  [ "$(fact display)" = none ] && pass "no X display" || fail "DISPLAY $(fact display)"
  [ "$(fact socket)" = yes ] && pass "WAYLAND_DISPLAY names the compositor's socket" || fail "no socket"
  case "$(fact bus)" in
    "unix:path=$(fact runtime)/bus") pass "the session bus is its own" ;;
    *) fail "bus $(fact bus)" ;;
  esac
  local compositor bus
  compositor=$(fact compositor)
  bus=$(fact buspid)
  [ -n "$compositor" ] && [ -n "$bus" ] && pass "the compositor and the bus ran" || fail "compositor '$compositor', bus '$bus'"
  # Nothing left.
  [ -e "$(fact runtime)" ] && fail "the runtime folder is left" || pass "the runtime folder is gone"
  for pid in $compositor $bus; do
    if kill -0 "$pid" 2>/dev/null && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; then
      fail "process $pid is left running"
    else
      pass "process $pid is gone"
    fi
  done
}
check_session sway sway
check_session kwin KDE
check_session mutter GNOME

# An unknown compositor is refused before anything starts.
"$script" --compositor nonesuch true >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 2 ] && grep -q "unknown compositor nonesuch" "$work/err" && pass "an unknown compositor is refused" ||
  fail "unknown compositor: status $status, $(cat "$work/err")"
exit $((failures > 0))
