#!/usr/bin/env python3
"""Writes the touchpad event recordings of this folder.

Each recording is what a touchpad's event device hands over through libevdev, following the
kernel's multitouch protocol (type B): ABS_MT_SLOT names the slot that the following events
change, ABS_MT_TRACKING_ID starts (0 or more) or ends (-1) a contact in it, only values that
changed are sent, and SYN_REPORT closes a report. Devices also send the single-touch axes and
the BTN_TOOL_* finger count alongside. Run it from anywhere; it rewrites the *.events files, the
*.yml files, which hold sessions as `libinput record` writes them (version 1 of its format), and
the *.evemu files, which hold them as evemu-record writes them. (The real-* files are recordings
of real touchpads, not written here: see real-recordings.md.)
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The numbers of <linux/input-event-codes.h> that the recordings use.
CODES = {"EV_SYN": 0, "EV_KEY": 1, "EV_REL": 2, "EV_ABS": 3, "EV_MSC": 4,
         "SYN_REPORT": 0, "REL_X": 0, "REL_Y": 1, "REL_WHEEL": 8, "MSC_SCAN": 4,
         "ABS_X": 0, "ABS_Y": 1, "ABS_PRESSURE": 24, "ABS_TOOL_WIDTH": 28, "ABS_MT_SLOT": 47, "ABS_MT_TOUCH_MAJOR": 48, "ABS_MT_POSITION_X": 53,
         "ABS_MT_POSITION_Y": 54, "ABS_MT_TOOL_TYPE": 55, "ABS_MT_TRACKING_ID": 57,
         "ABS_MT_PRESSURE": 58, "ABS_MT_DISTANCE": 59,
         "BTN_LEFT": 272, "BTN_RIGHT": 273, "BTN_MIDDLE": 274, "BTN_TOOL_FINGER": 325, "BTN_TOOL_QUINTTAP": 328,
         "BTN_TOUCH": 330, "BTN_TOOL_DOUBLETAP": 333, "BTN_TOOL_TRIPLETAP": 334, "BTN_TOOL_QUADTAP": 335,
         "MT_TOOL_FINGER": 0, "MT_TOOL_PALM": 2}
BUSES = {"USB": 0x03, "PS/2": 0x11, "I2C": 0x18}
PROPERTIES = {"INPUT_PROP_POINTER": 0, "INPUT_PROP_BUTTONPAD": 2, "INPUT_PROP_SEMI_MT": 3}
# The largest code of each event type an evemu B: line describes.
EVEMU_TYPES = {0x00: 0x1f, 0x01: 0x2ff, 0x02: 0x0f, 0x03: 0x3f, 0x04: 0x07, 0x05: 0x10, 0x11: 0x0f, 0x12: 0x7f,
               0x15: 0x7f}


def number(word):
    return CODES[word] if word in CODES else int(word)


def libinput_record(node, name, bus, ident, codes, absinfo, properties, udev, reports, description):
    """The text of a `libinput record` file of one device: `codes` maps event type names to code
    names, `absinfo` axis names to (minimum, maximum, resolution), `reports` is a list of
    (comment or None, [(time, type, code, value), ...]) whose times count from the first event."""
    lines = [f"# {line}" for line in description]
    lines += ["version: 1", "ndevices: 1", "libinput:", '  version: "1.22.1"', '  git: "unknown"', "system:",
              '  os: "debian:12"', '  kernel: "6.1.0-28-amd64"', '  dmi: "dmi:svnExample:pnExampleLaptop:"',
              "devices:", f"- node: {node}", "  evdev:", f"    # Name: {name}",
              f"    # ID: bus {BUSES[bus]:#x} vendor {ident[0]:#x} product {ident[1]:#x} version 0x100",
              f'    name: "{name}"', f"    id: [{BUSES[bus]}, {ident[0]}, {ident[1]}, 256]", "    codes:"]
    for type_, names in codes.items():
        lines.append(f"      {CODES[type_]}: [{', '.join(str(CODES[c]) for c in names)}] # {type_}")
    if absinfo:
        lines.append("    absinfo:")
        for code, (lo, hi, res) in absinfo.items():
            lines.append(f"      {CODES[code]}: [{lo}, {hi}, 0, 0, {res}]")
    lines.append(f"    properties: [{', '.join(str(PROPERTIES[p]) for p in properties)}]")
    lines += ["  hid: []", "  udev:", "    properties:"] + [f"    - {p}" for p in udev]
    lines += ["  quirks:", "  events:"]
    for comment, events in reports:
        if comment:
            lines.append(f"  # {comment}")
        lines.append("  - evdev:")
        for t, type_, code, value in events:
            sec, usec = int(t), round((t - int(t)) * 1e6)
            if usec == 1000000:
                sec, usec = sec + 1, 0
            lines.append(f"    - [{sec:3d}, {usec:6d}, {CODES[type_]:2d}, {number(code):3d}, {number(value):5d}]"
                         f" # {type_} / {code} {value}")
    return "\n".join(lines) + "\n"


class Pad:
    def __init__(self, name, bus, ident, axes, keys, slots, properties=None):
        self.name, self.bus, self.ident, self.axes, self.keys = name, bus, ident, axes, keys
        self.slots = slots
        # By default what today's pads say: a pointer, and a button pad unless on USB.
        if properties is None:
            properties = ["INPUT_PROP_POINTER"] + ([] if bus == "USB" else ["INPUT_PROP_BUTTONPAD"])
        self.properties = properties

    def header(self):
        lines = [f"name {self.name}", f"bus {self.bus}", f"id {self.ident[0]:#06x} {self.ident[1]:#06x}"]
        lines += [f"property {p}" for p in self.properties]
        for code, (lo, hi, res) in self.axes.items():
            lines.append(f"axis {code} {lo} {hi} {res}")
        lines += [f"key {k}" for k in self.keys]
        return lines


class Session:
    """Writes reports as the kernel would: only what changed, the slot only when it changes."""

    def __init__(self, pad, start, period):
        self.pad, self.t, self.period = pad, start, period
        self.lines = []
        self.slot = 0
        self.values = {}  # (slot, code) -> value
        self.fingers = 0
        self.reports = []  # [comment, events, closed] for the libinput record file
        self.pending_comment = None

    def comment(self, text):
        self.lines.append(f"# {text}")
        self.pending_comment = text

    def event(self, type_, code, value):
        self.lines.append(f"{self.t:.6f} {type_} {code} {value}")
        if not self.reports or self.reports[-1][2]:
            self.reports.append([self.pending_comment, [], False])
            self.pending_comment = None
        self.reports[-1][1].append((self.t, type_, code, value))
        # A report ends with its SYN_REPORT.
        self.reports[-1][2] = type_ == "EV_SYN" and code == "SYN_REPORT"

    def set(self, slot, code, value, force=False):
        if not force and self.values.get((slot, code)) == value:
            return
        if slot != self.slot:
            self.event("EV_ABS", "ABS_MT_SLOT", slot)
            self.slot = slot
        self.event("EV_ABS", code, value)
        self.values[(slot, code)] = value

    def contact(self, slot, x, y, major=None, tool=None):
        self.set(slot, "ABS_MT_POSITION_X", round(x))
        self.set(slot, "ABS_MT_POSITION_Y", round(y))
        if major is not None:
            self.set(slot, "ABS_MT_TOUCH_MAJOR", round(major))
        if tool is not None:
            self.set(slot, "ABS_MT_TOOL_TYPE", tool)

    def begin(self, slot, tracking, x, y, major=None, tool=None):
        self.set(slot, "ABS_MT_TRACKING_ID", tracking, force=True)
        self.contact(slot, x, y, major, tool)

    def end(self, slot):
        self.set(slot, "ABS_MT_TRACKING_ID", -1, force=True)

    def tool(self, fingers):
        names = {1: "BTN_TOOL_FINGER", 2: "BTN_TOOL_DOUBLETAP", 3: "BTN_TOOL_TRIPLETAP", 4: "BTN_TOOL_QUADTAP",
                 5: "BTN_TOOL_QUINTTAP"}
        if fingers == self.fingers:
            return
        if self.fingers == 0:
            self.event("EV_KEY", "BTN_TOUCH", 1)
        if self.fingers:
            self.event("EV_KEY", names[self.fingers], 0)
        if fingers:
            self.event("EV_KEY", names[fingers], 1)
        else:
            self.event("EV_KEY", "BTN_TOUCH", 0)
        self.fingers = fingers

    def pointer(self, x, y):
        self.event("EV_ABS", "ABS_X", round(x))
        self.event("EV_ABS", "ABS_Y", round(y))

    def report(self):
        self.event("EV_SYN", "SYN_REPORT", 0)
        self.t += self.period

    def write(self, filename, description):
        text = [f"# {line}" for line in description] + self.pad.header() + self.lines
        with open(os.path.join(HERE, filename), "w") as out:
            out.write("\n".join(text) + "\n")

    def write_evemu(self, filename, description):
        """As evemu-record writes a device and its events: the header, the description in N:, I:,
        P:, B: and A: lines, then one E: line an event with its time, type and code in hex."""
        pad = self.pad
        lines = ["# EVEMU 1.2", f"# Input device name: \"{pad.name}\""] + [f"# {line}" for line in description]
        lines += [f"N: {pad.name}", f"I: {BUSES[pad.bus]:04x} {pad.ident[0]:04x} {pad.ident[1]:04x} 0100"]
        properties = ["INPUT_PROP_POINTER"] + ([] if pad.bus == "USB" else ["INPUT_PROP_BUTTONPAD"])
        bits = sum(1 << PROPERTIES[p] for p in properties)
        lines.append("P: " + " ".join(f"{(bits >> (8 * i)) & 0xff:02x}" for i in range(8)))
        codes = {0x00: [0x00, 0x01, 0x03], 0x01: [CODES[k] for k in pad.keys], 0x03: [CODES[a] for a in pad.axes]}
        for type_, largest in EVEMU_TYPES.items():
            mask = sum(1 << code for code in codes.get(type_, []))
            data = [(mask >> (8 * i)) & 0xff for i in range(largest // 8 + 1)]
            for at in range(0, len(data), 8):
                lines.append(f"B: {type_:02x} " + " ".join(f"{b:02x}" for b in data[at:at + 8]))
        for code, (lo, hi, res) in sorted(pad.axes.items(), key=lambda item: CODES[item[0]]):
            lines.append(f"A: {CODES[code]:02x} {lo} {hi} 0 0 {res}")
        start = self.reports[0][1][0][0]
        for comment, events, _ in self.reports:
            if comment:
                lines.append(f"# {comment}")
            for t, type_, code, value in events:
                sec, usec = int(t - start), round((t - start - int(t - start)) * 1e6)
                if usec == 1000000:
                    sec, usec = sec + 1, 0
                lines.append(f"E: {sec}.{usec:06d} {CODES[type_]:04x} {number(code):04x} {number(value):04d}"
                             f"\t# {type_} / {code} {value}")
        with open(os.path.join(HERE, filename), "w") as out:
            out.write("\n".join(lines) + "\n")

    def write_libinput_record(self, filename, node, description):
        pad = self.pad
        start = self.reports[0][1][0][0]
        reports = [(comment, [(t - start, *rest) for t, *rest in events]) for comment, events, _ in self.reports]
        properties = pad.properties
        codes = {"EV_SYN": ["SYN_REPORT"], "EV_KEY": sorted(pad.keys, key=lambda k: CODES[k]),
                 "EV_ABS": sorted(pad.axes, key=lambda a: CODES[a])}
        absinfo = {code: pad.axes[code] for code in codes["EV_ABS"]}
        text = libinput_record(node, pad.name, pad.bus, pad.ident, codes, absinfo, properties,
                               ["ID_INPUT=1", "ID_INPUT_TOUCHPAD=1"], reports, description)
        with open(os.path.join(HERE, filename), "w") as out:
            out.write(text)


I2C = Pad("Example I2C Touchpad", "I2C", (0x04f3, 0x30a1),
          {"ABS_X": (0, 1224, 12), "ABS_Y": (0, 804, 12), "ABS_MT_SLOT": (0, 4, 0),
           "ABS_MT_POSITION_X": (0, 1224, 12), "ABS_MT_POSITION_Y": (0, 804, 12),
           "ABS_MT_TOOL_TYPE": (0, 2, 0), "ABS_MT_TRACKING_ID": (0, 65535, 0)},
          ["BTN_LEFT", "BTN_TOOL_FINGER", "BTN_TOOL_QUINTTAP", "BTN_TOUCH", "BTN_TOOL_DOUBLETAP",
           "BTN_TOOL_TRIPLETAP", "BTN_TOOL_QUADTAP"], 5)

USB = Pad("Example USB Trackpad", "USB", (0x1d50, 0x6122),
          {"ABS_X": (-4000, 4000, 50), "ABS_Y": (-2400, 2400, 40), "ABS_MT_SLOT": (0, 15, 0),
           "ABS_MT_TOUCH_MAJOR": (0, 2000, 0), "ABS_MT_POSITION_X": (-4000, 4000, 50),
           "ABS_MT_POSITION_Y": (-2400, 2400, 40), "ABS_MT_TOOL_TYPE": (0, 2, 0),
           "ABS_MT_TRACKING_ID": (0, 65535, 0)},
          ["BTN_LEFT", "BTN_TOOL_FINGER", "BTN_TOOL_QUINTTAP", "BTN_TOUCH", "BTN_TOOL_DOUBLETAP",
           "BTN_TOOL_TRIPLETAP", "BTN_TOOL_QUADTAP"], 16)

PS2 = Pad("Example PS/2 Touchpad", "PS/2", (0x0002, 0x0007),
          {"ABS_X": (1472, 5472, 40), "ABS_Y": (1408, 4448, 40), "ABS_MT_SLOT": (0, 1, 0),
           "ABS_MT_POSITION_X": (1472, 5472, 40), "ABS_MT_POSITION_Y": (1408, 4448, 40),
           "ABS_MT_TRACKING_ID": (0, 65535, 0)},
          ["BTN_LEFT", "BTN_TOOL_FINGER", "BTN_TOUCH", "BTN_TOOL_DOUBLETAP", "BTN_TOOL_TRIPLETAP",
           "BTN_TOOL_QUADTAP"], 2)


# Two semi-MT pads of ten years ago as their descriptions read (no INPUT_PROP_POINTER): the two
# slots hold the corners of the box around the fingers, BTN_TOOL_* counts them. Without resolution
# the ALPS pad is 2000 x 1400 units; the Cypress pad is 100 x 60 mm.
CYPRESS = Pad("CyPS/2 Cypress Trackpad", "PS/2", (0x0002, 0x0011),
              {"ABS_X": (0, 1600, 16), "ABS_Y": (0, 900, 15), "ABS_PRESSURE": (0, 255, 0),
               "ABS_TOOL_WIDTH": (0, 255, 0), "ABS_MT_SLOT": (0, 1, 0), "ABS_MT_POSITION_X": (0, 1600, 16),
               "ABS_MT_POSITION_Y": (0, 900, 15), "ABS_MT_TRACKING_ID": (0, 65535, 0),
               "ABS_MT_PRESSURE": (0, 255, 0)},
              ["BTN_LEFT", "BTN_RIGHT", "BTN_MIDDLE", "BTN_TOOL_FINGER", "BTN_TOOL_QUINTTAP", "BTN_TOUCH",
               "BTN_TOOL_DOUBLETAP", "BTN_TOOL_TRIPLETAP", "BTN_TOOL_QUADTAP"], 2,
              ["INPUT_PROP_BUTTONPAD", "INPUT_PROP_SEMI_MT"])

ALPS = Pad("AlpsPS/2 ALPS GlidePoint", "PS/2", (0x0002, 0x0008),
           {"ABS_X": (0, 2000, 0), "ABS_Y": (0, 1400, 0), "ABS_PRESSURE": (0, 127, 0), "ABS_MT_SLOT": (0, 1, 0),
            "ABS_MT_POSITION_X": (0, 2000, 0), "ABS_MT_POSITION_Y": (0, 1400, 0),
            "ABS_MT_TRACKING_ID": (0, 65535, 0)},
           ["BTN_LEFT", "BTN_RIGHT", "BTN_MIDDLE", "BTN_TOOL_FINGER", "BTN_TOUCH", "BTN_TOOL_DOUBLETAP",
            "BTN_TOOL_TRIPLETAP", "BTN_TOOL_QUADTAP"], 2, ["INPUT_PROP_SEMI_MT"])

# A pad that senses fingers above it: ABS_MT_DISTANCE 0 touches, 1 hovers.
HOVER = Pad("Example Hovering Touchpad", "I2C", (0x06cb, 0x7e7e),
            {"ABS_X": (0, 1224, 12), "ABS_Y": (0, 804, 12), "ABS_MT_SLOT": (0, 4, 0),
             "ABS_MT_POSITION_X": (0, 1224, 12), "ABS_MT_POSITION_Y": (0, 804, 12),
             "ABS_MT_TRACKING_ID": (0, 65535, 0), "ABS_MT_DISTANCE": (0, 1, 0)},
            ["BTN_LEFT", "BTN_TOOL_FINGER", "BTN_TOOL_QUINTTAP", "BTN_TOUCH", "BTN_TOOL_DOUBLETAP",
             "BTN_TOOL_TRIPLETAP", "BTN_TOOL_QUADTAP"], 5)


def semi_mt_box(s, low, high, pressure=None):
    """The box's corners as a semi-MT pad reports them: the low corner in slot 0, the high one in 1."""
    s.contact(0, *low)
    s.contact(1, *high)
    if pressure is not None:
        s.set(0, "ABS_MT_PRESSURE", pressure)
        s.set(1, "ABS_MT_PRESSURE", pressure)


