"""The game's chain of scenes and what the demo level adds for it.

levels/menu.json   the main menu: Start loads the demo, Quit quits; a loading ring,
                   a spinner and the interstitial advert component
levels/yard.json   a small second level behind the demo's exit, with a loading
                   panel and the welcome boards; its exit leads back to the menu
build.json         the build list, the main menu first

In the demo level: the exit into the yard, the minimap's map example and
picture, a capture point and a crate with a blip. The welcome boards greet the
first launch in the yard: in the demo they would pause every run that starts
from fresh stored settings (the scripted runs of the demo do).
The pictures (the map of the demo level drawn from above, the blip icons) are
written here too.
"""

import json
import math
import os
import sys

from common import ROOT, Ids, ref, write
from interface import button, centered, image, label, node, picture, rect, stretch

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
import make_sprites as sprites  # noqa: E402

# The demo's ground is 100 x 100 units around the origin; the map example covers it.
MAP_EXTENT = 100
MAP_PIXELS = 256
EXIT_POSITION = (-10, 1, -9.5)  # clear of the feet course behind the spawn
CAPTURE_POSITION = (-16, 0.02, 2)
# The game identifier of the advertising service: a setting of the component, not a secret.
ADVERT_GAME_ID = "1234567"


# ---- Pictures ---------------------------------------------------------------------------

def blip_pictures():
    folder = os.path.join(ROOT, "ui", "textures")
    arrow = sprites.polygon([(16, 3), (28, 28), (16, 22), (4, 28)])
    sprites.texture("blip_player", 32, 32, sprites.cover(arrow), (0.3, 0.85, 1, 1), folder=folder)
    sprites.texture("blip_enemy", 32, 32, sprites.cover(sprites.disc(16, 16, 11)), (0.95, 0.2, 0.15, 1),
                    folder=folder)
    cross = sprites.union(sprites.rounded_box(16, 16, 12, 3, 1), sprites.rounded_box(16, 16, 3, 12, 1))
    sprites.texture("blip_dead", 32, 32, sprites.cover(cross), (0.6, 0.6, 0.6, 1), folder=folder)
    sprites.texture("blip_point", 32, 32, sprites.cover(sprites.ring(16, 16, 13, 4)), folder=folder)
    sprites.texture("blip_crate", 32, 32, sprites.cover(sprites.rounded_box(16, 16, 10, 10, 2)),
                    (0.9, 0.7, 0.35, 1), folder=folder)


def map_picture(level_path):
    """The demo level drawn from above: every box with a mesh, in its colour, north (+z) up."""
    with open(os.path.join(ROOT, level_path)) as f:
        objects = json.load(f)["objects"]
    pic = sprites.Canvas(MAP_PIXELS, MAP_PIXELS)
    scale = MAP_PIXELS / MAP_EXTENT
    for o in objects:
        mesh = next((c for c in o.get("components", []) if c["type"] == "MeshRenderer"
                     and c["fields"].get("shape") == "Box"), None)
        if not mesh or "position" not in o:
            continue
        x, _, z = o["position"]
        sx, _, sz = mesh["fields"]["size"]
        yaw = math.radians(o.get("rotation", [0, 0, 0])[1])
        color = mesh["fields"].get("color", [1, 1, 1, 1])
        cx, cy = (x + MAP_EXTENT / 2) * scale, (MAP_EXTENT / 2 - z) * scale
        hw, hh = max(0.75, sx * scale / 2), max(0.75, sz * scale / 2)

        def inside(px, py, cx=cx, cy=cy, hw=hw, hh=hh, yaw=yaw):
            dx, dy = px - cx, py - cy
            # Turned like the box (a positive yaw turns +z toward +x, clockwise seen from above).
            lx = dx * math.cos(yaw) - dy * math.sin(yaw)
            ly = dx * math.sin(yaw) + dy * math.cos(yaw)
            return sprites.edge(max(abs(lx) - hw, abs(ly) - hh))
        pic.paint(0, 0, MAP_PIXELS, MAP_PIXELS, inside, tuple(color[:3]) + (1,))
    pic.save(os.path.join(ROOT, "ui", "textures", "demo_map.png"))


# ---- Shared pieces ------------------------------------------------------------------------

def screen_canvas(name, children, oid=None, sorting=0, events=True):
    components = [rect((0, 0), (0, 0), (0, 0), (1280, 720), (0, 0)),
                  {"type": "Canvas", "fields": {"renderMode": "ScreenOverlay", "referenceResolution": [1280, 720],
                                                "sortingOrder": sorting}},
                  {"type": "GraphicRaycaster"}]
    if events:
        components.append({"type": "EventSystem"})
    obj = {"name": name, "layer": "UI", "components": components, "children": list(children)}
    if oid:
        obj["id"] = oid
    return obj


