"""The demo weapons, their effects and the surfaces bullets hit.

  templates/weapons/{pistol,rifle,scoped_rifle,shotgun,minigun}.json   guns
  templates/weapons/{rocket_launcher,grenade_launcher,hand_grenade,flash_grenade,flamethrower,machete}.json
                                                           launchers, grenades, flame and melee
  templates/effects/*.json                                 muzzle flash, case, sparks, holes, blood,
                                                           explosion, flash, flame, rocket smoke
  surface_effects(material)                                what bullets leave on each surface (level.py)
  effects/tracer.material.json                             the tracers' material

Weapons are simple box meshes held in the right hand. Hand targets are
local to the character's TopBody (the "spine" bone, 1.12 above the soles):
the right hand holds the grip, the left the fore-end, raised toward the eyes
while aiming. Clips come from tools/animation/generate_humanoid.py
(animation/weapons/*.json); pictures, decals and sounds from
tools/ui/make_sprites.py and tools/render/make_sounds.py.
"""

from common import Ids, ref, write

CLIP = "animation/weapons/{}_{}.json"
TRACER_MATERIAL = "effects/tracer.material.json"
SCOPE_LENS_MATERIAL = "effects/scope_lens.material.json"
def sprite(name):
    return "ui/sprites/" + name + ".json"


# ---- Effects ---------------------------------------------------------------------------------

def particles(name, burst, lifetime, speed, size, end_size, start, end, angle=25, gravity=0.0, blend="Alpha",
              shape="Cone"):
    """A one-shot burst that removes its object when its last particle is gone."""
    return {"objects": [{"name": name, "components": [{"type": "ParticleSystem", "fields": {
        "duration": 0.1, "looping": False, "emissionRate": 0, "bursts": [{"time": 0, "count": burst}],
        "shape": shape, "shapeAngle": angle, "shapeRadius": 0.02, "startLifetime": lifetime,
        "startSpeed": speed, "startSize": size, "endSize": end_size, "startColor": list(start),
        "endColor": list(end), "gravityModifier": gravity, "blend": blend, "stopAction": "Destroy",
        "castShadows": False, "receiveShadows": False}}]}]}


def decal(name, texture, size, lifetime):
    return {"objects": [{"name": name, "components": [
        {"type": "ProjectorDecal", "fields": {"size": [size, size], "texture": texture, "castShadows": False}},
        {"type": "DestroyObject", "fields": {"DestroyTime": lifetime}}]}]}


def surface_effects(material):
    """What a bullet leaves on a surface material (fields of its SurfaceParameters asset):
    sparks or dust, a hole and the impact sound; grass only throws up dust."""
    if material == "grass":
        return {"Sparks": {"template": "templates/effects/sparks_concrete.json"},
                "HitAudio": "sounds/weapons/hit_concrete.wav"}
    return {"Sparks": {"template": f"templates/effects/sparks_{material}.json"},
            "Hit": {"template": f"templates/effects/hole_{material}.json"},
            "HitAudio": f"sounds/weapons/hit_{material}.wav",
            "ShellDropSounds": ["sounds/weapons/shell_drop.wav"]}


def effects():
    write(TRACER_MATERIAL, {"type": "Material", "fields": {"color": [1, 0.85, 0.45, 1], "shader": "Unlit"}})
    write("templates/effects/muzzle_flash.json",
          particles("Muzzle Flash", 14, 0.06, 3, 0.14, 0.03, (1, 0.85, 0.4, 1), (1, 0.4, 0.05, 0), 18,
                    blend="Additive"))
    # The case: a small brass box that lands, rings and lies still (the shell behaviour adds its body).
    write("templates/effects/shell.json", {"objects": [{"name": "Shell", "scale": [1, 1, 1], "components": [
        {"type": "MeshRenderer", "fields": {"shape": "Cylinder", "size": [0.012, 0.012, 0.012],
                                            "color": [0.8, 0.62, 0.2, 1], "castShadows": False}},
        {"type": "BoxCollider", "fields": {"size": [0.012, 0.024, 0.012]}}]}]})
    write("templates/effects/sparks_concrete.json",
          particles("Concrete Dust", 10, 0.7, 1.2, 0.08, 0.35, (0.7, 0.68, 0.64, 0.9), (0.6, 0.58, 0.55, 0), 35,
                    gravity=0.2))
    write("templates/effects/sparks_wood.json",
          particles("Wood Chips", 8, 0.5, 2.5, 0.05, 0.03, (0.55, 0.36, 0.16, 1), (0.45, 0.3, 0.12, 0.6), 40,
                    gravity=1.0))
    write("templates/effects/sparks_metal.json",
          particles("Metal Sparks", 16, 0.3, 5, 0.035, 0.01, (1, 0.9, 0.5, 1), (1, 0.45, 0.1, 0), 50, gravity=1.5,
                    blend="Additive"))
    for name, size in (("concrete", 0.12), ("wood", 0.1), ("metal", 0.08)):
        write(f"templates/effects/hole_{name}.json", decal("Hole", f"effects/hole_{name}.png", size, 30))
    write("templates/effects/blood.json", decal("Blood", "effects/blood_a.png", 0.45, 20))


