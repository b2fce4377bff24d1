"""Puzzle pictures made of public-domain clip art (Debian's openclipart-png): for each theme, drawings of its folders
laid over a bright patterned ground in a jittered grid, so that every part of the picture has colour and edges to
match.

blender -b --factory-startup --python tools/assets/collages.py -- OUT_DIR [WIDTH HEIGHT]

Runs inside Blender for its image loading and scaling; the drawing itself is numpy."""
import os
import sys

import numpy as np

import bpy

CLIPART = "/usr/share/openclipart/png"
args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
OUT = args[0] if args else "pictures"
W, H = (int(args[1]), int(args[2])) if len(args) >= 3 else (800, 600)
# names that carry a mark of some organisation, or that are not drawings of the thing itself
SKIP = ("logo", "icon", "emule", "tux", "rubik", "cobra", "shelby", "grenade", "sign", "road", "humvee", "hummer",
        "kallisti", "amibe", "flag", "map", "curve", "lane", "parking", "skoda", "chevrolet", "blazer", "ford", "fiat",
        "tank", "army", "peterm", "indiana", "gameboy", "durex", "nintendo", "sony", "lego", "military", "gun", "weapon", "war_", "ferrari", "porsche", "bmw", "audi", "mercedes", "toyota", "honda", "jeep", "volkswagen", "vw_", "mimooh", "manager", "silhouette", "outline", "bw", "black", "line", "clip")

# theme: folders, ground colours (two, for the pattern), pattern, columns x rows
THEMES = [
    ("clipart_fruit", ["food/fruit"], ((1.0, 0.93, 0.62), (1.0, 0.82, 0.5)), "checks", (5, 4)),
    ("clipart_sweets", ["food/desserts"], ((1.0, 0.8, 0.88), (1.0, 0.92, 0.95)), "dots", (5, 4)),
    ("clipart_garden_bugs", ["animals/bugs", "plants"], ((0.7, 0.92, 0.6), (0.82, 0.97, 0.7)), "stripes", (5, 4)),
    ("clipart_party", ["recreation/party"], ((0.62, 0.85, 1.0), (0.8, 0.93, 1.0)), "dots", (5, 4)),
    ("clipart_toys", ["recreation/toys"], ((1.0, 0.9, 0.55), (0.95, 0.75, 0.45)), "checks", (5, 4)),
    ("clipart_sea", ["animals/fish"], ((0.45, 0.78, 0.95), (0.6, 0.88, 1.0)), "waves", (5, 4)),
    ("clipart_birds", ["animals/birds"], ((0.75, 0.9, 1.0), (0.92, 0.97, 1.0)), "dots", (5, 4)),
    ("clipart_vehicles", ["transportation/vehicles"], ((0.95, 0.95, 0.7), (0.85, 0.9, 0.6)),
     "stripes", (5, 4)),
    ("clipart_houses", ["buildings/homes"], ((0.65, 0.88, 0.65), (0.75, 0.95, 0.75)), "checks", (5, 4)),
    ("clipart_animals", ["animals/mammals", "animals/mammals/dogs", "animals/mammals/housecats",
                         "animals/mammals/horses", "animals/mammals/bears"],
     ((1.0, 0.85, 0.7), (1.0, 0.93, 0.8)), "waves", (5, 4)),
]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return 0, 0
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def stem(name):
    """A drawing's name without its author and number, so that variants of one drawing count once."""
    base = os.path.splitext(name.lower())[0].rstrip("0123456789_-.")
    return base.replace("-", "_").split("_")[0]


def candidates(folders):
    out, stems = [], set()
    for folder in folders:
        d = os.path.join(CLIPART, folder)
        if not os.path.isdir(d):
            continue
        for name in sorted(os.listdir(d)):
            low = name.lower()
            if not low.endswith(".png") or any(s in low for s in SKIP):
                continue
            w, h = png_size(os.path.join(d, name))
            # big enough to stay sharp, small enough to load quickly, not a long strip
            if 180 <= max(w, h) <= 2400 and min(w, h) * 3 >= max(w, h) and stem(name) not in stems:
                stems.add(stem(name))
                out.append(os.path.join(folder, name))
    return out


def load_rgba(rel, box):
    """The drawing cut to its visible part and scaled to fit a box x box square, as an (h, w, 4) float array, top
    row first. Cutting first keeps a drawing with wide empty margins from shrinking to a dot."""
    img = bpy.data.images.load(os.path.join(CLIPART, rel))
    w, h = img.size
    px = np.empty(w * h * 4, dtype=np.float32)
    img.pixels.foreach_get(px)
    bpy.data.images.remove(img)
    a = px.reshape(h, w, 4)
    rows, cols = np.where(a[..., 3] > 0.05)
    if len(rows):
        a = a[rows.min():rows.max() + 1, cols.min():cols.max() + 1]
    h, w = a.shape[:2]
    if max(w, h) < box * 0.8:
        return None  # it would be blown up into a blur
    s = box / max(w, h)
    nw, nh = max(1, int(w * s)), max(1, int(h * s))
    tmp = bpy.data.images.new("cut", w, h, alpha=True)
    tmp.pixels.foreach_set(np.ascontiguousarray(a).reshape(-1))
    tmp.scale(nw, nh)
    out = np.empty(nw * nh * 4, dtype=np.float32)
    tmp.pixels.foreach_get(out)
    bpy.data.images.remove(tmp)
    return out.reshape(nh, nw, 4)[::-1]


