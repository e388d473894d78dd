#!/usr/bin/env python3
"""Writes the demo level and its templates under assets/.

The JSON files are the product; this script only saves typing them. Run it
after changing it and commit what it writes:  python3 tools/demo/build_demo.py
"""

import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


class Ids:
    def __init__(self):
        self.n = 0

    def __call__(self):
        self.n += 1
        return self.n


def ref(i):
    return {"ref": i}


# ---- Interface ---------------------------------------------------------------

def rect(anchor_min, anchor_max, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectangleTransform", "fields": {
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
        "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}}


def centered(pos, size):
    return rect((0.5, 0.5), (0.5, 0.5), pos, size)


def label(name, text, pos, size, font=24, align="MiddleCenter", color=(1, 1, 1, 1), oid=None, layout=None):
    obj = {"name": name, "layer": "UI", "components": [
        layout or centered(pos, size),
        {"type": "TextLabel", "fields": {"text": text, "fontSize": font, "alignment": align,
                                          "color": list(color), "raycastTarget": False}}]}
    if oid:
        obj["id"] = oid
    return obj


def button(ids, name, text, pos, size=(260, 56)):
    bid = ids()
    return bid, {"id": bid, "name": name, "layer": "UI", "components": [
        centered(pos, size),
        {"type": "SpriteImage", "fields": {"color": [0.16, 0.2, 0.26, 0.92]}},
        {"type": "Button", "fields": {"transition": "ColorTint", "targetGraphic": ref(bid),
                                      "colors": {"normalColor": [1, 1, 1, 1], "highlightedColor": [0.85, 0.9, 1, 1],
                                                 "pressedColor": [0.55, 0.75, 1, 1]}}}],
        "children": [label(name + " Text", text, (0, 0), size, font=26)]}


def panel(ids, name, title, buttons, pid=None):
    pid = pid or ids()
    refs = {}
    children = [label(name + " Title", title, (0, 150), (600, 70), font=40)]
    y = 60
    for key, text in buttons:
        bid, obj = button(ids, name + " " + key, text, (0, y))
        refs[key] = bid
        children.append(obj)
        y -= 72
    return pid, refs, {"id": pid, "name": name, "layer": "UI", "components": [
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        {"type": "SpriteImage", "fields": {"color": [0.02, 0.03, 0.05, 0.72]}}],
        "children": children}


def interface():
    ids = Ids()
    root = ids()
    pause_id, pause, pause_obj = panel(ids, "Pause Menu", "Paused",
                                       [("Resume", "Resume"), ("Options", "Options"), ("Exit", "Exit")])
    opt_id, opts, opt_obj = panel(ids, "Options Menu", "Graphics quality",
                                  [("Low", "Low"), ("Medium", "Medium"), ("High", "High"), ("Back", "Back")])
    over_id, over, over_obj = panel(ids, "Game Over Menu", "You died",
                                    [("Restart", "Restart"), ("Exit", "Exit")])
    hud = ids()
    health = ids()
    ammo = ids()
    inventory = ids()
    crosshair = ids()
    hud_obj = {"id": hud, "name": "HUD", "layer": "UI",
               "components": [rect((0, 0), (1, 1), (0, 0), (0, 0))],
               "children": [
                   label("Health", "100", (130, 50), (200, 50), font=32, align="MiddleLeft", oid=health,
                         layout=rect((0, 0), (0, 0), (130, 50), (200, 50))),
                   label("Ammo", "", (-130, 50), (200, 50), font=32, align="MiddleRight", oid=ammo,
                         layout=rect((1, 0), (1, 0), (-130, 50), (200, 50))),
                   {"id": crosshair, "name": "Crosshair", "layer": "UI", "active": False,
                    "components": [centered((0, 0), (40, 40))]},
                   {"id": inventory, "name": "Inventory Wheel", "layer": "UI", "active": False,
                    "components": [centered((0, 0), (520, 520)),
                                   {"type": "SpriteImage", "fields": {"color": [0, 0, 0, 0.5]}}]}]}
    quality = [{"Button": ref(opts[k]), "QualityIndex": i} for i, k in enumerate(["Low", "Medium", "High"])]
    manager = {"type": "UIManager", "fields": {
        "SinglePlayerGame": {
            "SinglePlayerGamePause": {"MainObject": ref(pause_id), "Resume": ref(pause["Resume"]),
                                      "Options": ref(pause["Options"]), "Exit": ref(pause["Exit"])},
            "SinglePlayerGameSettings": {"MainObject": ref(opt_id), "Back": ref(opts["Back"]),
                                         "graphicsButtons": quality},
            "SinglePlayerGameGameOver": {"MainObject": ref(over_id), "Restart": ref(over["Restart"]),
                                         "Exit": ref(over["Exit"])}},
        "CharacterUI": {"MainObject": ref(hud), "Health": ref(health), "WeaponAmmo": ref(ammo),
                        "crosshairMainObject": ref(crosshair), "Inventory": {"MainObject": ref(inventory)}}}}
    write("ui/interface.json", {"objects": [{
        "id": root, "name": "Interface", "layer": "UI",
        "components": [rect((0, 0), (0, 0), (0, 0), (1280, 720), (0, 0)),
                       {"type": "Canvas", "fields": {"renderMode": "ScreenOverlay"}}, manager],
        "children": [hud_obj, pause_obj, opt_obj, over_obj]}]})


# ---- Characters ----------------------------------------------------------------

def character(file, name, body_color, speeds):
    ids = Ids()
    root, cam = ids(), ids()
    write(file, {"objects": [{
        "id": root, "name": name, "tag": "Player", "layer": "Character",
        "components": [
            {"type": "Controller", "enabled": False, "fields": {
                "projectSettings": "settings/project.json",
                "TPSpeed": speeds, "FPSpeed": speeds, "TDSpeed": speeds}},
            {"type": "InventoryManager", "enabled": False},
            {"type": "AnimationController"},
            {"type": "CapsuleMover", "fields": {"center": [0, 0.9, 0], "height": 1.8, "radius": 0.35}}],
        "children": [
            {"id": cam, "name": name + " Camera", "position": [0, 1.7, -3.5], "rotation": [12, 0, 0],
             "components": [
                 {"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.05}},
                 {"type": "AudioListener"},
                 {"type": "CameraController", "fields": {"Controller": ref(root), "Camera": ref(cam)}}]}]}]})


def enemy():
    write("templates/enemy.json", {"objects": [{
        "name": "Enemy", "layer": "Enemy",
        "components": [
            {"type": "EnemyController"},
            {"type": "CapsuleCollider", "fields": {"center": [0, 0.9, 0], "height": 1.8, "radius": 0.35}}]}]})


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


def main():
    interface()
    base = {"NormForwardSpeed": 4, "RunForwardSpeed": 8}
    character("templates/soldier.json", "Soldier", (0.3, 0.4, 0.3), base)
    character("templates/scout.json", "Scout", (0.4, 0.35, 0.2), {"NormForwardSpeed": 5, "RunForwardSpeed": 10})
    character("templates/heavy.json", "Heavy", (0.3, 0.3, 0.4), {"NormForwardSpeed": 3, "RunForwardSpeed": 6})
    enemy()
    level()


if __name__ == "__main__":
    main()
