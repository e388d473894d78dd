#!/usr/bin/env python3
"""Generates the demo humanoid: skeleton, clips and character controller.

Writes assets/animation/humanoid.skeleton.json, assets/animation/clips/*.json
and assets/animation/humanoid.controller.json. The clips are procedural
(sine-driven gaits and key poses); run again after changing this script:

    python3 tools/animation/generate_humanoid.py
"""

import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "animation")
CLIPS = os.path.join(OUT, "clips")
WEAPON_CLIPS = os.path.join(CLIPS, "weapons")
WEAPON_ASSETS = os.path.join(OUT, "weapons")

# ---- Skeleton ----------------------------------------------------------------
# T-pose facing +z, y up, x right (the character's left side is -x). The head
# joint sits about 1.7 above the ground; the soles at 0.
BONES = [
    # name, parent, local position
    ("pelvis", None, (0, 1.02, 0)),
    ("spine", "pelvis", (0, 0.10, 0)),
    ("chest", "spine", (0, 0.13, 0)),
    ("upper_chest", "chest", (0, 0.13, 0)),
    ("neck", "upper_chest", (0, 0.17, 0)),
    ("head", "neck", (0, 0.12, 0)),
    ("eye.L", "head", (-0.032, 0.07, 0.085)),
    ("eye.R", "head", (0.032, 0.07, 0.085)),
    ("jaw", "head", (0, -0.01, 0.05)),
    ("shoulder.L", "upper_chest", (-0.05, 0.12, 0)),
    ("upper_arm.L", "shoulder.L", (-0.13, 0, 0)),
    ("forearm.L", "upper_arm.L", (-0.28, 0, 0)),
    ("hand.L", "forearm.L", (-0.25, 0, 0)),
    ("shoulder.R", "upper_chest", (0.05, 0.12, 0)),
    ("upper_arm.R", "shoulder.R", (0.13, 0, 0)),
    ("forearm.R", "upper_arm.R", (0.28, 0, 0)),
    ("hand.R", "forearm.R", (0.25, 0, 0)),
    ("thigh.L", "pelvis", (-0.09, -0.06, 0)),
    ("shin.L", "thigh.L", (0, -0.45, 0)),
    ("foot.L", "shin.L", (0, -0.43, 0)),
    ("toes.L", "foot.L", (0, -0.07, 0.14)),
    ("thigh.R", "pelvis", (0.09, -0.06, 0)),
    ("shin.R", "thigh.R", (0, -0.45, 0)),
    ("foot.R", "shin.R", (0, -0.43, 0)),
    ("toes.R", "foot.R", (0, -0.07, 0.14)),
]

# Three bones per finger, on each hand (the hand bone is the wrist): the
# fingers point along the arm (+x on the right, -x on the left), the palm faces
# down (-y) and the thumb forward (+z). Local positions of the right hand's
# bones; the left hand mirrors them in x.
FINGERS = [
    # finger, humanoid name, proximal at, phalanx lengths
    ("thumb", "Thumb", (0.025, -0.012, 0.025), (0.035, 0.03, 0.025)),
    ("index", "Index", (0.085, 0.0, 0.028), (0.04, 0.025, 0.02)),
    ("middle", "Middle", (0.09, 0.0, 0.009), (0.043, 0.028, 0.022)),
    ("ring", "Ring", (0.085, 0.0, -0.01), (0.04, 0.026, 0.02)),
    ("little", "Little", (0.076, -0.003, -0.027), (0.03, 0.02, 0.017)),
]
PHALANGES = ["Proximal", "Intermediate", "Distal"]
# The thumb points forward and out; its bones follow that direction.
THUMB_DIRECTION = (0.55, 0.0, 0.835)
# The rest pose: fingers slightly curled toward the palm (degrees per bone),
# so open hands look relaxed; weapons close them further in the hand pass.
FINGER_REST_CURL = (12, 16, 10)
THUMB_REST_CURL = (10, 8, 6)


def finger_bones():
    bones, humanoid, rest = [], {}, {}
    for side, mirror in (("R", 1), ("L", -1)):
        human_side = "Right" if side == "R" else "Left"
        for finger, human, base, lengths in FINGERS:
            parent = "hand." + side
            for i, phalanx in enumerate(PHALANGES):
                name = f"{finger}{i + 1}.{side}"
                if i == 0:
                    pos = (mirror * base[0], base[1], base[2])
                else:
                    step = lengths[i - 1]
                    d = THUMB_DIRECTION if finger == "thumb" else (1.0, 0.0, 0.0)
                    pos = (mirror * d[0] * step, d[1] * step, d[2] * step)
                bones.append((name, parent, tuple(round(v, 4) for v in pos)))
                humanoid[f"{human_side}{human}{phalanx}"] = name
                # Curl toward the palm: fingers about z (sign by side), the thumb about x.
                if finger == "thumb":
                    rest[name] = [THUMB_REST_CURL[i], 0.0, 0.0]
                else:
                    rest[name] = [0.0, 0.0, -mirror * FINGER_REST_CURL[i]]
                parent = name
    return bones, humanoid, rest


FINGER_BONES, FINGER_HUMANOID, FINGER_REST = finger_bones()
BONES += FINGER_BONES

HUMANOID = {
    "Hips": "pelvis", "Spine": "spine", "Chest": "chest", "UpperChest": "upper_chest",
    "Neck": "neck", "Head": "head", "LeftEye": "eye.L", "RightEye": "eye.R", "Jaw": "jaw",
    "LeftShoulder": "shoulder.L", "LeftUpperArm": "upper_arm.L", "LeftLowerArm": "forearm.L", "LeftHand": "hand.L",
    "RightShoulder": "shoulder.R", "RightUpperArm": "upper_arm.R", "RightLowerArm": "forearm.R", "RightHand": "hand.R",
    "LeftUpperLeg": "thigh.L", "LeftLowerLeg": "shin.L", "LeftFoot": "foot.L", "LeftToes": "toes.L",
    "RightUpperLeg": "thigh.R", "RightLowerLeg": "shin.R", "RightFoot": "foot.R", "RightToes": "toes.R",
    **FINGER_HUMANOID,
}

HIPS_HEIGHT = BONES[0][2][1]


def r(v, digits=3):
    return round(v + 0.0, digits)


# ---- Poses ---------------------------------------------------------------------
# A pose maps bone -> Euler degrees [pitch x, yaw y, roll z] (q = yaw*pitch*roll),
# plus "pelvis_pos" for the hips offset. Conventions on this rig:
#   thigh pitch < 0 swings the leg forward; shin pitch > 0 bends the knee;
#   arm roll +a (left) / -a (right) lowers the arms from the T-pose;
#   arm pitch < 0 swings the lowered arm forward; forearm yaw +a (left) /
#   -a (right) bends the elbow forward; spine pitch > 0 leans forward.

def base_pose():
    return {name: [0.0, 0.0, 0.0] for name, _, _ in BONES}


def arms_down(p, drop=72.0, elbow=12.0):
    p["upper_arm.L"][2] += drop
    p["upper_arm.R"][2] -= drop
    p["forearm.L"][1] += elbow
    p["forearm.R"][1] -= elbow


