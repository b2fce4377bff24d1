"""Puzzle pictures of the family home: renders of its rooms and garden, furnished and peopled as the story scene
places them (scenes/data/house.json), bright and detailed enough to be read as jigsaws.

blender -b --factory-startup --python tools/assets/pictures.py -- OUT_DIR [WIDTH HEIGHT SAMPLES]

The story scene's coordinates (x east, y up, z north, left-handed) map onto the house model's Blender axes as
x = gx + 3, y = gz - 8, z = gy: the inverse of the house's placement in house.json."""
import json
import math
import os
import sys

import numpy

if not hasattr(numpy, "bool"):
    numpy.bool = bool  # the glTF importer of Blender 3.4 still spells it so

import bpy  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MODELS = os.path.join(ROOT, "assets", "models")
args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
OUT = args[0] if args else "pictures"
WIDTH, HEIGHT = (int(args[1]), int(args[2])) if len(args) >= 3 else (800, 600)
SAMPLES = int(args[3]) if len(args) >= 4 else 48
ONLY = args[4].split(",") if len(args) >= 5 else None

with open(os.path.join(ROOT, "scenes", "data", "house.json")) as f:
    HOUSE = json.load(f)


def to_blender(p):
    return Vector((p[0] + 3.0, p[2] - 8.0, p[1]))


def import_glb(path, position, yaw):
    before = set(bpy.data.objects)
    bpy.ops.import_scene.gltf(filepath=path)
    new = [o for o in bpy.data.objects if o not in before]
    # A model's glTF axes become the game's by mirroring x, and its yaw turns it clockwise seen from above;
    # composed with the map back to the house's Blender axes that is a turn about z by 180 - yaw.
    place = Matrix.Translation(to_blender(position)) @ Matrix.Rotation(math.radians(180.0 - yaw), 4, "Z")
    for o in new:
        if o.parent is None:
            o.matrix_world = place @ o.matrix_world
    return new


bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
import_glb(os.path.join(MODELS, "house.glb"), HOUSE["house"]["position"], HOUSE["house"].get("yaw", 0))
for prop in HOUSE["props"]:
    path = os.path.join(MODELS, "props", prop["model"] + ".glb")
    if os.path.exists(path):
        import_glb(path, prop["position"], prop.get("yaw", 0))
for person in HOUSE["family"]:
    import_glb(os.path.join(MODELS, "characters", person["model"] + ".glb"), person["position"], person.get("yaw", 0))
car = HOUSE["car"]
import_glb(os.path.join(MODELS, "props", "Car.glb"), car["position"], car.get("yaw", 0))
import_glb(os.path.join(MODELS, "characters", "Player.glb"), [1.0, 0, 4.0], 20)

# a clear summer sky and a warm sun
world = bpy.data.worlds.new("Sky")
scene.world = world
world.use_nodes = True
bg = world.node_tree.nodes["Background"]
bg.inputs[0].default_value = (0.55, 0.75, 1.0, 1.0)
bg.inputs[1].default_value = 0.8
sun_data = bpy.data.lights.new("Sun", "SUN")
sun_data.energy = 3.0
sun_data.color = (1.0, 0.96, 0.88)
sun_data.angle = math.radians(3)
sun = bpy.data.objects.new("Sun", sun_data)
sun.rotation_euler = (math.radians(50), 0, math.radians(-150))
scene.collection.objects.link(sun)

# every room gets a soft ceiling light so that the inside is as bright as the garden
for room in HOUSE["rooms"]:
    if room["name"] == "Garden":
        continue
    lo, hi = room["min"], room["max"]
    cx, cy = (lo[0] + hi[0]) / 2 + 3.0, (lo[1] + hi[1]) / 2 - 8.0
    data = bpy.data.lights.new("Ceiling_" + room["name"], "AREA")
    data.shape = "RECTANGLE"
    data.size, data.size_y = (hi[0] - lo[0]) * 0.6, (hi[1] - lo[1]) * 0.6
    data.energy = 10.0 * (hi[0] - lo[0]) * (hi[1] - lo[1])
    data.color = (1.0, 0.95, 0.88)
    light = bpy.data.objects.new(data.name, data)
    light.location = (cx, cy, room["storey"] * 3.0 + 2.75)
    scene.collection.objects.link(light)