# ---- Weapons -----------------------------------------------------------------------------------

def fire_mode(damage, rate, scatter, active=True):
    return {"Active": active, "weapon_damage": damage, "RateOfShoot": rate, "ScatterOfBullets": scatter}


def shifted(position, by):
    return [round(a + b, 3) for a, b in zip(position, by)]


def hands(normal_right, normal_left, aim_right, aim_left, weapon_position=(0, -0.02, 0.03)):
    """One settings slot: the weapon in the right hand and both hands' targets (normal, aim, and
    from the normal pose: crouching, held a little lower and closer, and against a wall, pulled
    back with the muzzle raised)."""
    return {"WeaponPosition": list(weapon_position), "WeaponRotation": [0, 0, 0],
            "RightHandPosition": list(normal_right), "LeftHandPosition": list(normal_left),
            "RightHandRotation": [0, 0, 0], "LeftHandRotation": [0, 0, 0],
            "RightAimPosition": list(aim_right), "LeftAimPosition": list(aim_left),
            "RightAimRotation": [0, 0, 0], "LeftAimRotation": [0, 0, 0],
            "RightCrouchHandPosition": shifted(normal_right, (-0.02, -0.04, 0.04)),
            "LeftCrouchHandPosition": shifted(normal_left, (-0.02, -0.04, 0.04)),
            "RightCrouchHandRotation": [8, -6, 0], "LeftCrouchHandRotation": [8, -6, 0],
            "RightHandWallPosition": shifted(normal_right, (-0.04, 0.12, -0.14)),
            "LeftHandWallPosition": shifted(normal_left, (-0.04, 0.3, -0.26)),
            "RightHandWallRotation": [-55, -10, 0], "LeftHandWallRotation": [-55, -10, 0],
            "FingersRightX": 30, "FingersLeftX": 35, "ThumbRightX": 15, "ThumbLeftX": 15}


FIRST_PERSON_LIFT = (-0.02, 0.27, 0.08)  # the hands nearer the eye, so the weapon shows in first person
FORE_END = (-0.03, 0.03, 0.2)  # from the right hand to the left one on the weapon


def first_person(stance):
    """The first-person settings slot: every hand target of `stance` lifted toward the eye, the
    aiming right hand brought in under it."""
    slot = dict(stance)
    for key, value in stance.items():
        if key.endswith("Position") and key not in ("WeaponPosition", "RightElbowPosition", "LeftElbowPosition"):
            slot[key] = shifted(value, FIRST_PERSON_LIFT)
    slot["RightAimPosition"] = [0.04, slot["RightAimPosition"][1], slot["RightAimPosition"][2]]
    # The left hand on the fore-end, where the view shows it.
    for right, left in (("RightHandPosition", "LeftHandPosition"), ("RightCrouchHandPosition", "LeftCrouchHandPosition")):
        slot[left] = shifted(slot[right], FORE_END)
    return slot


def box_mesh(size, offset, color):
    return {"type": "MeshRenderer", "fields": {"shape": "Box", "size": list(size), "offset": list(offset),
                                               "color": list(color)}}


