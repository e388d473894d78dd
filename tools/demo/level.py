"""The demo level itself (levels/demo.json)."""

from common import Ids, ref, write

# ---- The level --------------------------------------------------------------------

# Surface colours (linear RGBA).
GROUND = (0.32, 0.45, 0.26, 1)
CRATE = (0.55, 0.38, 0.22, 1)
CONCRETE = (0.58, 0.58, 0.6, 1)
STEP = (0.45, 0.42, 0.4, 1)


def box(name, pos, size, color, rot=(0, 0, 0)):
    """A solid box: its collider and the mesh that shows it."""
    return {"name": name, "position": list(pos), "rotation": list(rot),
            "components": [{"type": "BoxCollider", "fields": {"size": list(size)}},
                           {"type": "MeshRenderer", "fields": {"shape": "Box", "size": list(size),
                                                               "color": list(color)}}]}


def sun():
    """The level's directional light, low enough for long shadows."""
    return {"name": "Sun", "rotation": [50, -35, 0],
            "components": [{"type": "Light", "fields": {"color": [1, 0.96, 0.88, 1], "intensity": 0.9,
                                                         "shadows": "Soft", "shadowStrength": 0.75}}]}


def zone(oid, name, pos, extent, direction):
    return {"id": oid, "name": name, "position": list(pos), "scale": [extent[0], 1, extent[1]],
            "components": [{"type": "SpawnZone", "fields": {"spawnDirection": direction}}]}


def demo():
    """The demo level's objects and settings."""
    ids = Ids()
    player_a, player_b = ids(), ids()
    enemy_a, enemy_b = ids(), ids()
    patrol = ids()
    objects = [
        sun(),
        box("Ground", (0, -0.5, 0), (100, 1, 100), GROUND),
        box("Crate A", (6, 1, 8), (2, 2, 2), CRATE),
        box("Crate B", (-7, 0.75, 5), (1.5, 1.5, 1.5), CRATE, (0, 30, 0)),
        box("Wall", (0, 1.5, 18), (20, 3, 1), CONCRETE),
        box("Low Wall", (-12, 0.5, -6), (6, 1, 0.5), CONCRETE),
        box("Step", (10, 0.15, -4), (3, 0.3, 3), STEP),
        zone(player_a, "Player Spawn A", (0, 0, 0), (4, 4), 0),
        zone(player_b, "Player Spawn B", (28, 0, 0), (4, 4), 270),
        zone(enemy_a, "Enemy Spawn North", (0, 0, 30), (10, 4), 180),
        zone(enemy_b, "Enemy Spawn East", (30, 0, 25), (6, 6), 225),
        {"id": patrol, "name": "Patrol", "components": [{"type": "MovementBehavior"}]},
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
                 "spawnConstantly": True, "movementBehavior": ref(patrol)},
                {"enemyPrefab": {"template": "templates/enemy.json"}, "count": 2, "spawnTimeout": 5,
                 "currentSpawnMethodIndex": 1, "spawnZone": ref(enemy_b)}]}}]},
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
    overrides enable them and make the copy active, so every copy reads the
    input (assets/input/crowd.json walks them all in circles)."""
    objects, settings = demo()
    blocked = []
    for o in objects:
        for c in o.get("components", []):
            if c["type"] == "BoxCollider" and o["name"] != "Ground":
                size, pos = c["fields"]["size"], o["position"]
                reach = max(size[0], size[2]) / 2 + 1.5
                blocked.append((pos[0] - reach, pos[0] + reach, pos[2] - reach, pos[2] + reach))
    side = 14
    origin = -CROWD_SPACING * (side - 1) / 2
    placed = 0
    for i in range(side * side):
        if placed == CROWD:
            break
        x, z = origin + CROWD_SPACING * (i % side), origin + CROWD_SPACING * (i // side)
        if any(x0 < x < x1 and z0 < z < z1 for x0, x1, z0, z1 in blocked):
            continue
        objects.append({"template": "templates/soldier.json", "name": "Crowd %d" % placed, "position": [x, 0, z],
                        "overrides": [{"type": "Controller", "enabled": True, "fields": {"ActiveCharacter": True}},
                                      {"type": "InventoryManager", "enabled": True}]})
        placed += 1
    write("levels/crowd.json", {"settings": settings, "objects": objects})
    write("input/crowd.json", {"events": [
        {"frame": 30, "down": ["W"]}, {"frame": 30, "axes": {"Mouse X": 0.3}},
        {"frame": 1200, "up": ["W"]}, {"frame": 1200, "axes": {"Mouse X": 0}}]})


