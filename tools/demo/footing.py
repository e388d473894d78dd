"""A course behind the players' spawn where the feet visibly adapt to the ground:
stairs up to a landing, a ramp down from it, a stretch of uneven slabs and a wall
at the end to walk into with a weapon raised (it pulls the weapon back)."""

import math

STONE = (0.5, 0.48, 0.45, 1)
SLAB = (0.4, 0.4, 0.38, 1)
COURSE_WALL = (0.62, 0.6, 0.58, 1)

CENTRE_X = -1.1  # where a player who turns round at the spawn and walks on arrives
START_Z = -3.0   # the first step's front edge; the course runs toward -z
WIDTH = 3.0
RISE = 0.15      # per step
TREAD = 0.4
STEPS = 4
LANDING = 2.0    # depth of the landing at the top
RAMP_RUN = 3.0   # horizontal length of the ramp down
RAMP_THICKNESS = 0.2


def course(box):
    """The course's objects; `box(name, pos, size, colour, rot, material)` makes a solid box."""
    objects = []
    # Each step is a block from the ground up to its tread.
    for i in range(1, STEPS + 1):
        top = RISE * i
        z = START_Z - TREAD * (i - 0.5)
        objects.append(box(f"Stair {i}", (CENTRE_X, round(top / 2, 4), round(z, 4)), (WIDTH, round(top, 4), TREAD),
                           STONE, material="concrete"))
    height = RISE * STEPS
    landing_front = START_Z - TREAD * STEPS
    landing_z = landing_front - LANDING / 2
    objects.append(box("Landing", (CENTRE_X, height / 2, landing_z), (WIDTH, height, LANDING), STONE,
                       material="concrete"))

    # The ramp's top face runs from the landing's back edge down to the ground.
    ramp_top = landing_front - LANDING
    ramp_bottom = ramp_top - RAMP_RUN
    slope = math.atan2(height, RAMP_RUN)
    length = math.hypot(height, RAMP_RUN)
    normal = (0.0, math.cos(slope), -math.sin(slope))
    mid = (CENTRE_X, height / 2, (ramp_top + ramp_bottom) / 2)
    centre = tuple(round(m - n * RAMP_THICKNESS / 2, 4) for m, n in zip(mid, normal))
    objects.append(box("Ramp", centre, (WIDTH, RAMP_THICKNESS, round(length + 0.1, 4)), STONE,
                       rot=(round(-math.degrees(slope), 3), 0, 0), material="concrete"))

    # Uneven ground: low slabs, each tilted its own way.
    slabs = [(-0.6, 0.06, -0.6, (5, 0, -4)), (0.5, 0.1, -1.3, (-4, 20, 6)), (-0.3, 0.08, -2.1, (6, -15, 3)),
             (0.6, 0.05, -2.8, (-3, 10, -6)), (-0.4, 0.12, -3.5, (4, 30, 5))]
    for i, (x, h, dz, rot) in enumerate(slabs):
        at = (round(CENTRE_X + x, 4), h / 2, round(ramp_bottom + dz, 4))
        objects.append(box(f"Slab {i + 1}", at, (1.1, h, 0.8), SLAB, rot=rot, material="concrete"))

    wall_z = ramp_bottom - 5
    objects.append(box("Course Wall", (CENTRE_X, 1.5, wall_z), (5, 3, 0.4), COURSE_WALL, material="concrete"))
    return objects
