"""Playable character and enemy templates (templates/*.json)."""

from common import Ids, ref, write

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




def build():
    base = {"NormForwardSpeed": 4, "RunForwardSpeed": 8}
    character("templates/soldier.json", "Soldier", (0.3, 0.4, 0.3), base)
    character("templates/scout.json", "Scout", (0.4, 0.35, 0.2), {"NormForwardSpeed": 5, "RunForwardSpeed": 10})
    character("templates/heavy.json", "Heavy", (0.3, 0.3, 0.4), {"NormForwardSpeed": 3, "RunForwardSpeed": 6})
    enemy()