# Eevee (noise-free; it needs a display, Xvfb will do) unless DV_PICTURES_ENGINE=CYCLES
scene.render.engine = "CYCLES" if os.environ.get("DV_PICTURES_ENGINE") == "CYCLES" else "BLENDER_EEVEE"
scene.eevee.use_gtao = True
scene.eevee.gtao_distance = 1.0
scene.eevee.use_soft_shadows = True
scene.eevee.shadow_cube_size = "512"
scene.eevee.shadow_cascade_size = "2048"
scene.eevee.taa_render_samples = SAMPLES
scene.cycles.device = "CPU"
scene.cycles.samples = SAMPLES
scene.cycles.use_denoising = False
scene.cycles.max_bounces = 6
scene.cycles.diffuse_bounces = 3
scene.cycles.use_adaptive_sampling = True
scene.render.resolution_x, scene.render.resolution_y = WIDTH, HEIGHT
scene.render.resolution_percentage = 100
scene.render.film_transparent = False
scene.view_settings.view_transform = "Standard"
scene.view_settings.look = "Medium High Contrast"
scene.view_settings.exposure = 0.0
# JPEG keeps a noisy render small; DV_PICTURES_PNG=1 writes PNG instead (for viewers that show PNG only)
EXT = "png" if os.environ.get("DV_PICTURES_PNG") == "1" else "jpg"
scene.render.image_settings.file_format = "PNG" if EXT == "png" else "JPEG"
scene.render.image_settings.quality = 90

cam_data = bpy.data.cameras.new("Camera")
camera = bpy.data.objects.new("Camera", cam_data)
scene.collection.objects.link(camera)
scene.camera = camera


def shoot(name, eye, target, lens=20.0, inside=False, room=None):
    if ONLY and name not in ONLY:
        return
    # only the light of the room in view: every light costs the software renderer a shadow map
    for o in scene.objects:
        if o.name.startswith("Ceiling_"):
            o.hide_render = o.name != "Ceiling_" + str(room)
    # Eevee's sky light reaches every corner; indoors it is turned down so the room's own light and colours show
    bg.inputs[1].default_value = 0.25 if inside else 0.8
    scene.view_settings.exposure = 0.3 if inside else 0.0
    camera.location = Vector(eye)
    camera.rotation_euler = (Vector(target) - Vector(eye)).to_track_quat("-Z", "Y").to_euler()
    cam_data.lens = lens
    cam_data.clip_start = 0.05
    scene.render.filepath = os.path.join(OUT, name + "." + EXT)
    bpy.ops.render.render(write_still=True)
    print("pictures:", scene.render.filepath)


def room_view(name, room, corner, lens=18.0):
    """From a corner of a room at eye height, across it to the opposite corner near the floor."""
    r = next(r for r in HOUSE["rooms"] if r["name"] == room)
    lo, hi = r["min"], r["max"]
    x0, x1, y0, y1 = lo[0] + 3.0, hi[0] + 3.0, lo[1] - 8.0, hi[1] - 8.0
    z = r["storey"] * 3.0
    ex = x0 + 0.35 if corner[0] == 0 else x1 - 0.35
    ey = y0 + 0.35 if corner[1] == 0 else y1 - 0.35
    tx = x1 - 1.2 if corner[0] == 0 else x0 + 1.2
    ty = y1 - 1.2 if corner[1] == 0 else y0 + 1.2
    shoot(name, (ex, ey, z + 1.7), (tx, ty, z + 0.25), lens, inside=True, room=room)


room_view("home_living_room", "LivingRoom", (1, 0))
room_view("home_kitchen", "Kitchen", (1, 0))
room_view("home_childrens_room", "ChildrensRoom", (1, 0))
room_view("home_baby_room", "BabyRoom", (0, 0))
room_view("home_parents_bedroom", "ParentsBedroom", (1, 1))
room_view("home_bathroom", "Bathroom", (0, 0))
shoot("home_front", (4.0, -13.0, 2.2), (7.5, 2.0, 3.0), 24)
shoot("home_garden", (-6.0, -14.0, 4.0), (6.0, -4.0, 0.5), 22)
shoot("home_driveway", (15.5, -10.0, 1.8), (10.0, -3.0, 0.7), 24)
shoot("home_above", (-9.0, -20.0, 17.0), (7.0, 2.0, 0.0), 26)
