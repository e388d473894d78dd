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
    write("templates/enemy.animator.json",
          {"type": "AnimationControllerAsset", "fields": {"source": "animation/enemy.controller.json"}})
    write(AVATAR, {"type": "SkeletonAsset", "fields": {"source": SKELETON}})


def skeleton_bones():
    with open(os.path.join(ROOT, SKELETON)) as f:
        return json.load(f)["bones"]


# Hit volumes of the eleven bones (local to the bone; the skeleton's T-pose has
# no bone rotations, so bone axes are world axes): collider, mass, and the
# bone whose body the ragdoll joint links to.
def _capsule(center, height, radius, direction):
    return {"type": "CapsuleCollider", "fields": {"center": center, "height": height, "radius": radius,
                                                   "direction": direction}}


HIT_VOLUMES = {
    "pelvis": ({"type": "BoxCollider", "fields": {"center": [0, 0, 0], "size": [0.3, 0.2, 0.2]}}, 10, None),
    "chest": ({"type": "BoxCollider", "fields": {"center": [0, 0.15, 0], "size": [0.34, 0.35, 0.2]}}, 12,
              "pelvis"),
    "head": ({"type": "SphereCollider", "fields": {"center": [0, 0.1, 0.02], "radius": 0.11}}, 4, "chest"),
    "thigh.L": (_capsule([0, -0.225, 0], 0.45, 0.07, 1), 6, "pelvis"),
    "shin.L": (_capsule([0, -0.215, 0], 0.43, 0.055, 1), 4, "thigh.L"),
    "thigh.R": (_capsule([0, -0.225, 0], 0.45, 0.07, 1), 6, "pelvis"),
    "shin.R": (_capsule([0, -0.215, 0], 0.43, 0.055, 1), 4, "thigh.R"),
    "upper_arm.L": (_capsule([-0.14, 0, 0], 0.28, 0.05, 0), 2, "chest"),
    "forearm.L": (_capsule([-0.125, 0, 0], 0.25, 0.045, 0), 1.5, "upper_arm.L"),
    "upper_arm.R": (_capsule([0.14, 0, 0], 0.28, 0.05, 0), 2, "chest"),
    "forearm.R": (_capsule([0.125, 0, 0], 0.25, 0.045, 0), 1.5, "upper_arm.R"),
}
# Knees and elbows bend one way; the rest swing in a cone.
HINGES = {"shin.L": [1, 0, 0], "shin.R": [1, 0, 0], "forearm.L": [0, 1, 0], "forearm.R": [0, 1, 0]}


def add_hit_volumes(entries, by_name):
    """Trigger volumes with kinematic bodies on the eleven bones, jointed into a ragdoll."""
    for bone, (collider, mass, parent) in HIT_VOLUMES.items():
        comps = entries[bone].setdefault("components", [])
        shape = json.loads(json.dumps(collider))
        shape["fields"]["isTrigger"] = True
        comps.append(shape)
        comps.append({"type": "RigidBody", "fields": {"mass": mass, "isKinematic": True}})
        if parent:
            joint = {"connectedBody": ref(by_name[parent]), "anchor": [0, 0, 0]}
            if bone in HINGES:
                joint.update({"type": "Hinge", "axis": HINGES[bone], "lowerAngle": -5, "upperAngle": 130})
            else:
                joint.update({"type": "ConeTwist", "axis": [0, 1, 0], "swingLimit1": 40, "swingLimit2": 40,
                              "twistLimit": 25})
            comps.append({"type": "Joint", "fields": joint})


def bone_tree(ids, extra_children, volumes=True):
    """The bone objects, parents first, with hit volumes; returns (root entries, name -> id)."""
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
    if volumes:
        add_hit_volumes(entries, by_name)
    for entry in entries.values():
        if not entry["children"]:
            del entry["children"]
    return roots, by_name


# ---- Characters ----------------------------------------------------------------

# Every layer but "Character" (8) and "Head" (11), as a signed 32-bit mask.
AIM_CAMERA_MASK = ~((1 << 8) | (1 << 11))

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
    "Soldier": [[FIST], [weapon_entry("rifle")], [weapon_entry("pistol")], [weapon_entry("shotgun")],
                [weapon_entry("scoped_rifle")]],
    "Scout": [[FIST], [weapon_entry("pistol")], [weapon_entry("shotgun")]],
    "Heavy": [[FIST], [weapon_entry("minigun")], [weapon_entry("rifle"), weapon_entry("pistol")]],
}


