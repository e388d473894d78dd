"""The demo level itself (levels/demo.json)."""

import flow
import footing
import weapons
from common import Ids, ref, write

# ---- The level --------------------------------------------------------------------

# Surface colours (linear RGBA).
GROUND = (0.32, 0.45, 0.26, 1)
CRATE = (0.55, 0.38, 0.22, 1)
CONCRETE = (0.58, 0.58, 0.6, 1)
STEP = (0.45, 0.42, 0.4, 1)


METAL = (0.42, 0.45, 0.5, 1)
GRASS = (0.2, 0.42, 0.16, 1)


# ---- Surfaces and their footsteps -----------------------------------------------------

MATERIALS = ("concrete", "wood", "metal", "grass")


def surface_assets():
    """One material asset per surface kind: the same footstep set for every character and enemy tag,
    and what bullets leave on it (weapons.py)."""
    for m in MATERIALS:
        steps = [{"FootstepsAudios": ["sounds/steps/%s_%d.wav" % (m, i) for i in (1, 2)]}]
        fields = {"CharacterFootstepsSounds": steps, "EnemyFootstepsSounds": steps}
        fields.update(weapons.surface_effects(m))
        write("surfaces/%s.json" % m, {"type": "SurfaceParameters", "fields": fields})


def surface(material, **flags):
    fields = {"Material": "surfaces/%s.json" % material}
    fields.update(flags)
    return {"type": "Surface", "fields": fields}


def box(name, pos, size, color, rot=(0, 0, 0), material="concrete", mass=None):
    """A solid box: its collider, the mesh that shows it and what it is made of; with `mass`
    a rigid body that shots push."""
    components = [{"type": "BoxCollider", "fields": {"size": list(size)}},
                  {"type": "MeshRenderer", "fields": {"shape": "Box", "size": list(size), "color": list(color)}},
                  surface(material)]
    if mass:
        components.append({"type": "RigidBody", "fields": {"mass": mass}})
    return {"name": name, "position": list(pos), "rotation": list(rot), "components": components}


PLATE = (0.5, 0.52, 0.56, 1)
POST = (0.3, 0.3, 0.32, 1)


def target_range():
    """Metal plates on posts in front of the wall and loose wooden crates before them."""
    objects = []
    for i, x in enumerate((-4, 0, 4)):
        objects.append(box(f"Target {i + 1}", (x, 1.4, 14), (0.8, 0.8, 0.06), PLATE, material="metal"))
        objects.append(box(f"Target {i + 1} Post", (x, 0.5, 14.05), (0.08, 1.0, 0.08), POST, material="metal"))
    for i, (x, y, z) in enumerate([(-2.5, 0.4, 9), (-1.6, 0.4, 9.2), (-2.05, 1.2, 9.1), (2.2, 0.4, 10),
                                   (3.0, 0.4, 10.3)]):
        objects.append(box(f"Loose Crate {i + 1}", (x, y, z), (0.8, 0.8, 0.8), CRATE, material="wood", mass=8))
    return objects


def grass_patch(name, pos, size):
    """Tall grass to hide in: a trigger volume, drawn as a low green block."""
    return {"name": name, "position": list(pos),
            "components": [{"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": True}},
                           {"type": "MeshRenderer", "fields": {"shape": "Box", "size": list(size),
                                                               "color": list(GRASS)}},
                           surface("grass", Grass=True)]}


