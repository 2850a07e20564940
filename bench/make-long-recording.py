#!/usr/bin/env python3
"""Writes a five-minute recording for corvane-replay, for measuring what a long session costs.

About 210 gestures over 300 s, one every 1.4 s on average, between which two fingers rest or
scroll: three-finger swipes left and right and four-finger taps (the default configuration's
assignments), three-finger taps and four-finger swipes that nothing is assigned to, and now and
then another application in front. Made from a fixed seed with the sessions of
scripts/make-recording.py, so running it again writes the same file. It is about 2 MB and not
kept in the repository.

    bench/make-long-recording.py [OUTPUT]   (default: build/long-session.jsonl)
"""

import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("make_recording", os.path.join(HERE, "..", "scripts",
                                                                             "make-recording.py"))
make_recording = importlib.util.module_from_spec(spec)
spec.loader.exec_module(make_recording)

Session = make_recording.Session
three_fingers = make_recording.three_fingers
four_fingers = make_recording.four_fingers

LENGTH = 300.0


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "long-session.jsonl")
    session = Session("""
Five minutes of use with the default configuration: swipes, taps, resting and scrolling fingers,
and applications coming to the front.
""", seed=26)
    pick = session.random
    applications = ["com.example.Editor", "com.example.Browser", "com.example.Mail"]
    count = 0
    while session.t < LENGTH - 3:
        session.wait(pick.uniform(0.15, 0.45))
        kind = pick.random()
        if kind < 0.3:
            session.stroke(three_fingers(0.62, 0.48), travel=(-0.3, 0.01), duration=0.22)
        elif kind < 0.6:
            session.stroke(three_fingers(0.38, 0.5), travel=(0.3, -0.01), duration=0.22)
        elif kind < 0.7:
            session.stroke(four_fingers(0.5, 0.5), duration=0.01, hold=0.09)
        elif kind < 0.85:
            session.stroke(three_fingers(0.5, 0.5), duration=0.01, hold=0.06)
        else:
            session.stroke(four_fingers(0.5, 0.3), travel=(0.0, 0.35), duration=0.25)
        count += 1
        session.wait(pick.uniform(0.1, 0.3))
        # Two fingers resting, or scrolling slowly, as between gestures.
        session.stroke([(0.45, 0.5), (0.57, 0.52)], travel=(0.0, pick.uniform(-0.1, 0.1)),
                       duration=pick.uniform(0.2, 0.6), hold=pick.uniform(0.1, 0.7))
        if count % 25 == 0:
            session.wait(0.1).frontmost(applications[(count // 25) % len(applications)])
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    session.write(output)
    print(f"{output}: {count} gestures over {session.t:.1f} s")


if __name__ == "__main__":
    main()