# Health kits every character starts with (what each adds).
HEALTH_KITS = [25, 50]


def inventory(name, fists):
    """The loadout, the starting health kits, and the punches: a jab of either fist, their clips and the fists' hit volumes."""
    clip = "animation/weapons/{}.json".format
    kits = [{"AddedValue": v, "Image": "ui/textures/kit_health.png", "PickUpId": f"{name.lower()}-health-{i}"}
            for i, v in enumerate(HEALTH_KITS)]
    return {"slots": [{"weaponSlotInInspector": entries} for entries in LOADOUTS[name]],
            "HealthKits": kits,
            "BloodProjector": {"template": "templates/effects/blood.json"},
            "trailMaterial": "effects/tracer.material.json",
            "FistIcon": "ui/textures/weapon_fist.png",
            "fistAttackHandsAnimations": [clip("fist_jab_right"), clip("fist_jab_left")],
            "fistAttackFullBodyAnimations": [clip("fist_punch_body_right"), clip("fist_punch_body_left")],
            "fistAttackAudio": "sounds/weapons/punch.wav",
            "LeftHandCollider": ref(fists[0]), "RightHandCollider": ref(fists[1])}


def fist(oid, name, x):
    """A fist's hit volume on its hand bone: off except during a punch."""
    return {"id": oid, "name": name, "tag": "Melee Collider", "position": [x, 0, 0], "components": [
        {"type": "BoxCollider", "enabled": False, "fields": {"size": [0.1, 0.09, 0.1], "isTrigger": True}}]}


def character(file, name, gait, root_motion_scale, noise, offsets):
    ids = Ids()
    root, cam, direction, hands_direction, eye, feet, aim = ids(), ids(), ids(), ids(), ids(), ids(), ids()
    left_fist, right_fist = ids(), ids()
    bones, bone = bone_tree(ids, [
        # The aim direction sits on the upper body at chest height, facing forward.
        ("spine", {"id": direction, "name": "Direction Object", "position": [0, 0.3, 0.1]}),
        ("spine", {"id": hands_direction, "name": "Hands Direction Object", "position": [0.1, 0.3, 0.25]}),
        # The first-person eye point (the rig places it from its offsets at start).
        ("head", {"id": eye, "name": "Eye Point", "position": offsets["cameraObjPos"]}),
        ("hand.L", fist(left_fist, "Left Fist", -0.05)),
        ("hand.R", fist(right_fist, "Right Fist", 0.05)),
    ])
    write(file, {"objects": [{
        "id": root, "name": name, "tag": "Player", "layer": "Character",
        "components": [
            {"type": "Controller", "enabled": False, "fields": {
                "CharacterController": ref(root),
                "projectSettings": "settings/project.json",
                "characterAnimatorController": ANIMATOR,
                "CharacterName": name,
                "blipMainTexture": "ui/textures/blip_player.png", "blipDeathTexture": "ui/textures/blip_dead.png",
                "TPSpeed": gait, "FPSpeed": gait, "TDSpeed": gait,
                "TPspeedOffset": root_motion_scale,
                "IdleNoise": noise * 0.1, "CrouchIdleNoise": noise * 0.05, "MovementNoise": noise * 0.5,
                "CrouchMovementNoise": noise * 0.25, "SprintMovementNoise": noise,
                "BodyObjects": {k: ref(bone[v]) for k, v in BODY_OBJECTS.items()},
                "BodyParts": [ref(bone[b]) for b in BODY_PARTS],
                "BloodHoles": ["effects/blood_a.png", "effects/blood_b.png"],
                "DirectionObject": ref(direction), "handDirectionObject": ref(hands_direction),
                "thisCamera": ref(cam), "CameraController": ref(cam), "FeetAudioSource": ref(feet)}},
            {"type": "InventoryManager", "enabled": False, "fields": inventory(name, (left_fist, right_fist))},
            # The character takes root motion itself (and none while it is disabled).
            {"type": "AnimationController", "fields": {"controller": ANIMATOR, "avatar": AVATAR,
                                                       "applyRootMotion": False}},
            {"type": "CapsuleMover", "fields": {"center": [0, 0.51, 0], "height": 1, "radius": 0.35,
                                                "skinWidth": 0.01}},
            {"type": "MannequinRenderer", "fields": {"color": BODY_COLORS[name]}}],
        "children": bones + [
            {"id": feet, "name": "Feet Audio", "components": [
                {"type": "SoundSource", "fields": {"playOnEnable": False, "spatialBlend": 1, "minDistance": 1,
                                                   "maxDistance": 25, "volume": 0.6}}]},
            {"id": cam, "name": name + " Camera", "position": [0, 1.7, -3.5], "rotation": [12, 0, 0],
             "components": [
                 {"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.05}},
                 {"type": "AudioListener"},
                 {"type": "CameraController", "fields": {"Controller": ref(root), "Camera": ref(cam),
                                                         "AimCamera": ref(aim), "CameraPosition": ref(eye),
                                                         "CameraOffset": offsets}}],
             # Looks where the lens looks: into a scope's image, or zoomed over the whole screen behind an
             # aim texture. It leaves out the character and its weapon, which would stand in its way.
             "children": [{"id": aim, "name": "Aim Camera", "components": [
                 {"type": "Camera", "fields": {"fieldOfView": 20, "nearClipPlane": 0.05, "depth": 2,
                                               "cullingMask": AIM_CAMERA_MASK}}]}]}]}]})


ENEMY_ANIMATOR = "templates/enemy.animator.json"
ENEMY_COLOR = [0.55, 0.2, 0.18]


def clip_asset(name):
    """An animation clip asset for one generated clip (hit reactions, search looks)."""
    file = "templates/clips/" + name + ".clip.json"
    write(file, {"type": "AnimationClipAsset", "fields": {"source": "animation/clips/" + name + ".json"}})
    return file


def world_bar(oid, name, y, width, color, fill_id=None, back=True):
    """A thin world-space bar (1 unit = 100 canvas units) above the head."""
    bar = {"name": name + " Fill", "layer": "UI", "components": [
        {"type": "RectangleTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "SpriteImage", "fields": {"sprite": "ui/sprites/white.json", "type": "Filled",
                                           "fillMethod": "Horizontal", "fillAmount": 0, "color": color,
                                           "raycastTarget": False}}]}
    if fill_id:
        bar["id"] = fill_id
    children = [bar]
    comps = [{"type": "RectangleTransform", "fields": {"anchoredPosition": [0, y], "sizeDelta": [width, 8]}}]
    if back:
        comps.append({"type": "SpriteImage", "fields": {"sprite": "ui/sprites/white.json",
                                                        "color": [0, 0, 0, 0.55], "raycastTarget": False}})
    return {"id": oid, "name": name, "layer": "UI", "components": comps, "children": children}