def crouch(p, amount=1.0):
    """Knees bent, hips lowered about 0.3, torso leaning forward."""
    for side in "LR":
        p["thigh." + side][0] += -58 * amount
        p["shin." + side][0] += 100 * amount
        p["foot." + side][0] += -42 * amount
    p["spine"][0] += 18 * amount
    p["chest"][0] += 6 * amount
    p["neck"][0] += -16 * amount
    return -0.31 * amount


def gait(t, swing, knee, arm, bob, lean, direction="forward", crouched=0.0, twist=5.0):
    """One gait sample at cycle phase t in [0, 1)."""
    p = base_pose()
    arms_down(p, elbow=12 + 0.3 * arm)
    drop = crouch(p, crouched) if crouched else 0.0
    ph = 2 * math.pi * t
    s = math.sin(ph)
    c = math.cos(ph)
    if direction in ("forward", "backward"):
        sign = 1 if direction == "forward" else -1
        # Left leg forward at t = 0.25, right at 0.75.
        p["thigh.L"][0] += -swing * s
        p["thigh.R"][0] += swing * s
        # Knees flex while their leg swings through (moving forward).
        p["shin.L"][0] += 4 + knee * max(0.0, sign * c) ** 1.5
        p["shin.R"][0] += 4 + knee * max(0.0, -sign * c) ** 1.5
        p["foot.L"][0] += 0.35 * swing * s - 0.25 * knee * max(0.0, sign * c)
        p["foot.R"][0] += -0.35 * swing * s - 0.25 * knee * max(0.0, -sign * c)
        p["upper_arm.L"][0] += arm * s
        p["upper_arm.R"][0] += -arm * s
        p["pelvis"][1] += twist * s * sign
        p["chest"][1] += -0.6 * twist * s * sign
        p["spine"][0] += lean * sign
    else:
        sign = 1 if direction == "right" else -1
        # Side steps: legs open and close about the forward axis.
        p["thigh.L"][2] += -swing * max(0.0, -sign * s) + 2
        p["thigh.R"][2] += swing * max(0.0, sign * s) - 2
        p["shin.L"][0] += 6 + knee * max(0.0, c) ** 1.5
        p["shin.R"][0] += 6 + knee * max(0.0, -c) ** 1.5
        p["thigh.L"][0] += -0.5 * knee * max(0.0, c) ** 1.5
        p["thigh.R"][0] += -0.5 * knee * max(0.0, -c) ** 1.5
        p["pelvis"][2] += -3 * s
        p["upper_arm.L"][0] += -0.3 * arm * s
        p["upper_arm.R"][0] += 0.3 * arm * s
        p["spine"][2] += -3 * sign
        p["spine"][0] += 0.5 * lean
    p["pelvis_pos"] = [0.0, drop + bob * math.cos(2 * ph) - bob, 0.0]
    return p


def sample_track(fn, length, keys):
    times = [r(length * i / keys, 4) for i in range(keys + 1)]
    return times, [fn(i / keys) for i in range(keys + 1)]


def clip_from_poses(name, length, loop, fn, keys, root_motion=None, events=None, curves=None):
    times, poses = sample_track(fn, length, keys)
    if loop:
        poses[-1] = poses[0]  # seamless wrap
    tracks = []
    for bone, _, _ in BONES:
        rots = [[r(v, 2) for v in p[bone]] for p in poses]
        if all(rot == [0.0, 0.0, 0.0] for rot in rots):
            continue
        track = {"bone": bone, "times": times, "rotations": rots}
        if bone == "pelvis":
            track["positions"] = [[0, r(HIPS_HEIGHT + p["pelvis_pos"][1]), 0] for p in poses]
        tracks.append(track)
    if not any(t["bone"] == "pelvis" for t in tracks):
        tracks.insert(0, {"bone": "pelvis", "times": times,
                          "positions": [[0, r(HIPS_HEIGHT + p["pelvis_pos"][1]), 0] for p in poses]})
    clip = {"name": name, "length": length, "loop": loop}
    if root_motion:
        clip["rootMotion"] = root_motion
    if events:
        clip["events"] = events
    if curves:
        clip["curves"] = curves
    clip["tracks"] = tracks
    return clip


def foot_curves(length, keys, left_strike, right_strike):
    """Foot rotation weights: 1 while the foot is planted (half a cycle after its strike)."""
    def planted(t, strike):
        d = (t - strike) % 1.0
        return 1.0 if d < 0.5 else 0.0
    times = [r(length * i / keys, 4) for i in range(keys + 1)]
    return [
        {"name": "LeftFoot", "times": times, "values": [planted(i / keys, left_strike) for i in range(keys + 1)]},
        {"name": "RightFoot", "times": times, "values": [planted(i / keys, right_strike) for i in range(keys + 1)]},
    ]


def planted_curves(length):
    """Both feet planted throughout (standing clips): full foot rotation weight."""
    return [{"name": n, "times": [0, length], "values": [1.0, 1.0]} for n in ("LeftFoot", "RightFoot")]


def steps(length, first, volume):
    return [{"time": r(length * first), "function": "PlayStepSound", "float": volume},
            {"time": r(length * ((first + 0.5) % 1.0)), "function": "PlayStepSound", "float": volume}]


def blend(a, b, f):
    out = {}
    for k in a:
        out[k] = [x + (y - x) * f for x, y in zip(a[k], b[k])]
    return out


def smooth(f):
    f = max(0.0, min(1.0, f))
    return f * f * (3 - 2 * f)


def idle_pose(t, crouched=0.0):
    p = base_pose()
    arms_down(p)
    drop = crouch(p, crouched) if crouched else 0.0
    breath = math.sin(2 * math.pi * t)
    p["chest"][0] += 1.2 * breath
    p["upper_chest"][0] += 0.8 * breath
    p["upper_arm.L"][2] += -1.5 * breath
    p["upper_arm.R"][2] += 1.5 * breath
    p["head"][1] += 3 * math.sin(2 * math.pi * t + 1.0)
    p["thigh.L"][2] += 2
    p["thigh.R"][2] += -2
    p["pelvis_pos"] = [0.0, drop - 0.008 - 0.006 * breath, 0.0]
    return p


def hold(t, raise_arms, sway=0.0, recoil=0.0, crouched=0.0):
    """Arms raised to hold a weapon in front of the chest (`raise_arms` 0..1)."""
    p = idle_pose(t, crouched)
    p["upper_arm.R"][2] += 55 * raise_arms
    p["upper_arm.R"][0] += -55 * raise_arms + 6 * recoil
    p["forearm.R"][1] += -60 * raise_arms
    p["upper_arm.L"][2] += -45 * raise_arms
    p["upper_arm.L"][0] += -70 * raise_arms + 6 * recoil
    p["forearm.L"][1] += 70 * raise_arms
    p["upper_chest"][1] += 3 * sway
    p["spine"][0] += -2 * recoil
    return p


# ---- Clip catalogue -----------------------------------------------------------
# Root-motion speeds match the character's default speeds: walking 4 forward,
# 3 backward and sideways; running 6; sprinting 8; crouching 2 / 1.5.