def semi_mt_two_finger_tap():
    s = Session(CYPRESS, 600.0, 0.012)
    s.comment("two fingers land side by side; the box first holds them close together")
    s.begin(0, 391, 700, 420)
    s.begin(1, 392, 900, 480)
    s.set(0, "ABS_MT_PRESSURE", 60)
    s.set(1, "ABS_MT_PRESSURE", 60)
    s.tool(2)
    s.pointer(700, 420)
    s.report()
    s.comment("as they press, the box grows round its centre: points that were fingers would spread")
    for i in range(1, 8):
        semi_mt_box(s, (700 - 22 * i, 420 - 8 * i), (900 + 22 * i, 480 + 8 * i), 60 + 5 * i)
        s.report()
    s.comment("both lift within 0.1 s of landing")
    s.end(0)
    s.end(1)
    s.tool(0)
    s.report()
    s.write("semi-mt-two-finger-tap.events",
            ["A two-finger tap on a semi-MT PS/2 pad (a Cypress pad's description: no INPUT_PROP_POINTER,",
             "two slots that hold the corners of the box around the fingers): the box grows as the",
             "fingers press."])


def semi_mt_two_finger_scroll():
    s = Session(ALPS, 700.0, 0.0125)
    s.comment("two fingers land side by side near the top")
    s.begin(0, 20, 800, 300)
    s.begin(1, 21, 1150, 330)
    s.tool(2)
    s.pointer(800, 300)
    s.report()
    s.comment("they scroll down together, gathering speed; they drift closer as they start: the box")
    s.comment("narrows most at first, when it has moved least")
    steps = 20
    for i in range(1, steps + 1):
        dy = 650 * (i / steps) ** 2
        narrow = 120 * math.sqrt(i / steps)
        semi_mt_box(s, (800 + narrow, 300 + dy), (1150 - narrow, 330 + dy))
        s.pointer(800 + narrow, 300 + dy)
        s.report()
    s.end(0)
    s.end(1)
    s.tool(0)
    s.report()
    s.write("semi-mt-two-finger-scroll.events",
            ["A two-finger scroll down on a semi-MT PS/2 pad (an ALPS pad's description: only",
             "INPUT_PROP_SEMI_MT, no resolution): the box moves down and narrows as the fingers drift",
             "together."])


