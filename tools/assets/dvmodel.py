"""Shared building blocks of the asset scripts: boxes with box-mapped UVs, materials with textures drawn by numpy,
and the glTF export. Run inside Blender (blender -b --python tools/assets/<script>.py -- <out.glb>)."""
import sys

import bmesh
import bpy
import numpy as np


def output_path(default):
    """The file named after "--" on Blender's command line, else the default."""
    argv = sys.argv
    return argv[argv.index("--") + 1] if "--" in argv and len(argv) > argv.index("--") + 1 else default


def reset_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)


# --- textures -----------------------------------------------------------------------------------------------

def _rng(seed):
    return np.random.default_rng(seed)


def _smooth_noise(rng, size, cells):
    """Value noise: random values on a coarse grid, bilinearly enlarged (tiles seamlessly)."""
    grid = rng.random((cells, cells))
    t = np.arange(size) * cells / size
    i0 = np.floor(t).astype(int) % cells
    i1 = (i0 + 1) % cells
    f = t - np.floor(t)
    f = f * f * (3 - 2 * f)
    rows = grid[i0][:, i0] * (1 - f)[None, :] + grid[i0][:, i1] * f[None, :]
    rows1 = grid[i1][:, i0] * (1 - f)[None, :] + grid[i1][:, i1] * f[None, :]
    return rows * (1 - f)[:, None] + rows1 * f[:, None]


def texture(kind, base, size=256, seed=1):
    """An RGB array (size x size x 3, 0..1) of one of the house's surface kinds around the colour `base`."""
    rng = _rng(seed)
    base = np.array(base[:3], dtype=np.float64)
    y, x = np.mgrid[0:size, 0:size] / size
    n = 0.6 * _smooth_noise(rng, size, 8) + 0.4 * _smooth_noise(rng, size, 32)
    if kind == "wood":  # planks along x, four to a tile, with grain and a dark seam
        plank = np.floor(y * 4)
        shade = 0.85 + 0.3 * _rng(seed + 1).random(5)[plank.astype(int)]
        grain = 0.9 + 0.1 * np.sin((x * 40 + n * 6 + plank * 3.1) * np.pi)
        seam = np.where((y * 4) % 1 < 0.03, 0.55, 1.0)
        k = shade * grain * seam
    elif kind == "tiles":  # square tiles with light grout
        grout = ((x * 4) % 1 < 0.04) | ((y * 4) % 1 < 0.04)
        k = np.where(grout, 1.15, 0.95 + 0.08 * n)
    elif kind == "carpet":
        k = 0.85 + 0.25 * _rng(seed + 2).random((size, size)) * 0.5 + 0.15 * n
    elif kind == "grass":
        k = 0.7 + 0.35 * n + 0.25 * _rng(seed + 3).random((size, size))
    elif kind == "paving":  # bricks in running bond
        row = np.floor(y * 8)
        xs = (x * 4 + (row % 2) * 0.5) % 1
        joint = (xs < 0.04) | ((y * 8) % 1 < 0.08)
        k = np.where(joint, 0.6, 0.9 + 0.2 * n)
    elif kind == "wallpaper":  # soft vertical stripes
        k = 0.94 + 0.06 * np.cos(x * 16 * np.pi) + 0.03 * n
    elif kind == "fabric":
        weave = 0.95 + 0.05 * np.sin(x * size * np.pi / 2) * np.sin(y * size * np.pi / 2)
        k = weave * (0.92 + 0.12 * n)
    else:  # "plaster" and anything plain
        k = 0.93 + 0.1 * n
    rgb = np.clip(base[None, None, :] * k[:, :, None], 0, 1)
    return rgb


