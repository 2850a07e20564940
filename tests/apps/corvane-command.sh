#!/usr/bin/env bash
# The corvane command as a user meets it: its options without a display, one instance per user
# and home, and how it ends.
#
#     tests/apps/corvane-command.sh PATH-TO-corvane
set -uo pipefail
program=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

pass() { echo "ok: $1"; }
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# expect NAME WANTED-STATUS WANTED-OUTPUT-TEXT -- COMMAND... (the text is looked for in standard
# output and standard error together)
expect() {
  local name=$1 wanted=$2 text=$3
  shift 4
  "$@" >"$work/out" 2>&1
  local status=$?
  if [ "$status" -ne "$wanted" ] || { [ -n "$text" ] && ! grep -qF -- "$text" "$work/out"; }; then
    fail "$name: status $status (wanted $wanted), output:"
    cat "$work/out"
  else
    pass "$name"
  fi
}

# Without a display: the options are checked and help answered first, then one line says that a
# display is needed.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/nohome")
expect "an unknown option is named without a display" 2 'corvane: unknown option "--bogus"' \
  -- "${nodisplay[@]}" "$program" --bogus
expect "help is answered without a display" 0 "usage: corvane [--settings]" -- "${nodisplay[@]}" "$program" --help
expect "the version is answered without a display" 0 "corvane " -- "${nodisplay[@]}" "$program" --version
if ! grep -qxE 'corvane [0-9]+\.[0-9]+\.[0-9]+' "$work/out"; then fail "the version is one line: $(cat "$work/out")"; fi
expect "without a display, one line says one is needed" 1 "corvane: needs a display" \
  -- "${nodisplay[@]}" "$program" --settings
if [ "$(wc -l <"$work/out")" -ne 1 ]; then fail "the display line is one line: $(cat "$work/out")"; fi
expect "a Qt option that needs a value is a mistake without one" 2 'unknown option "-platform"' \
  -- "${nodisplay[@]}" "$program" -platform

# One instance per user and home, here on a display of its own kind.
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
unset XDG_CONFIG_HOME XDG_STATE_HOME XDG_CACHE_HOME XDG_DATA_HOME

# start NAME: runs the program in the background, its output read through the descriptor 3 after
# the launch line ("Corvane: N multitouch device(s), …"); sets $started (the process id).
start() {
  rm -f "$work/lines"
  mkfifo "$work/lines"
  "$program" >"$work/lines" 2>"$work/$1.err" &
  started=$!
  pids+=("$started")
  exec 3<"$work/lines"
  waitFor "the launch line of $1" "multitouch device(s), config at"
}

# waitFor WHAT TEXT: reads the running program's output until a line holds TEXT (at most 60 s).
waitFor() {
  local line
  while IFS= read -r -t 60 line <&3; do
    case $line in *"$2"*) return 0 ;; esac
  done
  fail "no $1"
  return 1
}

start first
first=$started
expect "a second start is refused and hands over --settings" 0 \
  "Corvane is already running; it shows its settings window." -- "$program" --settings
if [ "$(wc -l <"$work/out")" -ne 1 ]; then fail "the second start says so in one line: $(cat "$work/out")"; fi
waitFor "hand-over in the running instance" "Corvane: started again with --settings: showing the settings window" &&
  pass "the running instance shows its settings window"
kill -0 "$first" 2>/dev/null && pass "the first instance runs on" || fail "the first instance ended"

# A killed instance leaves its lock behind; the next start takes it over.
kill -KILL "$first"
wait "$first" 2>/dev/null
exec 3<&-
start again
again=$started
pass "the lock of a killed instance is taken over"
# A closed terminal (SIGHUP) shuts down as cleanly as SIGTERM.
kill -HUP "$again"
cat <&3 >/dev/null
exec 3<&-
wait "$again"
status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/run")" ]; then
  fail "SIGHUP: status $status (wanted 0), left in the runtime folder: $(ls -A "$work/run")"
  cat "$work/again.err"
else
  pass "SIGHUP shuts down and frees the lock"
fi

exit $((failures > 0))