def hovering_three_fingers():
    s = Session(HOVER, 800.0, 0.007)
    s.comment("three fingers come near the pad and move left above it, never touching (distance 1)")
    for slot in range(3):
        s.begin(slot, 60 + slot, 700 + 110 * slot, 420)
        s.set(slot, "ABS_MT_DISTANCE", 1)
    s.tool(3)
    s.report()
    steps = 26
    for i in range(1, steps + 1):
        dx = -490 * i / steps
        for slot in range(3):
            s.contact(slot, 700 + 110 * slot + dx, 420)
        s.report()
    s.comment("they go away again")
    for slot in range(3):
        s.end(slot)
    s.tool(0)
    s.report()
    s.write("i2c-hovering-three-fingers.events",
            ["Three fingers that move left above an I2C pad that senses them (ABS_MT_DISTANCE 1), never",
             "touching it: no touch, no swipe."])


def three_finger_swipe_left():
    s = Session(I2C, 100.0, 0.007)
    s.comment("the first finger lands")
    s.begin(0, 310, 700, 420)
    s.tool(1)
    s.pointer(700, 420)
    s.report()
    s.comment("two more land in the next report")
    s.begin(1, 311, 812, 380)
    s.begin(2, 312, 918, 436)
    s.tool(3)
    s.report()
    s.report()
    s.comment("the three move left together, about 40 % of the width in 0.18 s, wobbling a little")
    steps = 26
    for i in range(1, steps + 1):
        dx = -490 * (1 - math.cos(math.pi * i / steps)) / 2
        wobble = 3 * math.sin(i)
        s.contact(0, 700 + dx, 420 + wobble)
        s.contact(1, 812 + dx * 1.02, 380 - wobble)
        s.contact(2, 918 + dx * 0.98, 436 + wobble / 2)
        s.pointer(700 + dx, 420 + wobble)
        s.report()
    s.comment("the middle finger lifts first, mid-frame for the others")
    s.end(1)
    s.tool(2)
    s.report()
    s.comment("then the other two")
    s.end(0)
    s.end(2)
    s.tool(0)
    s.report()
    s.write("i2c-three-finger-swipe-left.events",
            ["A three-finger swipe to the left on a built-in I2C touchpad (102 x 67 mm, 12 units/mm,",
             "five slots, no touch-major axis): fingers land over two reports and lift over two."])
    s.write_libinput_record("i2c-three-finger-swipe-left.yml", "/dev/input/event7",
                            ["The three-finger swipe to the left of i2c-three-finger-swipe-left.events as",
                             "`libinput record` writes it."])
    s.write_evemu("i2c-three-finger-swipe-left.evemu",
                  ["The three-finger swipe to the left of i2c-three-finger-swipe-left.events as",
                   "evemu-record writes it."])


