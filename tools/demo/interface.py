"""The demo level's interface template (ui/interface.json)."""

from common import Ids, ref, write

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


