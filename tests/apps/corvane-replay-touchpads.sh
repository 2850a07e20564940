#!/usr/bin/env bash
# corvane-replay playing touchpads' own recordings: `libinput record` files, evemu-record files and
# the project's kernel-event text, told apart from its JSON lines by their content.
#
#     tests/apps/corvane-replay-touchpads.sh PATH-TO-corvane-replay PATH-TO-tests/data/evdev
set -uo pipefail
tool=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
printf '%s\n' "name Example Type-A Touchpad" "bus USB" "axis ABS_MT_POSITION_X 0 1000 10" \
  "axis ABS_MT_POSITION_Y 0 800 10" "key BTN_TOOL_FINGER" "key BTN_TOUCH" > "$work/type-a.events"

# check NAME WANTED-STATUS WANTED-OUTPUT-LINE WANTED-ERROR-TEXT -- COMMAND...
check() {
  local name=$1 wanted=$2 line=$3 text=$4
  shift 5
  "$@" >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" -ne "$wanted" ] || { [ -n "$line" ] && ! grep -qxF -- "$line" "$work/out"; } ||
     { [ -n "$text" ] && ! grep -qF -- "$text" "$work/err"; }; then
    echo "FAILED: $name: status $status (wanted $wanted); standard output:"
    cat "$work/out"
    echo "standard error:"
    cat "$work/err"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

check "a libinput record file of a three-finger swipe plays it" 0 "gesture: 3-swipe-left" "" \
  -- "$tool" "$data/i2c-three-finger-swipe-left.yml"
check "the kernel-event text of the same swipe plays it" 0 "gesture: 3-swipe-left" "" \
  -- "$tool" "$data/i2c-three-finger-swipe-left.events"
check "an evemu-record file of the same swipe plays it" 0 "gesture: 3-swipe-left" "" \
  -- "$tool" "$data/i2c-three-finger-swipe-left.evemu"
check "a capture stopped inside a report ends with its fingers lifted" 0 "gesture: 3-tap" "" \
  -- "$tool" "$data/i2c-three-finger-tap-unclosed.events"
check "--explain says what each touch made" 0 \
  "touch: 0.000–0.210 s on trackpad 1, 3 fingers, size 1.00: made 3-swipe-left" "" \
  -- "$tool" --explain "$data/i2c-three-finger-swipe-left.evemu"
check "--explain says why a palm made nothing" 0 \
  "touch: 0.000–0.044 s on trackpad 1, 2 fingers, size 3.56: left out: a palm (size 3.56, above 2.20)" "" \
  -- "$tool" "$data/usb-palm.events" --explain
check "a device without multitouch says so" 1 \
  "multitouch: “Example USB Optical Mouse” (USB, /dev/input/event3) is not read: it has no multitouch" \
  "usb-mouse.yml: no touchpad to play" -- "$tool" "$data/usb-mouse.yml"

semi="multitouch: “CyPS/2 Cypress Trackpad” (PS/2) gives only the box around its fingers (INPUT_PROP_SEMI_MT): taps, holds and swipes are read, pinches, spreads and rotations are not"
check "a semi-MT pad without INPUT_PROP_POINTER is read and says what it cannot give" 0 "$semi" "" \
  -- "$tool" --config "$data/two-finger.config.json" "$data/semi-mt-two-finger-tap.events"
check "a semi-MT two-finger tap is a two-finger tap" 0 "gesture: 2-tap" "" \
  -- "$tool" --config "$data/two-finger.config.json" "$data/semi-mt-two-finger-tap.events"
check "a type-A touchpad says why it is not read" 1 \
  "multitouch: “Example Type-A Touchpad” (USB) is not read: it has no multitouch slots (it speaks the older type-A protocol)" \
  "no touchpad to play" -- "$tool" "$work/type-a.events"

head -n 60 "$data/i2c-three-finger-swipe-left.yml" > "$work/cut.yml"
printf '    - [  0,  7000,  3,  47\n' >> "$work/cut.yml"
check "a malformed libinput record names its problem" 1 "" "cut.yml: line 62: end of sequence flow not found" \
  -- "$tool" "$work/cut.yml"

head -n 45 "$data/i2c-three-finger-swipe-left.evemu" > "$work/cut.evemu"
printf 'E: 0.007000 0003 002f\n' >> "$work/cut.evemu"
check "a malformed evemu file names its line" 1 "" \
  "cut.evemu: line 46: an event is E: SECONDS.MICROSECONDS TYPE CODE VALUE" -- "$tool" "$work/cut.evemu"

exit $((failures > 0))