def three_finger_tap_unclosed():
    s = Session(I2C, 600.0, 0.008)
    s.comment("three fingers land together")
    s.begin(0, 90, 400, 400)
    s.begin(1, 91, 560, 380)
    s.begin(2, 92, 720, 410)
    s.tool(3)
    s.pointer(400, 400)
    s.report()
    for i in range(1, 12):
        s.contact(0, 400 + i % 2, 400)
        s.contact(1, 560, 380 + i % 2)
        s.pointer(400 + i % 2, 400)
        s.report()
    s.comment("the capture was stopped (Ctrl+C) within the next report: no SYN_REPORT closes it")
    s.contact(0, 401, 402)
    s.pointer(401, 402)
    s.write("i2c-three-finger-tap-unclosed.events",
            ["A three-finger tap on the built-in I2C touchpad whose capture stopped before the fingers",
             "lifted, in the middle of a report."])


def slot_reuse():
    s = Session(USB, 200.0, 0.011)
    s.begin(0, 40, -1000, 0, major=450)
    s.begin(1, 41, 1000, 400, major=430)
    s.tool(2)
    s.report()
    s.contact(0, -980, 20, major=455)
    s.contact(1, 1010, 410)
    s.report()
    s.comment("slot 0 ends and starts again in one report: a new tracking id, only y changed")
    s.set(0, "ABS_MT_TRACKING_ID", 42, force=True)
    s.set(0, "ABS_MT_POSITION_Y", -1200)
    s.report()
    s.comment("slot 1 ends mid-frame; slot 0 moves on")
    s.end(1)
    s.contact(0, -900, -1200)
    s.tool(1)
    s.report()
    s.comment("a new contact in slot 1 keeps nothing of the old one but what the device does not resend")
    s.begin(1, 43, 2000, 400, major=430)
    s.tool(2)
    s.report()
    s.end(0)
    s.end(1)
    s.tool(0)
    s.report()
    s.comment("a report without contacts after one without contacts")
    s.event("EV_KEY", "BTN_LEFT", 1)
    s.report()
    s.write("usb-slot-reuse.events",
            ["An external USB trackpad (160 x 120 mm: 50 units/mm across, 40 down; touch major in",
             "position units) whose slots end and start again, also within one report."])


