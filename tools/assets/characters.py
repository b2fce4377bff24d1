"""The family on one humanoid skeleton: the player (with the shop's hair styles and hats as parts bound to the
head), two parents, a child and the baby (with its normal and sick looks), each one glTF binary file with the
skeleton, the skinned body and the clips, into the folder given after "--".

blender -b --python tools/assets/characters.py -- assets/models/characters

The bones carry the names and the rest layout of the engine's humanoid rig (Hips, Spine, Chest, Head, the arms and
the legs), scaled to each character's height. Every bone points straight up, so that in the file each joint's rest
rotation is none and a clip's rotation is the joint's whole turn, as the engine's procedural clips and IK expect.
The body is made of parts that each follow one bone wholly (a jointed, toy-like figure), which keeps every vertex on
one bone with weight 1. A character faces Blender's -y (the file's +z); its left is +x."""
import math
import os
import sys

import bpy
from mathutils import Quaternion, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dvmodel as dm  # noqa: E402

OUT = dm.output_path("assets/models/characters")
FPS = 24

# name, parent, offset from the parent as a share of the height: (sideways to the left, up), as the engine's rig
LAYOUT = [
    ("Hips", None, (0, 0.53)), ("Spine", "Hips", (0, 0.06)), ("Chest", "Spine", (0, 0.12)),
    ("Head", "Chest", (0, 0.17)),
    ("LeftUpperArm", "Chest", (0.11, 0.13)), ("LeftLowerArm", "LeftUpperArm", (0, -0.17)),
    ("LeftHand", "LeftLowerArm", (0, -0.15)),
    ("RightUpperArm", "Chest", (-0.11, 0.13)), ("RightLowerArm", "RightUpperArm", (0, -0.17)),
    ("RightHand", "RightLowerArm", (0, -0.15)),
    ("LeftUpperLeg", "Hips", (0.05, -0.03)), ("LeftLowerLeg", "LeftUpperLeg", (0, -0.25)),
    ("LeftFoot", "LeftLowerLeg", (0, -0.21)),
    ("RightUpperLeg", "Hips", (-0.05, -0.03)), ("RightLowerLeg", "RightUpperLeg", (0, -0.25)),
    ("RightFoot", "RightLowerLeg", (0, -0.21)),
]


def joints(height):
    at = {}
    for name, parent, (side, up) in LAYOUT:
        base = at[parent] if parent else Vector((0, 0, 0))
        at[name] = base + Vector((side * height, 0, up * height))
    return at


def armature(height):
    data = bpy.data.armatures.new("Skeleton")
    rig = bpy.data.objects.new("Armature", data)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    at = joints(height)
    for name, parent, _ in LAYOUT:
        b = data.edit_bones.new(name)
        b.head = at[name]
        b.tail = at[name] + Vector((0, 0, 0.04 * height))
        if parent:
            b.parent = data.edit_bones[parent]
    bpy.ops.object.mode_set(mode="OBJECT")
    return rig, at


def body(b, at, h, M, skin, shirt, trousers, shoes, sleeves=True):
    """The jointed figure, each part on its bone; sizes follow the height."""
    s = h / 1.8
    j = {k: tuple(v) for k, v in at.items()}

    def part(bone, fn, *args, **kw):
        b.bone = bone
        fn(*args, **kw)

    hip, spine, chest, head = at["Hips"], at["Spine"], at["Chest"], at["Head"]
    part("Hips", b.box, (-0.16 * s, -0.1 * s, hip.z - 0.1 * s), (0.16 * s, 0.1 * s, spine.z), M[trousers])
    part("Spine", b.box, (-0.15 * s, -0.09 * s, spine.z), (0.15 * s, 0.09 * s, chest.z), M[shirt])
    part("Chest", b.box, (-0.18 * s, -0.1 * s, chest.z), (0.18 * s, 0.1 * s, head.z - 0.06 * s), M[shirt])
    part("Head", b.cylinder, (0, 0, head.z - 0.07 * s), 0.05 * s, 0.1 * s, M[skin])
    part("Head", b.sphere, (0, 0, head.z + 0.13 * s), 0.12 * s, M[skin], squash=(0.9, 0.95, 1.1))
    for x in (-0.045, 0.045):
        part("Head", b.box, (x * s - 0.015 * s, -0.115 * s, head.z + 0.15 * s),
             (x * s + 0.015 * s, -0.1 * s, head.z + 0.18 * s), M["eye"])
    for side in ("Left", "Right"):
        ua, la, hd = at[side + "UpperArm"], at[side + "LowerArm"], at[side + "Hand"]
        part(side + "UpperArm", b.cylinder, tuple(la), 0.05 * s, ua.z - la.z + 0.04 * s,
             M[shirt if sleeves else skin])
        part(side + "LowerArm", b.cylinder, tuple(hd), 0.042 * s, la.z - hd.z, M[skin])
        part(side + "Hand", b.box, (hd.x - 0.035 * s, -0.025 * s, hd.z - 0.12 * s),
             (hd.x + 0.035 * s, 0.025 * s, hd.z), M[skin])
        ul, ll, ft = at[side + "UpperLeg"], at[side + "LowerLeg"], at[side + "Foot"]
        part(side + "UpperLeg", b.cylinder, tuple(ll), 0.07 * s, ul.z - ll.z, M[trousers])
        part(side + "LowerLeg", b.cylinder, (ft.x, 0, ft.z + 0.03 * s), 0.055 * s, ll.z - ft.z - 0.03 * s,
             M[trousers])
        part(side + "Foot", b.box, (ft.x - 0.05 * s, -0.17 * s, 0), (ft.x + 0.05 * s, 0.05 * s, ft.z + 0.04 * s),
             M[shoes])
    b.bone = None