def burning_barrel(pos):
    """A barrel whose flames burn whoever stands in them.

    Flames hurt through their owner's first attack, so the barrel carries an
    enemy component that sees and hears nothing (no sight range, no hit
    volumes) and never moves: 25 points a second.
    """
    return {"name": "Burning Barrel", "position": list(pos),
            "components": [
                {"type": "EnemyController", "fields": {"DistanceToSee": 0, "UseHealthBar": False,
                                                       "Attacks": [{"AttackType": "Fire", "Damage": 25}]}},
                ],
            "children": [{"name": "Barrel Body", "components": [
                {"type": "BoxCollider", "fields": {"center": [0, 0.45, 0], "size": [0.6, 0.9, 0.6]}},
                {"type": "MeshRenderer", "fields": {"shape": "Cylinder", "offset": [0, 0.45, 0],
                                                    "size": [0.6, 0.9, 0.6], "color": [0.45, 0.18, 0.1, 1]}},
                surface("metal")]},
                         {"name": "Flames", "tag": "Fire", "position": [0, 0.9, 0], "rotation": [-90, 0, 0],
                          "components": [
                              {"type": "BoxCollider", "fields": {"center": [0, 0, 0.5], "size": [1.2, 1.2, 1.6],
                                                                 "isTrigger": True}},
                              {"type": "ParticleSystem", "fields": {
                                  "emissionRate": 40, "shapeAngle": 12, "shapeRadius": 0.25, "startLifetime": 0.8,
                                  "startSpeed": 1.6, "startSize": 0.35, "endSize": 0.1,
                                  "startColor": [1, 0.75, 0.2, 0.9], "endColor": [0.8, 0.15, 0.05, 0],
                                  "blend": "Additive"}}]}]}


def cover_crates():
    """Crates at the west end that a cover enemy hides behind (their surface is marked as cover)."""
    crates = []
    for i, (pos, size, yaw) in enumerate([((-37, 0.6, -22), (2.4, 1.2, 1.2), 60),
                                           ((-33, 0.6, -29), (2.4, 1.2, 1.2), 80)]):
        crate = box(f"Cover Crate {i + 1}", pos, size, CRATE, (0, yaw, 0), material="wood")
        crate["components"][2]["fields"]["Cover"] = True
        crates.append(crate)
    return crates


# ---- The armoury: pickups, loose props, a sign -------------------------------------------

def weapon_pickup(name, pos, slot, yaw=0):
    """A demo weapon lying in the level: its controller waits until it is picked up into `slot` (1 .. 8)."""
    return {"template": f"templates/weapons/{name}.json", "position": list(pos), "rotation": [0, yaw, 0],
            "overrides": [{"type": "WeaponController", "enabled": False}],
            "components": [{"type": "PickupItem", "fields": {
                "type": "Weapon", "inventorySlot": slot, "method": "Both", "pickUpId": name,
                "blipTexture": "ui/textures/blip_weapon.png"}}]}


def kit_pickup(name, pos, kind, amount, method="Both", ammo="", auto=False):
    """A box in the level that gives health or ammunition (`ammo` names the kind; empty feeds any weapon)."""
    health = kind == "Health"
    fields = {"type": kind, "method": method, "autoApply": auto, "pickUpId": name.lower().replace(" ", "_"),
              "inventoryTexture": "ui/textures/kit_%s.png" % ("health" if health else "ammo"),
              "pickUpAudio": "sounds/weapons/pickup.wav"}
    fields["healthAmount" if health else "ammoAmount"] = amount
    if not health:
        fields["ammoName"] = ammo
    color = (0.85, 0.85, 0.82, 1) if health else (0.35, 0.4, 0.25, 1)
    size = (0.4, 0.25, 0.3)
    return {"name": name, "position": list(pos), "components": [
        {"type": "BoxCollider", "fields": {"size": list(size), "center": [0, size[1] / 2, 0]}},
        {"type": "MeshRenderer", "fields": {"shape": "Box", "size": list(size), "offset": [0, size[1] / 2, 0],
                                            "color": list(color)}},
        {"type": "RigidBody", "fields": {"mass": 2}},
        {"type": "PickupItem", "fields": fields}]}


def loose_prop(name, pos, size, color):
    """A tin can or bottle that stays put, weightless, until something hits it, then falls and goes."""
    return {"name": name, "position": list(pos), "components": [
        {"type": "MeshRenderer", "fields": {"shape": "Cylinder", "size": list(size), "color": list(color)}},
        {"type": "BoxCollider", "fields": {"size": list(size)}},
        {"type": "RigidBody", "fields": {"mass": 0.4}},
        surface("metal"),
        {"type": "ActivateOnCollision"}]}