def loading_ring(ids, pos, size=96, label_text=True):
    """A radial ring that fills every two seconds, with its percentage."""
    text = ids()
    children = [label("Ring Percent", "0%", (0, 0), (size, 40), font=20, oid=text)] if label_text else []
    ring = image("Loading Ring", centered(pos, (size, size)), "circle", (0.35, 0.75, 1, 1), type="Filled",
                 fillMethod="Radial360", fillOrigin=2, fillAmount=0, children=children)
    ring["components"].append({"type": "CircleSlider", "fields": {"progress": ref(text)} if label_text else {}})
    return ring


def spinner(pos):
    spin = image("Spinner", centered(pos, (48, 48)), "ring", (1, 1, 1, 0.8))
    spin["components"].append({"type": "JustRotate", "fields": {"speed": 90}})
    return spin


def loading_bar(ids, pos, speed=0.5):
    """A slider that runs once to its end; its value change writes the percentage beside it."""
    bar, fill, percent = ids(), ids(), ids()
    fill_obj = image("Loading Fill", stretch(), "bar", (0.35, 0.75, 1, 1), oid=fill)
    percent_obj = label("Loading Percent", "0%", (250, 0), (120, 40), font=24, oid=percent)
    percent_obj["components"].append({"type": "SliderValuePass"})
    return {"id": bar, "name": "Loading Bar", "layer": "UI", "components": [
        centered(pos, (400, 18)),
        {"type": "SpriteImage", "fields": {"sprite": "ui/sprites/bar.json", "type": "Sliced",
                                           "color": [0, 0, 0, 0.6], "raycastTarget": False}},
        {"type": "Slider", "fields": {"interactable": False, "transition": "None", "fillRect": ref(fill),
                                      "onValueChanged": [{"target": ref(percent), "component": "SliderValuePass",
                                                          "operation": "UpdateProgress"}]}},
        {"type": "SliderRunTo1", "fields": {"speed": speed}}],
        "children": [node("Loading Fill Area", stretch(), children=[fill_obj]), percent_obj]}


def pressed_button(ids, name, text, pos, call):
    """A menu button whose icon grows while pointed at; its click makes `call`."""
    bid, obj = button(ids, name, text, pos, size=(300, 64),
                      children=[image(name + " Icon", centered((-110, 0), (36, 36)), "icon_jump")])
    for c in obj["components"]:
        if c["type"] == "Button":
            c["fields"]["onClick"] = [call]
    obj["components"].append({"type": "PressedBtn"})
    return bid, obj


# ---- The main menu --------------------------------------------------------------------------

def menu():
    ids = Ids()
    menu_id, app_id = ids(), ids()
    start_id, start = pressed_button(ids, "Start", "Start", (0, 40),
                                     {"target": ref(menu_id), "component": "MenuManagerSc", "operation": "OyunaBasla"})
    quit_id, quit_button = pressed_button(ids, "Quit", "Quit", (0, -40),
                                          {"target": ref(app_id), "component": "ApplicationActions",
                                           "operation": "Quit"})
    backdrop = image("Backdrop", stretch(), "white", (0.07, 0.09, 0.13, 1), children=[
        label("Title", "Fennick", (0, 200), (800, 90), font=64),
        label("Subtitle", "Start loads the demo level; its exit leads on to the yard", (0, 140), (900, 40),
              font=22, color=(0.75, 0.8, 0.9, 1)),
        start, quit_button,
        loading_ring(ids, (540, -260), 80),
        spinner((-560, -280))])
    objects = [
        {"id": menu_id, "name": "Menu Manager", "components": [
            {"type": "MenuManagerSc", "fields": {"gidilecekLevel": "demo"}}]},
        {"id": app_id, "name": "Application", "components": [{"type": "ApplicationActions"}]},
        {"name": "Adverts", "components": [{"type": "InterstitialAds", "fields": {
            "androidId": ADVERT_GAME_ID, "videoID": "video"}}]},
        {"name": "Menu Camera", "position": [0, 2, -6], "components": [{"type": "Camera"}]},
        screen_canvas("Main Menu", [backdrop]),
    ]
    write("levels/menu.json", {"objects": objects})


# ---- The yard: a small second level ------------------------------------------------------------