HAIR_STYLES = ["Short", "Long", "Bun", "Spiky", "Ponytail"]
HATS = ["Cap", "Beanie"]


def hair(b, style, head, s, mat):
    b.bone = "Head"
    top = head.z + 0.13 * s
    b.sphere((0, 0.01 * s, top + 0.02 * s), 0.125 * s, mat, squash=(0.95, 1.0, 0.85))
    if style == "Long":
        b.box((-0.12 * s, 0.0, head.z - 0.05 * s), (0.12 * s, 0.11 * s, top + 0.05 * s), mat)
    elif style == "Bun":
        b.sphere((0, 0.04 * s, top + 0.14 * s), 0.06 * s, mat)
    elif style == "Spiky":
        for i in range(7):
            a = 2 * math.pi * i / 7
            b.cylinder((math.cos(a) * 0.06 * s, math.sin(a) * 0.06 * s, top + 0.06 * s), 0.03 * s, 0.1 * s, mat,
                       segments=6, radius_top=0.002)
    elif style == "Ponytail":
        b.cylinder((0, 0.13 * s, head.z - 0.02 * s), 0.03 * s, 0.18 * s, mat, segments=8, radius_top=0.04 * s)
    b.bone = None


def hat(b, kind, head, s, mat):
    b.bone = "Head"
    top = head.z + 0.13 * s
    if kind == "Cap":
        b.cylinder((0, 0, top + 0.04 * s), 0.135 * s, 0.08 * s, mat, radius_top=0.11 * s)
        b.box((-0.1 * s, -0.24 * s, top + 0.04 * s), (0.1 * s, -0.1 * s, top + 0.06 * s), mat)
    else:
        b.cylinder((0, 0, top + 0.0), 0.14 * s, 0.16 * s, mat, radius_top=0.09 * s)
        b.sphere((0, 0, top + 0.19 * s), 0.035 * s, mat)
    b.bone = None


# --- clips: bone turns in the armature's axes (x: the figure's left, -y: its front, z: up) --------------------

def turn(axis, degrees):
    return Quaternion(Vector(axis), math.radians(degrees))


FORWARD = (1, 0, 0)   # a hanging limb turned by a negative angle about x swings to the front
SIDEWAYS = (0, 1, 0)  # a hanging limb turned by a positive angle about y swings to the figure's right
TWIST = (0, 0, 1)


def walk(stride, arms=30, bounce=0.0, knee=40):
    def pose(t):
        a = math.sin(2 * math.pi * t)
        return {
            "LeftUpperLeg": turn(FORWARD, -stride * a), "RightUpperLeg": turn(FORWARD, stride * a),
            "LeftLowerLeg": turn(FORWARD, knee * max(0.0, a)), "RightLowerLeg": turn(FORWARD, knee * max(0.0, -a)),
            "LeftUpperArm": turn(FORWARD, arms * a), "RightUpperArm": turn(FORWARD, -arms * a),
            "Spine": turn(TWIST, 4 * a), "_hips": bounce * abs(a),
        }
    return pose


