#!/usr/bin/env bash
# The corvane-replay command as a user meets it: what it refuses, how it fails and how it ends.
#
#     tests/apps/corvane-replay-command.sh PATH-TO-corvane-replay
set -uo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME WANTED-STATUS WANTED-ERROR-TEXT -- COMMAND...
expect() {
  local name=$1 wanted=$2 text=$3
  shift 4
  "$@" >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" -ne "$wanted" ] || { [ -n "$text" ] && ! grep -qF -- "$text" "$work/err"; }; then
    echo "FAILED: $name: status $status (wanted $wanted), standard error:"
    cat "$work/err"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

printf '%s\n' '{"t": 0.5, "touches": []}' > "$work/good.jsonl"
printf '%s\n' '{"t": 0.5, "touches": []}' '{"t":1e400}' > "$work/overflow.jsonl"
mkdir "$work/folder"
mkfifo "$work/pipe"

expect "a number too large for a double names its line" 1 'overflow.jsonl: line 2: "t" is not a number' \
  -- "$tool" "$work/overflow.jsonl"
ln -s /dev/zero "$work/zero.jsonl"
expect "a folder is refused" 1 "folder: The file “folder” couldn’t be opened because it is a folder." \
  -- "$tool" "$work/folder"
expect "a pipe is refused without waiting for a writer" 1 "pipe: The file “pipe” couldn’t be opened because it isn’t a regular file." \
  -- "$tool" "$work/pipe"
expect "a link to an endless device is refused" 1 "zero.jsonl” couldn’t be opened because it isn’t a regular file." \
  -- "$tool" "$work/zero.jsonl"
expect "a configuration that is a pipe is refused" 1 "cannot read $work/pipe: " \
  -- "$tool" --config "$work/pipe" "$work/good.jsonl"
expect "a configuration linked to an endless device is refused" 1 "cannot read $work/zero.jsonl: " \
  -- "$tool" --config "$work/zero.jsonl" "$work/good.jsonl"
expect "a missing file is refused" 1 "cannot read $work/missing.jsonl" -- "$tool" "$work/missing.jsonl"
expect "a failed write of the output is an error" 1 "cannot write the output: No space left on device" -- bash -c '"$0" "$1" >/dev/full' "$tool" "$work/good.jsonl"
expect "a good recording runs" 0 "" -- "$tool" "$work/good.jsonl"
expect "the version is answered" 0 "" -- "$tool" --version
if ! grep -qxE 'corvane-replay [0-9]+\.[0-9]+\.[0-9]+' "$work/out"; then
  echo "FAILED: the version is one line: $(cat "$work/out")"
  failures=$((failures + 1))
fi

# A temporary folder that cannot hold the run's home is named in one line.
touch "$work/plain-file"
if [ "$(id -u)" -eq 0 ]; then unwritable=/sys; else mkdir -m 555 "$work/read-only"; unwritable=$work/read-only; fi
for tmpdir in "$work/missing-folder" "$work/plain-file" "$unwritable"; do
  expect "TMPDIR $tmpdir is named" 1 "cannot make a temporary folder in $tmpdir (TMPDIR): " \
    -- env TMPDIR="$tmpdir" "$tool" "$work/good.jsonl"
  if [ "$(wc -l <"$work/err")" -ne 1 ]; then
    echo "FAILED: TMPDIR $tmpdir: more than one line: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
done

# A signal in the middle of a long run removes the temporary home and ends the tool with that
# signal: one sent to the tool, or one that ends the run itself (an abort, a kill).
# The run is still running when the signal comes however fast it runs: its output goes to a pipe
# of which the test reads only the launch line before the signal, and the run writes far more
# than a pipe holds (400 four-finger taps, each launching a 16 KB command), so it waits there.
examples=$(dirname "$0")/../../examples
printf '{"4-tap": {"shell": "echo %s"}}\n' "$(head -c 16000 /dev/zero | tr '\0' x)" > "$work/long.config.json"
awk -v copies=400 '/^\{/ { frames[n++] = $0 }
  END { for (c = 0; c < copies; c++) for (i = 0; i < n; i++) {
    line = frames[i]
    match(line, /"t": [0-9.]+/)
    printf "%s\"t\": %.2f%s\n", substr(line, 1, RSTART - 1), substr(line, RSTART + 5, RLENGTH - 5) + c,
      substr(line, RSTART + RLENGTH) } }' "$examples/four-finger-tap.jsonl" > "$work/long.jsonl"
# That it does: the whole run prints a launch line per tap.
"$tool" --config "$work/long.config.json" "$work/long.jsonl" >"$work/out" 2>"$work/err"
if [ "$(grep -c '^effect: launch .*xxxxxxxxxx' "$work/out")" -ne 400 ]; then
  echo "FAILED: the long run does not print a launch line per tap: $(head -c 300 "$work/out") $(cat "$work/err")"
  failures=$((failures + 1))
fi
mkdir "$work/tmp"
mkfifo "$work/lines"
# Background jobs get SIGINT and SIGQUIT too; no core files.
set -m
ulimit -c 0
# interrupt SIGNAL WANTED-STATUS [run]: sends the signal to the tool, or to the run it started.
interrupt() {
  local signal=$1 wanted=$2 target=${3:-tool}
  TMPDIR="$work/tmp" "$tool" --config "$work/long.config.json" "$work/long.jsonl" >"$work/lines" 2>"$work/err" &
  local tool_pid=$! pid first status
  exec 3<"$work/lines"
  # The launch line: the run has begun, its home exists.
  read -r first <&3
  pid=$tool_pid
  if [ "$target" = run ]; then
    # The run is the tool's one child process. Read /proc entry by entry: other processes come
    # and go meanwhile, and a whole-list reader (awk) gives up on the first one that vanished.
    pid=
    local stat line fields
    for stat in /proc/[0-9]*/stat; do
      { read -r line <"$stat"; } 2>/dev/null || continue
      # The name in brackets may hold spaces; the parent pid is the second field after it.
      read -ra fields <<<"${line##*) }"
      if [ "${fields[1]}" = "$tool_pid" ]; then
        pid=${stat#/proc/}
        pid=${pid%/stat}
        break
      fi
    done
    if [ -z "$pid" ]; then
      echo "FAILED: SIG$signal to the $target: the run's process was not found"
      failures=$((failures + 1))
      kill -TERM "$tool_pid"
      cat <&3 >/dev/null
      exec 3<&-
      wait "$tool_pid"
      return
    fi
  fi
  kill -"$signal" "$pid"
  cat <&3 >/dev/null
  exec 3<&-
  wait "$tool_pid"
  status=$?
  if [ "$status" -ne "$wanted" ] || [ -n "$(ls -A "$work/tmp")" ]; then
    echo "FAILED: SIG$signal to the $target: status $status (wanted $wanted), left behind: $(ls -A "$work/tmp")"
    failures=$((failures + 1))
  else
    echo "ok: SIG$signal to the $target ends it and removes the temporary home (after \"$first\")"
  fi
}
interrupt TERM 143
interrupt HUP 129
interrupt INT 130
interrupt QUIT 131
interrupt ABRT 134 run
interrupt KILL 137 run
set +m

exit $((failures > 0))