def make_clips():
    clips = {}

    def add(clip):
        clips[clip["name"]] = clip

    add(clip_from_poses("Idle", 2.0, True, lambda t: idle_pose(t), 20, curves=planted_curves(2.0)))
    add(clip_from_poses("Crouch_Idle", 2.0, True, lambda t: idle_pose(t, 1.0), 20, curves=planted_curves(2.0)))

    # The default speeds are brisk for a human, so cadence is high and strides
    # long; feet still slide a little against the root motion.
    walk = dict(swing=40, knee=60, arm=26, bob=0.03, lean=5)
    run = dict(swing=48, knee=90, arm=40, bob=0.04, lean=10)
    sprint = dict(swing=55, knee=105, arm=55, bob=0.05, lean=16)
    cwalk = dict(swing=24, knee=30, arm=10, bob=0.015, lean=2, crouched=1.0)
    dirs = {"Forward": ("forward", (0, 0, 1)), "Backward": ("backward", (0, 0, -1)),
            "Left": ("left", (-1, 0, 0)), "Right": ("right", (1, 0, 0))}
    for label, params, length, speeds, volume in [
        ("Walk", walk, 0.8, {"Forward": 4, "Backward": 3, "Left": 3, "Right": 3}, 0.5),
        ("Run", run, 0.6, {"Forward": 6, "Backward": 6, "Left": 6, "Right": 6}, 0.8),
        ("Crouch_Walk", cwalk, 1.0, {"Forward": 2, "Backward": 1.5, "Left": 1.5, "Right": 1.5}, 0.25),
    ]:
        for d, (direction, axis) in dirs.items():
            v = speeds[d]
            add(clip_from_poses(
                f"{label}_{d}", length, True,
                lambda t, pr=params, dr=direction: gait(t, direction=dr, **pr), 24,
                root_motion={"velocity": [axis[0] * v, 0, axis[2] * v]},
                events=steps(length, 0.25, volume),
                curves=foot_curves(length, 24, 0.25, 0.75)))
    add(clip_from_poses("Sprint", 0.5, True, lambda t: gait(t, **sprint), 24,
                        root_motion={"velocity": [0, 0, 8]}, events=steps(0.5, 0.25, 1.0),
                        curves=foot_curves(0.5, 24, 0.25, 0.75)))

    # Starting to walk or run while turning a quarter to either side.
    for label, params, length, v in [("Walk", walk, 0.6, 4), ("Run", run, 0.5, 6)]:
        for side, sign in [("L", -1), ("R", 1)]:
            add(clip_from_poses(
                f"{label}_Start_90_{side}", length, False,
                lambda t, pr=params: gait(t * 0.75, **pr), 18,
                root_motion={"velocity": [0, 0, v * 0.6], "turnRate": sign * 90 / length},
                events=[{"time": r(length * 0.3), "function": "PlayStepSound", "float": 0.5}]))

    # Turning in place, standing and crouched.
    def turn_pose(t, sign, crouched=0.0):
        p = idle_pose(0.0, crouched)
        step = math.sin(math.pi * t)
        p["thigh.L"][0] += -14 * step * sign
        p["thigh.R"][0] += 14 * step * sign
        p["shin.L"][0] += 20 * step
        p["pelvis"][1] += 8 * sign * math.sin(2 * math.pi * t)
        return p
    for side, sign in [("Left", -1), ("Right", 1)]:
        add(clip_from_poses(f"Turn_{side}", 0.8, False, lambda t, s=sign: turn_pose(t, s), 16,
                            root_motion={"turnRate": sign * 112.5},
                            events=[{"time": 0.3, "function": "PlayStepSound", "float": 0.3}]))
        add(clip_from_poses(f"Crouch_Turn_{side}", 0.8, False, lambda t, s=sign: turn_pose(t, s, 1.0), 16,
                            root_motion={"turnRate": sign * 112.5}))

    # Standing up out of a crouch.
    add(clip_from_poses("Crouch_To_Stand", 0.4, False,
                        lambda t: blend(idle_pose(0, 1.0), idle_pose(0), smooth(t)), 8))

    # Jumping, falling and landing (the height itself comes from the character).
    def jump_pose(t, moving):
        p = base_pose()
        arms_down(p, drop=72 - 60 * smooth(t * 2), elbow=25)
        tuck = math.sin(math.pi * min(1.0, t * 1.4))
        drop = crouch(p, 0.35 * (1 - smooth(t * 4)))
        for side in "LR":
            p["thigh." + side][0] += -30 * tuck
            p["shin." + side][0] += 55 * tuck
        if moving:
            p["thigh.L"][0] += -25
            p["thigh.R"][0] += 20
            p["shin.R"][0] += 25
        p["spine"][0] += 8 * tuck
        p["pelvis_pos"] = [0, drop, 0]
        return p
    add(clip_from_poses("Jump", 0.6, False, lambda t: jump_pose(t, False), 12))
    add(clip_from_poses("Jump_Forward", 0.6, False, lambda t: jump_pose(t, True), 12))

    def fall_pose(t):
        p = base_pose()
        arms_down(p, drop=15, elbow=30)
        w = math.sin(2 * math.pi * t)
        p["upper_arm.L"][0] += 15 * w
        p["upper_arm.R"][0] += -15 * w
        p["thigh.L"][0] += -20 + 10 * w
        p["thigh.R"][0] += -10 - 10 * w
        p["shin.L"][0] += 35
        p["shin.R"][0] += 25
        p["spine"][0] += -6
        p["pelvis_pos"] = [0, 0, 0]
        return p
    add(clip_from_poses("Fall", 0.8, True, fall_pose, 16))

    def land_pose(t, moving):
        absorb = math.sin(math.pi * min(1.0, t / 0.7))
        p = idle_pose(0)
        drop = crouch(p, 0.7 * absorb)
        if moving:
            g = gait(t * 0.5, **walk)
            p = blend(p, g, smooth(t))
        p["pelvis_pos"] = [0, drop, 0]
        return p
    add(clip_from_poses("Land", 0.5, False, lambda t: land_pose(t, False), 10,
                        events=[{"time": 0.02, "function": "PlayStepSound", "float": 1.0}]))
    add(clip_from_poses("Land_Moving", 0.5, False, lambda t: land_pose(t, True), 10,
                        root_motion={"velocity": [0, 0, 3]},
                        events=[{"time": 0.02, "function": "PlayStepSound", "float": 1.0}]))

    # Placeholder clips of the weapon and hands slots; weapons replace them.
    add(clip_from_poses("_WeaponIdle", 2.0, True, lambda t: hold(t, 1.0), 20))
    add(clip_from_poses("_WeaponWalk", 1.0, True, lambda t: hold(t, 1.0, math.sin(2 * math.pi * t)), 20))
    add(clip_from_poses("_WeaponRun", 0.7, True, lambda t: hold(t, 0.5, 2 * math.sin(2 * math.pi * t)), 14))
    add(clip_from_poses("_WeaponAttack", 0.25, False, lambda t: hold(0, 1.0, 0, math.sin(math.pi * t)), 6))
    add(clip_from_poses("_WeaponReload", 2.0, False,
                        lambda t: blend(hold(t, 1.0), hold(t, 0.4), math.sin(math.pi * t)), 20))
    add(clip_from_poses("_TakeWeapon", 0.8, False, lambda t: hold(t, smooth(t)), 10))

    def throw(t, crouched):
        p = idle_pose(0, crouched)
        wind = smooth(t / 0.5) - smooth((t - 0.5) / 0.3)
        p["upper_arm.R"][2] += 80 * wind
        p["upper_arm.R"][0] += 40 * wind - 70 * smooth((t - 0.5) / 0.2) * (1 - smooth((t - 0.8) / 0.2))
        p["spine"][1] += 25 * wind - 30 * smooth((t - 0.5) / 0.2)
        p["spine"][0] += 10 * smooth((t - 0.5) / 0.3)
        return p
    for name, crouched in [("_GrenadeFullBody", 0.0), ("_GrenadeCrouchFullBody", 1.0)]:
        add(clip_from_poses(name, 1.2, False, lambda t, c=crouched: throw(t, c), 24,
                            events=[{"time": 0.62, "function": "LaunchGrenade"}]))

    def punch(t, crouched):
        p = idle_pose(0, crouched)
        p["upper_arm.R"][2] += 40
        p["upper_arm.L"][2] += -40
        hit = math.sin(math.pi * min(1.0, t / 0.6))
        p["upper_arm.R"][0] += -75 * hit
        p["forearm.R"][1] += -70 + 65 * hit
        p["forearm.L"][1] += 80
        p["chest"][1] += -20 * hit
        return p
    for name, crouched in [("_FullbodyMeleeAttack", 0.0), ("_FullbodyCrouchMeleeAttack", 1.0)]:
        add(clip_from_poses(name, 0.8, False, lambda t, c=crouched: punch(t, c), 16,
                            events=[{"time": 0.28, "function": "PlayAttackSound"}]))
    return clips


