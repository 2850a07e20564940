# Shared by the idle measurements (sourced, not run): starts corvane in a home folder of its own
# and measures what a process's threads ran and how often they woke up.
#
#     idle_start PROGRAM [ARGUMENT...]   starts it (environment: QT_QPA_PLATFORM as set), sets idle_pid
#     idle_sample PID                    prints "nanoseconds wake-ups" summed over its threads
#     idle_report NAME NS SWITCHES SECONDS
idle_home=$(mktemp -d)
idle_pid=
idle_cleanup() {
    if [ -n "$idle_pid" ]; then kill "$idle_pid" 2>/dev/null && wait "$idle_pid" 2>/dev/null || true; fi
    rm -rf "$idle_home"
}
mkdir -p "$idle_home/runtime" "$idle_home/.config/Corvane"
chmod 700 "$idle_home/runtime"

idle_start() {
    HOME="$idle_home" XDG_CONFIG_HOME="$idle_home/.config" XDG_STATE_HOME="$idle_home/.local/state" \
        XDG_CACHE_HOME="$idle_home/.cache" XDG_RUNTIME_DIR="$idle_home/runtime" \
        "$@" >"$idle_home/output" 2>&1 &
    idle_pid=$!
}

# Ends the measurement when corvane is gone.
idle_check() {
    if ! kill -0 "$idle_pid" 2>/dev/null; then
        echo "corvane ended early:" >&2
        cat "$idle_home/output" >&2
        exit 1
    fi
}

idle_sample() {
    local ns=0 switches=0 task value
    for task in /proc/"$1"/task/*; do
        read -r value _ <"$task/schedstat" || continue
        ns=$((ns + value))
        # A wake-up is a switch out to wait (voluntary); being preempted by other work is not.
        value=$(awk '/^voluntary_ctxt_switches/ { sum += $2 } END { print sum + 0 }' "$task/status")
        switches=$((switches + value))
    done
    echo "$ns $switches"
}

idle_report() {
    awk -v name="$1" -v ns="$2" -v sw="$3" -v s="$4" 'BEGIN {
        printf "%s: %.3f %% of a core, %.1f wake-ups a second over %d s\n", name, ns / (s * 1e7), sw / s, s
    }'
}