GUNMETAL = (0.16, 0.16, 0.18, 1)
DARK = (0.08, 0.08, 0.09, 1)
WOOD = (0.42, 0.26, 0.12, 1)


def weapon(file, name, attack, weight, body, muzzle, extra_parts, stance, shotgun=False, auto_reload=False,
           key=None, clips=None, sight=None):
    """A weapon template: its body mesh, muzzle, case ejection point, magazine and other parts.

    `key` names its picture (ui/textures/weapon_KEY.png), `clips` the clip set
    it shares (animation/weapons/CLIPS_*.json); `sight` holds the fields of an
    optical sight, with "lens" naming the part that shows the scope image."""
    ids = Ids()
    root, muzzle_id, shell_id, magazine_id = ids(), ids(), ids(), ids()
    key = key or name.lower()
    clips = clips or key
    children = [{"id": muzzle_id, "name": "Muzzle", "position": list(muzzle)},
                {"id": shell_id, "name": "Shell Point", "position": [0.04, 0.04, 0.1], "rotation": [-30, 90, 0]},
                {"id": magazine_id, "name": "Magazine", "position": list(attack.pop("magazine_at")),
                 "components": [box_mesh(attack.pop("magazine_size"), (0, 0, 0), DARK)]}]
    part_refs = {}
    for part in extra_parts:
        pid = ids()
        part_refs[part["name"]] = pid
        children.append(dict(part, id=pid))
    barrel = attack.pop("barrel", None)
    fields = dict(attack)
    fields.update({
        "WeaponAttacks": [CLIP.format(clips, "shoot")], "WeaponAutoShoot": CLIP.format(clips, "auto_shoot"),
        "WeaponReload": CLIP.format(clips, "reload"),
        "magazine": ref(magazine_id), "AttackSpawnPoint": ref(muzzle_id), "ShellPoint": ref(shell_id),
        "MuzzleFlash": {"template": "templates/effects/muzzle_flash.json"},
        "Shell": {"template": "templates/effects/shell.json"},
        "AttackAudio": "sounds/shot.wav", "ReloadAudio": "sounds/weapons/reload.wav",
        "NoAmmoShotAudio": "sounds/weapons/dry_fire.wav",
        "UpPart": sprite("crosshair_vertical"), "DownPart": sprite("crosshair_vertical"),
        "LeftPart": sprite("crosshair_horizontal"), "RightPart": sprite("crosshair_horizontal"),
        "MiddlePart": sprite("crosshair_centre"), "sightType": "FourParts"})
    if barrel:
        fields["Barrel"] = ref(part_refs[barrel])
        fields["barrelRotationAxes"] = "Z"
    controller = {
        "Attacks": [fields], "weight": weight, "isShotgun": shotgun, "autoReload": auto_reload,
        **carried_sounds(),
        "projectSettings": "settings/project.json",
        "weaponImage": f"ui/textures/weapon_{key}.png",
        "characterAnimations": {"WeaponIdle": CLIP.format(clips, "idle"), "WeaponWalk": CLIP.format(clips, "walk"),
                                "WeaponRun": CLIP.format(clips, "run"), "TakeWeapon": CLIP.format(clips, "take")},
        "WeaponInfos": [stance, first_person(stance)],
        "IkSlots": [{"fpsSettingsSlot": 1, "tpsSettingsSlot": 0, "tdsSettingsSlot": 0, "currentTag": 0}]}
    if sight:
        sight = dict(sight)
        controller["ScopeScreen"] = ref(part_refs[sight.pop("lens")])
        controller.update(sight)
    write(file, {"objects": [{"id": root, "name": name, "components": [
        {"type": "WeaponController", "fields": controller},
        {"type": "SoundSource", "fields": {"playOnEnable": False, "spatialBlend": 0.7, "maxDistance": 120}},
        box_mesh(*body), *droppable(body[0], body[1], key)], "children": children}]})


def carried_sounds():
    return {"PickUpWeaponAudio": "sounds/weapons/pickup.wav", "DropWeaponAudio": "sounds/weapons/drop.wav",
            "blipImage": "ui/textures/blip_weapon.png"}


