#!/usr/bin/env bash
# Without a session bus the corvane program starts none (D-Bus clients may launch one of their
# own, dbus-launch with a dbus-daemon, which outlive the program), and leaves no process behind.
# Needs an X display (scripts/with-xvfb): a bus is launched only where there is one to note its
# address on.
#
#     scripts/with-xvfb tests/apps/corvane-no-session-bus.sh PATH-TO-corvane
set -uo pipefail
program=$1
[ -n "${DISPLAY:-}" ] || { echo "skipped: no X display"; exit 77; }
work=$(mktemp -d)
# Every process the program starts inherits this mark in its environment: those left running at
# the end are the program's leftovers, whoever else runs on the machine.
mark="CORVANE_LEFTOVER_MARK=$$-$RANDOM$RANDOM"
leftovers() {
  local environ
  for environ in /proc/[0-9]*/environ; do
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "$mark"; then
      local pid=${environ#/proc/}
      echo "${pid%/environ}"
    fi
  done
}
cleanup() {
  local pid
  for pid in $(leftovers); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
mkfifo "$work/lines"
env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY "$mark" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
  QT_QPA_PLATFORM=xcb "$program" >"$work/lines" 2>"$work/err" &
started=$!
exec 3<"$work/lines"
launched=false
while IFS= read -r -t 60 line <&3; do
  case $line in *"multitouch device(s), config at"*) launched=true; break ;; esac
done
if ! $launched; then
  echo "FAILED: the program did not launch"
  cat "$work/err"
  kill -KILL "$started" 2>/dev/null
  exit 1
fi
# The settings window (widgets, the tray and the accessibility bridge all look for the bus).
kill -TERM "$started"
cat <&3 >/dev/null
exec 3<&-
wait "$started"
status=$?
left=$(leftovers)
if [ -n "$left" ]; then
  echo "FAILED: left running after the program ended:"
  for pid in $left; do echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"; done
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "FAILED: the program ended with status $status"
  cat "$work/err"
  exit 1
fi
echo "ok: nothing is left running without a session bus"
