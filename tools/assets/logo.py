"""The game's logo: its name in thick rounded letters, warm orange with a cream rim, on a transparent ground.

DISPLAY=:0 blender -b --factory-startup --python tools/assets/logo.py -- OUT.png [WIDTH HEIGHT]"""
import math
import os
import sys

import bpy

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
OUT = args[0] if args else "logo.png"
W, H = (int(args[1]), int(args[2])) if len(args) >= 3 else (1024, 360)

bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene


def material(name, colour, emission=0.0):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*colour, 1)
    bsdf.inputs["Roughness"].default_value = 0.35
    if emission:
        bsdf.inputs["Emission"].default_value = (*colour, 1)
        bsdf.inputs["Emission Strength"].default_value = emission
    return m


def letters(text, extrude, bevel, mat, z):
    curve = bpy.data.curves.new(text, "FONT")
    curve.body = text
    curve.font = bpy.data.fonts.load(os.path.join(ROOT, "assets", "fonts", "DejaVuSans-Bold.ttf"))
    curve.align_x, curve.align_y = "CENTER", "CENTER"
    curve.extrude, curve.bevel_depth, curve.bevel_resolution = extrude, bevel, 4
    curve.space_character = 1.05
    obj = bpy.data.objects.new(text, curve)
    obj.data.materials.append(mat)
    obj.location.z = z
    scene.collection.objects.link(obj)
    return obj


# the rim first (fatter, behind), then the face
letters("Dovrelle", 0.06, 0.05, material("Rim", (0.45, 0.12, 0.05)), -0.08)
face = letters("Dovrelle", 0.08, 0.015, material("Face", (0.95, 0.42, 0.06)), 0.0)
bpy.context.view_layer.update()
width, height = face.dimensions.x, face.dimensions.y
# a little house roof over the first letter, the family home of the story
x0, x1, top = -width / 2 - 0.02, -width / 2 + width / 7.2, height / 2 + 0.06
mid, peak = (x0 + x1) / 2, top + (x1 - x0) * 0.55
roof = bpy.data.meshes.new("Roof")
roof.from_pydata([(x0, top, 0.1), (mid, peak, 0.1), (x1, top, 0.1), (x0, top, 0.2), (mid, peak, 0.2), (x1, top, 0.2)],
                 [], [(0, 1, 2), (3, 5, 4), (0, 3, 4, 1), (1, 4, 5, 2), (0, 2, 5, 3)])
roof_obj = bpy.data.objects.new("Roof", roof)
roof_obj.data.materials.append(material("RoofRed", (0.8, 0.1, 0.12)))
scene.collection.objects.link(roof_obj)

world = bpy.data.worlds.new("Light")
scene.world = world
world.use_nodes = True
world.node_tree.nodes["Background"].inputs[0].default_value = (1, 1, 1, 1)
world.node_tree.nodes["Background"].inputs[1].default_value = 0.35
sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
sun.data.energy = 2.5
sun.rotation_euler = (math.radians(35), math.radians(-20), 0)
scene.collection.objects.link(sun)

cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
cam.data.type = "ORTHO"
cam.data.ortho_scale = width * 1.12
cam.location = (0, (peak - height / 2) / 2 - 0.05, 10)
cam.rotation_euler = (0, 0, 0)
scene.collection.objects.link(cam)
scene.camera = cam

scene.render.engine = "BLENDER_EEVEE"
scene.eevee.taa_render_samples = 32
scene.render.film_transparent = True
scene.render.resolution_x, scene.render.resolution_y = W, H
scene.view_settings.view_transform = "Standard"
scene.render.image_settings.file_format = "PNG"
scene.render.image_settings.color_mode = "RGBA"
scene.render.filepath = OUT
bpy.ops.render.render(write_still=True)
print("logo:", OUT)