def droppable(size, offset, key):
    """A box the dropped weapon lands on, a body that throws it, its minimap picture and sounds."""
    return [{"type": "BoxCollider", "fields": {"center": list(offset), "size": list(size)}},
            {"type": "RigidBody", "fields": {"mass": 3, "isKinematic": True, "useGravity": False}}]


def weapons():
    weapon("templates/weapons/pistol.json", "Pistol", {
        "BulletsSettings": [fire_mode(20, 0.3, 0.012), fire_mode(20, 0.3, 0.012, False)],
        "RateOfAttack": 0.3, "ScatterOfBullets": 0.012, "weapon_damage": 20, "CrosshairSize": 18,
        "curAmmo": 12, "maxAmmo": 12, "inventoryAmmo": 48, "ammoName": "pistol",
        "magazine_at": [0, -0.06, 0.03], "magazine_size": [0.03, 0.08, 0.04]},
        "Light", ((0.04, 0.07, 0.2), (0, 0.02, 0.07), GUNMETAL), (0, 0.045, 0.17), [],
        hands((0.14, 0.16, 0.32), (0.02, 0.14, 0.33), (0.1, 0.32, 0.4), (0.03, 0.31, 0.4)))
    weapon("templates/weapons/rifle.json", "Rifle", {
        "BulletsSettings": [fire_mode(25, 0.25, 0.01), fire_mode(18, 0.1, 0.03)],
        "RateOfAttack": 0.25, "ScatterOfBullets": 0.01, "weapon_damage": 25, "CrosshairSize": 20,
        "curAmmo": 30, "maxAmmo": 30, "inventoryAmmo": 90, "ammoName": "rifle",
        "magazine_at": [0, -0.08, 0.14], "magazine_size": [0.035, 0.13, 0.06]},
        "Medium", ((0.05, 0.08, 0.62), (0, 0.02, 0.18), GUNMETAL), (0, 0.04, 0.5),
        [{"name": "Stock", "components": [box_mesh((0.04, 0.1, 0.2), (0, -0.01, -0.2), WOOD)]}],
        hands((0.16, 0.14, 0.28), (0.0, 0.18, 0.44), (0.14, 0.3, 0.28), (0.0, 0.33, 0.5)))
    # The marksman rifle: a scope whose lens shows the aim camera's view while
    # it is held; aiming switches to first person behind the full-screen
    # reticle, zoomed in by the aim camera.
    write(SCOPE_LENS_MATERIAL, {"type": "Material", "fields": {"color": [1, 1, 1, 1], "shader": "Unlit"}})
    weapon("templates/weapons/scoped_rifle.json", "Scoped Rifle", {
        "BulletsSettings": [fire_mode(60, 0.9, 0.002), fire_mode(60, 0.9, 0.002, False)],
        "RateOfAttack": 0.9, "ScatterOfBullets": 0.002, "weapon_damage": 60, "CrosshairSize": 20,
        "curAmmo": 5, "maxAmmo": 5, "inventoryAmmo": 20, "ammoName": "marksman",
        "magazine_at": [0, -0.07, 0.12], "magazine_size": [0.035, 0.08, 0.06]},
        "Medium", ((0.05, 0.08, 0.72), (0, 0.02, 0.22), DARK), (0, 0.04, 0.6),
        [{"name": "Stock", "components": [box_mesh((0.04, 0.1, 0.22), (0, -0.01, -0.2), WOOD)]},
         {"name": "Scope", "position": [0, 0.085, 0.12], "rotation": [90, 0, 0], "components": [
             {"type": "MeshRenderer", "fields": {"shape": "Cylinder", "size": [0.045, 0.1, 0.045],
                                                 "color": list(GUNMETAL)}}]},
         # The lens faces the eye at the back of the scope.
         {"name": "Scope Lens", "position": [0, 0.085, 0.065], "components": [
             {"type": "MeshRenderer", "fields": {"shape": "Box", "size": [0.036, 0.036, 0.002],
                                                 "material": SCOPE_LENS_MATERIAL, "castShadows": False}}]}],
        hands((0.16, 0.14, 0.28), (0.0, 0.18, 0.44), (0.14, 0.3, 0.28), (0.0, 0.33, 0.5)),
        key="scoped_rifle", clips="rifle",
        sight={"lens": "Scope Lens", "useScope": True, "useAimTexture": True, "scopeDepth": 12,
               "aimTextureDepth": 14, "AimCrosshairTexture": "ui/textures/scope_reticle.png", "aimingSpeed": 0.8})
    weapon("templates/weapons/shotgun.json", "Shotgun", {
        "BulletsSettings": [fire_mode(12, 0.9, 0.05), fire_mode(12, 0.9, 0.05, False)],
        "RateOfAttack": 0.9, "ScatterOfBullets": 0.05, "weapon_damage": 12, "CrosshairSize": 30,
        "curAmmo": 6, "maxAmmo": 6, "inventoryAmmo": 24, "ammoName": "shells",
        "magazine_at": [0, -0.05, 0.3], "magazine_size": [0.04, 0.04, 0.25]},
        "Medium", ((0.05, 0.07, 0.75), (0, 0.02, 0.22), DARK), (0, 0.035, 0.6),
        [{"name": "Stock", "components": [box_mesh((0.045, 0.11, 0.22), (0, -0.02, -0.2), WOOD)]}],
        hands((0.16, 0.13, 0.26), (0.0, 0.17, 0.46), (0.14, 0.3, 0.28), (0.0, 0.32, 0.52)), shotgun=True)
    weapon("templates/weapons/minigun.json", "Minigun", {
        "AttackType": "Minigun",
        "BulletsSettings": [fire_mode(8, 0.06, 0.04, False), fire_mode(8, 0.06, 0.04)],
        "RateOfAttack": 0.06, "ScatterOfBullets": 0.04, "weapon_damage": 8, "CrosshairSize": 26,
        "curAmmo": 200, "maxAmmo": 200, "inventoryAmmo": 400, "ammoName": "minigun", "barrel": "Barrel",
        "magazine_at": [0.09, -0.06, 0.05], "magazine_size": [0.1, 0.12, 0.14]},
        "Heavy", ((0.12, 0.12, 0.45), (0, 0.0, 0.05), GUNMETAL), (0, 0.0, 0.72),
        [{"name": "Barrel", "position": [0, 0, 0.42], "components": [
            box_mesh((0.08, 0.03, 0.5), (0, 0.02, 0), DARK), box_mesh((0.03, 0.08, 0.5), (0.02, 0, 0), DARK)]}],
        hands((0.18, 0.1, 0.22), (0.0, 0.14, 0.42), (0.16, 0.3, 0.26), (0.0, 0.32, 0.44),
              weapon_position=(0, -0.05, 0.02)), auto_reload=True)