# ---- Weapon clips ---------------------------------------------------------------------
# The clips each demo weapon brings into the character's override slots (idle,
# walk, run, take, single and automatic shots, reload). The reload clips carry
# the magazine events the inventory answers: the empty magazine is dropped,
# then a fresh one appears in the weapon.
WEAPONS = {
    # name: arm raise, recoil, take, shot, reload length
    "pistol": dict(raise_arms=0.85, kick=1.4, take=0.6, shot=0.22, reload=1.4),
    "rifle": dict(raise_arms=1.0, kick=1.0, take=0.8, shot=0.25, reload=2.0),
    "shotgun": dict(raise_arms=1.0, kick=2.0, take=0.9, shot=0.7, reload=2.4),
    "minigun": dict(raise_arms=0.7, kick=0.5, take=1.2, shot=0.2, reload=3.0),
    "rocket_launcher": dict(raise_arms=0.9, kick=2.5, take=1.0, shot=0.6, reload=2.2),
    "grenade_launcher": dict(raise_arms=1.0, kick=1.8, take=0.8, shot=0.4, reload=2.0),
    "flamethrower": dict(raise_arms=0.7, kick=0.3, take=1.0, shot=0.2, reload=2.4),
}


def one_hand(t, raise_arm, sway=0.0, crouched=0.0):
    """The right arm half raised to hold something small; the left hangs."""
    p = idle_pose(t, crouched)
    p["upper_arm.R"][2] += 40 * raise_arm
    p["upper_arm.R"][0] += -35 * raise_arm
    p["forearm.R"][1] += -70 * raise_arm
    p["upper_chest"][1] += 3 * sway
    return p


def overhand(t, crouched=0.0):
    """Wind back, then throw overhand (the release comes at 0.55 of the clip)."""
    p = one_hand(0, 1.0, crouched=crouched)
    wind = smooth(t / 0.45) - smooth((t - 0.45) / 0.15)
    follow = smooth((t - 0.45) / 0.15) * (1 - smooth((t - 0.75) / 0.25))
    p["upper_arm.R"][2] += 60 * wind
    p["upper_arm.R"][0] += 30 * wind - 80 * follow
    p["forearm.R"][1] += 40 * wind
    p["chest"][1] += 20 * wind - 25 * follow
    return p


def slash(t, side=1, crouched=0.0):
    """A blade swung across the body (side -1: backhand)."""
    p = one_hand(0, 1.0, crouched=crouched)
    cut = smooth(t / 0.5)
    back = 1 - smooth((t - 0.6) / 0.4)
    p["upper_arm.R"][1] += side * (50 - 100 * cut) * back
    p["upper_arm.R"][0] += -30 * math.sin(math.pi * min(1.0, t / 0.6))
    p["chest"][1] += side * (15 - 35 * cut) * back
    return p


def jab(t, crouched=0.0, right=True):
    """A straight punch of one fist (hands layer and whole body)."""
    p = hold(0, 0.5, crouched=crouched)
    hit = math.sin(math.pi * min(1.0, t / 0.6))
    arm, forearm, sign = ("upper_arm.R", "forearm.R", -1) if right else ("upper_arm.L", "forearm.L", 1)
    p[arm][0] += -50 * hit
    p[forearm][1] += -sign * 55 * hit
    p["chest"][1] += sign * 18 * hit
    return p


def make_weapon_clips():
    clips = {}
    for weapon, w in WEAPONS.items():
        up, kick = w["raise_arms"], w["kick"]

        def add(kind, length, loop, fn, keys, events=None):
            name = f"{weapon}_{kind}"
            clips[name] = clip_from_poses(name, length, loop, fn, keys, events=events)

        add("idle", 2.0, True, lambda t, u=up: hold(t, u), 20)
        add("walk", 1.0, True, lambda t, u=up: hold(t, u, math.sin(2 * math.pi * t)), 20)
        add("run", 0.7, True, lambda t, u=up: hold(t, u * 0.6, 2 * math.sin(2 * math.pi * t)), 14)
        add("take", w["take"], False, lambda t, u=up: hold(t, u * smooth(t)), 10)
        add("shoot", w["shot"], False, lambda t, u=up, k=kick: hold(0, u, 0, k * math.sin(math.pi * min(1.0, t * 2))), 8)
        add("auto_shoot", 0.12, False, lambda t, u=up, k=kick: hold(0, u, 0, 0.6 * k * math.sin(math.pi * t)), 4)
        length = w["reload"]
        add("reload", length, False,
            lambda t, u=up: blend(hold(t, u), hold(t, u * 0.4), math.sin(math.pi * t)), 20,
            events=[{"time": r(length * 0.25), "function": "DropMagazine"},
                    {"time": r(length * 0.6), "function": "ChangeMagazineVisibility", "string": "hideAndCreate"}])

    # Things held in one hand: grenades (thrown, released by the LaunchGrenade
    # event) and the machete (swung; the blow's sound comes from an event).
    def add(name, length, loop, fn, keys, events=None):
        clips[name] = clip_from_poses(name, length, loop, fn, keys, events=events)

    for item in ("grenade", "machete"):
        add(item + "_idle", 2.0, True, lambda t: one_hand(t, 1.0), 20)
        add(item + "_walk", 1.0, True, lambda t: one_hand(t, 1.0, math.sin(2 * math.pi * t)), 20)
        add(item + "_run", 0.7, True, lambda t: one_hand(t, 0.6, 2 * math.sin(2 * math.pi * t)), 14)
        add(item + "_take", 0.5, False, lambda t: one_hand(t, smooth(t)), 8)
    add("grenade_shoot", 1.0, False, overhand, 20, events=[{"time": 0.55, "function": "LaunchGrenade"}])
    sound = [{"time": 0.18, "function": "PlayAttackSound"}]
    add("machete_shoot", 0.6, False, slash, 12, events=sound)
    add("machete_swing_body_1", 0.9, False, lambda t: slash(t, 1), 16, events=sound)
    add("machete_swing_body_2", 0.9, False, lambda t: slash(t, -1), 16, events=sound)
    add("machete_swing_crouch", 0.9, False, lambda t: slash(t, 1, 1.0), 16, events=sound)
    # Bare hands: a jab of each fist on the hands layer, and the whole-body punches.
    punch_sound = [{"time": 0.12, "function": "PlayAttackSound"}]
    add("fist_jab_right", 0.4, False, lambda t: jab(t), 8, events=punch_sound)
    add("fist_jab_left", 0.4, False, lambda t: jab(t, right=False), 8, events=punch_sound)
    add("fist_punch_body_right", 0.8, False, lambda t: jab(t), 16, events=punch_sound)
    add("fist_punch_body_left", 0.8, False, lambda t: jab(t, right=False), 16, events=punch_sound)
    return clips