def still(poses):
    return lambda t: poses


SIT = {"LeftUpperLeg": turn(FORWARD, -90), "RightUpperLeg": turn(FORWARD, -90),
       "LeftLowerLeg": turn(FORWARD, 90), "RightLowerLeg": turn(FORWARD, 90)}
ARMS_FORWARD = {"LeftUpperArm": turn(FORWARD, -70), "RightUpperArm": turn(FORWARD, -70),
                "LeftLowerArm": turn(FORWARD, -20), "RightLowerArm": turn(FORWARD, -20)}

CLIPS = {
    "Idle": (2.0, lambda t: {"Spine": turn(FORWARD, 2 * math.sin(2 * math.pi * t)),
                             "Head": turn(TWIST, 5 * math.sin(2 * math.pi * t))}),
    "Walk": (1.0, walk(28)),
    "Run": (0.6, walk(45, arms=50, bounce=0.04, knee=80)),
    "Sit": (1.0, still(dict(SIT, Spine=turn(FORWARD, 5)))),
    "Sleep": (2.0, lambda t: {"Hips": turn(FORWARD, 90), "Spine": turn(FORWARD, 1.5 * math.sin(2 * math.pi * t))}),
    "Wave": (1.0, lambda t: {"RightUpperArm": turn(SIDEWAYS, 150),
                             "RightLowerArm": turn(SIDEWAYS, 25 * math.sin(2 * math.pi * t))}),
    "Carry": (1.0, walk(22, arms=0) if False else lambda t: dict(walk(22, arms=0)(t), **ARMS_FORWARD)),
    "PickUp": (1.0, lambda t: {"Spine": turn(FORWARD, -60 * math.sin(math.pi * t)),
                               "LeftUpperArm": turn(FORWARD, -40 * math.sin(math.pi * t)),
                               "RightUpperArm": turn(FORWARD, -40 * math.sin(math.pi * t))}),
    "Push": (1.0, lambda t: dict(walk(20, arms=0)(t), LeftUpperArm=turn(FORWARD, -55), RightUpperArm=turn(FORWARD, -55),
                                 LeftLowerArm=turn(FORWARD, -15), RightLowerArm=turn(FORWARD, -15),
                                 Spine=turn(FORWARD, -10))),
    "Hug": (1.0, lambda t: {"LeftUpperArm": turn(FORWARD, -80) @ turn(TWIST, -20),
                            "RightUpperArm": turn(FORWARD, -80) @ turn(TWIST, 20),
                            "LeftLowerArm": turn(TWIST, -60), "RightLowerArm": turn(TWIST, 60)}),
    "Feed": (1.0, lambda t: {"RightUpperArm": turn(FORWARD, -45), "RightLowerArm": turn(FORWARD, -50),
                             "LeftUpperArm": turn(FORWARD, -40), "LeftLowerArm": turn(FORWARD, -70),
                             "Head": turn(FORWARD, 15 + 3 * math.sin(2 * math.pi * t))}),
    "Drive": (1.0, lambda t: dict(SIT, LeftUpperArm=turn(FORWARD, -60), RightUpperArm=turn(FORWARD, -60),
                                  LeftLowerArm=turn(FORWARD, -10 + 5 * math.sin(2 * math.pi * t)),
                                  RightLowerArm=turn(FORWARD, -10 - 5 * math.sin(2 * math.pi * t)))),
    "Point": (1.0, lambda t: {"RightUpperArm": turn(FORWARD, -90), "Head": turn(TWIST, -10)}),
    "Cheer": (1.0, lambda t: {"LeftUpperArm": turn(SIDEWAYS, -160 + 10 * math.sin(4 * math.pi * t)),
                              "RightUpperArm": turn(SIDEWAYS, 160 - 10 * math.sin(4 * math.pi * t))}),
}


def add_clips(rig, height):
    rest = {pb.name: pb.bone.matrix_local.to_quaternion() for pb in rig.pose.bones}
    rig.animation_data_create()
    for clip, (length, pose_at) in CLIPS.items():
        action = bpy.data.actions.new(clip)
        rig.animation_data.action = action
        frames = max(2, int(round(length * FPS)))
        for f in range(frames + 1):
            t = f / frames
            pose = pose_at(t)
            for pb in rig.pose.bones:
                q = pose.get(pb.name, Quaternion())
                r = rest[pb.name]
                pb.rotation_mode = "QUATERNION"
                pb.rotation_quaternion = r.inverted() @ q @ r  # the armature-space turn in the bone's own axes
                pb.keyframe_insert("rotation_quaternion", frame=f + 1)
                if pb.name == "Hips":
                    pb.location = (0, pose.get("_hips", 0.0) * height, 0)  # a bone's y is the armature's up
                    pb.keyframe_insert("location", frame=f + 1)
        track = rig.animation_data.nla_tracks.new()
        track.name = clip
        track.strips.new(clip, 1, action)
        rig.animation_data.action = None