def world_canvas(oid, name, bars):
    return {"id": oid, "name": name, "layer": "UI", "scale": [0.01, 0.01, 0.01],
            "components": [{"type": "RectangleTransform", "fields": {"sizeDelta": [100, 30]}},
                           {"type": "Canvas", "fields": {"renderMode": "WorldSpace"}}],
            "children": bars}


def _part(oid, name, position, size, color, children=(), shape="Box", collider=True):
    """A piece of an enemy's weapon: a mesh, a solid box unless `collider` is false, and its children."""
    comps = [{"type": "BoxCollider", "fields": {"size": list(size)}}] if collider else []
    comps.append({"type": "MeshRenderer", "fields": {"shape": shape, "size": list(size), "color": list(color)}})
    entry = {"id": oid, "name": name, "position": list(position), "components": comps}
    if children:
        entry["children"] = list(children)
    return entry


def rifle(ids, weapon):
    """Single shots with tracers, a magazine of 12 and a reload."""
    muzzle = ids()
    # Bullets leave from the muzzle, just beyond the barrel's end.
    part = _part(weapon, "Weapon", (0.08, 0, 0.1), (0.06, 0.12, 0.6), (0.12, 0.12, 0.13, 1),
                 [{"id": muzzle, "name": "Muzzle", "position": [0, 0.02, 0.34]}])
    return part, {"AttackType": "Bullets", "Damage": 5, "Scatter": 0.25, "RateOfAttack": 0.9,
                  "InventoryAmmo": 12, "CurrentAmmo": 12, "UseReload": True,
                  "AttackSpawnPoints": [ref(muzzle)], "AttackAudio": "sounds/shot.wav",
                  "MuzzleFlash": {"template": "templates/effects/muzzle_flash.json"}}