# ---- Controller -----------------------------------------------------------------
def cond(condition):
    """"Move" -> if, "!Move" -> ifNot, ("Angle", ">", 60) -> greater / less."""
    if isinstance(condition, tuple):
        name, op, value = condition
        return {"parameter": name, "mode": "greater" if op == ">" else "less", "value": value}
    if condition.startswith("!"):
        return {"parameter": condition[1:], "mode": "ifNot"}
    return {"parameter": condition, "mode": "if"}


def tr(to, *conds, duration=0.2, exit=None, interruption="destination", offset=None):
    t = {"to": to}
    if conds:
        t["conditions"] = [cond(c) for c in conds]
    if exit is not None:
        t["exitTime"] = exit
    t["duration"] = duration
    if offset is not None:
        t["offset"] = offset
    if interruption:
        t["interruption"] = interruption
    return t


STANDARD = ("TPS", "!Movement in All Directions", "!Aim")       # third person, body follows the move direction
STRAFE_MODES = [("FPS",), ("TDS",), ("Movement in All Directions",), ("Aim",)]


def strafe(to, *extra, duration=0.2):
    return [tr(to, *m, *extra, duration=duration) for m in STRAFE_MODES]


def airborne_exits():
    return [tr("Jumple_Idle", "Jump", "!Move", duration=0.1),
            tr("Jump_Movemement_L", "Jump", "Move", duration=0.1),
            tr("Start Falling", "!OnFloor", "!OnFloorForward", "!Jump", duration=0.2)]