# ---- Explosions, flames and smoke ----------------------------------------------------------

def arsenal_effects():
    # The explosion: a fireball and its smoke (the smoke outlives the bang, then the object goes), the
    # bang, and a white flash for an instant.
    fireball = particles("Explosion", 60, 1.4, 6, 0.7, 2.2, (1, 0.75, 0.3, 1), (0.25, 0.22, 0.2, 0), 180,
                         gravity=-0.1, shape="Sphere")
    fireball["objects"][0]["components"].append(
        {"type": "SoundSource", "fields": {"clip": "sounds/explosion.wav", "spatialBlend": 1, "minDistance": 4,
                                           "maxDistance": 150}})
    fireball["objects"][0]["children"] = [{"name": "Light Flash", "components": [particles(
        "Light Flash", 6, 0.12, 0.5, 3.5, 5, (1, 0.95, 0.8, 1), (1, 0.8, 0.5, 0), blend="Additive",
        shape="Sphere")["objects"][0]["components"][0]]}]
    write("templates/effects/explosion.json", fireball)
    # The flash grenade's burst: blinding white and a bang, no fire.
    flash = particles("Flash Burst", 20, 0.5, 2, 1.5, 4, (1, 1, 1, 1), (1, 1, 1, 0), blend="Additive", shape="Sphere")
    flash["objects"][0]["components"].append(
        {"type": "SoundSource", "fields": {"clip": "sounds/weapons/flash_bang.wav", "spatialBlend": 1,
                                           "minDistance": 4, "maxDistance": 120}})
    write("templates/effects/flash.json", flash)
    # One frame's worth of flame from the flamethrower's nozzle.
    write("templates/effects/flame.json",
          particles("Flame", 4, 0.45, 9, 0.12, 0.9, (1, 0.8, 0.3, 0.95), (0.8, 0.15, 0.05, 0), 9, gravity=-0.15,
                    blend="Additive"))


