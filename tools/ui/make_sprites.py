#!/usr/bin/env python3
"""Writes the demo interface's placeholder pictures under assets/ui/.

  atlas.png          every sprite of the interface, white on transparent (images tint them)
  sprites/NAME.json  one Sprite asset per picture: its rectangle in the atlas and nine-slice border
  textures/NAME.png  the pictures texture images show whole (weapon, kits, overlays, minimap)

Shapes are drawn from signed distances with a one-pixel soft edge, so the
output is the same on every run. Run it after changing a shape:
    python3 tools/ui/make_sprites.py
"""

import json
import math
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "ui")
ATLAS_SIZE = 512


# ---- PNG ----------------------------------------------------------------------------

def write_png(path, width, height, rows):
    """rows: top row first, each a bytearray of RGBA."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    """RGBA pixels, y down (PNG order)."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def paint(self, x0, y0, w, h, coverage, color=(1, 1, 1, 1)):
        """Blends `color` over the cell with coverage(x, y) in 0..1 (cell pixel centres)."""
        for y in range(h):
            for x in range(w):
                a = coverage(x + 0.5, y + 0.5) * color[3]
                if a <= 0:
                    continue
                p = self.px[(y0 + y) * self.w + x0 + x]
                out = a + p[3] * (1 - a)
                for i in range(3):
                    p[i] = (color[i] * a + p[i] * p[3] * (1 - a)) / out if out > 0 else 0
                p[3] = out

    def rows(self):
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                row += bytes(max(0, min(255, round(c * 255))) for c in self.px[y * self.w + x])
            yield row

    def save(self, path):
        write_png(path, self.w, self.h, list(self.rows()))


# ---- Shapes (signed distance: negative inside) ---------------------------------------

def edge(d):
    return max(0.0, min(1.0, 0.5 - d))


def rounded_box(cx, cy, hw, hh, r):
    def sd(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return sd


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, thickness):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - thickness / 2


def polygon(points):
    """Convex or concave polygon by winding; distance is approximate near corners."""
    def sd(x, y):
        inside = False
        best = 1e9
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
            dx, dy = bx - ax, by - ay
            t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
        return -best if inside else best
    return sd


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def cover(shape):
    return lambda x, y: edge(shape(x, y))


# ---- Icons (64 x 64 cells, y down) ---------------------------------------------------

def arrow_up():
    return polygon([(32, 8), (54, 32), (40, 32), (40, 56), (24, 56), (24, 32), (10, 32)])


def arrow_down():
    return polygon([(32, 56), (54, 32), (40, 32), (40, 8), (24, 8), (24, 32), (10, 32)])


ICONS = {
    "icon_aim": union(ring(32, 32, 18, 5), rounded_box(32, 10, 2.5, 8, 1), rounded_box(32, 54, 2.5, 8, 1),
                      rounded_box(10, 32, 8, 2.5, 1), rounded_box(54, 32, 8, 2.5, 1)),
    "icon_reload": union(subtract(ring(32, 34, 18, 7), polygon([(32, 34), (64, 0), (64, 34)])),
                         polygon([(44, 6), (58, 20), (40, 24)])),
    "icon_view": union(ring(32, 32, 20, 5), disc(32, 32, 9)),
    "icon_attack_type": union(rounded_box(20, 32, 5, 20, 2), rounded_box(44, 32, 5, 20, 2)),
    "icon_drop": union(arrow_down(), rounded_box(32, 60, 22, 2.5, 1)),
    "icon_fire": union(disc(32, 32, 14), ring(32, 32, 25, 4)),
    "icon_sprint": union(polygon([(10, 10), (30, 32), (10, 54), (20, 54), (40, 32), (20, 10)]),
                         polygon([(28, 10), (48, 32), (28, 54), (38, 54), (58, 32), (38, 10)])),
    "icon_crouch": union(polygon([(10, 20), (32, 40), (54, 20), (54, 30), (32, 50), (10, 30)]),
                         rounded_box(32, 58, 22, 2.5, 1)),
    "icon_jump": union(arrow_up(), rounded_box(32, 60, 22, 2.5, 1)),
    "icon_pause": union(rounded_box(22, 32, 6, 20, 2), rounded_box(42, 32, 6, 20, 2)),
    "icon_inventory": union(rounded_box(20, 20, 9, 9, 3), rounded_box(44, 20, 9, 9, 3),
                            rounded_box(20, 44, 9, 9, 3), rounded_box(44, 44, 9, 9, 3)),
    "icon_pickup": union(arrow_up(), subtract(rounded_box(32, 50, 26, 12, 3), rounded_box(32, 46, 20, 12, 2))),
    "icon_switch": union(polygon([(6, 22), (22, 8), (22, 16), (50, 16), (50, 28), (22, 28), (22, 36)]),
                         polygon([(58, 42), (42, 28), (42, 36), (14, 36), (14, 48), (42, 48), (42, 56)])),
    "icon_weapon_down": polygon([(12, 32), (48, 10), (48, 54)]),
    "icon_weapon_up": polygon([(52, 32), (16, 10), (16, 54)]),
    "icon_health": union(rounded_box(32, 32, 8, 22, 2), rounded_box(32, 32, 22, 8, 2)),
    "icon_ammo": union(rounded_box(18, 36, 5, 18, 4), rounded_box(32, 36, 5, 18, 4), rounded_box(46, 36, 5, 18, 4)),
}


