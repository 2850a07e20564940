#!/usr/bin/env bash
# The real program left alone: starts corvane (offscreen, in a home folder of its own), lets it
# settle for 5 s, then measures over SECONDS (60 by default) how much of one core its threads ran
# (from the scheduler's run times in /proc) and how often they woke up (the times they were
# switched out to wait). Arguments after the seconds go to corvane, for example --settings.
# Measure a Release build; an idle program should use well under 1 % of a core. On an X desktop
# with other windows, see bench/idle-x11.sh.
#
#     bench/idle-cpu.sh [CORVANE [SECONDS [ARGUMENT...]]]   (default: build/release/corvane 60)
set -euo pipefail
program=${1:-build/release/corvane}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))

source "$(dirname "$0")/idle-measure.sh"
trap idle_cleanup EXIT
QT_QPA_PLATFORM=offscreen idle_start "$program" "$@"
sleep 5
idle_check

read -r ns0 switches0 < <(idle_sample "$idle_pid")
sleep "$seconds"
read -r ns1 switches1 < <(idle_sample "$idle_pid")
idle_report "corvane $*" $((ns1 - ns0)) $((switches1 - switches0)) "$seconds"
