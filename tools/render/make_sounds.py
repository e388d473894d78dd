#!/usr/bin/env python3
"""Writes the project's small sound clips into assets/sounds/.

The clips are synthesised (seeded noise and sine sweeps), so running this
again gives byte-identical files: 16-bit mono PCM WAV at 22050 Hz.

    python3 tools/render/make_sounds.py [output_dir]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def lowpass(samples, amount):
    out, y = [], 0.0
    for s in samples:
        y += (s - y) * amount
        out.append(y)
    return out


def noise(rng, n):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def footstep(rng):
    n = int(RATE * 0.16)
    body = lowpass(noise(rng, n), 0.18)
    return [body[i] * 2.2 * math.exp(-i / (RATE * 0.03)) for i in range(n)]


def shot(rng):
    n = int(RATE * 0.4)
    crack = noise(rng, n)
    thump = lowpass(noise(rng, n), 0.05)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(0.9 * crack[i] * math.exp(-t / 0.025) + 2.5 * thump[i] * math.exp(-t / 0.12))
    return out


def explosion(rng):
    n = int(RATE * 1.3)
    rumble = lowpass(lowpass(noise(rng, n), 0.04), 0.3)
    out = []
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.01)
        out.append(6.0 * rumble[i] * attack * math.exp(-t / 0.4))
    return out


def click(_rng):
    n = int(RATE * 0.04)
    return [0.6 * math.sin(2 * math.pi * 2000 * i / RATE) * math.exp(-i / (RATE * 0.006)) for i in range(n)]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in (("footstep", footstep), ("shot", shot), ("explosion", explosion), ("click", click)):
        rng = random.Random(name)
        write(os.path.join(out_dir, name + ".wav"), make(rng))
        print(os.path.join(out_dir, name + ".wav"))


if __name__ == "__main__":
    main()