ARMOURY_Z = -2.4


def armoury():
    """Behind the player's spawn, out of the other scripts' ways: a row of weapons to walk along, kits
    behind it, a sign that turns to the camera, and tin cans on the big crate for the launchers."""
    row = [("hand_grenade", 2.0, 6), ("flash_grenade", 3.0, 6), ("rocket_launcher", 4.0, 5),
           ("grenade_launcher", 5.0, 5), ("flamethrower", 6.0, 7), ("machete", 7.0, 8)]
    objects = [weapon_pickup(name, (x, 0.15, ARMOURY_Z), slot, 90) for name, x, slot in row]
    objects += [
        kit_pickup("Health Kit", (2.5, 0.05, ARMOURY_Z - 1.4), "Health", 25, method="Raycast"),
        kit_pickup("Health Pack", (3.5, 0.05, ARMOURY_Z - 1.4), "Health", 15, auto=True),
        kit_pickup("Rocket Box", (4.5, 0.05, ARMOURY_Z - 1.4), "Ammo", 2, ammo="rockets"),
        kit_pickup("Grenade Box", (5.5, 0.05, ARMOURY_Z - 1.4), "Ammo", 2, ammo="grenades", auto=True),
        kit_pickup("Ammo Box", (6.5, 0.05, ARMOURY_Z - 1.4), "Ammo", 30, method="Raycast"),
        {"name": "Armoury Sign", "position": [4.5, 2.4, ARMOURY_Z - 2.2],
         "components": [{"type": "LookAtCamera"}], "children": [
             {"name": "Sign Canvas", "layer": "UI", "scale": [0.01, 0.01, 0.01],
              "components": [{"type": "RectangleTransform", "fields": {"sizeDelta": [240, 60]}},
                             {"type": "Canvas", "fields": {"renderMode": "WorldSpace"}}],
              "children": [{"name": "Sign Text", "layer": "UI", "components": [
                  {"type": "RectangleTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                            "sizeDelta": [0, 0]}},
                  {"type": "TextLabel", "fields": {"text": "ARMOURY", "fontSize": 40, "alignment": "MiddleCenter",
                                                   "color": [1, 0.85, 0.3, 1], "raycastTarget": False}}]}]}]},
    ]
    tin = (0.6, 0.62, 0.6, 1)
    objects += [loose_prop(f"Tin Can {i + 1}", (x, 2.11, z), (0.12, 0.2, 0.12), tin)
                for i, (x, z) in enumerate([(5.5, 7.6), (6.0, 8.0), (6.5, 8.4), (5.7, 8.5)])]
    return objects


def patrol(oid, name, waypoints):
    """A patrol path: waypoint objects (position, wait, action) under the path object."""
    points, children = [], []
    for i, (pos, wait, action) in enumerate(waypoints):
        wid = oid * 100 + i
        children.append({"id": wid, "name": "%s Waypoint %d" % (name, i), "position": list(pos)})
        points.append({"point": ref(wid), "waitTime": wait, "action": action})
    return {"id": oid, "name": name, "components": [{"type": "MovementBehavior", "fields": {"points": points}}],
            "children": children}


def sun():
    """The level's directional light, low enough for long shadows."""
    return {"name": "Sun", "rotation": [50, -35, 0],
            "components": [{"type": "Light", "fields": {"color": [1, 0.96, 0.88, 1], "intensity": 0.9,
                                                         "shadows": "Soft", "shadowStrength": 0.75}}]}


def zone(oid, name, pos, extent, direction):
    return {"id": oid, "name": name, "position": list(pos), "scale": [extent[0], 1, extent[1]],
            "components": [{"type": "SpawnZone", "fields": {"spawnDirection": direction}}]}


# The enemy variants' posts in the south, out of the patrols' sight, each far enough from the others
# that a player meets one at a time: (template, post, facing). The way there runs south at x = 13.
ENEMY_KINDS = [("enemy_melee", (30, 0, -22), 270), ("enemy_flame", (44, 0, -40), 270),
               ("enemy_rocket", (13, 0, -46), 0)]


def enemy_kinds():
    """Posts of the rocket, flamethrower and machete enemies, and the enemies themselves, standing
    there from the start (level objects rather than spawner entries, so the patrols' spawns stay as
    they are). Listed after the game manager, whose interface their blips join. Their ids come from
    a range of their own (from 800), clear of the level's other objects."""
    ids = Ids()
    ids.n = 800
    objects = []
    for template, (x, y, z), facing in ENEMY_KINDS:
        name = template.split("_")[1].capitalize()
        post = ids()
        objects.append(patrol(post, f"{name} Post", [((x, y, z), 0, "Stop")]))
        objects.append({"template": f"templates/{template}.json", "position": [x, y, z], "rotation": [0, facing, 0],
                        "overrides": [{"type": "EnemyController", "fields": {"Behaviour": ref(post)}}]})
    return objects


def demo(with_kinds=True):
    """The demo level's objects and settings; `with_kinds` adds the enemy variants' posts (the crowd
    level leaves them out: its soldiers stand where the machete enemy keeps watch)."""
    ids = Ids()
    player_a, player_b = ids(), ids()
    enemy_a, enemy_b = ids(), ids()
    north, east, west = ids(), ids(), ids()
    enemy_c = ids()
    map_example = ids()
    surface_assets()
    kinds = enemy_kinds() if with_kinds else []
    objects = [
        sun(),
        box("Ground", (0, -0.5, 0), (100, 1, 100), GROUND, material="grass"),
        box("Patrol Road", (0, 0.01, 26), (34, 0.02, 4), CONCRETE),
        box("Crate A", (6, 1, 8), (2, 2, 2), CRATE, material="wood"),
        box("Crate B", (-7, 0.75, 5), (1.5, 1.5, 1.5), CRATE, (0, 30, 0), material="wood"),
        box("Wall", (0, 1.5, 18), (20, 3, 1), CONCRETE),
        box("Low Wall", (-12, 0.5, -6), (6, 1, 0.5), CONCRETE),
        box("Step", (10, 0.15, -4), (3, 0.3, 3), METAL, material="metal"),
        *footing.course(box),
        *target_range(),
        *armoury(),
        grass_patch("Tall Grass", (-12, 0.75, 12), (6, 1.5, 5)),
        burning_barrel((-4, 0, -8)),
        patrol(north, "North Patrol", [((-14, 0, 26), 0, "NextPoint"), ((14, 0, 26), 2, "NextPoint"),
                                       ((14, 0, 10), 0, "NextPoint"), ((-14, 0, 10), 3, "ClosestPoint")]),
        patrol(east, "East Patrol", [((30, 0, 26), 2, "NextPoint"), ((30, 0, 6), 0, "RandomPoint"),
                                     ((22, 0, 16), 1, "NextPoint")]),
        # The cover rifleman's post: it steps east from its spawn point and stands watching.
        patrol(west, "West Post", [((-45, 0, -25), 0, "Stop")]),
        *cover_crates(),
        zone(player_a, "Player Spawn A", (0, 0, 0), (4, 4), 0),
        zone(player_b, "Player Spawn B", (28, 0, 0), (4, 4), 270),
        zone(enemy_a, "Enemy Spawn North", (0, 0, 30), (10, 4), 180),
        zone(enemy_b, "Enemy Spawn East", (30, 0, 25), (6, 6), 225),
        zone(enemy_c, "Enemy Spawn West", (-47, 0, -25), (0, 0), 90),
        {"name": "Game Manager", "components": [{"type": "GameManager", "fields": {
            "UIManager": {"template": "ui/interface.json"},
            "projectSettings": "settings/project.json",
            "EnemiesSpawnZones": [ref(enemy_a), ref(enemy_b)],
            "Characters": [
                {"characterPrefab": {"template": "templates/soldier.json"}, "spawnZone": ref(player_a)},
                {"characterPrefab": {"template": "templates/scout.json"}, "spawnZone": ref(player_b)},
                {"characterPrefab": {"template": "templates/heavy.json"}, "spawnZone": ref(player_a)}],
            "Enemies": [
                {"enemyPrefab": {"template": "templates/enemy.json"}, "count": 3, "spawnTimeout": 2,
                 "spawnConstantly": True, "movementBehavior": ref(north)},
                {"enemyPrefab": {"template": "templates/enemy.json"}, "count": 2, "spawnTimeout": 5,
                 "spawnConstantly": True, "currentSpawnMethodIndex": 1, "spawnZone": ref(enemy_b), "movementBehavior": ref(east)},
                {"enemyPrefab": {"template": "templates/enemy_cover.json"}, "count": 1, "spawnTimeout": 1,
                 "currentSpawnMethodIndex": 1, "spawnZone": ref(enemy_c), "movementBehavior": ref(west)}],
            **flow.minimap_fields(map_example)}}]},
        *flow.demo_objects(ids, map_example),
        *kinds,
    ]
    settings = {"physics": {"gravity": [0, -9.81, 0]},
                "render": {"ambient": [0.36, 0.38, 0.44, 1], "shadowDistance": 40}}
    return objects, settings


def level():
    objects, settings = demo()
    write("levels/demo.json", {"settings": settings, "objects": objects})


# ---- A crowd of playable soldiers ----------------------------------------------------

CROWD = 100
CROWD_SPACING = 2.5


def crowd():
    """The demo level with a hundred playable soldiers on a grid clear of its boxes.

    The template ships its character and inventory disabled; each entry's
    overrides enable them, so every copy is a live character (blip, camera
    rig, noise) that a game manager could make the active one.
    assets/input/crowd.json walks the active soldier in circles among them."""
    objects, settings = demo(with_kinds=False)
    blocked = []
    for o in objects:
        for c in o.get("components", []):
            pos = o.get("position", [0, 0, 0])
            if c["type"] == "BoxCollider" and o["name"] != "Ground":
                fields = c.get("fields", {})
                size = fields.get("size", [1, 1, 1])
                if fields.get("isTrigger") or pos[1] + size[1] / 2 < 0.05:
                    continue  # walked on (grass, the road), not around
                reach = max(size[0], size[2]) / 2 + 1.5
            elif c["type"] == "EnemyController":  # the burning barrel: keep out of its flames
                reach = 4
            elif c["type"] == "LevelManagerSc":  # a copy walking into an exit would load the next level
                reach = 6
            else:
                continue
            blocked.append((pos[0] - reach, pos[0] + reach, pos[2] - reach, pos[2] + reach))
    side = 16
    origin = -CROWD_SPACING * (side - 1) / 2
    placed = 0
    for i in range(side * side):
        if placed == CROWD:
            break
        x, z = origin + CROWD_SPACING * (i % side), origin + CROWD_SPACING * (i // side)
        if any(x0 < x < x1 and z0 < z < z1 for x0, x1, z0, z1 in blocked):
            continue
        objects.append({"template": "templates/soldier.json", "name": "Crowd %d" % placed, "position": [x, 0, z],
                        "overrides": [{"type": "Controller", "enabled": True},
                                      {"type": "InventoryManager", "enabled": True}]})
        placed += 1
    write("levels/crowd.json", {"settings": settings, "objects": objects})
    write("input/crowd.json", {"events": [
        {"frame": 30, "down": ["W"]}, {"frame": 30, "axes": {"Mouse X": 0.3}},
        {"frame": 1200, "up": ["W"]}, {"frame": 1200, "axes": {"Mouse X": 0}}]})


