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
expect "a folder is refused" 1 "folder: is a folder" -- "$tool" "$work/folder"
expect "a pipe is refused without waiting for a writer" 1 "pipe: is not a regular file" -- "$tool" "$work/pipe"
expect "a missing file is refused" 1 "cannot read $work/missing.jsonl" -- "$tool" "$work/missing.jsonl"
expect "a failed write of the output is an error" 1 "cannot write the output: No space left on device" -- bash -c '"$0" "$1" >/dev/full' "$tool" "$work/good.jsonl"
expect "a good recording runs" 0 "" -- "$tool" "$work/good.jsonl"

# SIGTERM in the middle of a long run removes the temporary home and ends with the signal.
awk 'BEGIN { for (i = 1; i <= 50000; i++)
  printf "{\"t\": %.2f, \"touches\": [[0.5, 0.5, 1], [0.6, 0.5, 1], [0.7, 0.5, 1]]}\n", i / 100 }' > "$work/long.jsonl"
mkdir "$work/tmp"
mkfifo "$work/lines"
TMPDIR="$work/tmp" "$tool" "$work/long.jsonl" >"$work/lines" 2>"$work/err" &
pid=$!
exec 3<"$work/lines"
# The launch line: the run has begun, its home exists.
read -r first <&3
kill -TERM "$pid"
cat <&3 >/dev/null
exec 3<&-
wait "$pid"
status=$?
if [ "$status" -ne 143 ] || [ -n "$(ls -A "$work/tmp")" ]; then
  echo "FAILED: SIGTERM: status $status (wanted 143), left behind: $(ls -A "$work/tmp")"
  failures=$((failures + 1))
else
  echo "ok: SIGTERM ends the run and removes the temporary home (after \"$first\")"
fi

exit $((failures > 0))
