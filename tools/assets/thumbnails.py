"""Small copies of the puzzle levels' pictures for the level grids: assets/pictures/thumbs/<name>.jpg, 200 x 150.

blender -b --factory-startup --python tools/assets/thumbnails.py

Reads the levels from scenes/data/puzzle_levels.json, so a picture changed there gets its thumbnail on the next run."""
import json
import os

import bpy

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
W, H = 200, 150

with open(os.path.join(ROOT, "scenes", "data", "puzzle_levels.json")) as f:
    levels = json.load(f)["levels"]

scene = bpy.context.scene
scene.render.image_settings.file_format = "JPEG"
scene.render.image_settings.quality = 85
os.makedirs(os.path.join(ASSETS, "pictures", "thumbs"), exist_ok=True)
for level in levels:
    picture = level["picture"]
    img = bpy.data.images.load(os.path.join(ASSETS, picture))
    img.scale(W, H)
    out = os.path.join(ASSETS, "pictures", "thumbs", os.path.splitext(os.path.basename(picture))[0] + ".jpg")
    img.save_render(out, scene=scene)
    bpy.data.images.remove(img)
    print("thumbnails:", out)
