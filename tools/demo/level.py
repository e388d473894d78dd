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


def level():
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
    write("levels/demo.json", {"settings": settings, "objects": objects})