def base_layer():
    S = []

    def state(name, motion, transitions, tag="", loop=None, speed=None):
        s = {"name": name}
        if tag:
            s["tag"] = tag
        if speed is not None:
            s["speed"] = speed
        s["motion"] = motion
        if loop is not None:
            s["loop"] = loop
        s["transitions"] = transitions
        S.append(s)

    def directional(center, prefix, forward=None):
        return {"blend": "simpleDirectional", "parameters": ["Horizontal", "Vertical"], "children": [
            {"position": [0, 0], "motion": center},
            {"position": [0, 1], "motion": forward or prefix + "_Forward"},
            {"position": [0, -1], "motion": prefix + "_Backward"},
            {"position": [-1, 0], "motion": prefix + "_Left"},
            {"position": [1, 0], "motion": prefix + "_Right"}]}

    standing_starts = [
        tr("Run_Start_90_L", *STANDARD, "Move", "Sprint", ("Angle", "<", -60)),
        tr("Run_Start_90_R", *STANDARD, "Move", "Sprint", ("Angle", ">", 60)),
        tr("Run_Start", *STANDARD, "Move", "Sprint"),
        tr("Walk_Start_90_L", *STANDARD, "Move", ("Angle", "<", -60)),
        tr("Walk_Start_90_R", *STANDARD, "Move", ("Angle", ">", 60)),
        tr("Walk_Forward_Start", *STANDARD, "Move"),
    ] + strafe("Strafe_Run", "Move", "Sprint") + strafe("Walk", "Move")

    state("Main Idle", "Idle", airborne_exits() + [
        tr("Crouch_Idle", "Crouch", duration=0.25),
        tr("Grenade_Throw", "LaunchGrenade", duration=0.1),
        *standing_starts,
        tr("Turn_90_L", "Aim", "!Move", ("CameraAngle", "<", -60), duration=0.15),
        tr("Turn_90_R", "Aim", "!Move", ("CameraAngle", ">", 60), duration=0.15),
    ], tag="Idle")

    to_idle = tr("Main Idle", "!Move", duration=0.3)
    walk_exits = airborne_exits() + [to_idle, tr("Crouch_Walk_Forward", "Crouch", duration=0.25),
                                     tr("Grenade_Throw", "LaunchGrenade", duration=0.1)]
    # Third-person walking and running with the body turned along the move direction.
    state("Walk_Forward_Start", "Walk_Forward", walk_exits + [
        tr("Run_Forward", "Sprint", duration=0.25), *strafe("Walk"),
        tr("Walk_Forward", exit=0.5, duration=0.2, offset=0.5)], tag="Move", loop=False)
    for side in "LR":
        state(f"Walk_Start_90_{side}", f"Walk_Start_90_{side}", walk_exits + [
            tr("Run_Forward", "Sprint", duration=0.25), *strafe("Walk"),
            tr("Walk_Forward", exit=0.9, duration=0.15, offset=0.675)], tag="Move")
    state("Walk_Forward", "Walk_Forward", walk_exits + [
        tr("Run_Forward", "Sprint", duration=0.25), *strafe("Walk")], tag="Move")
    run_exits = airborne_exits() + [to_idle, tr("Walk_Forward", "!Sprint", duration=0.3),
                                    tr("Crouch_Walk_Forward", "Crouch", duration=0.25)]
    state("Run_Start", "Run_Forward", run_exits + [*strafe("Strafe_Run"),
                                                   tr("Run_Forward", exit=0.6, duration=0.2, offset=0.6)],
          tag="Move", loop=False)
    for side in "LR":
        state(f"Run_Start_90_{side}", f"Run_Start_90_{side}", run_exits + [
            *strafe("Strafe_Run"), tr("Run_Forward", exit=0.9, duration=0.15, offset=0.675)], tag="Move")
    state("Run_Forward", "Sprint", run_exits + [*strafe("Strafe_Run")], tag="Move")

    # Strafing locomotion: first person, top-down, all-directions movement, aiming.
    state("Walk", directional("Idle", "Walk"), airborne_exits() + [
        to_idle, tr("Strafe_Run", "Sprint", duration=0.25), tr("Crouch_Walk", "Crouch", duration=0.25),
        tr("Grenade_Throw", "LaunchGrenade", duration=0.1),
        tr("Walk_Forward", *STANDARD, duration=0.3)], tag="Move")
    state("Strafe_Run", directional("Idle", "Run", forward="Sprint"), airborne_exits() + [
        to_idle, tr("Walk", "!Sprint", duration=0.3), tr("Crouch_Walk", "Crouch", duration=0.25),
        tr("Run_Forward", *STANDARD, duration=0.3)], tag="Move")
    for side, sign in [("L", "<"), ("R", ">")]:
        state(f"Turn_90_{side}", "Turn_" + ("Left" if side == "L" else "Right"), airborne_exits() + [
            *strafe("Walk", "Move"), tr("Main Idle", exit=0.95, duration=0.15)], tag="Idle")

    # Crouching.
    state("Crouch_Idle", "Crouch_Idle", [
        tr("Crouch->Idle", "!Crouch", duration=0.1),
        tr("Crouch_Aim_Idle", "Aim", duration=0.2),
        tr("Crouch_Grenade_Throw", "LaunchGrenade", duration=0.1),
        tr("Crouch_Walk_Forward", *STANDARD, "Move", duration=0.25),
        *strafe("Crouch_Walk", "Move", duration=0.25)], tag="Crouch")
    state("Crouch_Aim_Idle", "Crouch_Idle", [
        tr("Crouch->Idle", "!Crouch", duration=0.1),
        tr("Crouch_Idle", "!Aim", duration=0.2),
        tr("Crouch_Walk", "Move", duration=0.25),
        tr("Crouch_Aim_Turn_90_L", ("CameraAngle", "<", -60), duration=0.15),
        tr("Crouch_Aim_Turn_90_R", ("CameraAngle", ">", 60), duration=0.15)], tag="Crouch")
    for side in "LR":
        state(f"Crouch_Aim_Turn_90_{side}", "Crouch_Turn_" + ("Left" if side == "L" else "Right"), [
            tr("Crouch->Idle", "!Crouch", duration=0.1),
            tr("Crouch_Walk", "Move", duration=0.25),
            tr("Crouch_Aim_Idle", exit=0.95, duration=0.15)], tag="Crouch")
    state("Crouch_Walk_Forward", "Crouch_Walk_Forward", [
        tr("Crouch_Idle", "!Move", duration=0.3),
        tr("Walk_Forward", "!Crouch", duration=0.3),
        *strafe("Crouch_Walk")], tag="Crouch")
    state("Crouch_Walk", directional("Crouch_Idle", "Crouch_Walk"), [
        tr("Crouch_Aim_Idle", "!Move", "Aim", duration=0.3),
        tr("Crouch_Idle", "!Move", duration=0.3),
        tr("Walk", "!Crouch", duration=0.3),
        tr("Crouch_Walk_Forward", *STANDARD, duration=0.3)], tag="Crouch")
    state("Crouch->Idle", "Crouch_To_Stand", airborne_exits() + [
        tr("Crouch_Idle", "Crouch", duration=0.1),
        *standing_starts,
        tr("Main Idle", exit=0.9, duration=0.1)])

    # Airborne.
    state("Jumple_Idle", "Jump", [
        tr("Jump_Land_Hard", "!Jump", "OnFloor", duration=0.1),
        tr("Falling Loop", exit=0.95, duration=0.2)], tag="Air")
    state("Jump_Movemement_L", "Jump_Forward", [
        tr("Jump_Land_Walk Loop", "!Jump", "OnFloor", "Move", duration=0.1),
        tr("Jump_Land_Hard", "!Jump", "OnFloor", duration=0.1),
        tr("Falling Loop", exit=0.95, duration=0.2)], tag="Air")
    state("Start Falling", "Fall", [
        tr("Jump_Land_Walk Loop", "OnFloor", "Move", duration=0.1),
        tr("Jump_Land_Hard", "OnFloor", duration=0.1),
        tr("Falling Loop", exit=0.6, duration=0.2)], tag="Air", loop=False)
    state("Falling Loop", "Fall", [
        tr("Jump_Land_Walk Loop", "OnFloor", "Move", duration=0.1),
        tr("Jump_Land_Hard", "OnFloor", duration=0.1)], tag="Air")
    state("Jump_Land_Hard", "Land", [tr("Main Idle", exit=0.8, duration=0.2)], tag="Land")
    state("Jump_Land_Walk Loop", "Land_Moving", [
        tr("Main Idle", "!Move", duration=0.25),
        tr("Walk_Forward", *STANDARD, exit=0.7, duration=0.2),
        tr("Walk", exit=0.7, duration=0.2)], tag="Land")

    # Whole-body actions entered from code or parameters.
    state("Grenade_Throw", "_GrenadeFullBody", [tr("Main Idle", "!LaunchGrenade", duration=0.2)], tag="Action")
    state("Crouch_Grenade_Throw", "_GrenadeCrouchFullBody", [tr("Crouch_Idle", "!LaunchGrenade", duration=0.2)],
          tag="Action")
    state("Melee", "_FullbodyMeleeAttack", [tr("Main Idle", exit=0.9, duration=0.15)], tag="Action")
    state("Crouch Melee", "_FullbodyCrouchMeleeAttack", [tr("Crouch_Idle", exit=0.9, duration=0.15)], tag="Action")

    return {"name": "Base Layer", "weight": 1, "blending": "override", "ikPass": True,
            "entry": "Main Idle", "states": S}


def weapon_layer(name, ik, mask):
    S = [
        {"name": "Idle", "motion": "_WeaponIdle", "transitions": [
            tr("Take Weapon", "TakeWeapon", "!HasWeaponTaken", duration=0.1),
            tr("Reload", "Reload", duration=0.1),
            tr("Run", "Move", "Sprint", "!Aim", duration=0.2),
            tr("Walk", "Move", duration=0.2)]},
        {"name": "Walk", "motion": "_WeaponWalk", "transitions": [
            tr("Take Weapon", "TakeWeapon", "!HasWeaponTaken", duration=0.1),
            tr("Reload", "Reload", duration=0.1),
            tr("Run", "Sprint", "!Aim", duration=0.2),
            tr("Idle", "!Move", duration=0.25)]},
        {"name": "Run", "motion": "_WeaponRun", "speedParameter": "RunAnimationMultiplier", "transitions": [
            tr("Take Weapon", "TakeWeapon", "!HasWeaponTaken", duration=0.1),
            tr("Reload", "Reload", duration=0.1),
            tr("Walk", "!Sprint", duration=0.2),
            tr("Walk", "Aim", duration=0.15),
            tr("Idle", "!Move", duration=0.25)]},
        {"name": "Attack", "motion": "_WeaponAttack", "transitions": [
            tr("Reload", "Reload", duration=0.1),
            tr("Idle", "!Attack", exit=1.0, duration=0.1, interruption=None)]},
        {"name": "Reload", "motion": "_WeaponReload", "transitions": [
            tr("Idle", "!Reload", duration=0.2, interruption=None)]},
        {"name": "Take Weapon", "motion": "_TakeWeapon", "transitions": [
            tr("Idle", "HasWeaponTaken", duration=0.2, interruption=None)]},
    ]
    return {"name": name, "weight": 0, "blending": "override", "mask": mask, "ikPass": ik,
            "entry": "Idle", "states": S}