def palm():
    s = Session(USB, 300.0, 0.011)
    s.begin(0, 7, 0, 0, major=450)
    s.tool(1)
    s.report()
    s.comment("the heel of a hand rests near the edge: a long major axis")
    s.begin(1, 8, -2000, 2000, major=1600)
    s.tool(2)
    s.report()
    s.end(1)
    s.tool(1)
    s.report()
    s.comment("a contact the device itself calls a palm")
    s.begin(2, 9, 2500, 1800, major=400, tool="MT_TOOL_PALM")
    s.tool(2)
    s.report()
    s.end(0)
    s.end(2)
    s.tool(0)
    s.report()
    s.write("usb-palm.events",
            ["A fingertip and two palms on the external USB trackpad: one by its size, one by the",
             "tool type the device reports."])


def dropped_report():
    s = Session(I2C, 400.0, 0.007)
    s.begin(0, 500, 300, 300)
    s.begin(1, 501, 600, 300)
    s.tool(2)
    s.report()
    s.contact(0, 310, 310)
    s.contact(1, 610, 310)
    s.report()
    s.comment("the start of a report the kernel then dropped")
    s.contact(0, 320, 320)
    s.event("EV_SYN", "SYN_DROPPED", 0)
    s.comment("while it was dropping, slot 0 lifted, slot 1 moved and slot 2 began: libevdev first ends")
    s.comment("what ended, then brings every slot up to date, closing each part with a report")
    s.event("EV_ABS", "ABS_MT_SLOT", 0)
    s.event("EV_ABS", "ABS_MT_TRACKING_ID", -1)
    s.event("EV_SYN", "SYN_REPORT", 0)
    s.event("EV_ABS", "ABS_MT_SLOT", 0)
    s.event("EV_ABS", "ABS_MT_POSITION_X", 340)
    s.event("EV_ABS", "ABS_MT_POSITION_Y", 330)
    s.event("EV_ABS", "ABS_MT_SLOT", 1)
    s.event("EV_ABS", "ABS_MT_POSITION_X", 660)
    s.event("EV_ABS", "ABS_MT_POSITION_Y", 340)
    s.event("EV_ABS", "ABS_MT_SLOT", 2)
    s.event("EV_ABS", "ABS_MT_TRACKING_ID", 502)
    s.event("EV_ABS", "ABS_MT_POSITION_X", 900)
    s.event("EV_ABS", "ABS_MT_POSITION_Y", 500)
    s.event("EV_ABS", "ABS_MT_SLOT", 2)
    s.event("EV_SYN", "SYN_REPORT", 0)
    s.t += 0.030
    s.values.update({(0, "ABS_MT_POSITION_X"): 340, (0, "ABS_MT_POSITION_Y"): 330,
                     (1, "ABS_MT_POSITION_X"): 660, (1, "ABS_MT_POSITION_Y"): 340,
                     (2, "ABS_MT_POSITION_X"): 900, (2, "ABS_MT_POSITION_Y"): 500})
    s.slot = 2
    s.comment("reports go on as usual")
    s.contact(1, 670, 345)
    s.contact(2, 905, 505)
    s.report()
    s.end(1)
    s.end(2)
    s.tool(0)
    s.report()
    s.write("i2c-dropped-report.events",
            ["Two fingers on the built-in I2C touchpad, a report the kernel dropped, and the events",
             "libevdev hands over to bring the slots up to date again."])


