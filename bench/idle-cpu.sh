#!/usr/bin/env bash
# The real program left alone: starts corvane (offscreen, in a home folder of its own), lets it
# settle for 5 s, then measures over SECONDS (60 by default) how much of one core its threads ran
# (from the scheduler's run times in /proc) and how often they were switched in (context
# switches, each a wake-up). Arguments after the seconds go to corvane, for example --settings.
# Measure a Release build; an idle program should use well under 1 % of a core.
#
#     bench/idle-cpu.sh [CORVANE [SECONDS [ARGUMENT...]]]   (default: build/release/corvane 60)
set -euo pipefail
program=${1:-build/release/corvane}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))

home=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; fi
    rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen "$program" "$@" >"$home/output" 2>&1 &
pid=$!
sleep 5
if ! kill -0 "$pid" 2>/dev/null; then
    echo "corvane ended early:" >&2
    cat "$home/output" >&2
    exit 1
fi

# Nanoseconds run and context switches, summed over the program's threads.
sample() {
    local ns=0 switches=0 task value
    for task in /proc/"$pid"/task/*; do
        read -r value _ <"$task/schedstat" || continue
        ns=$((ns + value))
        value=$(awk '/^(non)?voluntary_ctxt_switches/ { sum += $2 } END { print sum + 0 }' "$task/status")
        switches=$((switches + value))
    done
    echo "$ns $switches"
}

read -r ns0 switches0 < <(sample)
sleep "$seconds"
read -r ns1 switches1 < <(sample)
awk -v ns=$((ns1 - ns0)) -v sw=$((switches1 - switches0)) -v s="$seconds" -v args="$*" 'BEGIN {
    printf "corvane %s: %.3f %% of a core, %.1f wake-ups a second over %d s\n", args, ns / (s * 1e7), sw / s, s
}'