def yard():
    ids = Ids()
    spawn = ids()
    import level
    objects = [
        level.sun(),
        level.box("Ground", (0, -0.5, 0), (40, 1, 40), level.GROUND, material="grass"),
        level.box("Yard Wall North", (0, 1, 12), (20, 2, 0.5), level.CONCRETE),
        level.box("Yard Crate", (-4, 0.6, 5), (1.2, 1.2, 1.2), level.CRATE, material="wood"),
        level.zone(spawn, "Yard Spawn", (0, 0, 0), (2, 2), 0),
        level_exit("Exit To Menu", (-6, 1, -5), "menu"),
        {"name": "Game Manager", "components": [{"type": "GameManager", "fields": {
            "UIManager": {"template": "ui/interface.json"},
            "projectSettings": "settings/project.json",
            "EnemiesSpawnZones": [ref(spawn)],
            "Characters": [{"characterPrefab": {"template": "templates/soldier.json"}, "spawnZone": ref(spawn)}]}}]},
        # Shown while the yard comes up, then gone.
        screen_canvas("Loading Screen", [image("Loading Panel", stretch(), "white", (0.05, 0.06, 0.09, 0.92), children=[
            label("Loading Title", "Loading the yard", (0, 80), (600, 60), font=40),
            loading_bar(ids, (0, 0), speed=0.8),
            loading_ring(ids, (0, -110), 72, label_text=False),
            spinner((0, -110))])], sorting=10, events=False),
    ]
    objects[-1]["components"].append({"type": "DestroyObject", "fields": {"DestroyTime": 1.5}})
    objects.append(welcome_boards(ids))
    settings = {"physics": {"gravity": [0, -9.81, 0]}, "render": {"ambient": [0.4, 0.4, 0.46, 1]}}
    write("levels/yard.json", {"settings": settings, "objects": objects})


def level_exit(name, pos, scene):
    """A trigger volume drawn as a faint gate: the player walking in loads `scene`."""
    return {"name": name, "position": list(pos), "components": [
        {"type": "BoxCollider", "fields": {"size": [6, 2, 1.5], "isTrigger": True}},
        {"type": "MeshRenderer", "fields": {"shape": "Box", "size": [6, 2, 0.1], "color": [0.3, 0.7, 1, 0.35]}},
        {"type": "LevelManagerSc", "fields": {"gidileceklevel": scene}}]}


# ---- What the demo level adds -------------------------------------------------------------------

def demo_objects(ids, map_example):
    """The exit, the welcome boards, the map example, a capture point and a crate with a blip."""
    return [
        level_exit("Level Exit", EXIT_POSITION, "yard"),
        # Laid flat over the ground, north up: the rectangle the map picture covers.
        {"id": map_example, "name": "Map Example", "position": [0, 0.05, 0], "rotation": [90, 0, 0],
         "components": [{"type": "RectangleTransform", "fields": {"sizeDelta": [MAP_EXTENT, MAP_EXTENT]}},
                        {"type": "Canvas", "fields": {"renderMode": "WorldSpace"}},
                        {"type": "TextureImage", "fields": {"texture": "ui/textures/demo_map.png",
                                                            "raycastTarget": False}}]},
        {"name": "Capture Point A", "position": list(CAPTURE_POSITION), "rotation": [90, 0, 0], "components": [
            {"type": "RectangleTransform", "fields": {"sizeDelta": [6, 6]}},
            {"type": "Canvas", "fields": {"renderMode": "WorldSpace"}},
            {"type": "TextureImage", "fields": {"texture": "ui/textures/blip_point.png",
                                                "color": [1, 0.75, 0.2, 1], "raycastTarget": False}},
            {"type": "CapturePoint", "fields": {"type": "Circle", "Radius": 3}}]},
        {"name": "Supply Crate", "position": [8, 0.5, -2], "components": [
            {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
            {"type": "MeshRenderer", "fields": {"shape": "Box", "size": [1, 1, 1], "color": [0.7, 0.55, 0.3, 1]}},
            {"type": "Blip", "fields": {"icon": "ui/textures/blip_crate.png"}}]},
    ]


def minimap_fields(map_example):
    return {"useMinimap": True, "mapTexture": "ui/textures/demo_map.png", "mapExample": ref(map_example),
            "mapScale": 1.5}


def welcome_boards(ids):
    canvas, first, second, resume, start = ids(), ids(), ids(), ids(), ids()
    _, resume_obj = button(ids, "Next", "Next", (0, -120), bid=resume)
    _, start_obj = button(ids, "Play", "Play", (0, -120), bid=start)
    board = lambda oid, name, title, text, btn: image(  # noqa: E731
        name, centered((0, 0), (640, 380)), "panel", (0.08, 0.1, 0.14, 0.95), hits=True, oid=oid, children=[
            label(name + " Title", title, (0, 130), (600, 60), font=36),
            label(name + " Text", text, (0, 20), (560, 140), font=22, color=(0.85, 0.88, 0.95, 1)),
            btn])
    boards = screen_canvas("Welcome Boards", [
        board(first, "First Board", "Welcome",
              "You made it to the yard. Walk with W A S D, look with the mouse.", resume_obj),
        board(second, "Second Board", "The level",
              "The gate behind you leads back to the main menu.", start_obj)],
        oid=canvas, sorting=20, events=False)
    boards["components"].append({"type": "DemoControl", "fields": {
        "mainCanvas": ref(canvas), "firstBoard": ref(first), "secondBoard": ref(second),
        "resume": ref(resume), "start": ref(start)}})
    return boards


def build():
    blip_pictures()
    map_picture("levels/demo.json")
    menu()
    yard()
    write("build.json", {"scenes": ["levels/menu.json", "levels/demo.json", "levels/yard.json"]})
