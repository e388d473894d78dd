"""The demo level itself (levels/demo.json)."""

from common import Ids, ref, write

# ---- The level --------------------------------------------------------------------

# Surface colours (linear RGBA).
GROUND = (0.32, 0.45, 0.26, 1)
CRATE = (0.55, 0.38, 0.22, 1)
CONCRETE = (0.58, 0.58, 0.6, 1)
STEP = (0.45, 0.42, 0.4, 1)


def box(name, pos, size, color, rot=(0, 0, 0), material=None, mass=None):
    """A solid box: its collider and the mesh that shows it; with `material` a
    surface bullets mark, with `mass` a rigid body shots push."""
    components = [{"type": "BoxCollider", "fields": {"size": list(size)}},
                  {"type": "MeshRenderer", "fields": {"shape": "Box", "size": list(size), "color": list(color)}}]
    if material:
        components.append({"type": "Surface", "fields": {"Material": "surfaces/" + material + ".json"}})
    if mass:
        components.append({"type": "RigidBody", "fields": {"mass": mass}})
    return {"name": name, "position": list(pos), "rotation": list(rot), "components": components}


METAL = (0.5, 0.52, 0.56, 1)
POST = (0.3, 0.3, 0.32, 1)


def target_range():
    """Metal plates on posts in front of the wall and loose wooden crates before them."""
    objects = []
    for i, x in enumerate((-4, 0, 4)):
        objects.append(box(f"Target {i + 1}", (x, 1.4, 14), (0.8, 0.8, 0.06), METAL, material="metal"))
        objects.append(box(f"Target {i + 1} Post", (x, 0.5, 14.05), (0.08, 1.0, 0.08), POST, material="metal"))
    for i, (x, y, z) in enumerate([(-2.5, 0.4, 9), (-1.6, 0.4, 9.2), (-2.05, 1.2, 9.1), (2.2, 0.4, 10),
                                   (3.0, 0.4, 10.3)]):
        objects.append(box(f"Loose Crate {i + 1}", (x, y, z), (0.8, 0.8, 0.8), CRATE, material="wood", mass=8))
    return objects


def sun():
    """The level's directional light, low enough for long shadows."""
    return {"name": "Sun", "rotation": [50, -35, 0],
            "components": [{"type": "Light", "fields": {"color": [1, 0.96, 0.88, 1], "intensity": 0.9,
                                                         "shadows": "Soft", "shadowStrength": 0.75}}]}


def zone(oid, name, pos, extent, direction):
    return {"id": oid, "name": name, "position": list(pos), "scale": [extent[0], 1, extent[1]],
            "components": [{"type": "SpawnZone", "fields": {"spawnDirection": direction}}]}


def level():
    ids = Ids()
    player_a, player_b = ids(), ids()
    enemy_a, enemy_b = ids(), ids()
    patrol = ids()
    objects = [
        sun(),
        box("Ground", (0, -0.5, 0), (100, 1, 100), GROUND, material="concrete"),
        box("Crate A", (6, 1, 8), (2, 2, 2), CRATE, material="wood"),
        box("Crate B", (-7, 0.75, 5), (1.5, 1.5, 1.5), CRATE, (0, 30, 0), material="wood"),
        box("Wall", (0, 1.5, 18), (20, 3, 1), CONCRETE, material="concrete"),
        box("Low Wall", (-12, 0.5, -6), (6, 1, 0.5), CONCRETE, material="concrete"),
        box("Step", (10, 0.15, -4), (3, 0.3, 3), STEP, material="concrete"),
        *target_range(),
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
    write("levels/demo.json", {"settings": settings, "objects": objects})