def colourfulness(a):
    """How much colour a drawing shows: mean saturation of its opaque pixels times their share of the box."""
    rgb, alpha = a[..., :3], a[..., 3]
    sat = rgb.max(axis=2) - rgb.min(axis=2)
    cover = (alpha > 0.5).mean()
    if cover > 0.85:
        return 0.0  # a drawing on an opaque box, not a shape of its own
    return float((sat * (alpha > 0.5)).sum() / max(1, (alpha > 0.5).sum())) * min(cover * 2, 1)


def ground(c1, c2, pattern, rng):
    y, x = np.mgrid[0:H, 0:W].astype(np.float32)
    if pattern == "checks":
        m = ((x // 50 + y // 50) % 2).astype(np.float32)
    elif pattern == "dots":
        m = (((x % 60) - 30) ** 2 + ((y % 60) - 30) ** 2 < 14 ** 2).astype(np.float32)
    elif pattern == "stripes":
        m = (((x + y) // 36) % 2).astype(np.float32)
    else:
        m = (np.sin(x / 40 + np.sin(y / 55) * 2) > 0.2).astype(np.float32)
    c1, c2 = np.array(c1, np.float32), np.array(c2, np.float32)
    img = c1 * (1 - m[..., None]) + c2 * m[..., None]
    # a soft light from the top left keeps the ground from looking flat
    shade = 1.0 - 0.12 * (x / W + (H - y) / H) / 2
    return np.clip(img * shade[..., None], 0, 1)


def paste(canvas, a, cx, cy):
    h, w = a.shape[:2]
    x0, y0 = int(cx - w / 2), int(cy - h / 2)
    X0, Y0, X1, Y1 = max(0, x0), max(0, y0), min(W, x0 + w), min(H, y0 + h)
    if X1 <= X0 or Y1 <= Y0:
        return
    part = a[Y0 - y0:Y1 - y0, X0 - x0:X1 - x0]
    alpha = part[..., 3:4]
    # a small drop shadow first, so each drawing stands off the ground
    sy0, sx0 = min(H, Y0 + 5), min(W, X0 + 5)
    sh = alpha[: H - sy0 if sy0 + alpha.shape[0] > H else alpha.shape[0], : W - sx0 if sx0 + alpha.shape[1] > W
               else alpha.shape[1]]
    region = canvas[sy0:sy0 + sh.shape[0], sx0:sx0 + sh.shape[1]]
    region *= 1 - 0.25 * sh
    canvas[Y0:Y1, X0:X1] = canvas[Y0:Y1, X0:X1] * (1 - alpha) + part[..., :3] * alpha


def save(canvas, path):
    img = bpy.data.images.new("out", W, H, alpha=False)
    rgba = np.concatenate([canvas, np.ones((H, W, 1), np.float32)], axis=2)[::-1].reshape(-1)
    img.pixels.foreach_set(rgba.astype(np.float32))
    img.filepath_raw = path
    img.file_format = "JPEG" if path.endswith(".jpg") else "PNG"
    bpy.context.scene.render.image_settings.quality = 90
    img.save_render(path, scene=bpy.context.scene) if img.file_format == "JPEG" else img.save()
    bpy.data.images.remove(img)


def main():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.image_settings.file_format = "JPEG"
    ext = "png" if os.environ.get("DV_PICTURES_PNG") == "1" else "jpg"
    only = args[3].split(",") if len(args) >= 4 else None
    sources = {}
    for seed, (name, folders, colours, pattern, (cols, rows)) in enumerate(THEMES):
        if only and name not in only:
            continue
        rng = np.random.default_rng(100 + seed)
        files = candidates(folders)
        cell = min(W / cols, H / rows)
        box = int(cell * 1.15)
        # the most colourful drawings of the theme, in a shuffled order
        scored = []
        for rel in files[:80]:
            a = load_rgba(rel, box)
            if a is None:
                continue
            scored.append((colourfulness(a), rel, a))
        scored.sort(key=lambda t: -t[0])
        chosen = scored[: cols * rows]
        rng.shuffle(chosen)
        canvas = ground(colours[0], colours[1], pattern, rng)
        used = []
        for i, (_, rel, a) in enumerate(chosen):
            c, r = i % cols, i // cols
            cx = (c + 0.5) * W / cols + rng.uniform(-0.12, 0.12) * W / cols
            cy = (r + 0.5) * H / rows + rng.uniform(-0.12, 0.12) * H / rows
            paste(canvas, a, cx, cy)
            used.append(rel)
        path = os.path.join(OUT, name + "." + ext)
        save(canvas, path)
        sources[name] = used
        print("pictures:", path, len(used), "drawings")
    with open(os.path.join(OUT, "collage_sources.txt"), "w") as f:
        for name, used in sources.items():
            f.write(name + ": " + ", ".join(used) + "\n")


main()