# ---- The atlas ------------------------------------------------------------------------

def atlas():
    """Places every sprite in rows; returns the sprite rectangles (top-left origin) and borders."""
    pic = Canvas(ATLAS_SIZE, ATLAS_SIZE)
    sprites = {}
    cursor = [0, 0, 0]  # x, y, row height

    def place(name, w, h, coverage, border=(0, 0, 0, 0)):
        x, y, row = cursor
        if x + w > ATLAS_SIZE:
            x, y, row = 0, y + row + 2, 0
        pic.paint(x, y, w, h, coverage)
        sprites[name] = ((x, y, w, h), border)
        cursor[:] = [x + w + 2, y, max(row, h)]

    place("panel", 64, 64, cover(rounded_box(32, 32, 31, 31, 14)), (16, 16, 16, 16))
    place("button", 64, 64, cover(rounded_box(32, 32, 31, 31, 10)), (14, 14, 14, 14))
    place("slot", 64, 64, lambda x, y: max(edge(ring_box(x, y)), 0.35 * edge(rounded_box(32, 32, 28, 28, 10)(x, y))),
          (16, 16, 16, 16))
    place("frame", 64, 64, lambda x, y: edge(ring_box(x, y)), (16, 16, 16, 16))
    place("white", 16, 16, lambda x, y: 1.0)
    place("bar", 32, 16, cover(rounded_box(16, 8, 15.5, 7.5, 3)), (6, 6, 6, 6))
    place("circle", 128, 128, cover(disc(64, 64, 63)))
    place("ring", 128, 128, cover(ring(64, 64, 58, 8)))
    place("knob", 96, 96, lambda x, y: edge(disc(48, 48, 46)(x, y)) * (0.55 + 0.45 * edge(disc(48, 48, 40)(x, y))))
    place("crosshair_dot", 16, 16, cover(disc(8, 8, 5)))
    place("crosshair_line", 8, 24, cover(rounded_box(4, 12, 2, 11, 2)))
    for name, shape in ICONS.items():
        place(name, 64, 64, cover(shape))
    # Square crosshair pieces (a weapon sizes each piece as a square): a line in the middle of each.
    place("crosshair_vertical", 32, 32, cover(rounded_box(16, 16, 2, 10, 1.5)))
    place("crosshair_horizontal", 32, 32, cover(rounded_box(16, 16, 10, 2, 1.5)))
    place("crosshair_centre", 32, 32, cover(disc(16, 16, 3)))
    path = os.path.join(ROOT, "atlas.png")
    pic.save(path)
    return sprites


def ring_box(x, y):
    outer = rounded_box(32, 32, 31, 31, 12)(x, y)
    inner = rounded_box(32, 32, 26, 26, 8)(x, y)
    return max(outer, -inner)


# ---- Whole textures ---------------------------------------------------------------------

def texture(name, w, h, coverage, color=(1, 1, 1, 1), under=None, folder=None):
    pic = Canvas(w, h)
    if under:
        pic.paint(0, 0, w, h, under[0], under[1])
    pic.paint(0, 0, w, h, coverage, color)
    pic.save(os.path.join(folder or os.path.join(ROOT, "textures"), name + ".png"))


