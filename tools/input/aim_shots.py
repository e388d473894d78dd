"""Re-aims the shots of assets/input/shoot_enemy.json.

The script walks the Soldier into view of the east patrol (seen.json), then
turns the camera onto one standing rifleman and shoots its left shin, its
chest and its head. When the demo changes and the shots drift off, this runs
the built program, measures each shot's aiming error from the trace (camera
against the bone) and corrects the mouse turns one shot after the other.

    python3 tools/input/aim_shots.py [--fennick build/app/fennick] [--target X Z]
"""

import argparse
import json
import math
import os
import subprocess
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SHOTS = [(1000, "shin.L", 0.0), (1100, "chest", 0.05), (1200, "head", 0.1)]  # frame, bone, height above it
WATCH = "Camera.@position,Camera.@rotation,BodyPartCollider.@position"
TURN_FRAMES = 10  # a turn is held this long; 0.01 per degree over it
SETTLE = 60       # frames from the turn to the shot


def run(fennick, events, frames, work):
    script, trace = os.path.join(work, "aim.json"), os.path.join(work, "aim.jsonl")
    with open(script, "w") as f:
        json.dump({"events": events}, f)
    subprocess.run([fennick, "run", "levels/demo.json", "--frames", str(frames), "--assets",
                    os.path.join(ROOT, "assets"), "--settings", os.path.join(work, "settings"), "--input", script,
                    "--trace", trace, "--watch", WATCH], check=True, capture_output=True)
    with open(trace) as f:
        return [json.loads(line) for line in f]


def error(line, bone, lift, target):
    """Yaw and pitch from the player's camera to the bone, against the camera's own."""
    w = line["watch"]
    cam, rot = w["Camera.@position"][1]["value"], w["Camera.@rotation"][1]["value"]
    bones = [b["value"] for b in w["BodyPartCollider.@position"] if b["object"] == bone]
    t = list(min(bones, key=lambda b: (b[0] - target[0]) ** 2 + (b[2] - target[1]) ** 2))
    t[1] += lift
    d = [t[i] - cam[i] for i in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = -math.degrees(math.atan2(d[1], math.hypot(d[0], d[2])))
    camera_pitch = rot[0] if rot[0] < 180 else rot[0] - 360
    return (yaw - rot[1] + 180) % 360 - 180, pitch - camera_pitch


def events(base, turns):
    out = list(base)
    for (frame, _, _), (yaw, pitch) in zip(SHOTS, turns):
        out += [{"frame": frame, "axes": {"Mouse X": round(yaw / 100, 4), "Mouse Y": round(-pitch / 100, 4)}},
                {"frame": frame + TURN_FRAMES, "axes": {"Mouse X": 0, "Mouse Y": 0}},
                {"frame": frame + SETTLE, "down": ["Mouse0"]}, {"frame": frame + SETTLE + 1, "up": ["Mouse0"]}]
    return sorted(out, key=lambda e: e["frame"])


def main():
    args = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    args.add_argument("--fennick", default=os.path.join(ROOT, "build", "app", "fennick"))
    args.add_argument("--target", nargs=2, type=float, default=(21.7, 18.3), help="the rifleman's place (x z)")
    a = args.parse_args()
    with open(os.path.join(ROOT, "assets", "input", "seen.json")) as f:
        base = json.load(f)["events"]
    turns = [[0.0, 0.0] for _ in SHOTS]
    with tempfile.TemporaryDirectory() as work:
        for i, (frame, bone, lift) in enumerate(SHOTS):
            for _ in range(10):
                dy, dp = error(run(a.fennick, events(base, turns), frame + SETTLE + 2, work)[frame + SETTLE - 2],
                               bone, lift, a.target)
                if abs(dy) < 0.2 and abs(dp) < 0.15:
                    break
                # Pitch turns the orbiting camera less than they say: later shots correct harder.
                turns[i][0] += dy * 1.15
                turns[i][1] += dp * (4 if i else 1.15)
    lines = ",\n".join("  " + json.dumps(e) for e in events(base, turns))
    with open(os.path.join(ROOT, "assets", "input", "shoot_enemy.json"), "w") as f:
        f.write('{"events": [\n' + lines + "\n]}\n")


if __name__ == "__main__":
    main()