def material(name, colour, kind=None, roughness=0.8, metallic=0.0, alpha=1.0, emission=None, seed=1):
    """A principled material; with `kind`, its base colour comes from a texture drawn for it."""
    if name in bpy.data.materials:
        return bpy.data.materials[name]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*colour[:3], 1.0)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    if emission is not None:
        bsdf.inputs["Emission"].default_value = (*emission[:3], 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    if alpha < 1.0:
        bsdf.inputs["Alpha"].default_value = alpha
        m.blend_method = "BLEND"
    if kind:
        size = 256
        rgb = texture(kind, colour, size, seed)
        img = bpy.data.images.new(name + "_tex", size, size, alpha=False)
        rgba = np.concatenate([rgb, np.ones((size, size, 1))], axis=2).astype(np.float32)
        img.pixels.foreach_set(rgba.ravel())
        img.file_format = "PNG"
        img.pack()
        node = m.node_tree.nodes.new("ShaderNodeTexImage")
        node.image = img
        m.node_tree.links.new(node.outputs["Color"], bsdf.inputs["Base Color"])
    return m


# --- geometry -----------------------------------------------------------------------------------------------

class MeshBuilder:
    """Collects boxes into one mesh object with one material slot per material used; UVs are box-mapped in
    world metres divided by `tile` so that textures keep their scale on any box."""

    def __init__(self, name, tile=1.0, origin=(0, 0, 0)):
        self.name = name
        self.tile = tile
        self.origin = np.array(origin, dtype=np.float64)
        self.bm = bmesh.new()
        self.uv = self.bm.loops.layers.uv.new("UVMap")
        self.materials = []
        # Skinning: while `bone` names a bone, every new vertex belongs to it wholly (one part, one bone).
        self.bone = None
        self.groups = []
        self.deform = self.bm.verts.layers.deform.verify()

    def _vert(self, co):
        v = self.bm.verts.new(co)
        if self.bone:
            if self.bone not in self.groups:
                self.groups.append(self.bone)
            v[self.deform][self.groups.index(self.bone)] = 1.0
        return v

    def _slot(self, mat):
        if mat not in self.materials:
            self.materials.append(mat)
        return self.materials.index(mat)

    def box(self, lo, hi, mat, bevel=0.0):
        lo = np.array(lo, dtype=np.float64) - self.origin
        hi = np.array(hi, dtype=np.float64) - self.origin
        if np.any(hi - lo <= 1e-6):
            return
        slot = self._slot(mat)
        xs, ys, zs = (lo[0], hi[0]), (lo[1], hi[1]), (lo[2], hi[2])
        v = [self._vert((xs[i], ys[j], zs[k])) for k in (0, 1) for j in (0, 1) for i in (0, 1)]
        # vertex index: i + 2j + 4k
        faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
        for f in faces:
            face = self.bm.faces.new([v[i] for i in f])
            face.material_index = slot
            face.normal_update()
            nrm = np.abs(np.array(face.normal))
            axis = int(np.argmax(nrm))
            a, b = [(1, 2), (0, 2), (0, 1)][axis]
            for loop in face.loops:
                co = np.array(loop.vert.co) + self.origin
                loop[self.uv].uv = (co[a] / self.tile, co[b] / self.tile)

    def cylinder(self, centre, radius, height, mat, axis="z", segments=16, radius_top=None):
        """A closed cylinder (or cone frustum) standing on `centre` along +axis; UVs wrap around it."""
        slot = self._slot(mat)
        c = np.array(centre, dtype=np.float64) - self.origin
        r1 = radius if radius_top is None else radius_top
        ring0, ring1 = [], []
        for i in range(segments):
            a = 2 * np.pi * i / segments
            u, v = np.cos(a), np.sin(a)
            for ring, r, h in ((ring0, radius, 0.0), (ring1, r1, height)):
                if axis == "z":
                    p = c + (u * r, v * r, h)
                elif axis == "x":
                    p = c + (h, u * r, v * r)
                else:
                    p = c + (u * r, h, v * r)
                ring.append(self._vert(tuple(p)))
        faces = [(list(reversed(ring0)), None), (ring1, None)]
        for i in range(segments):
            j = (i + 1) % segments
            faces.append(([ring0[i], ring0[j], ring1[j], ring1[i]], (i, j)))
        for verts, side in faces:
            face = self.bm.faces.new(verts)
            face.material_index = slot
            for k, loop in enumerate(face.loops):
                if side is None:
                    co = np.array(loop.vert.co)
                    loop[self.uv].uv = (co[0] / self.tile, co[1] / self.tile)
                else:
                    i, j = side
                    jj = j if j else segments  # the seam's last column wraps to u = 1
                    us = [i, jj, jj, i][k] / segments
                    loop[self.uv].uv = (us * 2 * np.pi * radius / self.tile, (0 if k < 2 else height) / self.tile)

    def sphere(self, centre, radius, mat, segments=12, rings=8, squash=(1, 1, 1)):
        """A UV sphere (optionally squashed per axis) with latitude-longitude UVs."""
        slot = self._slot(mat)
        c = np.array(centre, dtype=np.float64) - self.origin
        grid = []
        for r in range(rings + 1):
            phi = np.pi * r / rings
            row = []
            for k in range(segments + 1):
                th = 2 * np.pi * k / segments
                p = c + np.array((np.sin(phi) * np.cos(th), np.sin(phi) * np.sin(th), -np.cos(phi))) * radius * squash
                row.append((p, (k / segments, r / rings)))
            grid.append(row)
        verts = {}

        def vert(r, k):
            key = (r, k % segments) if 0 < r < rings else (r, 0)
            if key not in verts:
                verts[key] = self._vert(tuple(grid[r][k][0]))
            return verts[key]

        for r in range(rings):
            for k in range(segments):
                quad = [(r, k), (r, k + 1), (r + 1, k + 1), (r + 1, k)]
                vs, uvs, seen = [], [], set()
                for rr, kk in quad:
                    v = vert(rr, kk)
                    if v in seen:
                        continue
                    seen.add(v)
                    vs.append(v)
                    uvs.append(grid[rr][kk][1])
                if len(vs) < 3:
                    continue
                face = self.bm.faces.new(vs)
                face.material_index = slot
                for loop, uv in zip(face.loops, uvs):
                    loop[self.uv].uv = uv

    def finish(self, parent=None):
        mesh = bpy.data.meshes.new(self.name)
        self.bm.to_mesh(mesh)
        self.bm.free()
        for m in self.materials:
            mesh.materials.append(m)
        obj = bpy.data.objects.new(self.name, mesh)
        for g in self.groups:
            obj.vertex_groups.new(name=g)
        obj.location = tuple(self.origin)
        bpy.context.scene.collection.objects.link(obj)
        if parent is not None:
            obj.parent = parent
        return obj


def empty(name, location=(0, 0, 0), parent=None):
    obj = bpy.data.objects.new(name, None)
    obj.location = location
    bpy.context.scene.collection.objects.link(obj)
    if parent is not None:
        obj.parent = parent
    return obj


def export(path):
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_apply=True, export_yup=True,
                              export_extras=True, export_animations=True)
