"""The family home's furniture and props, one glTF binary file each, into the folder given after "--".

blender -b --python tools/assets/props.py -- assets/models/props

Every prop stands on its origin (the floor under its middle), its front towards -y (the exporter turns Blender's
-y into the file's +z). Parts that move are their own child objects with the origin at their pivot: the fridge's
door ("FridgeDoor", hinge on its left), the car's wheels ("Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR", at their
axles), the vacuum cleaner's handle grip ("Handle", where the hands hold it)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dvmodel as dm  # noqa: E402

OUT = dm.output_path("assets/models/props")


def mats():
    return {
        "fabric_blue": dm.material("Fabric_Blue", (0.25, 0.4, 0.65), "fabric", roughness=0.95, seed=21),
        "fabric_red": dm.material("Fabric_Red", (0.72, 0.25, 0.22), "fabric", roughness=0.95, seed=22),
        "fabric_cream": dm.material("Fabric_Cream", (0.92, 0.88, 0.78), "fabric", roughness=0.95, seed=23),
        "wood": dm.material("Furniture_Wood", (0.6, 0.42, 0.26), "wood", roughness=0.6, seed=24),
        "wood_light": dm.material("Furniture_LightWood", (0.85, 0.7, 0.5), "wood", roughness=0.6, seed=25),
        "white": dm.material("Enamel_White", (0.94, 0.94, 0.94), roughness=0.3),
        "steel": dm.material("Steel", (0.7, 0.72, 0.75), roughness=0.3, metallic=0.9),
        "black": dm.material("Plastic_Black", (0.06, 0.06, 0.07), roughness=0.4),
        "screen": dm.material("Screen", (0.05, 0.08, 0.12), roughness=0.1, emission=(0.05, 0.1, 0.2)),
        "green": dm.material("Leaf_Green", (0.2, 0.55, 0.22), roughness=0.7),
        "terracotta": dm.material("Terracotta", (0.72, 0.38, 0.24), roughness=0.8),
        "yellow": dm.material("Plastic_Yellow", (0.98, 0.8, 0.15), roughness=0.4),
        "red": dm.material("Plastic_Red", (0.88, 0.15, 0.14), roughness=0.4),
        "blue": dm.material("Plastic_Blue", (0.15, 0.4, 0.9), roughness=0.4),
        "car_paint": dm.material("Car_Paint", (0.1, 0.45, 0.75), roughness=0.25, metallic=0.6),
        "tyre": dm.material("Tyre", (0.08, 0.08, 0.08), roughness=0.9),
        "glass": dm.material("Car_Glass", (0.6, 0.75, 0.85), roughness=0.05, alpha=0.4),
        "lamp": dm.material("Lamp_Shade", (1.0, 0.93, 0.75), roughness=0.8, emission=(0.9, 0.8, 0.5)),
        "dirt": dm.material("Dirt", (0.32, 0.24, 0.15), "carpet", roughness=1.0, alpha=0.85, seed=26),
        "cloth_green": dm.material("Cloth_Green", (0.3, 0.7, 0.35), "fabric", roughness=0.95, seed=27),
        "cloth_white": dm.material("Cloth_White", (0.95, 0.95, 0.93), "fabric", roughness=0.95, seed=28),
        "milk": dm.material("Milk", (0.98, 0.98, 0.96), roughness=0.3),
        "bread": dm.material("Bread", (0.8, 0.55, 0.28), roughness=0.9),
        "juice": dm.material("Juice_Carton", (0.98, 0.6, 0.1), roughness=0.5),
        "cereal": dm.material("Cereal_Box", (0.9, 0.2, 0.3), roughness=0.6),
        "fruit": dm.material("Apple", (0.8, 0.1, 0.1), roughness=0.5),
        "gold": dm.material("Key_Metal", (0.85, 0.7, 0.3), roughness=0.3, metallic=1.0),
        "teat": dm.material("Teat", (0.95, 0.75, 0.45), roughness=0.6),
    }


def sofa(b, M, seat="fabric_blue", width=2.0):
    h = width / 2
    b.box((-h, -0.45, 0.0), (h, 0.45, 0.42), M[seat])           # base and seat
    b.box((-h, 0.25, 0.42), (h, 0.45, 0.9), M[seat])            # back
    b.box((-h, -0.45, 0.42), (-h + 0.18, 0.45, 0.65), M[seat])  # arms
    b.box((h - 0.18, -0.45, 0.42), (h, 0.45, 0.65), M[seat])


def table(b, M, w, d, h, mat="wood"):
    b.box((-w / 2, -d / 2, h - 0.05), (w / 2, d / 2, h), M[mat])
    for sx in (-1, 1):
        for sy in (-1, 1):
            x, y = sx * (w / 2 - 0.06), sy * (d / 2 - 0.06)
            b.box((x - 0.03, y - 0.03, 0), (x + 0.03, y + 0.03, h - 0.05), M[mat])


def cabinet(b, M, w, d, h, mat="wood_light", top=None):
    b.box((-w / 2, -d / 2, 0.05), (w / 2, d / 2, h), M[mat])
    b.box((-w / 2 + 0.02, -d / 2 - 0.01, 0), (w / 2 - 0.02, -d / 2 + 0.02, 0.05), M["black"])
    if top:
        b.box((-w / 2 - 0.01, -d / 2 - 0.01, h), (w / 2 + 0.01, d / 2 + 0.01, h + 0.03), M[top])


def build(name, make, children=()):
    """One prop file: the body from `make(builder, M)`, and moving parts as children with their pivots."""
    dm.reset_scene()
    M = mats()
    body = dm.MeshBuilder(name)
    make(body, M)
    root = body.finish()
    for child_name, pivot, make_child in children:
        part = dm.MeshBuilder(child_name, origin=pivot)
        make_child(part, M)
        part.finish(parent=root)
    dm.export(os.path.join(OUT, name + ".glb"))


def fridge_body(b, M):
    b.box((-0.35, -0.3, 0), (0.35, 0.35, 1.8), M["white"])
    for z in (0.5, 0.9, 1.3):  # shelves inside, seen when the door opens
        b.box((-0.3, -0.28, z), (0.3, 0.3, z + 0.02), M["steel"])


def fridge_door(b, M):
    b.box((-0.35, -0.36, 0.02), (0.35, -0.3, 1.78), M["white"])
    b.box((0.25, -0.41, 0.9), (0.28, -0.36, 1.3), M["steel"])


def car_body(b, M):
    b.box((-0.85, -2.1, 0.3), (0.85, 2.1, 0.95), M["car_paint"])
    b.box((-0.75, -1.0, 0.95), (0.75, 0.9, 1.45), M["car_paint"])
    b.box((-0.72, -1.02, 1.0), (0.72, -0.98, 1.4), M["glass"])
    b.box((-0.72, 0.88, 1.0), (0.72, 0.92, 1.4), M["glass"])
    b.box((-0.8, -2.12, 0.55), (-0.55, -2.1, 0.7), M["lamp"])
    b.box((0.55, -2.12, 0.55), (0.8, -2.1, 0.7), M["lamp"])


def wheel(b, M):
    b.cylinder((-0.12, 0, 0), 0.33, 0.24, M["tyre"], axis="x", segments=20)
    b.cylinder((-0.125, 0, 0), 0.2, 0.25, M["steel"], axis="x", segments=12)


def vacuum_body(b, M):
    b.box((-0.18, -0.25, 0.05), (0.18, 0.2, 0.3), M["red"])
    b.cylinder((-0.2, -0.05, 0.1), 0.1, 0.06, M["black"], axis="x")
    b.cylinder((0.14, -0.05, 0.1), 0.1, 0.06, M["black"], axis="x")
    b.box((-0.2, -0.55, 0.0), (0.2, -0.4, 0.05), M["black"])      # floor head
    b.box((-0.02, -0.5, 0.05), (0.02, -0.46, 0.95), M["steel"])  # tube up to the grip


def vacuum_handle(b, M):
    b.box((-0.12, -0.5, 0.93), (0.12, -0.46, 0.98), M["black"])


def bottle(b, M):
    b.cylinder((0, 0, 0), 0.035, 0.14, M["milk"])
    b.cylinder((0, 0, 0.14), 0.02, 0.03, M["teat"], radius_top=0.008)


PROPS = [
    ("Sofa", lambda b, M: sofa(b, M)),
    ("Armchair", lambda b, M: sofa(b, M, "fabric_red", 0.9)),
    ("TV", lambda b, M: (cabinet(b, M, 1.4, 0.4, 0.45, "wood"), b.box((-0.6, -0.05, 0.5), (0.6, 0.0, 1.2), M["black"]),
                         b.box((-0.57, -0.06, 0.53), (0.57, -0.05, 1.17), M["screen"]))),
    ("Rug", lambda b, M: b.box((-1.2, -0.8, 0), (1.2, 0.8, 0.01), M["fabric_cream"])),
    ("FloorLamp", lambda b, M: (b.cylinder((0, 0, 0), 0.15, 0.03, M["black"]), b.cylinder((0, 0, 0.03), 0.02, 1.4, M["steel"]),
                                b.cylinder((0, 0, 1.35), 0.22, 0.3, M["lamp"], radius_top=0.14))),
    ("Shelf", lambda b, M: [b.box((-0.5, -0.15, z), (0.5, 0.15, z + 0.03), M["wood"]) for z in (0.0, 0.5, 1.0, 1.5)]
     + [b.box((x - 0.02, -0.15, 0), (x + 0.02, 0.15, 1.53), M["wood"]) for x in (-0.5, 0.5)]),
    ("DiningTable", lambda b, M: table(b, M, 1.6, 0.9, 0.75)),
    ("Chair", lambda b, M: (table(b, M, 0.45, 0.45, 0.45), b.box((-0.22, 0.18, 0.45), (0.22, 0.22, 0.95), M["wood"]))),
    ("KitchenUnits", lambda b, M: cabinet(b, M, 2.4, 0.6, 0.88, "wood_light", "steel")),
    ("Stove", lambda b, M: (cabinet(b, M, 0.6, 0.6, 0.88, "white", "black"),
                            [b.cylinder((x, y, 0.91), 0.09, 0.01, M["steel"]) for x in (-0.15, 0.15) for y in (-0.15, 0.15)])),
    ("Sink", lambda b, M: (cabinet(b, M, 0.8, 0.6, 0.88, "wood_light", "steel"),
                           b.cylinder((0, 0.2, 0.91), 0.02, 0.3, M["steel"]))),
    ("WashingMachine", lambda b, M: (b.box((-0.3, -0.3, 0), (0.3, 0.3, 0.85), M["white"]),
                                     b.cylinder((0, -0.3, 0.45), 0.2, 0.02, M["glass"], axis="y"))),
    ("LaundryBasket", lambda b, M: b.cylinder((0, 0, 0), 0.25, 0.5, M["wood_light"], radius_top=0.3)),
    ("DoubleBed", lambda b, M: (b.box((-0.85, -1.0, 0), (0.85, 1.0, 0.45), M["wood"]), b.box((-0.8, -0.95, 0.45), (0.8, 0.95, 0.6), M["fabric_cream"]),
                                b.box((-0.85, 0.95, 0), (0.85, 1.05, 1.0), M["wood"]))),
    ("SingleBed", lambda b, M: (b.box((-0.45, -1.0, 0), (0.45, 1.0, 0.4), M["wood_light"]), b.box((-0.42, -0.95, 0.4), (0.42, 0.95, 0.55), M["fabric_blue"]))),
    ("Crib", lambda b, M: (b.box((-0.35, -0.6, 0.3), (0.35, 0.6, 0.4), M["fabric_cream"]),
                           [b.box((x - 0.02, y - 0.02, 0), (x + 0.02, y + 0.02, 0.9), M["wood_light"]) for x in (-0.35, 0.35) for y in (-0.6, 0.6)],
                           [b.box((-0.35, y - 0.02, 0.85), (0.35, y + 0.02, 0.9), M["wood_light"]) for y in (-0.6, 0.6)],
                           [b.box((x - 0.02, -0.6, 0.85), (x + 0.02, 0.6, 0.9), M["wood_light"]) for x in (-0.35, 0.35)])),
    ("Wardrobe", lambda b, M: (b.box((-0.6, -0.3, 0), (0.6, 0.3, 2.0), M["wood"]), b.box((-0.01, -0.31, 0.05), (0.01, -0.3, 1.95), M["black"]))),
    ("Bath", lambda b, M: (b.box((-0.8, -0.38, 0), (0.8, 0.38, 0.55), M["white"]), b.box((-0.72, -0.3, 0.2), (0.72, 0.3, 0.56), M["steel"]))),
    ("Toilet", lambda b, M: (b.cylinder((0, 0, 0), 0.2, 0.42, M["white"]), b.box((-0.2, 0.15, 0.3), (0.2, 0.3, 0.8), M["white"]))),
    ("Plant", lambda b, M: (b.cylinder((0, 0, 0), 0.15, 0.3, M["terracotta"], radius_top=0.2),
                            b.cylinder((0, 0, 0.3), 0.25, 0.6, M["green"], radius_top=0.05, segments=8))),
    ("ToyBlock", lambda b, M: b.box((-0.08, -0.08, 0), (0.08, 0.08, 0.16), M["yellow"])),
    ("ToyBall", lambda b, M: b.cylinder((0, 0, 0), 0.12, 0.24, M["blue"], radius_top=0.12, segments=12)),
    ("ToyCar", lambda b, M: (b.box((-0.1, -0.18, 0.04), (0.1, 0.18, 0.14), M["red"]), b.box((-0.08, -0.05, 0.14), (0.08, 0.1, 0.22), M["red"]))),
    ("CarKey", lambda b, M: (b.box((-0.02, -0.03, 0), (0.02, 0.03, 0.012), M["black"]), b.box((-0.006, 0.03, 0.003), (0.006, 0.09, 0.009), M["gold"]))),
    ("DirtSpot", lambda b, M: b.cylinder((0, 0, 0), 0.35, 0.005, M["dirt"], segments=12)),
    ("DirtyClothGreen", lambda b, M: b.box((-0.18, -0.14, 0), (0.18, 0.14, 0.06), M["cloth_green"])),
    ("DirtyClothWhite", lambda b, M: b.box((-0.18, -0.14, 0), (0.18, 0.14, 0.06), M["cloth_white"])),
    ("Milk", lambda b, M: (b.box((-0.05, -0.05, 0), (0.05, 0.05, 0.22), M["milk"]), b.box((-0.05, -0.01, 0.22), (0.05, 0.01, 0.26), M["blue"]))),
    ("Bread", lambda b, M: b.box((-0.14, -0.07, 0), (0.14, 0.07, 0.12), M["bread"])),
    ("Fruit", lambda b, M: b.cylinder((0, 0, 0), 0.045, 0.09, M["fruit"], radius_top=0.04, segments=10)),
    ("Cereal", lambda b, M: b.box((-0.1, -0.04, 0), (0.1, 0.04, 0.3), M["cereal"])),
    ("Juice", lambda b, M: b.box((-0.05, -0.05, 0), (0.05, 0.05, 0.25), M["juice"])),
    ("MilkBottle", bottle),
    ("Medicine", lambda b, M: (b.cylinder((0, 0, 0), 0.03, 0.09, M["white"]), b.cylinder((0, 0, 0.09), 0.032, 0.02, M["red"]))),
]

os.makedirs(OUT, exist_ok=True)
for name, make in PROPS:
    build(name, make)
build("Fridge", fridge_body, [("FridgeDoor", (-0.35, -0.33, 0), fridge_door)])
build("Car", car_body, [("Wheel_FL", (-0.85, -1.35, 0.33), wheel), ("Wheel_FR", (0.85, -1.35, 0.33), wheel),
                        ("Wheel_RL", (-0.85, 1.35, 0.33), wheel), ("Wheel_RR", (0.85, 1.35, 0.33), wheel)])
build("VacuumCleaner", vacuum_body, [("Handle", (0, -0.48, 0.95), vacuum_handle)])
