"""The demo level's interface template (ui/interface.json).

One screen canvas laid out for 1280 x 720 (it scales with the window), with
the pause, options and game-over menus, the character's heads-up panels, the
inventory wheel, the fifteen touch buttons in UIManager.uiButtons order, the
move and camera sticks and the touch look area. Pictures come from
tools/ui/make_sprites.py (assets/ui/sprites, assets/ui/textures); text uses
the interface font (DejaVu Sans).
"""

import math

from common import Ids, ref, write

# ---- Pieces ---------------------------------------------------------------------------

CENTER = (0.5, 0.5)
PANEL_COLOR = [0.02, 0.03, 0.05, 0.72]
BUTTON_COLOR = [0.16, 0.2, 0.26, 0.92]
TOUCH_COLOR = [0.1, 0.12, 0.16, 0.55]


def sprite(name):
    return "ui/sprites/" + name + ".json"


def texture(name):
    return "ui/textures/" + name + ".png"


def rect(anchor_min, anchor_max, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectangleTransform", "fields": {
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
        "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}}


def centered(pos, size):
    return rect(CENTER, CENTER, pos, size)


def stretch(inset=(0, 0)):
    return rect((0, 0), (1, 1), (0, 0), (-inset[0], -inset[1]))


def node(name, layout, *components, oid=None, active=True, children=()):
    obj = {"name": name, "layer": "UI", "components": [layout] + list(components)}
    if oid:
        obj["id"] = oid
    if not active:
        obj["active"] = False
    if children:
        obj["children"] = list(children)
    return obj


def image(name, layout, sprite_name=None, color=(1, 1, 1, 1), hits=False, oid=None, active=True, children=(),
          **extra):
    fields = {"color": list(color), "raycastTarget": hits}
    if sprite_name:
        fields["sprite"] = sprite(sprite_name)
        if sprite_name in ("panel", "button", "slot", "frame", "bar"):
            fields["type"] = "Sliced"
    fields.update(extra)
    return node(name, layout, {"type": "SpriteImage", "fields": fields}, oid=oid, active=active, children=children)


def picture(name, layout, texture_name, color=(1, 1, 1, 1), oid=None, active=True, children=()):
    return node(name, layout, {"type": "TextureImage", "fields": {
        "texture": texture(texture_name), "color": list(color), "raycastTarget": False}},
        oid=oid, active=active, children=children)


def label(name, text, pos, size, font=24, align="MiddleCenter", color=(1, 1, 1, 1), oid=None, layout=None,
          active=True):
    return node(name, layout or centered(pos, size),
                {"type": "TextLabel", "fields": {"text": text, "fontSize": font, "alignment": align,
                                                 "color": list(color), "raycastTarget": False}},
                oid=oid, active=active)


def button(ids, name, text, pos, size=(260, 56), layout=None, sprite_name="button", color=BUTTON_COLOR,
           font=26, children=(), bid=None):
    bid = bid or ids()
    kids = list(children)
    if text:
        kids.append(label(name + " Text", text, (0, 0), size, font=font))
    return bid, {"id": bid, "name": name, "layer": "UI", "components": [
        layout or centered(pos, size),
        {"type": "SpriteImage", "fields": {"sprite": sprite(sprite_name), "type": "Sliced", "color": list(color)}},
        {"type": "Button", "fields": {"transition": "ColorTint", "targetGraphic": ref(bid),
                                      "colors": {"normalColor": [1, 1, 1, 1], "highlightedColor": [0.85, 0.9, 1, 1],
                                                 "pressedColor": [0.55, 0.75, 1, 1],
                                                 "disabledColor": [0.6, 0.6, 0.6, 0.45]}}}],
        "children": kids}


# ---- Menus --------------------------------------------------------------------------------

def panel(ids, name, title, buttons, pid=None):
    """A full-screen dimmed panel with a titled column of buttons."""
    pid = pid or ids()
    refs = {}
    column = [label(name + " Title", title, (0, 150), (600, 70), font=40)]
    y = 60
    for key, text in buttons:
        bid, obj = button(ids, name + " " + key, text, (0, y))
        refs[key] = bid
        column.append(obj)
        y -= 72
    box = image(name + " Box", centered((0, 10), (420, 440)), "panel", (0.08, 0.1, 0.14, 0.9), hits=True,
                children=column)
    return pid, refs, image(name, stretch(), "white", PANEL_COLOR, hits=True, oid=pid, children=[box])


# ---- Heads-up display ---------------------------------------------------------------------

def hud(ids):
    r = {k: ids() for k in ("hud", "health", "bar", "ammo", "weapon", "crosshair", "top", "bottom", "left", "right",
                            "middle", "pickup", "mask", "map", "blood", "flash", "aim")}
    # "map": the minimap's picture is made at start (under the frame); its id stays reserved so that
    # the ids after it keep their numbers.
    markers = [ids() for _ in range(4)]
    crosshair = node("Crosshair", centered((0, 0), (80, 80)), oid=r["crosshair"], children=[
        image("Crosshair Middle", centered((0, 0), (8, 8)), "crosshair_dot", oid=r["middle"]),
        image("Crosshair Top", centered((0, 20), (4, 16)), "crosshair_line", oid=r["top"]),
        image("Crosshair Bottom", centered((0, -20), (4, 16)), "crosshair_line", oid=r["bottom"]),
        image("Crosshair Left", centered((-20, 0), (16, 4)), "bar", oid=r["left"]),
        image("Crosshair Right", centered((20, 0), (16, 4)), "bar", oid=r["right"])])
    minimap = node("Minimap Mask", rect((1, 1), (1, 1), (-30, -30), (200, 200), (1, 1)),
                   {"type": "TextureImage", "fields": {"texture": texture("minimap_back"), "raycastTarget": False}},
                   {"type": "Mask", "fields": {"shape": "Circle"}}, oid=r["mask"], children=[
                       picture("Minimap Ring", stretch(), "minimap_ring")])
    children = [
        picture("Blood Splatter", stretch(), "blood", (1, 1, 1, 0), oid=r["blood"]),
        image("Health Bar Back", rect((0, 0), (0, 0), (30, 30), (300, 26), (0, 0)), "bar", (0, 0, 0, 0.55),
              children=[image("Health Bar", stretch((6, 6)), "bar", (0.35, 0.85, 0.4, 1), oid=r["bar"],
                              fillMethod="Horizontal", fillOrigin=0)]),
        label("Health", "100", None, None, font=32, align="MiddleLeft", oid=r["health"],
              layout=rect((0, 0), (0, 0), (30, 62), (200, 40), (0, 0))),
        picture("Weapon Image", rect((0, 1), (0, 1), (30, -130), (160, 80), (0, 1)), "weapon", oid=r["weapon"]),
        label("Ammo", "", None, None, font=32, align="MiddleLeft", oid=r["ammo"],
              layout=rect((0, 1), (0, 1), (200, -150), (200, 40), (0, 1))),
        crosshair,
        picture("Pickup Hint", centered((0, 130), (64, 64)), "pickup", oid=r["pickup"], active=False,
                children=[label("Pickup Hint Text", "Pick up", (0, -48), (200, 30), font=20)]),
        minimap,
        node("Hit Markers", stretch(), children=[
            picture("Hit Marker", centered((0, 0), (48, 48)), "hit_marker", oid=m, active=False) for m in markers]),
        image("Flash", stretch(), "white", (1, 1, 1, 1), oid=r["flash"], active=False),
    ]
    obj = node("HUD", stretch(), oid=r["hud"], children=children)
    # The aim overlay stays up while the display gives way to it, so it lies outside the display.
    overlay = picture("Aim Overlay", stretch(), "aim_overlay", oid=r["aim"], active=False)
    record = {"MainObject": ref(r["hud"]), "Health": ref(r["health"]), "WeaponAmmo": ref(r["ammo"]),
              "hitMarkers": [ref(m) for m in markers], "WeaponAmmoImagePlaceholder": ref(r["weapon"]),
              "PickupImage": ref(r["pickup"]), "bloodSplatter": ref(r["blood"]),
              "aimPlaceholder": ref(r["aim"]), "crosshairMainObject": ref(r["crosshair"]),
              "HealthBar": ref(r["bar"]), "mapMask": ref(r["mask"]), "flashPlaceholder": ref(r["flash"]),
              "topCrosshairPart": ref(r["top"]), "bottomCrosshairPart": ref(r["bottom"]),
              "leftCrosshairPart": ref(r["left"]), "rightCrosshairPart": ref(r["right"]),
              "middleCrosshairPart": ref(r["middle"]), "currentMiniMapType": "Circle", "circleRadius": 300,
              "hitIndicatorsBorder": "Screen"}
    return overlay, obj, record


# ---- Inventory wheel ----------------------------------------------------------------------

def kit_column(ids, name, x, picture_name):
    """A kit's picture, counters, step buttons and use button, at `x` from the centre."""
    r = {k: ids() for k in ("image", "count", "value")}
    up, up_obj = button(ids, name + " Up", None, (x + 70, 0), (56, 56), sprite_name="icon_weapon_up",
                        color=(1, 1, 1, 1))
    down, down_obj = button(ids, name + " Down", None, (x - 70, 0), (56, 56), sprite_name="icon_weapon_down",
                            color=(1, 1, 1, 1))
    use, use_obj = button(ids, name + " Use", "Use", (x, -110), (140, 48), font=22)
    objs = [picture(name + " Image", centered((x, 0), (72, 72)), picture_name, oid=r["image"]),
            label(name + " Count", "0", (x, 62), (160, 32), font=22, oid=r["count"]),
            label(name + " Value", " ", (x, -58), (160, 30), font=20, color=(0.8, 1, 0.8, 1), oid=r["value"]),
            up_obj, down_obj, use_obj]
    return objs, r, up, down, use


def inventory_wheel(ids):
    wheel = ids()
    slots, texts, pictures, objs = [], [], [], []
    # Slot i sits where the stick points to choose it: slot 1 straight up, then
    # clockwise, slot 0 up and to the left.
    for i in range(8):
        angle = math.pi / 2 - (i - 1) * math.pi / 4
        pos = (round(math.cos(angle) * 230), round(math.sin(angle) * 230))
        pid, tid = ids(), ids()
        bid, obj = button(ids, "Slot %d" % (i + 1), None, pos, (120, 110), sprite_name="slot",
                          color=(1, 1, 1, 0.9), children=[
                              picture("Slot %d Image" % (i + 1), centered((0, 10), (96, 48)), "weapon",
                                      (1, 1, 1, 0), oid=pid),
                              label("Slot %d Ammo" % (i + 1), "", (0, -34), (110, 28), font=18, oid=tid)])
        slots.append(bid)
        texts.append(tid)
        pictures.append(pid)
        objs.append(obj)
    count = ids()
    objs.append(label("Weapons Count", "", (0, 40), (200, 36), font=26, oid=count))
    wup, wup_obj = button(ids, "Weapon Up", None, (60, -20), (56, 56), sprite_name="icon_weapon_up",
                          color=(1, 1, 1, 1))
    wdown, wdown_obj = button(ids, "Weapon Down", None, (-60, -20), (56, 56), sprite_name="icon_weapon_down",
                              color=(1, 1, 1, 1))
    objs += [wup_obj, wdown_obj]
    health_objs, h, hup, hdown, huse = kit_column(ids, "Health Kit", -470, "kit_health")
    ammo_objs, a, aup, adown, ause = kit_column(ids, "Ammo Kit", 470, "kit_ammo")
    objs += health_objs + ammo_objs
    obj = image("Inventory Wheel", stretch(), "white", (0, 0, 0, 0.55), hits=True, oid=wheel, active=False,
                children=objs)
    record = {"MainObject": ref(wheel), "WeaponsButtons": [ref(s) for s in slots],
              "WeaponAmmoText": [ref(t) for t in texts], "WeaponImagePlaceholder": [ref(p) for p in pictures],
              "UpWeaponButton": ref(wup), "DownWeaponButton": ref(wdown),
              "UpHealthButton": ref(hup), "DownHealthButton": ref(hdown),
              "UpAmmoButton": ref(aup), "DownAmmoButton": ref(adown),
              "AmmoButton": ref(ause), "HealthButton": ref(huse),
              "WeaponsCount": ref(count), "AmmoKitsCount": ref(a["count"]), "CurrentAmmoValue": ref(a["value"]),
              "HealthKitsCount": ref(h["count"]), "CurrentHealthValue": ref(h["value"]),
              "HealthImage": ref(h["image"]), "AmmoImage": ref(a["image"])}
    return obj, record


# ---- Touch controls -----------------------------------------------------------------------

# The layout holds from 9:16 portrait to 21:9 landscape. The canvas matches
# width and height halfway (in log space), so its area stays 1280 x 720 units:
# 720 x 1280 units in portrait, about 1479 x 624 at 21:9. Every control is
# anchored to a corner and kept inside what that corner may use at the
# narrowest width and at the lowest height:
#   bottom left   the health readout (y up to 102) and the move stick above it
#                 (x up to 260, y up to 360);
#   bottom right  the action cluster, within 371 x 281 units;
#   top left      pause, inventory, view mode and switch character in a row,
#                 the weapon picture and ammunition below them (x up to 400,
#                 down to 210 from the top);
#   top right     the minimap (230 x 230) and the weapon buttons below it
#                 (down to 316 from the top).
# Portrait puts bottom left and bottom right 19 units apart at their closest,
# 21:9 leaves 27 units between the action cluster and the weapon buttons.
# The camera stick (locked top-down play) takes its touches in the lower right
# quarter, so it rests there at every aspect: anchored just right of and
# below the screen's middle, between the move stick, the action cluster and
# the weapon buttons.
# tests/ui/touch_layout_test.cpp checks this across the aspects.

# In UIManager.uiButtons order: (name, icon, anchor, centre from the anchor corner, size).
TOUCH_BUTTONS = [
    ("Aim", "icon_aim", (1, 0), (-210, 150), 84),
    ("Reload", "icon_reload", (1, 0), (-60, 215), 72),
    ("View Mode", "icon_view", (0, 1), (260, -60), 80),
    ("Attack Type", "icon_attack_type", (1, 0), (-150, 240), 72),
    ("Drop Weapon", "icon_drop", (1, 0), (-250, 245), 72),
    ("Attack", "icon_fire", (1, 0), (-95, 95), 140),
    ("Sprint", "icon_sprint", (1, 0), (-310, 140), 72),
    ("Crouch", "icon_crouch", (1, 0), (-318, 52), 72),
    ("Jump", "icon_jump", (1, 0), (-220, 55), 84),
    ("Pause", "icon_pause", (0, 1), (60, -60), 80),
    ("Inventory", "icon_inventory", (0, 1), (160, -60), 80),
    ("Pick Up", "icon_pickup", (1, 0), (-335, 230), 72),
    ("Switch Character", "icon_switch", (0, 1), (360, -60), 80),
    ("Weapon Down", "icon_weapon_down", (1, 1), (-190, -280), 72),
    ("Weapon Up", "icon_weapon_up", (1, 1), (-70, -280), 72),
]

# The sticks: (anchor, centre, ring size, knob size). The knob's reach
# (moveStickRange) keeps it inside its ring, so the ring is all a stick covers.
MOVE_STICK = ((0, 0), (150, 250), 220, 100)
CAMERA_STICK = ((0.55, 0.45), (-10, -10), 190, 70)
STICK_RANGE = 60


def stick(ids, name, layout, active):
    anchor, pos, ring_size, knob_size = layout
    assert ring_size / 2 - knob_size / 2 >= STICK_RANGE, name + ": the knob would leave its ring"
    ring_id, knob_id = ids(), ids()
    knob = image(name, centered((0, 0), (knob_size, knob_size)), "knob", (1, 1, 1, 0.75), oid=knob_id)
    ring = image(name + " Outline", rect(anchor, anchor, pos, (ring_size, ring_size)), "ring", (1, 1, 1, 0.45),
                 oid=ring_id, active=active, children=[knob])
    return ring_id, knob_id, ring


def touch_controls(ids):
    root = ids()
    buttons, objs = [], [image("Touch Look Area", rect((0.5, 0), (1, 1), (0, 0), (0, 0)), "white",
                               (1, 1, 1, 0.03))]
    for name, icon, anchor, pos, size in TOUCH_BUTTONS:
        bid, obj = button(ids, name + " Button", None, pos, (size, size), layout=rect(anchor, anchor, pos,
                                                                                        (size, size)),
                          sprite_name="circle", color=TOUCH_COLOR,
                          children=[image(name + " Icon", stretch((size * 0.45, size * 0.45)), icon)])
        buttons.append(bid)
        objs.append(obj)
    ring, knob, move = stick(ids, "Move Stick", MOVE_STICK, True)
    camera_ring, camera_knob, camera = stick(ids, "Camera Stick", CAMERA_STICK, False)
    objs += [move, camera]
    obj = node("Touch Controls", stretch(), oid=root, active=False, children=objs)
    fields = {"uiButtons": [ref(b) for b in buttons], "moveStickRange": STICK_RANGE, "moveStickAlwaysVisible": True,
              "fixedPosition": False, "UIButtonsMainObject": ref(root), "moveStick": ref(knob),
              "moveStickOutline": ref(ring), "cameraStick": ref(camera_knob), "cameraStickOutline": ref(camera_ring)}
    return obj, fields


# ---- The template -----------------------------------------------------------------------------

def interface():
    ids = Ids()
    root = ids()
    pause_id, pause, pause_obj = panel(ids, "Pause Menu", "Paused",
                                       [("Resume", "Resume"), ("Options", "Options"), ("Exit", "Exit")])
    opt_id, opts, opt_obj = panel(ids, "Options Menu", "Graphics quality",
                                  [("Low", "Low"), ("Medium", "Medium"), ("High", "High"), ("Back", "Back")])
    over_id, over, over_obj = panel(ids, "Game Over Menu", "You died",
                                    [("Restart", "Restart"), ("Exit", "Exit")])
    overlay_obj, hud_obj, character_ui = hud(ids)
    wheel_obj, wheel = inventory_wheel(ids)
    character_ui["Inventory"] = wheel
    touch_obj, touch = touch_controls(ids)
    cursor = ids()
    cursor_obj = picture("Gamepad Cursor", centered((0, 0), (280, 72)), "cursor_frame", oid=cursor, active=False)

    quality = [{"Button": ref(opts[k]), "QualityIndex": i} for i, k in enumerate(["Low", "Medium", "High"])]
    fields = {
        "SinglePlayerGame": {
            "SinglePlayerGamePause": {"MainObject": ref(pause_id), "Resume": ref(pause["Resume"]),
                                      "Options": ref(pause["Options"]), "Exit": ref(pause["Exit"])},
            "SinglePlayerGameSettings": {"MainObject": ref(opt_id), "Back": ref(opts["Back"]),
                                         "graphicsButtons": quality},
            "SinglePlayerGameGameOver": {"MainObject": ref(over_id), "Restart": ref(over["Restart"]),
                                         "Exit": ref(over["Exit"])}},
        "CharacterUI": character_ui,
        "gamepadCursor": ref(cursor)}
    fields.update(touch)
    write("ui/interface.json", {"objects": [{
        "id": root, "name": "Interface", "layer": "UI",
        "components": [rect((0, 0), (0, 0), (0, 0), (1280, 720), (0, 0)),
                       {"type": "Canvas", "fields": {"renderMode": "ScreenOverlay",
                                                     "referenceResolution": [1280, 720]}},
                       {"type": "GraphicRaycaster"},
                       {"type": "EventSystem"},
                       {"type": "UIManager", "fields": fields}],
        # The touch controls lie over the wheel, so its button closes the wheel it opened.
        "children": [overlay_obj, hud_obj, wheel_obj, touch_obj, pause_obj, opt_obj, over_obj, cursor_obj]}]})
