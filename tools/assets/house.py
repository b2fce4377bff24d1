"""The family home: a two-storey house of about 14 x 12 m with its garden, built as one glTF binary file.

blender -b --python tools/assets/house.py -- assets/models/house.glb

Blender's axes: x east, y north, z up (the exporter turns z up into the file's y up). The house stands on
x 0..14, y 0..12, its front (the street) to the south. Static geometry is joined into one object per material so
the house draws in few calls; every door is its own object whose origin is its hinge; every pane of glass is one
transparent object. Room names, door names and their places are mirrored in scenes/data/house.json."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dvmodel as dm  # noqa: E402

FLOOR = 3.0        # storey height
SLAB = 0.2         # floor slab thickness
EXT = 0.25         # exterior wall thickness
INT = 0.12         # interior wall thickness
DOOR_W, DOOR_H = 0.9, 2.1
WIN_W, WIN_SILL, WIN_TOP = 1.2, 0.9, 2.2

dm.reset_scene()

M = {
    "plaster": dm.material("Plaster", (0.93, 0.9, 0.84), "plaster", seed=2),
    "wall_warm": dm.material("Wallpaper_Warm", (0.96, 0.86, 0.7), "wallpaper", seed=3),
    "wall_green": dm.material("Wallpaper_Green", (0.74, 0.88, 0.76), "wallpaper", seed=4),
    "wall_blue": dm.material("Wallpaper_Blue", (0.72, 0.82, 0.95), "wallpaper", seed=5),
    "wall_pink": dm.material("Wallpaper_Pink", (0.97, 0.78, 0.84), "wallpaper", seed=6),
    "wood": dm.material("Floor_Wood", (0.62, 0.42, 0.24), "wood", roughness=0.6, seed=7),
    "oak": dm.material("Floor_Oak", (0.78, 0.6, 0.38), "wood", roughness=0.6, seed=8),
    "tiles": dm.material("Floor_Tiles", (0.72, 0.74, 0.76), "tiles", roughness=0.7, seed=9),
    "tiles_blue": dm.material("Floor_TilesBlue", (0.55, 0.72, 0.86), "tiles", roughness=0.7, seed=10),
    "carpet": dm.material("Floor_Carpet", (0.6, 0.5, 0.7), "carpet", roughness=0.95, seed=11),
    "carpet_cream": dm.material("Floor_CarpetCream", (0.9, 0.84, 0.72), "carpet", roughness=0.95, seed=12),
    "concrete": dm.material("Concrete", (0.62, 0.62, 0.6), "plaster", roughness=0.9, seed=13),
    "grass": dm.material("Grass", (0.36, 0.62, 0.27), "grass", roughness=0.95, seed=14),
    "paving": dm.material("Paving", (0.7, 0.55, 0.46), "paving", roughness=0.85, seed=15),
    "roof": dm.material("Roof", (0.55, 0.26, 0.2), "tiles", roughness=0.8, seed=16),
    "door": dm.material("Door_Wood", (0.8, 0.62, 0.42), "wood", roughness=0.55, seed=17),
    "front_door": dm.material("Door_Front", (0.2, 0.35, 0.6), roughness=0.4),
    "garage_door": dm.material("Door_Garage", (0.85, 0.85, 0.85), roughness=0.5, metallic=0.3),
    "fence": dm.material("Fence", (0.95, 0.95, 0.92), "wood", roughness=0.7, seed=18),
    "stairs": dm.material("Stairs_Wood", (0.55, 0.36, 0.2), "wood", roughness=0.6, seed=19),
    "rail": dm.material("Rail", (0.25, 0.25, 0.28), roughness=0.4, metallic=0.6),
    "glass": dm.material("Glass", (0.7, 0.85, 0.95), roughness=0.05, alpha=0.3),
}

# Rooms: name, storey, x0, y0, x1, y1, floor material, wall material (inside faces).
ROOMS = [
    ("LivingRoom", 0, 0, 0, 6, 6, "wood", "wall_warm"),
    ("EntranceHall", 0, 6, 0, 10, 6, "tiles", "plaster"),
    ("Garage", 0, 10, 0, 14, 12, "concrete", "plaster"),
    ("Kitchen", 0, 0, 6, 6, 12, "tiles", "wall_green"),
    ("Bathroom", 0, 6, 6, 10, 9, "tiles_blue", "wall_blue"),
    ("LaundryRoom", 0, 6, 9, 10, 12, "tiles", "plaster"),
    ("ParentsBedroom", 1, 0, 0, 6, 6, "carpet_cream", "wall_warm"),
    ("Landing", 1, 6, 0, 10, 6, "oak", "plaster"),
    ("Corridor", 1, 6, 6, 7.5, 12, "oak", "plaster"),
    ("ChildrensRoom", 1, 0, 6, 6, 12, "carpet", "wall_green"),
    ("UpstairsBathroom", 1, 7.5, 6, 10, 9, "tiles_blue", "wall_blue"),
    ("BabyRoom", 1, 7.5, 9, 10, 12, "carpet", "wall_pink"),
]

# The stair well: 15 steps of 0.2 m rising northwards along the hall's east wall.
STAIR_X0, STAIR_X1, STAIR_Y0, STEP_RUN, STEPS = 8.9, 9.94, 0.8, 0.28, 15
STAIR_Y1 = STAIR_Y0 + STEP_RUN * STEPS

static = {}


def builder(mat, storey=0):
    """The joined object of one storey and one material (a storey apart so a camera can cut the upper away)."""
    key = (storey, mat)
    if key not in static:
        name = "House_F%d_%s" % (storey, M[mat].name)
        static[key] = dm.MeshBuilder(name, tile=2.0 if mat in ("grass", "paving") else 1.0)
    return static[key]


def wall(axis, fixed, a0, a1, z0, z1, thick, mat, openings=()):
    """A wall along x (axis 'x', at y = fixed) or along y (axis 'y', at x = fixed) from a0 to a1, cut by
    openings (s0, s1, bottom, top) measured from the storey's floor."""
    b = builder(mat, int(z0 // FLOOR))
    h = thick / 2

    def piece(s0, s1, lz, hz):
        if axis == "x":
            b.box((s0, fixed - h, lz), (s1, fixed + h, hz), M[mat])
        else:
            b.box((fixed - h, s0, lz), (fixed + h, s1, hz), M[mat])

    cursor = a0
    for s0, s1, bottom, top in sorted(openings):
        piece(cursor, s0, z0, z1)
        if bottom > 0:
            piece(s0, s1, z0, z0 + bottom)
        piece(s0, s1, z0 + top, z1)
        cursor = s1
    piece(cursor, a1, z0, z1)


glass = dm.MeshBuilder("House_Glass")


def window_glass(axis, fixed, s0, s1, z0):
    if axis == "x":
        glass.box((s0, fixed - 0.01, z0 + WIN_SILL), (s1, fixed + 0.01, z0 + WIN_TOP), M["glass"])
    else:
        glass.box((fixed - 0.01, s0, z0 + WIN_SILL), (fixed + 0.01, s1, z0 + WIN_TOP), M["glass"])


def door_gap(centre):
    return (centre - DOOR_W / 2, centre + DOOR_W / 2, 0, DOOR_H)


def window(centre):
    return (centre - WIN_W / 2, centre + WIN_W / 2, WIN_SILL, WIN_TOP)


# --- floors ----------------------------------------------------------------------------------------------
for name, storey, x0, y0, x1, y1, floor, _ in ROOMS:
    top = storey * FLOOR
    b = builder(floor, storey)
    if name == "Landing":  # leave the stair well open
        b.box((x0, y0, top - SLAB), (STAIR_X0, y1, top), M[floor])
        b.box((STAIR_X0, STAIR_Y1, top - SLAB), (x1, y1, top), M[floor])
        b.box((STAIR_X1, y0, top - SLAB), (x1, STAIR_Y1, top), M[floor])
    else:
        b.box((x0, y0, top - SLAB), (x1, y1, top), M[floor])

# the stairs: solid steps, each 0.2 m higher and 0.28 m further north, and a rail beside the well upstairs
for i in range(STEPS):
    z = (i + 1) * FLOOR / STEPS
    builder("stairs").box((STAIR_X0, STAIR_Y0 + i * STEP_RUN, 0), (STAIR_X1, STAIR_Y0 + (i + 1) * STEP_RUN, z),
                          M["stairs"])
builder("rail", 1).box((STAIR_X0 - 0.05, STAIR_Y0, FLOOR), (STAIR_X0, STAIR_Y1, FLOOR + 1.0), M["rail"])
builder("rail", 1).box((STAIR_X0, STAIR_Y0 - 0.05, FLOOR), (STAIR_X1, STAIR_Y0, FLOOR + 1.0), M["rail"])

# roofs: the house's over the upper floor, the garage's over the ground floor
builder("roof", 2).box((-0.3, -0.3, 2 * FLOOR), (10.3, 12.3, 2 * FLOOR + 0.25), M["roof"])
builder("roof", 2).box((10, -0.3, FLOOR), (14.3, 12.3, FLOOR + 0.25), M["roof"])

# --- exterior walls (outside faces plaster) --------------------------------------------------------------
for storey in (0, 1):
    z0, z1 = storey * FLOOR, (storey + 1) * FLOOR
    x_end = 14 if storey == 0 else 10
    south = [window(3), window(9)] if storey else [window(2), window(4), door_gap(7.6), (10.5, 13.5, 0, 2.5)]
    north = [window(3), window(8.8)] if storey else [window(3), door_gap(8), window(12)]
    wall("x", 0, -EXT / 2, x_end + EXT / 2, z0, z1, EXT, "plaster", south)
    wall("x", 12, -EXT / 2, x_end + EXT / 2, z0, z1, EXT, "plaster", north)
    wall("y", 0, 0, 12, z0, z1, EXT, "plaster", [window(3), window(9)])
    east_x, east = (14, [window(9)]) if storey == 0 else (10, [window(10.5)])
    wall("y", east_x, 0, 12, z0, z1, EXT, "plaster", east)
    # every window of the outer walls gets its pane, the east side's too
    for axis, fixed, ops in (("x", 0, south), ("x", 12, north), ("y", 0, [window(3), window(9)]), ("y", east_x, east)):
        for s0, s1, bottom, top in ops:
            if bottom > 0:
                window_glass(axis, fixed, s0, s1, z0)

# --- interior walls, each with its doorway --------------------------------------------------------------
G, U = 0.0, FLOOR
interior = [
    # ground floor
    ("y", 6, 0, 6, G, [door_gap(4)], "wall_warm"),          # living | hall
    ("x", 6, 0, 6, G, [door_gap(2.5)], "wall_green"),       # living | kitchen
    ("x", 6, 6, 10, G, [door_gap(7.5)], "wall_blue"),       # hall | bathroom
    ("y", 6, 6, 12, G, [door_gap(10.5)], "wall_green"),     # kitchen | bathroom, laundry
    ("x", 9, 6, 10, G, [], "wall_blue"),                    # bathroom | laundry
    ("y", 10, 0, 12, G, [door_gap(10.5)], "plaster"),       # hall, bathroom, laundry | garage
    # upper floor
    ("y", 6, 0, 6, U, [door_gap(2.5)], "wall_warm"),        # parents | landing
    ("x", 6, 0, 6, U, [], "wall_green"),                    # parents | children
    ("y", 6, 6, 12, U, [door_gap(8.5)], "wall_green"),      # children | corridor
    ("x", 6, 7.5, 10, U, [], "wall_blue"),                  # landing | upstairs bathroom
    ("y", 7.5, 6, 12, U, [door_gap(7.5), door_gap(10.5)], "wall_blue"),  # corridor | bathroom, baby
    ("x", 9, 7.5, 10, U, [], "wall_pink"),                  # upstairs bathroom | baby
]
for axis, fixed, a0, a1, z0, ops, mat in interior:
    wall(axis, fixed, a0, a1, z0, z0 + FLOOR - SLAB if z0 == G else z0 + FLOOR, INT, mat, ops)

# --- doors: one object each, origin at the hinge, closed -------------------------------------------------
DOORS = [
    # name, axis of the wall, wall coordinate, gap centre, storey, material
    ("Door_Front", "x", 0, 7.6, 0, "front_door"),
    ("Door_LivingRoom", "y", 6, 4, 0, "door"),
    ("Door_Kitchen", "x", 6, 2.5, 0, "door"),
    ("Door_Bathroom", "x", 6, 7.5, 0, "door"),
    ("Door_Laundry", "y", 6, 10.5, 0, "door"),
    ("Door_GarageInside", "y", 10, 10.5, 0, "door"),
    ("Door_Garden", "x", 12, 8, 0, "door"),
    ("Door_ParentsBedroom", "y", 6, 2.5, 1, "door"),
    ("Door_ChildrensRoom", "y", 6, 8.5, 1, "door"),
    ("Door_UpstairsBathroom", "y", 7.5, 7.5, 1, "door"),
    ("Door_BabyRoom", "y", 7.5, 10.5, 1, "door"),
]
for name, axis, fixed, centre, storey, mat in DOORS:
    z = storey * FLOOR
    w = DOOR_W - 0.04
    if axis == "x":
        hinge = (centre - w / 2, fixed, z)
        d = dm.MeshBuilder(name, origin=hinge)
        d.box((hinge[0], fixed - 0.025, z), (hinge[0] + w, fixed + 0.025, z + DOOR_H - 0.02), M[mat])
    else:
        hinge = (fixed, centre - w / 2, z)
        d = dm.MeshBuilder(name, origin=hinge)
        d.box((fixed - 0.025, hinge[1], z), (fixed + 0.025, hinge[1] + w, z + DOOR_H - 0.02), M[mat])
    d.finish()
garage = dm.MeshBuilder("Door_GarageRoller", origin=(10.5, 0, 0))
garage.box((10.5, -0.06, 2.2), (13.5, 0.0, 2.5), M["garage_door"])
garage.finish()

# --- garden: lawn, the driveway to the garage, the path to the front door, the fence and its gate --------
# the lawn stops short of the house's floors: faces in one plane would flicker
for lo, hi in (((-8, -16), (22, 0)), ((-8, 12), (22, 20)), ((-8, 0), (0, 12)), ((14, 0), (22, 12))):
    builder("grass").box((lo[0], lo[1], -0.1), (hi[0], hi[1], -0.005), M["grass"])
builder("paving").box((10.2, -16, 0.0), (13.8, 0, 0.02), M["paving"])
builder("paving").box((7.0, -16, 0.0), (8.2, 0, 0.02), M["paving"])
for x0, y0, x1, y1 in ((-8, 20, 22, 20), (-8, -16, -8, 20), (22, -16, 22, 20), (-8, -16, 6.8, -16),
                       (8.4, -16, 10.0, -16), (14.0, -16, 22, -16)):
    lo = (min(x0, x1) - 0.04, min(y0, y1) - 0.04, 0)
    hi = (max(x0, x1) + 0.04, max(y0, y1) + 0.04, 1.1)
    builder("fence").box(lo, hi, M["fence"])
gate = dm.MeshBuilder("Gate", origin=(10.0, -16, 0))
gate.box((10.0, -16.04, 0.05), (14.0, -15.96, 1.05), M["fence"])
gate.finish()

for b in static.values():
    b.finish()
glass.finish()

dm.export(dm.output_path("assets/models/house.glb"))