def rocket_launcher(ids, weapon):
    """One rocket in the tube: it flies to the player's upper body and explodes; a reload after each."""
    muzzle = ids()
    part = _part(weapon, "Weapon", (0.08, 0.02, 0.1), (0.12, 0.12, 0.9), (0.28, 0.32, 0.2, 1),
                 [{"id": muzzle, "name": "Muzzle", "position": [0, 0.02, 0.52]}])
    return part, {"AttackType": "Rockets", "Damage": 35, "Scatter": 0.3, "RateOfAttack": 2.5,
                  "InventoryAmmo": 1, "CurrentAmmo": 1, "UseReload": True,
                  "AttackSpawnPoints": [ref(muzzle)], "AttackAudio": "sounds/weapons/rocket_launch.wav",
                  "Rocket": {"template": "templates/effects/enemy_rocket.json"},
                  "Explosion": {"template": "templates/effects/explosion.json"}}


def flamethrower(ids, weapon):
    """Flames while it attacks: whoever stands in the "Fire" volume burns. The nozzle point sits on the
    body at the weapon's tip, looking where the enemy looks (it turns to face the player before it
    burns), so the flames and their volume go where it faces whatever the hands are doing."""
    nozzle, flames = ids(), ids()
    part = _part(weapon, "Weapon", (0.08, 0, 0.1), (0.12, 0.14, 0.6), (0.5, 0.12, 0.08, 1))
    point = {"id": nozzle, "name": "Nozzle", "position": [0.15, 1.3, 0.75], "children": [
        {"id": flames, "name": "Flames", "tag": "Fire", "components": [
            {"type": "BoxCollider", "fields": {"center": [0, 0, 1.8], "size": [1.2, 1.4, 3.4], "isTrigger": True}}]}]}
    return part, {"AttackType": "Fire", "Damage": 20, "RateOfAttack": 0.05,
                  "AttackSpawnPoints": [ref(nozzle)], "DamageColliders": [ref(flames)],
                  "Fire": {"template": "templates/effects/flame.json"}, "AttackAudio": "sounds/weapons/flame.wav"}, \
        [point]


def machete(ids, weapon):
    """Blows: a "Melee Collider" volume in front of the body is on for a second from each swing. It
    sits on the body, not the swinging hand, so a blow reaches all the bones it touches at once and
    counts once."""
    reach = ids()
    part = _part(weapon, "Weapon", (0.06, 0, 0.06), (0.035, 0.04, 0.14), (0.36, 0.24, 0.14, 1), [
        {"name": "Blade", "position": [0, 0.02, 0.4], "components": [
            {"type": "MeshRenderer", "fields": {"shape": "Box", "size": [0.015, 0.06, 0.55],
                                                "color": [0.6, 0.62, 0.66, 1]}}]}], collider=False)
    # From the chest to 2 units ahead: within the attack radius (1.2) it takes the whole body at once.
    volume = {"id": reach, "name": "Strike Reach", "tag": "Melee Collider", "position": [0, 1.0, 1.0],
              "components": [{"type": "BoxCollider", "fields": {"size": [1.6, 2.0, 2.0], "isTrigger": True}}]}
    return part, {"AttackType": "Melee", "Damage": 20, "RateOfAttack": 1.2,
                  "DamageColliders": [ref(reach)], "AttackAudio": "sounds/weapons/swing.wav"}, [volume]