def arms_layer():
    return {"name": "Arms", "weight": 0, "blending": "override", "mask": ["LeftShoulder", "RightShoulder"],
            "entry": "Idle", "states": [
                {"name": "Idle", "motion": "_WeaponIdle", "transitions": [tr("Reload", "Reload", duration=0.1)]},
                {"name": "Reload", "motion": "_WeaponReload",
                 "transitions": [tr("Idle", "!Reload", duration=0.2, interruption=None)]}]}


PARAMETERS = [
    # Move input and direction
    ("Horizontal", "float", 0), ("Vertical", "float", 0), ("Angle", "float", 0), ("CameraAngle", "float", 0),
    ("Speed Devider", "float", 1), ("FallingHeight", "float", 0), ("RunAnimationMultiplier", "float", 1),
    ("RightFoot", "float", 0), ("LeftFoot", "float", 0),
    ("Move", "bool", False), ("MoveButtonHasPressed", "bool", False), ("PressMoveAxis", "bool", False),
    ("Sprint", "bool", False), ("Crouch", "bool", False), ("Jump", "bool", False),
    ("OnFloor", "bool", True), ("OnFloorForward", "bool", True), ("Movement in All Directions", "bool", False),
    ("Forward", "bool", False), ("ForwardRight", "bool", False), ("ForwardLeft", "bool", False),
    ("Left", "bool", False), ("Right", "bool", False), ("BackwardLeft", "bool", False),
    ("BackwardRight", "bool", False), ("Backward", "bool", False),
    # View mode
    ("TPS", "bool", True), ("FPS", "bool", False), ("TDS", "bool", False),
    # Weapons and actions
    ("Aim", "bool", False), ("Pause", "bool", False), ("Attack", "bool", False), ("Reload", "bool", False),
    ("HasWeaponTaken", "bool", False), ("CanWalkWithWeapon", "bool", False), ("TakeWeapon", "bool", False),
    ("NoWeapons", "bool", True), ("LaunchGrenade", "bool", False),
]


def make_controller(clips):
    table = {name: "clips/" + clip_file(name) for name in clips}
    return {
        "parameters": [{"name": n, "type": t, "default": d} for n, t, d in PARAMETERS],
        "clips": table,
        "layers": [
            base_layer(),
            weapon_layer("First Person Hands", True, ["Spine"]),
            weapon_layer("Weapon", True, ["Spine"]),
            arms_layer(),
        ],
    }


# ---- Enemy clips -----------------------------------------------------------------
# Enemies walk at a patrol pace and run when they chase; their agent's speed
# follows the root motion. The slot clips ("_Enemy...") are the defaults an
# enemy's own clips replace; the free clips are hit reactions and search looks.

ENEMY_WALK = dict(swing=32, knee=50, arm=18, bob=0.025, lean=3)
ENEMY_RUN = dict(swing=48, knee=90, arm=40, bob=0.04, lean=10)
ENEMY_STRAFE = [("Forward", "forward", (0, 1)), ("ForwardLeft", "forward", (-0.707, 0.707)),
                ("ForwardRight", "forward", (0.707, 0.707)), ("Left", "left", (-1, 0)), ("Right", "right", (1, 0)),
                ("BackwardLeft", "backward", (-0.707, -0.707)), ("BackwardRight", "backward", (0.707, -0.707)),
                ("Backward", "backward", (0, -1))]


def renamed(clip, name):
    out = dict(clip)
    out["name"] = name
    return out


def hit_pose(t, pitch, yaw, knee):
    """A flinch: thrown back (or aside) and recovering."""
    p = idle_pose(0)
    k = math.sin(math.pi * min(1.0, t / 0.8)) * (1 - 0.3 * t)
    p["spine"][0] += pitch * k
    p["chest"][0] += 0.5 * pitch * k
    p["spine"][1] += yaw * k
    p["head"][0] += 1.5 * pitch * k
    p["upper_arm.L"][2] += -25 * k
    p["upper_arm.R"][2] += 25 * k
    drop = crouch(p, knee * k)
    p["pelvis_pos"] = [0, drop, 0]
    return p


def look_pose(t, turns):
    """Searching: the head and chest sweep to either side."""
    p = idle_pose(t)
    sweep = math.sin(2 * math.pi * turns * t)
    p["head"][1] += 55 * sweep
    p["neck"][1] += 15 * sweep
    p["upper_chest"][1] += 20 * sweep
    p["chest"][1] += 10 * sweep
    return p


def make_enemy_clips(character):
    clips = {}

    def add(clip):
        clips[clip["name"]] = clip

    add(renamed(character["Idle"], "_EnemyIdle"))
    add(renamed(character["Crouch_Idle"], "_EnemyCrouchIdle"))
    add(renamed(character["Turn_Left"], "_LeftRotation"))
    add(renamed(character["Turn_Right"], "_RightRotation"))
    add(renamed(character["_WeaponIdle"], "_EnemyHandsIdle"))
    add(renamed(character["_WeaponAttack"], "_EnemyHandsAttack"))
    add(renamed(character["_WeaponReload"], "_EnemyHandsReload"))
    add(renamed(character["_FullbodyMeleeAttack"], "_EnemyAttack"))
    for name, params, length, speed, volume in [("_EnemyWalk", ENEMY_WALK, 1.0, 1.8, 0.4),
                                                ("_EnemyRun", ENEMY_RUN, 0.6, 4.0, 0.8)]:
        add(clip_from_poses(name, length, True, lambda t, pr=params: gait(t, **pr), 24,
                            root_motion={"velocity": [0, 0, speed]}, events=steps(length, 0.25, volume)))
    for label, direction, (x, z) in ENEMY_STRAFE:
        add(clip_from_poses("_EnemyMove" + label, 0.8, True,
                            lambda t, d=direction: gait(t, direction=d, **ENEMY_WALK), 24,
                            root_motion={"velocity": [r(x * 2.2), 0, r(z * 2.2)]}, events=steps(0.8, 0.25, 0.4)))
    add(clip_from_poses("_EnemyFind", 3.0, False, lambda t: look_pose(t, 1), 30))
    add(clip_from_poses("Enemy_Look_Around", 4.0, False, lambda t: look_pose(t, 1.5), 40))
    add(clip_from_poses("Enemy_Look_Back", 3.0, False, lambda t: look_pose(t, 0.5), 30))
    add(clip_from_poses("_EnemyDamage", 0.5, False, lambda t: hit_pose(t, -18, 0, 0.1), 10))
    add(clip_from_poses("Enemy_Hit_Body", 0.5, False, lambda t: hit_pose(t, -18, 0, 0.1), 10))
    add(clip_from_poses("Enemy_Hit_Head", 0.6, False, lambda t: hit_pose(t, -28, 12, 0.0), 12))
    add(clip_from_poses("Enemy_Hit_Legs", 0.6, False, lambda t: hit_pose(t, 12, 0, 0.45), 12))
    return clips