def two_slot_swipe():
    s = Session(PS2, 500.0, 0.0125)
    s.begin(0, 90, 3000, 2800)
    s.begin(1, 91, 3400, 2700)
    s.tool(3)
    s.pointer(3000, 2800)
    s.report()
    s.comment("three fingers, two slots: the third is counted by BTN_TOOL_TRIPLETAP only")
    steps = 14
    for i in range(1, steps + 1):
        dx = -1400 * i / steps
        s.contact(0, 3000 + dx, 2800 + (i % 2))
        s.contact(1, 3400 + dx, 2700 - (i % 2))
        s.pointer(3000 + dx, 2800)
        s.report()
    s.end(0)
    s.end(1)
    s.tool(0)
    s.report()
    s.write("ps2-two-slot-three-finger-swipe.events",
            ["A three-finger swipe to the left on a PS/2 touchpad that tracks two contacts (100 x 76 mm,",
             "40 units/mm) and counts the third finger with BTN_TOOL_TRIPLETAP."])


def mouse():
    reports = [("the mouse moves right and a little down", [(0.0, "EV_REL", "REL_X", 3), (0.0, "EV_REL", "REL_Y", 1),
                                                            (0.0, "EV_SYN", "SYN_REPORT", 0)]),
               (None, [(0.008, "EV_REL", "REL_X", 5), (0.008, "EV_SYN", "SYN_REPORT", 0)]),
               ("a click", [(0.5, "EV_MSC", "MSC_SCAN", 589825), (0.5, "EV_KEY", "BTN_LEFT", 1),
                            (0.5, "EV_SYN", "SYN_REPORT", 0)]),
               (None, [(0.6, "EV_MSC", "MSC_SCAN", 589825), (0.6, "EV_KEY", "BTN_LEFT", 0),
                       (0.6, "EV_SYN", "SYN_REPORT", 0)])]
    codes = {"EV_SYN": ["SYN_REPORT"], "EV_KEY": ["BTN_LEFT", "BTN_RIGHT", "BTN_MIDDLE"],
             "EV_REL": ["REL_X", "REL_Y", "REL_WHEEL"], "EV_MSC": ["MSC_SCAN"]}
    text = libinput_record("/dev/input/event3", "Example USB Optical Mouse", "USB", (0x046d, 0xc077), codes, {}, [],
                           ["ID_INPUT=1", "ID_INPUT_MOUSE=1"], reports,
                           ["A USB mouse as `libinput record` writes it: a pointing device without multitouch."])
    with open(os.path.join(HERE, "usb-mouse.yml"), "w") as out:
        out.write(text)


if __name__ == "__main__":
    three_finger_swipe_left()
    three_finger_tap_unclosed()
    slot_reuse()
    palm()
    dropped_report()
    two_slot_swipe()
    mouse()
    semi_mt_two_finger_tap()
    semi_mt_two_finger_scroll()
    hovering_three_fingers()
