#!/usr/bin/env python3
"""Writes the project's small sound clips into assets/sounds/ (and the props'
hit sounds into assets/HitClips/, the folder loose props load them from).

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


def step_on(material):
    """A footstep on one material: the thud of the sole plus the material's own ring or rustle."""
    def make(rng):
        n = int(RATE * (0.3 if material == "metal" else 0.18))
        thud = lowpass(noise(rng, n), 0.12)
        hiss = noise(rng, n)
        out = []
        for i in range(n):
            t = i / RATE
            v = 1.8 * thud[i] * math.exp(-t / 0.025)
            if material == "concrete":
                v += 0.35 * hiss[i] * math.exp(-t / 0.01)
            elif material == "wood":
                v += 0.5 * math.sin(2 * math.pi * 310 * t) * math.exp(-t / 0.05)
            elif material == "metal":
                v += 0.3 * (math.sin(2 * math.pi * 870 * t) + 0.6 * math.sin(2 * math.pi * 1420 * t)) * math.exp(-t / 0.09)
            elif material == "grass":
                v = 0.6 * thud[i] * math.exp(-t / 0.04) + 0.3 * hiss[i] * math.sin(math.pi * min(1.0, t / 0.18))
            out.append(v)
        return out
    return make


def voice(start, end, length, loud):
    """A wordless voice line: a buzz through two formants, its pitch gliding."""
    def make(rng):
        n = int(RATE * length)
        out, phase = [], 0.0
        for i in range(n):
            t = i / RATE
            f = start + (end - start) * t / length
            phase += f / RATE
            saw = 2 * (phase % 1.0) - 1
            env = min(1.0, t / 0.03) * min(1.0, (length - t) / 0.08)
            out.append(saw * env * loud)
        body = lowpass(out, 0.25)
        return [b + 0.15 * rng.uniform(-1, 1) * abs(b) for b in body]
    return make


def click(_rng):
    n = int(RATE * 0.04)
    return [0.6 * math.sin(2 * math.pi * 2000 * i / RATE) * math.exp(-i / (RATE * 0.006)) for i in range(n)]


def reload(rng):
    # Magazine out (a slide and a clack), magazine in, then the bolt.
    n = int(RATE * 1.0)
    out = [0.0] * n
    for start, length, pitch, level in ((0.05, 0.12, 900, 0.5), (0.45, 0.05, 1500, 0.8), (0.75, 0.06, 1100, 0.9)):
        body = lowpass(noise(rng, int(RATE * length)), 0.35)
        s0 = int(RATE * start)
        for i, b in enumerate(body):
            t = i / RATE
            if s0 + i < n:
                out[s0 + i] += level * (b + 0.4 * math.sin(2 * math.pi * pitch * t)) * math.exp(-t / (length / 3))
    return out


def dry_fire(_rng):
    n = int(RATE * 0.08)
    return [0.7 * math.sin(2 * math.pi * 3200 * i / RATE) * math.exp(-i / (RATE * 0.004)) +
            0.4 * math.sin(2 * math.pi * 800 * i / RATE) * math.exp(-i / (RATE * 0.012)) for i in range(n)]


def impact(tone, decay, grit):
    def make(rng):
        n = int(RATE * 0.3)
        body = lowpass(noise(rng, n), grit)
        return [(1.4 * body[i] + 0.5 * math.sin(2 * math.pi * tone * i / RATE)) * math.exp(-i / (RATE * decay))
                for i in range(n)]
    return make


def shell_drop(_rng):
    n = int(RATE * 0.25)
    out = []
    for i in range(n):
        t = i / RATE
        bounce = math.exp(-t / 0.02) + 0.5 * math.exp(-max(0.0, t - 0.09) / 0.015) * (t > 0.09)
        out.append(0.35 * bounce * math.sin(2 * math.pi * 4200 * t))
    return out


def whoosh(length, low, high, level):
    """Air pushed aside: noise swept through a resonance from `low` to `high` Hz."""
    def make(rng):
        n = int(RATE * length)
        raw = noise(rng, n)
        out, y, phase = [], 0.0, 0.0
        for i in range(n):
            t = i / RATE
            f = low + (high - low) * t / length
            phase += f / RATE
            y += (raw[i] - y) * 0.08
            env = math.sin(math.pi * t / length)
            out.append(level * env * (y * 2.5 + 0.25 * math.sin(2 * math.pi * phase)))
        return out
    return make