def enemy_rocket():
    """An enemy's rocket: the body, a trigger box that explosions and shots find in flight, and its smoke
    trail (the rocket goes when it explodes)."""
    smoke = particles("Rocket Smoke", 0, 0.6, 0.3, 0.15, 0.5, (0.75, 0.74, 0.72, 0.7), (0.6, 0.6, 0.6, 0), 20,
                      gravity=-0.05)["objects"][0]
    smoke["components"][0]["fields"].update({"emissionRate": 60, "looping": True, "bursts": [], "stopAction": "None"})
    smoke["position"], smoke["rotation"] = [0, 0, -0.18], [0, 180, 0]
    write("templates/effects/enemy_rocket.json", {"objects": [{"name": "Rocket", "components": [
        {"type": "BoxCollider", "fields": {"size": [0.1, 0.1, 0.34], "isTrigger": True}}], "children": [
        {"name": "Rocket Body", "rotation": [90, 0, 0], "components": [
            {"type": "MeshRenderer", "fields": {"shape": "Cylinder", "size": [0.08, 0.34, 0.08],
                                                "color": [0.35, 0.38, 0.3, 1]}}]},
        smoke]}]})


# ---- Launchers, grenades, flame and melee ---------------------------------------------------------

OLIVE = (0.28, 0.32, 0.2, 1)
STEEL = (0.6, 0.62, 0.66, 1)


def held(file, name, key, attack, weight, body, parts, stance, clips=None):
    """A non-gun weapon: body mesh, named child parts (referenced by the attack with "@name"), the
    attack record and the weapon's clips (`clips` names the clip set, default `key`)."""
    ids = Ids()
    root = ids()
    clip_key = clips or key
    part_ids = {}

    def number(part):
        """The part and its children with ids, each known by its name."""
        pid = ids()
        part_ids[part["name"]] = pid
        out = dict(part, id=pid)
        if "children" in part:
            out["children"] = [number(c) for c in part["children"]]
        return out
    children = [number(part) for part in parts]

    def resolve(v):
        if isinstance(v, str) and v.startswith("@"):
            return ref(part_ids[v[1:]])
        if isinstance(v, list):
            return [resolve(x) for x in v]
        return v
    fields = {k: resolve(v) for k, v in attack.items()}
    fields.setdefault("WeaponAttacks", [CLIP.format(clip_key, "shoot")])
    fields.update({"UpPart": sprite("crosshair_vertical"), "DownPart": sprite("crosshair_vertical"),
                   "LeftPart": sprite("crosshair_horizontal"), "RightPart": sprite("crosshair_horizontal"),
                   "MiddlePart": sprite("crosshair_centre"), "sightType": "FourParts"})
    if "WeaponReload" not in fields and fields.get("AttackType") not in ("Grenade", "Melee"):
        fields["WeaponReload"] = CLIP.format(clip_key, "reload")
    size, offset, color = body[:3]
    write(file, {"objects": [{"id": root, "name": name, "components": [
        {"type": "WeaponController", "fields": {
            "Attacks": [fields], "weight": weight, "projectSettings": "settings/project.json",
            "weaponImage": f"ui/textures/weapon_{key}.png", **carried_sounds(),
            "characterAnimations": {"WeaponIdle": CLIP.format(clip_key, "idle"),
                                    "WeaponWalk": CLIP.format(clip_key, "walk"),
                                    "WeaponRun": CLIP.format(clip_key, "run"),
                                    "TakeWeapon": CLIP.format(clip_key, "take")},
            "WeaponInfos": [stance],
            "IkSlots": [{"fpsSettingsSlot": 0, "tpsSettingsSlot": 0, "tdsSettingsSlot": 0, "currentTag": 0}]}},
        {"type": "SoundSource", "fields": {"playOnEnable": False, "spatialBlend": 0.7, "maxDistance": 120}},
        {"type": "MeshRenderer", "fields": {"shape": body[3] if len(body) > 3 else "Box", "size": list(size),
                                            "offset": list(offset), "color": list(color)}},
        *droppable(size, offset, key)], "children": children}]})


