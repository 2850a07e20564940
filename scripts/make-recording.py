#!/usr/bin/env python3
"""Writes the example recordings of examples/ for corvane-replay.

Each recording is JSON Lines: contact frames at 100 Hz as a trackpad reports them (fingers that
settle as they land, a little tremor, contact sizes that grow and shrink, fingers that leave one
after another), with "frontmost" lines where an application comes to the front. The frames are
made from a fixed seed, so running this again writes the same files.

    scripts/make-recording.py [OUTPUT_FOLDER]   (default: examples/)
"""

import json
import math
import os
import random
import sys

RATE = 100.0  # frames per second


class Session:
    def __init__(self, title, seed):
        self.lines = ["# " + line for line in title.strip().splitlines()]
        self.random = random.Random(seed)
        self.t = 0.0

    def wait(self, seconds):
        self.t += seconds
        return self

    def comment(self, text):
        self.lines.append("# " + text)
        return self

    def frontmost(self, bundle_identifier):
        self.lines.append(json.dumps({"t": round(self.t, 4), "frontmost": bundle_identifier}))
        return self

    def frame(self, contacts, device=1):
        line = {"t": round(self.t, 4), "touches": [[round(x, 4), round(y, 4), round(s, 3)] for x, y, s in contacts]}
        if device != 1:
            line["device"] = device
        self.lines.append(json.dumps(line))
        self.t += 1.0 / RATE

    def stroke(self, fingers, travel=(0.0, 0.0), duration=0.1, hold=0.0, device=1):
        """Puts the fingers down, moves them together by `travel` over `duration` seconds with an
        ease-in-out, keeps them still for `hold` seconds, and lifts them one after another."""
        frames = max(1, round(duration * RATE))
        resting = max(0, round(hold * RATE))
        sizes = [self.random.uniform(0.95, 1.25) for _ in fingers]
        tremor = 0.0015

        def contacts(progress, growth, present):
            eased = (1 - math.cos(math.pi * progress)) / 2
            out = []
            for index, (x, y) in enumerate(fingers):
                if index not in present:
                    continue
                out.append((
                    x + travel[0] * eased + self.random.uniform(-tremor, tremor),
                    y + travel[1] * eased + self.random.uniform(-tremor, tremor),
                    sizes[index] * growth,
                ))
            return out

        everyone = set(range(len(fingers)))
        # Contacts grow over the first frames as the fingertips flatten.
        for growth in (0.55, 0.8, 0.95):
            self.frame(contacts(0.0, growth, everyone), device)
        for step in range(1, frames + 1):
            self.frame(contacts(step / frames, 1.0, everyone), device)
        for _ in range(resting):
            self.frame(contacts(1.0, 1.0, everyone), device)
        # The fingers leave over two frames, the last ones shrinking first.
        if len(fingers) > 1:
            staying = set(range(len(fingers) // 2))
            self.frame(contacts(1.0, 0.7, staying), device)
        self.frame([], device)
        return self

    def write(self, path):
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(self.lines) + "\n")


def three_fingers(cx, cy):
    # Index, middle and ring finger: the middle one a little further up.
    return [(cx - 0.11, cy - 0.02), (cx, cy + 0.03), (cx + 0.11, cy)]


def four_fingers(cx, cy):
    return [(cx - 0.17, cy - 0.05), (cx - 0.06, cy + 0.02), (cx + 0.05, cy + 0.03), (cx + 0.15, cy - 0.01)]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "examples")
    os.makedirs(folder, exist_ok=True)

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
    with open(os.path.join(folder, "region-tap.config.json"), "w", encoding="utf-8") as out:
        out.write(json.dumps({"1-region-tap-top-left": {"keys": "cmd+t"}}, indent=2) + "\n")


if __name__ == "__main__":
    main()