def enemy(file="templates/enemy.json", arms=rifle, color=ENEMY_COLOR, **settings):
    """The demo enemy, by default a rifleman; `arms` gives it another weapon and attack (and any damage
    volume on its body), and `settings` change its EnemyController's (a variant)."""
    ids = Ids()
    root, eyes, feet, weapon = ids(), ids(), ids(), ids()
    weapon_part, attack, *more = arms(ids, weapon)
    state_canvas, health_canvas, yellow, red, health = ids(), ids(), ids(), ids(), ids()
    bones, bone = bone_tree(ids, [
        # The eyes: sight and aim start here and look where the head looks.
        ("head", {"id": eyes, "name": "Direction Object", "position": [0, 0.07, 0.1]}),
        # The weapon in the right hand; it drops when the enemy dies.
        ("hand.R", weapon_part),
    ])
    hits = [clip_asset(n) for n in ("enemy_hit_body", "enemy_hit_head", "enemy_hit_legs")]
    looks = [clip_asset(n) for n in ("enemy_look_around", "enemy_look_back")]
    voice = {k: "sounds/voices/" + v + ".wav" for k, v in
             {"phrase1": "noticed", "phrase2": "lost", "phrase3": "fight", "phrase4": "look",
              "phrase5": "give_up"}.items()}
    write(file, {"objects": [{
        "id": root, "name": "Enemy", "layer": "Enemy",
        "components": [
            {"type": "EnemyController", "fields": dict({
                "AnimatorController": ENEMY_ANIMATOR,
                "blipMainTexture": "ui/textures/blip_enemy.png", "blipDeathTexture": "ui/textures/blip_dead.png",
                "DistanceToSee": 25, "attackDistancePercent": 40, "HeightToSee": 20,
                "peripheralHorizontalAngle": 110, "centralHorizontalAngle": 30,
                "EnemyHealth": 100, "headMultiplier": 3, "bodyMultiplier": 1, "handsMultiplier": 0.6,
                "legsMultiplier": 0.7, "damageAnimationTimeout": 0.4, "destroyRagdollTime": 10,
                "BodyParts": [ref(bone[b]) for b in BODY_PARTS],
                "directionObject": ref(eyes), "Weapon": ref(weapon),
                "FeetAudioSource": ref(feet), "AudioSource": ref(root),
                "Attacks": [attack],
                "trailMaterial": "effects/tracer.material.json",
                "DamageAnimations": hits, "FindAnimations": looks,
                "StateCanvas": ref(state_canvas), "HealthCanvas": ref(health_canvas),
                "yellowImg": ref(yellow), "redImg": ref(red), "healthBarValue": ref(health)},
                **voice, **settings)},
            # Out of every camera's view only the bones that logic reads are posed.
            {"type": "AnimationController", "fields": {"controller": ENEMY_ANIMATOR, "avatar": AVATAR,
                                                       "applyRootMotion": False,
                                                       "cullingMode": "CullBoneTransforms"}},
            {"type": "PathAgent", "fields": {"speed": 1.8, "angularSpeed": 240, "acceleration": 10,
                                             "stoppingDistance": 0.3, "radius": 0.35, "height": 1.8}},
            # Keeps the player from walking through a living enemy; shots pass it for the hit volumes.
            {"type": "CapsuleMover", "fields": {"center": [0, 0.9, 0], "height": 1.8, "radius": 0.35}},
            {"type": "SoundSource", "fields": {"playOnEnable": False, "spatialBlend": 1, "minDistance": 2,
                                               "maxDistance": 40}},
            {"type": "MannequinRenderer", "fields": {"color": list(color)}}],
        "children": bones + [
            {"id": feet, "name": "Feet Audio", "components": [
                {"type": "SoundSource", "fields": {"playOnEnable": False, "spatialBlend": 1, "minDistance": 1,
                                                   "maxDistance": 25, "volume": 0.6}}]},
            world_canvas(state_canvas, "State Canvas", [
                world_bar(ids(), "Warning Bar", 6, 80, [1, 0.85, 0.1, 1], fill_id=yellow),
                world_bar(ids(), "Attack Bar", -6, 80, [0.95, 0.15, 0.1, 1], fill_id=red)]),
            world_canvas(health_canvas, "Health Canvas", [
                world_bar(ids(), "Health Bar", 0, 80, [0.2, 0.85, 0.3, 1], fill_id=health)]),
        ] + (more[0] if more else [])}]})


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
    # A rifleman that fights from cover: a cover must lie more than 15 units from the player and
    # within its attack radius (sight range x attack percent / 100) of both, so it sees farther.
    enemy("templates/enemy_cover.json", DistanceToSee=40, attackDistancePercent=60, useCovers=True)
    # Close-quarters variants see less far. The flamethrower closes to 3 units (its flames reach 4.2),
    # the machete to 1.2 (melee attacks only within the attack radius); the rocketeer fires from 11.9.
    enemy("templates/enemy_rocket.json", rocket_launcher, (0.3, 0.34, 0.22), DistanceToSee=14,
          attackDistancePercent=75)
    enemy("templates/enemy_flame.json", flamethrower, (0.62, 0.36, 0.12), DistanceToSee=10,
          attackDistancePercent=30)
    enemy("templates/enemy_melee.json", machete, (0.36, 0.2, 0.4), DistanceToSee=10,
          attackDistancePercent=12)