def launchers_and_close_weapons():
    explosion = {"template": "templates/effects/explosion.json"}
    # The rocket sits in the front of the tube; a trigger box lets explosions and shots find it in flight.
    weapon_rocket = {"name": "Rocket", "position": [0, 0.05, 0.45], "components": [
        {"type": "BoxCollider", "fields": {"size": [0.08, 0.08, 0.3], "isTrigger": True}}], "children": [
        {"name": "Rocket Body", "rotation": [90, 0, 0], "components": [
            {"type": "MeshRenderer", "fields": {"shape": "Cylinder", "size": [0.07, 0.3, 0.07],
                                                "color": [0.35, 0.38, 0.3, 1]}}]}]}
    exhaust = {"name": "Exhaust", "components": [dict(particles(
        "Exhaust", 0, 0.7, 0.4, 0.18, 0.6, (0.75, 0.74, 0.72, 0.7), (0.6, 0.6, 0.6, 0), 30, gravity=-0.05)[
        "objects"][0]["components"][0])]}
    exhaust["components"][0]["fields"].update({"emissionRate": 40, "emissionEnabled": False, "looping": True,
                                               "bursts": [], "duration": 0.1, "stopAction": "None"})
    held("templates/weapons/rocket_launcher.json", "Rocket Launcher", "rocket_launcher", {
        "AttackType": "Rockets", "RateOfAttack": 1.0, "FlySpeed": 30, "weapon_damage": 80, "CrosshairSize": 34,
        "curAmmo": 1, "maxAmmo": 1, "inventoryAmmo": 4, "ammoName": "rockets",
        "magazine": "@Rocket", "AttackSpawnPoint": "@Muzzle", "attackEffects": ["@Exhaust"],
        "Explosion": explosion, "AttackAudio": "sounds/weapons/rocket_launch.wav",
        "ReloadAudio": "sounds/weapons/reload.wav", "NoAmmoShotAudio": "sounds/weapons/dry_fire.wav"},
        "Heavy", ((0.12, 0.12, 0.9), (0, 0.05, 0.15), OLIVE),
        [weapon_rocket, {"name": "Muzzle", "position": [0, 0.05, 0.62], "children": [exhaust]}],
        hands((0.16, 0.2, 0.12), (0.0, 0.22, 0.38), (0.14, 0.34, 0.1), (0.0, 0.36, 0.36),
              weapon_position=(0, -0.02, 0.02)))
    shell = {"name": "Grenade Shell", "position": [0, 0.04, 0.2], "components": [
        {"type": "MeshRenderer", "fields": {"shape": "Sphere", "size": [0.07, 0.07, 0.07], "color": list(OLIVE)}}]}
    held("templates/weapons/grenade_launcher.json", "Grenade Launcher", "grenade_launcher", {
        "AttackType": "GrenadeLauncher", "RateOfAttack": 0.8, "FlySpeed": 18, "weapon_damage": 50,
        "CrosshairSize": 30, "curAmmo": 4, "maxAmmo": 4, "inventoryAmmo": 8, "ammoName": "launcher_grenades",
        "ExplodeWhenTouchGround": True, "showTrajectory": True, "magazine": "@Grenade Shell",
        "AttackSpawnPoint": "@Muzzle", "Explosion": explosion, "AttackAudio": "sounds/weapons/grenade_launch.wav",
        "ReloadAudio": "sounds/weapons/reload.wav", "NoAmmoShotAudio": "sounds/weapons/dry_fire.wav"},
        "Medium", ((0.1, 0.12, 0.5), (0, 0.02, 0.15), DARK),
        [shell, {"name": "Muzzle", "position": [0, 0.04, 0.42]}],
        hands((0.16, 0.14, 0.28), (0.0, 0.18, 0.44), (0.14, 0.3, 0.28), (0.0, 0.33, 0.5)))
    grenade_stance = hands((0.2, 0.1, 0.3), (-0.12, 0.05, 0.25), (0.2, 0.3, 0.3), (-0.12, 0.2, 0.3),
                           weapon_position=(0.02, 0, 0.04))
    for file, name, key, color, fields in (
            ("hand_grenade", "Hand Grenade", "grenade", (0.2, 0.3, 0.16, 1),
             {"weapon_damage": 60, "Explosion": explosion, "curAmmo": 3, "maxAmmo": 3, "inventoryAmmo": 3,
              "ammoName": "grenades"}),
            ("flash_grenade", "Flash Grenade", "flash_grenade", (0.75, 0.75, 0.78, 1),
             {"weapon_damage": 0, "flashExplosion": True, "Explosion": {"template": "templates/effects/flash.json"},
              "curAmmo": 2, "maxAmmo": 2, "inventoryAmmo": 2, "ammoName": "flash_grenades"})):
        attack = {"AttackType": "Grenade", "RateOfAttack": 1.2, "FlySpeed": 12, "GrenadeExplosionTime": 2.5,
                  "ExplodeWhenTouchGround": False, "AttackAudio": "sounds/weapons/throw.wav", "CrosshairSize": 20,
                  "applyForce": True}
        attack.update(fields)
        held(f"templates/weapons/{file}.json", name, key, attack, "Light",
             ((0.09, 0.09, 0.09), (0, 0, 0), color, "Sphere"), [], grenade_stance, clips="grenade")
    # The flame hurts whatever stands in the "Fire" volume in front of the nozzle.
    fire = {"name": "Fire", "tag": "Fire", "position": [0, 0.04, 0.55], "components": [
        {"type": "BoxCollider", "fields": {"center": [0, 0, 1.6], "size": [0.9, 0.9, 3.2], "isTrigger": True}}]}
    held("templates/weapons/flamethrower.json", "Flamethrower", "flamethrower", {
        "AttackType": "Flame", "RateOfAttack": 0.05, "weapon_damage": 30, "CrosshairSize": 40,
        "curAmmo": 6, "maxAmmo": 6, "inventoryAmmo": 12, "ammoName": "fuel",
        "AttackSpawnPoint": "@Nozzle", "attackEffects": [{"template": "templates/effects/flame.json"}],
        "AttackCollider": "@Fire", "AttackAudio": "sounds/weapons/flame.wav",
        "ReloadAudio": "sounds/weapons/reload.wav", "NoAmmoShotAudio": "sounds/weapons/dry_fire.wav"},
        "Heavy", ((0.12, 0.14, 0.6), (0, 0.0, 0.18), (0.5, 0.12, 0.08, 1)),
        [{"name": "Nozzle", "position": [0, 0.04, 0.5]}, fire],
        hands((0.18, 0.1, 0.22), (0.0, 0.14, 0.42), (0.16, 0.3, 0.26), (0.0, 0.32, 0.44)))
    blade = {"name": "Blade", "tag": "Melee Collider", "position": [0, 0.02, 0.35], "components": [
        {"type": "MeshRenderer", "fields": {"shape": "Box", "size": [0.015, 0.06, 0.5], "color": list(STEEL)}},
        {"type": "BoxCollider", "fields": {"size": [0.08, 0.12, 0.55], "isTrigger": True}}]}
    held("templates/weapons/machete.json", "Machete", "machete", {
        "AttackType": "Melee", "RateOfAttack": 0.6, "weapon_damage": 35, "CrosshairSize": 16,
        "AttackCollider": "@Blade", "AttackAudio": "sounds/weapons/swing.wav",
        "WeaponAttacksFullBody": [CLIP.format("machete", "swing_body_1"), CLIP.format("machete", "swing_body_2")],
        "WeaponAttacksFullBodyCrouch": [CLIP.format("machete", "swing_crouch")]},
        "Light", ((0.035, 0.04, 0.14), (0, 0, 0.04), WOOD), [blade],
        hands((0.2, 0.08, 0.3), (-0.12, 0.05, 0.25), (0.2, 0.28, 0.32), (-0.12, 0.2, 0.3),
              weapon_position=(0.0, -0.01, 0.03)))


def build():
    effects()
    arsenal_effects()
    enemy_rocket()
    weapons()
    launchers_and_close_weapons()
