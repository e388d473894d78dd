"""The demo level itself (levels/demo.json)."""

from common import Ids, ref, write

# ---- The level --------------------------------------------------------------------

def box(name, pos, size, rot=(0, 0, 0)):
    return {"name": name, "position": list(pos), "rotation": list(rot),
            "components": [{"type": "BoxCollider", "fields": {"size": list(size)}}]}


def zone(oid, name, pos, extent, direction):
    return {"id": oid, "name": name, "position": list(pos), "scale": [extent[0], 1, extent[1]],
            "components": [{"type": "SpawnZone", "fields": {"spawnDirection": direction}}]}


def level():
    ids = Ids()
    player_a, player_b = ids(), ids()
    enemy_a, enemy_b = ids(), ids()
    patrol = ids()
    objects = [
        box("Ground", (0, -0.5, 0), (100, 1, 100)),
        box("Crate A", (6, 1, 8), (2, 2, 2)),
        box("Crate B", (-7, 0.75, 5), (1.5, 1.5, 1.5), (0, 30, 0)),
        box("Wall", (0, 1.5, 18), (20, 3, 1)),
        box("Low Wall", (-12, 0.5, -6), (6, 1, 0.5)),
        box("Step", (10, 0.15, -4), (3, 0.3, 3)),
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
    write("levels/demo.json", {"settings": {"physics": {"gravity": [0, -9.81, 0]}}, "objects": objects})