def textures():
    gun = union(rounded_box(70, 34, 58, 10, 4), rounded_box(36, 52, 9, 18, 4), rounded_box(66, 48, 6, 8, 2),
                rounded_box(128, 30, 8, 4, 1))
    texture("weapon", 144, 72, cover(gun))
    texture("kit_health", 64, 64, cover(ICONS["icon_health"]), (0.9, 0.2, 0.2, 1),
            (cover(rounded_box(32, 32, 30, 30, 10)), (1, 1, 1, 1)))
    texture("kit_ammo", 64, 64, cover(ICONS["icon_ammo"]), (0.85, 0.7, 0.2, 1),
            (cover(rounded_box(32, 32, 30, 30, 10)), (0.2, 0.2, 0.2, 1)))
    texture("pickup", 64, 64, cover(ICONS["icon_pickup"]))
    texture("hit_marker", 64, 64, cover(polygon([(32, 4), (56, 40), (32, 30), (8, 40)])), (1, 0.2, 0.15, 1))
    texture("cursor_frame", 64, 64, lambda x, y: edge(ring_box(x, y)), (1, 0.85, 0.2, 1))
    texture("minimap_back", 64, 64, cover(disc(32, 32, 31.5)), (0.08, 0.1, 0.12, 0.85))
    texture("minimap_ring", 128, 128, cover(ring(64, 64, 60, 6)), (0.9, 0.9, 0.9, 1))

    # A grid with a few blocks for the map picture.
    def grid(x, y):
        line = min(x % 32, y % 32) < 2
        block = (int(x // 64) * 7 + int(y // 64) * 3) % 5 == 0
        return 0.55 if line else (0.35 if block else 0.0)
    texture("map", 256, 256, grid, (0.6, 0.75, 0.55, 1), (lambda x, y: 1.0, (0.15, 0.2, 0.14, 1)))

    # Aim overlay: dark edges, clear in the middle.
    texture("aim_overlay", 128, 72, lambda x, y: min(1.0, max(0.0, (math.hypot((x - 64) / 64, (y - 36) / 36) - 0.55) * 2.2)),
            (0, 0, 0, 0.8))

    # Scope reticle: black around a round view, thin cross hairs and a ring.
    def reticle(x, y):
        d = math.hypot(x - 128, y - 72)
        outside = min(1.0, max(0.0, d - 66))
        hair = 1.0 if (abs(x - 128) < 0.7 or abs(y - 72) < 0.7) and d < 66 and d > 4 else 0.0
        rim = max(0.0, 1 - abs(d - 66) / 1.5)
        return min(1.0, outside + hair * 0.9 + rim)
    texture("scope_reticle", 256, 144, reticle, (0, 0, 0, 1))

    # Blood: blobs of a fixed seed gathered toward the edges.
    rng = random.Random(11)
    blobs = []
    for _ in range(26):
        angle = rng.uniform(0, 2 * math.pi)
        dist = rng.uniform(0.62, 1.0)
        blobs.append(disc(128 + math.cos(angle) * dist * 128, 128 + math.sin(angle) * dist * 128, rng.uniform(6, 26)))
    texture("blood", 256, 256, cover(union(*blobs)), (0.55, 0.02, 0.02, 0.9))


def weapon_pictures():
    """Inventory and heads-up pictures of the demo weapons and of bare hands."""
    pictures = {
        "pistol": union(rounded_box(60, 30, 34, 9, 3), rounded_box(40, 48, 9, 16, 4)),
        "rifle": union(rounded_box(72, 32, 62, 8, 3), rounded_box(30, 46, 8, 14, 3), rounded_box(76, 46, 5, 10, 2),
                       rounded_box(16, 36, 12, 6, 2)),
        "shotgun": union(rounded_box(76, 30, 66, 6, 3), rounded_box(90, 40, 22, 5, 2), rounded_box(24, 42, 14, 8, 3)),
        "minigun": union(rounded_box(72, 28, 56, 12, 4), rounded_box(72, 28, 62, 4, 2), rounded_box(30, 48, 12, 14, 4)),
        "scoped_rifle": union(rounded_box(72, 30, 62, 7, 3), rounded_box(30, 44, 8, 13, 3), rounded_box(76, 44, 5, 9, 2),
                              rounded_box(16, 34, 12, 6, 2), rounded_box(74, 50, 26, 6, 3), rounded_box(74, 43, 4, 3, 1)),
        "fist": union(rounded_box(72, 36, 30, 22, 10), rounded_box(48, 44, 10, 12, 5)),
        "rocket_launcher": union(rounded_box(72, 30, 64, 9, 4), polygon([(136, 30), (124, 20), (124, 40)]),
                                 rounded_box(52, 46, 7, 12, 3), rounded_box(86, 46, 6, 10, 2)),
        "grenade_launcher": union(rounded_box(74, 30, 44, 11, 5), rounded_box(74, 30, 18, 15, 7),
                                  rounded_box(38, 46, 8, 14, 3), rounded_box(20, 34, 14, 6, 2)),
        "grenade": union(disc(72, 40, 22), rounded_box(72, 14, 8, 6, 2), rounded_box(88, 16, 12, 3, 1)),
        "flash_grenade": union(rounded_box(72, 40, 16, 24, 6), rounded_box(72, 12, 8, 5, 2),
                               rounded_box(88, 14, 12, 3, 1)),
        "flamethrower": union(rounded_box(70, 30, 56, 8, 3), rounded_box(50, 48, 18, 10, 5),
                              rounded_box(30, 44, 8, 14, 3), rounded_box(130, 30, 8, 5, 2)),
        "machete": union(polygon([(40, 30), (136, 22), (128, 38), (40, 40)]), rounded_box(24, 36, 18, 6, 3)),
    }
    for name, shape in pictures.items():
        texture("weapon_" + name, 144, 72, cover(shape))
    # The minimap blip of a weapon lying in the level.
    texture("blip_weapon", 32, 32, cover(union(rounded_box(16, 14, 13, 4, 2), rounded_box(9, 21, 4, 6, 2))),
            (1, 0.85, 0.3, 1))


def decals():
    """Bullet holes of the three surfaces and blood, drawn on transparent ground (effects/)."""
    folder = os.path.join(ROOT, "..", "effects")
    texture("hole_concrete", 64, 64, cover(disc(32, 32, 9)), (0.12, 0.12, 0.12, 0.95),
            (cover(disc(32, 32, 22)), (0.35, 0.35, 0.35, 0.6)), folder)
    texture("hole_wood", 64, 64, cover(disc(32, 32, 7)), (0.1, 0.05, 0.02, 1),
            (cover(polygon([(32, 6), (44, 30), (58, 34), (40, 42), (30, 60), (24, 40), (6, 30), (24, 26)])),
             (0.3, 0.18, 0.08, 0.8)), folder)
    texture("hole_metal", 64, 64, cover(disc(32, 32, 6)), (0.05, 0.05, 0.06, 1),
            (cover(ring(32, 32, 11, 4)), (0.85, 0.85, 0.9, 0.9)), folder)
    for name, seed in (("blood_a", 3), ("blood_b", 7)):
        rng = random.Random(seed)
        blobs = [disc(64, 64, 26)]
        for _ in range(14):
            angle = rng.uniform(0, 2 * math.pi)
            dist = rng.uniform(18, 52)
            blobs.append(disc(64 + math.cos(angle) * dist, 64 + math.sin(angle) * dist, rng.uniform(3, 11)))
        texture(name, 128, 128, cover(union(*blobs)), (0.5, 0.02, 0.02, 0.95), folder=folder)


def write_sprites(sprites):
    folder = os.path.join(ROOT, "sprites")
    os.makedirs(folder, exist_ok=True)
    for name, ((x, y, w, h), border) in sprites.items():
        # Sprite rectangles count from the texture's bottom-left corner.
        rect = [x, ATLAS_SIZE - y - h, w, h]
        data = {"type": "Sprite", "fields": {"texture": "ui/atlas.png", "rect": rect, "border": list(border)}}
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")


def main():
    write_sprites(atlas())
    textures()
    weapon_pictures()
    decals()


if __name__ == "__main__":
    main()
