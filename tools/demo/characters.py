"""Playable character and enemy templates (templates/*.json).

The characters are humanoids: the bone hierarchy of the demo skeleton as child
objects, the aim-direction objects on the upper body, a camera rig child with
its first-person eye point on the head, the movement capsule, and an animation
controller playing the demo controller.
"""

import json
import os

from common import ROOT, Ids, ref, write

SKELETON = "animation/humanoid.skeleton.json"
CONTROLLER = "animation/humanoid.controller.json"
ANIMATOR = "templates/humanoid.animator.json"
AVATAR = "templates/humanoid.avatar.json"

# Bones of the body records, by skeleton bone name.
BODY_OBJECTS = {"RightHand": "hand.R", "LeftHand": "hand.L", "TopBody": "spine", "Head": "head",
                "Hips": "pelvis", "Chest": "chest"}
# The eleven hit-collider bones: 0-1 body, 2 head, 3-6 legs, 7-10 hands.
BODY_PARTS = ["pelvis", "chest", "head", "thigh.L", "shin.L", "thigh.R", "shin.R",
              "upper_arm.L", "forearm.L", "upper_arm.R", "forearm.R"]


def animation_assets():
    write(ANIMATOR, {"type": "AnimationControllerAsset", "fields": {"source": CONTROLLER}})
    write(AVATAR, {"type": "SkeletonAsset", "fields": {"source": SKELETON}})


def skeleton_bones():
    with open(os.path.join(ROOT, SKELETON)) as f:
        return json.load(f)["bones"]


def bone_tree(ids, extra_children):
    """The bone objects, parents first; returns (root entries, name -> id)."""
    by_name, entries, roots, in_head = {}, {}, [], set()
    for bone in skeleton_bones():
        oid = ids()
        by_name[bone["name"]] = oid
        entry = {"id": oid, "name": bone["name"], "position": bone.get("position", [0, 0, 0]),
                 "rotation": bone.get("rotation", [0, 0, 0]), "children": []}
        if bone["name"] == "head" or bone["parent"] in in_head:
            in_head.add(bone["name"])
            entry["layer"] = "Head"  # hidden from the first-person camera
        entries[bone["name"]] = entry
        if bone["parent"] is None:
            roots.append(entry)
        else:
            entries[bone["parent"]]["children"].append(entry)
    for parent, child in extra_children:
        entries[parent]["children"].append(child)
    for entry in entries.values():
        if not entry["children"]:
            del entry["children"]
    return roots, by_name


# ---- Characters ----------------------------------------------------------------

BODY_COLORS = {"Soldier": [0.3, 0.4, 0.3], "Scout": [0.45, 0.38, 0.22], "Heavy": [0.3, 0.3, 0.42]}

def speeds(walk, run, crouch, jump_height=2):
    """Forward, backward and sideways speeds of each gait (back and side at 3/4)."""
    return {"NormForwardSpeed": walk, "NormBackwardSpeed": walk * 0.75, "NormLateralSpeed": walk * 0.75,
            "RunForwardSpeed": run, "RunBackwardSpeed": run * 0.75, "RunLateralSpeed": run * 0.75,
            "CrouchForwardSpeed": crouch, "CrouchBackwardSpeed": crouch * 0.75,
            "CrouchLateralSpeed": crouch * 0.75, "JumpSpeed": 50, "JumpHeight": jump_height}


def camera_offsets(shoulder, distance, aim_shoulder, aim_distance, td_distance, locked_height):
    """The rig's lens places in the three view modes.

    Third person: the rig root orbits 5 units (more while moving) behind a pivot
    2 units above the ground and looks at the head; the lens sits `shoulder` to
    the right of it and `distance` toward the character (`aim_*` while aiming).
    Free top-down: the root looks down at 70 degrees from 10 units away, the lens
    `td_distance` closer. Locked top-down: straight down from `locked_height`
    above the ground. First person: the eye point on the head bone, just ahead
    of the eyes so the head (hidden from the first-person lens) never clips.
    """
    return {"normCameraOffsetX": shoulder, "normCameraOffsetY": 0, "normDistance": distance,
            "tpCameraOffsetX": shoulder, "tpCameraOffsetY": 0, "Distance": distance,
            "aimCameraOffsetX": aim_shoulder, "aimCameraOffsetY": 0.1, "aimDistance": aim_distance,
            "tdCameraOffsetX": 0, "tdCameraOffsetY": 0, "TD_Distance": td_distance, "TopDownAngle": 80,
            "tdLockCameraOffsetX": 0, "tdLockCameraOffsetY": 0, "tdLockCameraAngle": 90,
            "TDLockCameraDistance": locked_height - 10,
            "cameraObjPos": [0, 0.07, 0.12], "cameraObjRot": [0, 0, 0]}


# ---- Loadouts --------------------------------------------------------------------------

def weapon_entry(name):
    return {"weapon": {"template": f"templates/weapons/{name}.json"}}