ENEMY_PARAMETERS = [
    ("Move", "bool", False), ("Run", "bool", False), ("Attack", "bool", False), ("Crouch", "bool", False),
    ("AllSidesMovement", "bool", False), ("Find", "bool", False), ("Reload", "bool", False),
    ("Melee", "bool", False), ("Forward", "bool", False), ("ForwardRight", "bool", False),
    ("ForwardLeft", "bool", False), ("Left", "bool", False), ("Right", "bool", False),
    ("BackwardLeft", "bool", False), ("BackwardRight", "bool", False), ("Backward", "bool", False),
    ("SpeedOffset", "float", 1), ("Angle", "float", 0), ("Horizontal", "float", 0), ("Vertical", "float", 0),
]


def enemy_base_layer():
    moving = [tr("All-Sides Movement", "AllSidesMovement", duration=0.2),
              tr("Find", "Find", duration=0.2),
              tr("Crouch", "Crouch", duration=0.25)]
    strafe = {"blend": "simpleDirectional", "parameters": ["Horizontal", "Vertical"], "children": [
        {"position": [0, 0], "motion": "_EnemyIdle"}] + [
        {"position": [x, z], "motion": "_EnemyMove" + label} for label, _, (x, z) in ENEMY_STRAFE]}
    states = [
        {"name": "Idle", "motion": "_EnemyIdle", "transitions": moving + [
            tr("Attack", "Melee", "Attack", duration=0.1),
            tr("Run", "Move", "Run", duration=0.2),
            tr("Walk", "Move", duration=0.25),
            tr("Left Rotate 1", "Attack", "!Move", ("Angle", "<", -60), duration=0.15),
            tr("Right Rotate 1", "Attack", "!Move", ("Angle", ">", 60), duration=0.15)]},
        {"name": "Walk", "motion": "_EnemyWalk", "speedParameter": "SpeedOffset", "transitions": moving + [
            tr("Idle", "!Move", duration=0.3), tr("Run", "Run", duration=0.25)]},
        {"name": "Run", "motion": "_EnemyRun", "speedParameter": "SpeedOffset", "transitions": moving + [
            tr("Idle", "!Move", duration=0.3), tr("Walk", "!Run", duration=0.3)]},
        {"name": "All-Sides Movement", "motion": strafe, "transitions": [
            tr("Walk", "!AllSidesMovement", "Move", duration=0.25),
            tr("Idle", "!AllSidesMovement", duration=0.25),
            tr("Crouch", "Crouch", duration=0.25)]},
        {"name": "Find", "motion": "_EnemyFind", "transitions": [tr("Idle", "!Find", duration=0.3)]},
        {"name": "Crouch", "motion": "_EnemyCrouchIdle", "transitions": [tr("Idle", "!Crouch", duration=0.25)]},
        {"name": "Left Rotate 1", "motion": "_LeftRotation", "transitions": [
            tr("Walk", "Move", duration=0.2), tr("Idle", exit=0.9, duration=0.15)]},
        {"name": "Right Rotate 1", "motion": "_RightRotation", "transitions": [
            tr("Walk", "Move", duration=0.2), tr("Idle", exit=0.9, duration=0.15)]},
        {"name": "Damage Reaction", "motion": "_EnemyDamage", "transitions": [
            tr("Walk", "Move", exit=0.9, duration=0.15), tr("Idle", exit=0.9, duration=0.15)]},
        # A blow plays through once it has begun (the attack clock clears "Attack" the next frame).
        {"name": "Attack", "motion": "_EnemyAttack", "transitions": [
            tr("Idle", "!Attack", exit=1.0, duration=0.15, interruption=None)]},
    ]
    return {"name": "Base Layer", "weight": 1, "blending": "override", "entry": "Idle", "states": states}


def enemy_upper_layer():
    return {"name": "Upper Body", "weight": 0, "blending": "override", "mask": ["Spine"], "entry": "Idle",
            "states": [
                {"name": "Idle", "motion": "_EnemyHandsIdle", "transitions": [
                    tr("Reload", "Reload", duration=0.1), tr("Attack", "Attack", duration=0.1)]},
                {"name": "Attack", "motion": "_EnemyHandsAttack", "transitions": [
                    tr("Reload", "Reload", duration=0.1),
                    tr("Idle", "!Attack", exit=1.0, duration=0.1, interruption=None)]},
                {"name": "Reload", "motion": "_EnemyHandsReload", "transitions": [
                    tr("Idle", "!Reload", duration=0.2, interruption=None)]}]}


def make_enemy_controller(clips):
    return {
        "parameters": [{"name": n, "type": t, "default": d} for n, t, d in ENEMY_PARAMETERS],
        "clips": {name: "clips/" + clip_file(name) for name in clips if name.startswith("_")},
        "layers": [enemy_base_layer(), enemy_upper_layer()],
    }


def clip_file(name):
    """Idle -> idle.json; slot clips such as _WeaponIdle -> slot_weaponidle.json."""
    return ("slot" if name.startswith("_") else "") + name.lower() + ".json"


def main():
    os.makedirs(CLIPS, exist_ok=True)
    skeleton = {
        "bones": [{"name": n, "parent": p, "position": list(pos), "rotation": FINGER_REST.get(n, [0, 0, 0])}
                  for n, p, pos in BONES],
        "humanoid": HUMANOID,
    }
    with open(os.path.join(OUT, "humanoid.skeleton.json"), "w") as f:
        json.dump(skeleton, f, indent=1)
        f.write("\n")
    clips = make_clips()
    enemy_clips = make_enemy_clips(clips)
    for old in os.listdir(CLIPS):
        if old.endswith(".json"):
            os.remove(os.path.join(CLIPS, old))
    for name, clip in clips.items():
        with open(os.path.join(CLIPS, clip_file(name)), "w") as f:
            json.dump(clip, f, separators=(",", ":"))
            f.write("\n")
    for name, clip in enemy_clips.items():
        with open(os.path.join(CLIPS, clip_file(name)), "w") as f:
            json.dump(clip, f, separators=(",", ":"))
            f.write("\n")
    with open(os.path.join(OUT, "humanoid.controller.json"), "w") as f:
        json.dump(make_controller(clips), f, indent=1)
        f.write("\n")
    with open(os.path.join(OUT, "enemy.controller.json"), "w") as f:
        json.dump(make_enemy_controller(enemy_clips), f, indent=1)
        f.write("\n")

    # Weapon clips and the clip assets weapon templates name.
    weapon_clips = make_weapon_clips()
    for folder in (WEAPON_CLIPS, WEAPON_ASSETS):
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            if old.endswith(".json"):
                os.remove(os.path.join(folder, old))
    for name, clip in weapon_clips.items():
        with open(os.path.join(WEAPON_CLIPS, name + ".json"), "w") as f:
            json.dump(clip, f, separators=(",", ":"))
            f.write("\n")
        with open(os.path.join(WEAPON_ASSETS, name + ".json"), "w") as f:
            json.dump({"type": "AnimationClipAsset",
                       "fields": {"source": "animation/clips/weapons/" + name + ".json"}}, f, indent=1)
            f.write("\n")
    print(f"wrote {len(BONES)} bones, {len(clips) + len(enemy_clips)} clips, {len(weapon_clips)} weapon clips")


if __name__ == "__main__":
    main()