def rocket_launch(rng):
    n = int(RATE * 0.9)
    blast = lowpass(noise(rng, n), 0.3)
    roar = lowpass(noise(rng, n), 0.08)
    return [0.9 * blast[i] * math.exp(-i / (RATE * 0.05)) + 2.0 * roar[i] * math.exp(-i / (RATE * 0.35))
            for i in range(n)]


def thump(rng):
    n = int(RATE * 0.35)
    body = lowpass(noise(rng, n), 0.06)
    return [(2.6 * body[i] + 0.6 * math.sin(2 * math.pi * 90 * i / RATE)) * math.exp(-i / (RATE * 0.06))
            for i in range(n)]


def flame(rng):
    # A steady roar that loops: the end runs into the start.
    n = int(RATE * 1.0)
    roar = lowpass(noise(rng, n), 0.12)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(1.6 * roar[i] * (0.8 + 0.2 * math.sin(2 * math.pi * 7 * t)))
    fade = int(RATE * 0.05)
    for i in range(fade):
        out[i] *= i / fade
        out[n - 1 - i] *= i / fade
    return out


def pickup(_rng):
    n = int(RATE * 0.18)
    out = []
    for i in range(n):
        t = i / RATE
        f = 660 if t < 0.07 else 990
        out.append(0.45 * math.sin(2 * math.pi * f * t) * math.exp(-(t % 0.07) / 0.05))
    return out


def drop(rng):
    n = int(RATE * 0.3)
    body = lowpass(noise(rng, n), 0.25)
    return [(1.2 * body[i] + 0.3 * math.sin(2 * math.pi * 420 * i / RATE)) * math.exp(-i / (RATE * 0.05))
            for i in range(n)]


def flash_bang(rng):
    n = int(RATE * 0.8)
    crack = noise(rng, n)
    ring = [math.sin(2 * math.pi * 3100 * i / RATE) for i in range(n)]
    return [1.2 * crack[i] * math.exp(-i / (RATE * 0.03)) + 0.25 * ring[i] * math.exp(-i / (RATE * 0.4))
            for i in range(n)]


SOUNDS = [
    ("footstep", footstep), ("shot", shot), ("explosion", explosion), ("click", click),
    ("steps/concrete_1", step_on("concrete")), ("steps/concrete_2", step_on("concrete")),
    ("steps/wood_1", step_on("wood")), ("steps/wood_2", step_on("wood")),
    ("steps/metal_1", step_on("metal")), ("steps/metal_2", step_on("metal")),
    ("steps/grass_1", step_on("grass")), ("steps/grass_2", step_on("grass")),
    # Enemy voice lines: noticed something, lost the player, the fight begins,
    # going to look, giving up.
    ("voices/noticed", voice(140, 210, 0.45, 0.8)), ("voices/lost", voice(190, 120, 0.6, 0.8)),
    ("voices/fight", voice(220, 180, 0.35, 1.2)), ("voices/look", voice(160, 170, 0.5, 0.7)),
    ("voices/give_up", voice(170, 110, 0.8, 0.6)),
    # Weapons: reload, the dry-fire click, impacts on the hard surfaces, a case landing.
    ("weapons/reload", reload), ("weapons/dry_fire", dry_fire), ("weapons/hit_concrete", impact(180, 0.04, 0.5)),
    ("weapons/hit_wood", impact(320, 0.05, 0.2)), ("weapons/hit_metal", impact(2400, 0.12, 0.8)),
    ("weapons/shell_drop", shell_drop),
    # Launchers, grenades, flame and melee; taking and dropping things.
    ("weapons/rocket_launch", rocket_launch), ("weapons/grenade_launch", thump),
    ("weapons/throw", whoosh(0.35, 300, 900, 0.9)), ("weapons/flame", flame),
    ("weapons/swing", whoosh(0.3, 500, 1400, 1.0)), ("weapons/punch", impact(140, 0.03, 0.15)),
    ("weapons/flash_bang", flash_bang), ("weapons/pickup", pickup), ("weapons/drop", drop),
]

# Hit sounds of loose props (folder "HitClips" at the assets root).
PROP_SOUNDS = [("prop_knock", impact(260, 0.06, 0.25)), ("prop_clatter", impact(520, 0.04, 0.4))]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    props_dir = os.path.join(out_dir, "..", "HitClips")
    for folder, sounds in ((out_dir, SOUNDS), (props_dir, PROP_SOUNDS)):
        for name, make in sounds:
            rng = random.Random(name)
            path = os.path.normpath(os.path.join(folder, name + ".wav"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            write(path, make(rng))
            print(path)


if __name__ == "__main__":
    main()
