#!/usr/bin/env python3
"""Writes the example recordings of examples/ for corvane-replay.

Each recording is JSON Lines: contact frames at 100 Hz as a trackpad reports them (fingers that
settle as they land, a little tremor, contact sizes that grow and shrink, fingers that leave one
after another), with "frontmost" lines where an application comes to the front. The frames are
made from a fixed seed, so running this again writes the same files.

It also writes the corpus of the end-to-end tests, tests/data/: recordings with harder input
(contact sizes that vary, tremor and uneven frame timing, built-in and external trackpads, both
at once), which all run with corpus.config.json. What the program must print for each is kept
beside it in NAME.expected; that is not generated: when a recording changes, check what the
replay prints against what the recording shows and update the file by hand.

    scripts/make-recording.py [EXAMPLES_FOLDER [CORPUS_FOLDER]]   (default: examples/ tests/data/)
"""

import json
import math
import os
import random
import sys

RATE = 100.0  # frames per second


class Session:
    def __init__(self, title, seed, timing_jitter=0.0):
        self.lines = ["# " + line for line in title.strip().splitlines()]
        self.random = random.Random(seed)
        self.t = 0.0
        # Seconds by which a frame may come early or late; real trackpads do not tick evenly.
        self.timing_jitter = timing_jitter

    def wait(self, seconds):
        self.t += seconds
        return self

    def comment(self, text):
        self.lines.append("# " + text)
        return self

    def frontmost(self, bundle_identifier):
        self.lines.append(json.dumps({"t": round(self.t, 4), "frontmost": bundle_identifier}))
        return self

    def window(self, app, title, frame):
        """The application opens a window with that title and frame [x, y, w, h]."""
        self.lines.append(json.dumps({"t": round(self.t, 4), "window": {"app": app, "title": title, "frame": frame}},
                                     ensure_ascii=False))
        return self

    def defaults(self, values, suite=None):
        """User defaults in place before the program starts, in its own domain or the suite."""
        line = {"t": round(self.t, 4), "defaults": values}
        if suite:
            line["suite"] = suite
        self.lines.append(json.dumps(line))
        return self

    def key(self, combination):
        """The user presses and releases a key combination ("ctrl+opt+return")."""
        self.lines.append(json.dumps({"t": round(self.t, 4), "key": combination}))
        return self

    def mouse(self, action, at, keys=None):
        """The user presses ("down"), drags ("drag") or releases ("up") the left mouse button at
        a point [x, y] (global coordinates, y down), holding modifier keys ("opt") when given."""
        line = {"t": round(self.t, 4), "mouse": action, "at": [round(at[0], 1), round(at[1], 1)]}
        if keys:
            line["keys"] = keys
        self.lines.append(json.dumps(line))
        return self

    def drag_pointer(self, start, end, duration, keys=None):
        """Drag events at 60 Hz along a hand's path from start to end: slow, fast, slow, with a
        little wobble off the straight line."""
        steps = max(1, int(round(duration * 60)))
        for step in range(1, steps + 1):
            self.t += 1.0 / 60
            progress = step / steps
            eased = progress * progress * (3 - 2 * progress)
            wobble = 0.0 if step == steps else self.random.uniform(-1.5, 1.5)
            x = start[0] + (end[0] - start[0]) * eased + wobble
            y = start[1] + (end[1] - start[1]) * eased - wobble
            self.mouse("drag", [x, y], keys)
        return self

    def frame(self, contacts, device=1, advance=True):
        line = {"t": round(self.t, 4), "touches": [[round(x, 4), round(y, 4), round(s, 3)] for x, y, s in contacts]}
        if device != 1:
            line["device"] = device
        self.lines.append(json.dumps(line))
        if advance:
            self.tick()

    def tick(self):
        step = 1.0 / RATE
        if self.timing_jitter:
            step += self.random.uniform(-self.timing_jitter, self.timing_jitter)
        self.t += step

    def stroke(self, fingers, device=1, **motion):
        """Puts the fingers down, moves them together and lifts them (see `track`)."""
        return self.play((self.track(fingers, **motion), device))

    def play(self, *tracks):
        """Plays tracks of frames, each (frames, device), side by side: at each tick every track
        that still has a frame reports it, as trackpads touched at the same time do."""
        length = max(len(frames) for frames, _ in tracks)
        for index in range(length):
            for frames, device in tracks:
                if index < len(frames):
                    self.frame(frames[index], device, advance=False)
            self.tick()
        return self

    def track(self, fingers, travel=(0.0, 0.0), duration=0.1, hold=0.0, tremor=0.0015, sizes=(0.95, 1.25),
              size_wobble=0.0, size_drift=1.0, scale=1.0, extra=()):
        """The frames of fingers that go down, move together by `travel` over `duration` seconds
        with an ease-in-out, stay still for `hold` seconds, and lift one after another.

        Each finger's size is drawn from `sizes`; it changes by up to `size_wobble` (a fraction)
        from frame to frame and ends `size_drift` times as large as it began, as fingers pressed
        harder or rolled flatter do. `tremor` is the largest random offset of a position. The
        fingers' distances from their centre end `scale` times as large: below 1 a pinch, above 1
        a spread. `extra` contacts, (x, y, size), stay put while the fingers are down: a resting palm."""
        frames_count = max(1, round(duration * RATE))
        resting = max(0, round(hold * RATE))
        base_sizes = [self.random.uniform(*sizes) for _ in fingers]
        total = 3 + frames_count + resting
        frames = []

        cx = sum(x for x, _ in fingers) / len(fingers)
        cy = sum(y for _, y in fingers) / len(fingers)

        def contacts(progress, growth, present, step):
            eased = (1 - math.cos(math.pi * progress)) / 2
            drift = 1.0 + (size_drift - 1.0) * step / total
            spread = 1.0 + (scale - 1.0) * eased
            out = []
            for index, (x, y) in enumerate(fingers):
                if index not in present:
                    continue
                x = cx + (x - cx) * spread
                y = cy + (y - cy) * spread
                size = base_sizes[index] * growth * drift
                if size_wobble:
                    size *= 1.0 + self.random.uniform(-size_wobble, size_wobble)
                out.append((
                    x + travel[0] * eased + self.random.uniform(-tremor, tremor),
                    y + travel[1] * eased + self.random.uniform(-tremor, tremor),
                    size,
                ))
            return out + list(extra)

        everyone = set(range(len(fingers)))
        step = 0
        # Contacts grow over the first frames as the fingertips flatten.
        for growth in (0.55, 0.8, 0.95):
            frames.append(contacts(0.0, growth, everyone, step))
            step += 1
        for index in range(1, frames_count + 1):
            frames.append(contacts(index / frames_count, 1.0, everyone, step))
            step += 1
        for _ in range(resting):
            frames.append(contacts(1.0, 1.0, everyone, step))
            step += 1
        # The fingers leave over two frames, the last ones shrinking first.
        if len(fingers) > 1:
            staying = set(range(len(fingers) // 2))
            frames.append(contacts(1.0, 0.7, staying, step))
        frames.append([])
        return frames

    def write(self, path):
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(self.lines) + "\n")


def three_fingers(cx, cy):
    # Index, middle and ring finger: the middle one a little further up.
    return [(cx - 0.11, cy - 0.02), (cx, cy + 0.03), (cx + 0.11, cy)]


def four_fingers(cx, cy):
    return [(cx - 0.17, cy - 0.05), (cx - 0.06, cy + 0.02), (cx + 0.05, cy + 0.03), (cx + 0.15, cy - 0.01)]


def write_config(path, assignments):
    with open(path, "w", encoding="utf-8") as out:
        out.write(json.dumps(assignments, indent=2) + "\n")


def examples(folder):

    swipes = Session("""
Three-finger swipes left and then right on the built-in trackpad, with the default
configuration: back (cmd+[) and forward (cmd+]).
""", seed=3)
    swipes.wait(1.0).comment("swipe left")
    swipes.stroke(three_fingers(0.62, 0.48), travel=(-0.3, 0.01), duration=0.22)
    swipes.wait(0.8).comment("swipe right")
    swipes.stroke(three_fingers(0.38, 0.5), travel=(0.3, -0.01), duration=0.22)
    swipes.write(os.path.join(folder, "three-finger-swipes.jsonl"))

    tap = Session("""
A four-finger tap with the default configuration: a shell command opens Mission Control.
""", seed=4)
    tap.wait(1.0).stroke(four_fingers(0.5, 0.5), duration=0.01, hold=0.09)
    tap.write(os.path.join(folder, "four-finger-tap.jsonl"))

    region = Session("""
One-finger taps: in the top-left corner, which region-tap.config.json assigns (cmd+t), then
in the middle of the trackpad, which nothing is assigned to.
Replay with: --config examples/region-tap.config.json
""", seed=1)
    region.wait(1.0).comment("top-left corner")
    region.stroke([(0.12, 0.88)], duration=0.01, hold=0.08)
    region.wait(0.6).comment("middle")
    region.stroke([(0.5, 0.5)], duration=0.01, hold=0.08)
    region.write(os.path.join(folder, "region-tap.jsonl"))
    write_config(os.path.join(folder, "region-tap.config.json"), {"1-region-tap-top-left": {"keys": "cmd+t"}})

    snap = Session("""
An editor opens a window; a three-finger swipe to the left, which window-snap.config.json
assigns to the window manager's hot key ctrl+opt+left, snaps it to the left half of the screen;
then the user presses ctrl+opt+return, which maximizes it.
Replay with: --config examples/window-snap.config.json
""", seed=5)
    snap.wait(0.5).window("com.example.Editor", "Draft", [200, 150, 700, 500])
    snap.wait(0.5).comment("swipe left")
    snap.stroke(three_fingers(0.62, 0.48), travel=(-0.3, 0.01), duration=0.22)
    snap.wait(0.8).key("ctrl+opt+return")
    snap.write(os.path.join(folder, "window-snap.jsonl"))
    write_config(os.path.join(folder, "window-snap.config.json"),
                 {"3-swipe-left": {"preset": "globalHotkey", "keys": "ctrl+opt+left"}})

    tiling = Session("""
Auto-tiling is on from a user's earlier settings. Three applications open one window each, a
moment apart; the window manager tiles the main display at its next refresh: the first window
is the main one on the left, the later ones stack on the right, top to bottom.
""", seed=6)
    tiling.defaults({"lentoraAutoTile": True})
    tiling.wait(0.7).window("com.example.Editor", "Draft", [200, 150, 700, 500])
    tiling.wait(0.5).window("com.example.Browser", "News", [300, 200, 800, 600])
    tiling.wait(0.5).window("com.example.Terminal", "Shell", [100, 300, 600, 400])
    tiling.write(os.path.join(folder, "auto-tiling.jsonl"))


    drag = Session("""
An editor opens a window; the user drags it by its title bar to the left edge of the screen,
where the preview shows the left half of the screen, and lets go there: 0.06 s later the window
snaps to the left half of the visible frame, without a gap.
""", seed=6)
    drag.wait(0.5).window("com.example.Editor", "Draft", [200, 150, 700, 500])
    drag.wait(0.5).comment("press on the title bar")
    drag.mouse("down", [500, 160])
    drag.comment("drag to the left edge of the screen, at mid height")
    drag.drag_pointer([500, 160], [3, 450], duration=0.4)
    drag.wait(0.25).comment("let go there")
    drag.mouse("up", [3, 450])
    drag.write(os.path.join(folder, "window-drag-snap.jsonl"))


def corpus(folder):
    # Every recording runs with this configuration: plain shortcuts, one per gesture, so that the
    # expected lines show which gesture ran.
    shortcuts = {
        "3-swipe-left": {"keys": "cmd+["},
        "3-swipe-right": {"keys": "cmd+]"},
        "3-tap": {"keys": "cmd+3"},
        "4-tap": {"keys": "cmd+4"},
        "4-swipe-up": {"keys": "cmd+up"},
        "4-pinch-in": {"keys": "cmd+-"},
        "4-spread": {"keys": "cmd+="},
        "1-hold": {"keys": "cmd+h"},
    }

    write_config(os.path.join(folder, "corpus.config.json"), shortcuts)

    def save(name, session):
        session.write(os.path.join(folder, name + ".jsonl"))

    session = Session("""
A three-finger swipe to the left with a shaky hand and a trackpad that does not tick evenly:
each position is off by up to 0.006 and frames come up to 3 ms early or late.
""", seed=11, timing_jitter=0.003)
    session.wait(1.0).stroke(three_fingers(0.62, 0.48), travel=(-0.3, 0.02), duration=0.25, tremor=0.006)
    save("swipe-jitter", session)

    session = Session("""
A three-finger swipe to the right on an external trackpad (device 2), with its contact sizes
wobbling by up to a fifth from frame to frame.
""", seed=12)
    session.wait(1.0).stroke(three_fingers(0.38, 0.5), travel=(0.3, -0.01), duration=0.22, size_wobble=0.2,
                             device=2)
    save("swipe-external", session)

    session = Session("""
A four-finger tap whose contacts differ a lot in size (0.5 to 1.9, all below a palm) and change
from frame to frame.
""", seed=13)
    session.wait(1.0).stroke(four_fingers(0.5, 0.45), duration=0.01, hold=0.09, sizes=(0.5, 1.9), size_wobble=0.1)
    save("tap-sizes-vary", session)

    session = Session("""
A four-finger swipe up while pressing harder: the contacts grow to 1.7 times their size on the way.
""", seed=14)
    session.wait(1.0).stroke(four_fingers(0.5, 0.3), travel=(0.0, 0.35), duration=0.25, size_drift=1.7)
    save("swipe-sizes-grow", session)

    session = Session("""
A three-finger swipe with the palm resting on the trackpad (a contact of size 2.6) does nothing;
the same swipe after the palm has lifted goes back.
""", seed=15)
    session.wait(1.0).comment("with the palm")
    session.stroke(three_fingers(0.62, 0.55), travel=(-0.3, 0.0), duration=0.22, extra=[(0.5, 0.12, 2.6)])
    session.wait(0.6).comment("without")
    session.stroke(three_fingers(0.62, 0.55), travel=(-0.3, 0.0), duration=0.22)
    save("palm-blocks-swipe", session)

    session = Session("""
Three fingers resting for half a second with a strong tremor (up to 0.008), frames up to 2 ms off:
too long for a tap and too little travel for a swipe, so nothing happens.
""", seed=16, timing_jitter=0.002)
    session.wait(1.0).stroke(three_fingers(0.5, 0.5), duration=0.01, hold=0.5, tremor=0.008)
    save("rest-with-tremor", session)

    session = Session("""
One finger held still for 1.2 s with a slight tremor and a contact that grows as it presses.
""", seed=17)
    session.wait(1.0).stroke([(0.45, 0.6)], duration=0.01, hold=1.2, tremor=0.004, size_drift=1.4)
    save("hold-tremor", session)

    session = Session("""
A four-finger pinch on the built-in trackpad, then a four-finger spread on an external one
(device 3), with tremor and frames up to 2 ms off.
""", seed=18, timing_jitter=0.002)
    square = four_fingers(0.5, 0.5)
    session.wait(1.0).comment("pinch on the built-in trackpad")
    session.stroke(square, duration=0.25, scale=0.45, tremor=0.003)
    session.wait(0.8).comment("spread on the external trackpad")
    session.stroke(four_fingers(0.5, 0.5), duration=0.25, scale=1.8, tremor=0.003, device=3)
    save("pinch-two-trackpads", session)

    session = Session("""
Both trackpads touched at once: three fingers swipe left on the built-in one while two fingers
swipe right on an external one (device 2). The fingers of the two do not add up: only the
built-in trackpad's three-finger swipe counts.
""", seed=19)
    session.wait(1.0)
    session.play((session.track(three_fingers(0.62, 0.5), travel=(-0.3, 0.0), duration=0.22), 1),
                 (session.track([(0.35, 0.5), (0.47, 0.52)], travel=(0.3, 0.0), duration=0.22), 2))
    save("two-trackpads-at-once", session)


def main():
    here = os.path.dirname(__file__)
    examples_folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "examples")
    corpus_folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "tests", "data")
    for folder in (examples_folder, corpus_folder):
        os.makedirs(folder, exist_ok=True)
    examples(examples_folder)
    corpus(corpus_folder)


if __name__ == "__main__":
    main()