FIST = {"fistAttack": True}

# Slot contents per character (slot 0 first); bare hands sit in slot 0, so the
# first weapon is what enabling takes.
LOADOUTS = {
    "Soldier": [[FIST], [weapon_entry("rifle")], [weapon_entry("pistol")], [weapon_entry("shotgun")]],
    "Scout": [[FIST], [weapon_entry("pistol")], [weapon_entry("shotgun")]],
    "Heavy": [[FIST], [weapon_entry("minigun")], [weapon_entry("rifle"), weapon_entry("pistol")]],
}


def inventory(name):
    return {"slots": [{"weaponSlotInInspector": entries} for entries in LOADOUTS[name]],
            "BloodProjector": {"template": "templates/effects/blood.json"},
            "trailMaterial": "effects/tracer.material.json",
            "FistIcon": "ui/textures/weapon_fist.png"}


def character(file, name, gait, root_motion_scale, noise, offsets):
    ids = Ids()
    root, cam, direction, hands_direction, eye = ids(), ids(), ids(), ids(), ids()
    bones, bone = bone_tree(ids, [
        # The aim direction sits on the upper body at chest height, facing forward.
        ("spine", {"id": direction, "name": "Direction Object", "position": [0, 0.3, 0.1]}),
        ("spine", {"id": hands_direction, "name": "Hands Direction Object", "position": [0.1, 0.3, 0.25]}),
        # The first-person eye point (the rig places it from its offsets at start).
        ("head", {"id": eye, "name": "Eye Point", "position": offsets["cameraObjPos"]}),
    ])
    write(file, {"objects": [{
        "id": root, "name": name, "tag": "Player", "layer": "Character",
        "components": [
            {"type": "Controller", "enabled": False, "fields": {
                "CharacterController": ref(root),
                "projectSettings": "settings/project.json",
                "characterAnimatorController": ANIMATOR,
                "CharacterName": name,
                "TPSpeed": gait, "FPSpeed": gait, "TDSpeed": gait,
                "TPspeedOffset": root_motion_scale,
                "IdleNoise": noise * 0.1, "CrouchIdleNoise": noise * 0.05, "MovementNoise": noise * 0.5,
                "CrouchMovementNoise": noise * 0.25, "SprintMovementNoise": noise,
                "BodyObjects": {k: ref(bone[v]) for k, v in BODY_OBJECTS.items()},
                "BodyParts": [ref(bone[b]) for b in BODY_PARTS],
                "BloodHoles": ["effects/blood_a.png", "effects/blood_b.png"],
                "DirectionObject": ref(direction), "handDirectionObject": ref(hands_direction),
                "thisCamera": ref(cam), "CameraController": ref(cam)}},
            {"type": "InventoryManager", "enabled": False, "fields": inventory(name)},
            # The character takes root motion itself (and none while it is disabled).
            {"type": "AnimationController", "fields": {"controller": ANIMATOR, "avatar": AVATAR,
                                                       "applyRootMotion": False}},
            {"type": "CapsuleMover", "fields": {"center": [0, 0.51, 0], "height": 1, "radius": 0.35,
                                                "skinWidth": 0.01}},
            {"type": "MannequinRenderer", "fields": {"color": BODY_COLORS[name]}}],
        "children": bones + [
            {"id": cam, "name": name + " Camera", "position": [0, 1.7, -3.5], "rotation": [12, 0, 0],
             "components": [
                 {"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.05}},
                 {"type": "AudioListener"},
                 {"type": "CameraController", "fields": {"Controller": ref(root), "Camera": ref(cam),
                                                         "CameraPosition": ref(eye), "CameraOffset": offsets}}]}]}]})


def enemy():
    write("templates/enemy.json", {"objects": [{
        "name": "Enemy", "layer": "Enemy",
        "components": [
            {"type": "EnemyController"},
            {"type": "CapsuleCollider", "fields": {"center": [0, 0.9, 0], "height": 1.8, "radius": 0.35}},
            {"type": "MannequinRenderer", "fields": {"color": [0.55, 0.2, 0.18]}}]}]})


def build():
    animation_assets()
    # Walking, sprinting and crouching speeds; third-person walking follows the
    # animation's own speed scaled by the root-motion factor.
    # Camera rigs: the heavy sits further back and wider, the scout closer in.
    character("templates/soldier.json", "Soldier", speeds(4, 8, 2), 1.0, 12,
              camera_offsets(0.5, 1.5, 0.6, 2.8, 1.0, 12))
    character("templates/scout.json", "Scout", speeds(5, 10, 2.5, 2.4), 1.25, 9,
              camera_offsets(0.45, 1.8, 0.55, 3.0, 1.5, 11))
    character("templates/heavy.json", "Heavy", speeds(3, 6, 1.5, 1.5), 0.75, 16,
              camera_offsets(0.6, 1.1, 0.7, 2.6, 0.5, 13))
    enemy()