def character(name, height, colours, extras=()):
    dm.reset_scene()
    M = {
        "skin": dm.material("Skin", colours["skin"], roughness=0.6),
        "shirt": dm.material("Shirt", colours["shirt"], "fabric", roughness=0.9, seed=31),
        "trousers": dm.material("Trousers", colours["trousers"], "fabric", roughness=0.9, seed=32),
        "shoes": dm.material("Shoes", colours["shoes"], roughness=0.5),
        "eye": dm.material("Eye", (0.05, 0.05, 0.08), roughness=0.2),
        "hair": dm.material("Hair", colours.get("hair", (0.3, 0.2, 0.1)), roughness=0.7),
        "sick": dm.material("Skin_Sick", (0.72, 0.82, 0.55), roughness=0.6),
        "hat": dm.material("Hat", (0.85, 0.2, 0.2), "fabric", roughness=0.8, seed=33),
    }
    rig, at = armature(height)
    s = height / 1.8

    def skinned(builder):
        obj = builder.finish(parent=rig)
        mod = obj.modifiers.new("Skeleton", "ARMATURE")
        mod.object = rig
        return obj

    b = dm.MeshBuilder("Body")
    body(b, at, height, M, "skin", "shirt", "trousers", "shoes", sleeves=colours.get("sleeves", True))
    skinned(b)
    for extra in extras:
        if extra == "sick":  # the sick look: the same body in pale skin, shown in place of the other
            b = dm.MeshBuilder("Body_Sick")
            body(b, at, height, M, "sick", "shirt", "trousers", "shoes")
            skinned(b)
        elif extra == "wardrobe":  # every hair style and hat the shop sells, each its own part on the head
            for style in HAIR_STYLES:
                b = dm.MeshBuilder("Hair_" + style)
                hair(b, style, at["Head"], s, M["hair"])
                skinned(b)
            for kind in HATS:
                b = dm.MeshBuilder("Hat_" + kind)
                hat(b, kind, at["Head"], s, M["hat"])
                skinned(b)
        elif extra == "hair":
            b = dm.MeshBuilder("Hair")
            hair(b, colours.get("style", "Short"), at["Head"], s, M["hair"])
            skinned(b)
    add_clips(rig, height)
    dm.export(os.path.join(OUT, name + ".glb"))


os.makedirs(OUT, exist_ok=True)
character("Player", 1.8, {"skin": (0.94, 0.76, 0.62), "shirt": (0.95, 0.95, 0.95), "trousers": (0.2, 0.25, 0.45),
                          "shoes": (0.15, 0.12, 0.1)}, extras=("wardrobe",))
character("Mother", 1.7, {"skin": (0.85, 0.64, 0.5), "shirt": (0.8, 0.3, 0.45), "trousers": (0.25, 0.25, 0.3),
                          "shoes": (0.3, 0.1, 0.1), "hair": (0.45, 0.25, 0.1), "style": "Long"}, extras=("hair",))
character("Father", 1.85, {"skin": (0.9, 0.7, 0.55), "shirt": (0.3, 0.55, 0.35), "trousers": (0.35, 0.3, 0.25),
                           "shoes": (0.1, 0.1, 0.1), "hair": (0.15, 0.1, 0.05), "style": "Short"}, extras=("hair",))
character("Child", 1.2, {"skin": (0.95, 0.78, 0.65), "shirt": (0.95, 0.75, 0.15), "trousers": (0.2, 0.4, 0.8),
                         "shoes": (0.9, 0.2, 0.2), "hair": (0.6, 0.4, 0.15), "style": "Spiky"}, extras=("hair",))
character("Baby", 0.7, {"skin": (0.98, 0.82, 0.72), "shirt": (0.75, 0.85, 1.0), "trousers": (0.75, 0.85, 1.0),
                        "shoes": (0.98, 0.82, 0.72), "sleeves": False}, extras=("sick",))
