#!/usr/bin/env python3
"""One-off converter, kept for reference: finds the rooms a level file writes out box by box
(floors, ceilings, walls and lintels named "<room> Floor", "<room> <Side> Wall <n>", ...) at the
start of an object's children and writes them as that object's "plan" instead (rooms, sizes,
doors between them; see platform/engine/data/room_plan.hpp). The files it writes are the
hand-edited source from then on; it is not run by the build. Check with `cafe-sim --digest` that
the built scene did not change, then `cafe-sim --format` the file.

    tools/content-rewrite/rooms.py content/scenes/Cafe/level-14.json
"""
import collections
import json
import re
import sys

PART = re.compile(r"(.*) (Floor|Ceiling|(South|North|West|East) (Wall|Lintel) \d+)$")
NEAR = 1e-4


def num(v):
    v = round(v, 6)
    return int(v) if v == int(v) else v


def convert(area):
    children = area.get("children", [])
    parts = []
    for c in children:
        m = PART.match(c.get("name", ""))
        if c.get("template") != "SolidBox" or not m or set(c) != {"template", "name", "position", "params"}:
            break
        parts.append((m.group(1), m.group(2), c))
    if not parts:
        return 0
    rooms = collections.OrderedDict()
    for room, what, c in parts:
        r = rooms.setdefault(room, {"lintels": {}})
        pos, size, mat = c["position"], c["params"]["size"], c["params"]["material"]
        if what == "Floor":
            r.update(x=pos[0], z=pos[2], w=size[0], d=size[2], floor=mat)
        elif what == "Ceiling":
            r.update(h=pos[1] - 0.1, ceiling=mat)
        else:
            side, kind = what.split()[0], what.split()[1]
            r["wall"] = mat
            if kind == "Lintel":
                along = pos[0] if side in ("South", "North") else pos[2]
                width = size[0] if side in ("South", "North") else size[2]
                r["lintels"].setdefault(side, []).append((along, width, pos[1], size[1]))
    facing = {"South": "North", "North": "South", "West": "East", "East": "West"}

    def line(r, s):
        return {"South": r["z"] - r["d"] / 2, "North": r["z"] + r["d"] / 2,
                "West": r["x"] - r["w"] / 2, "East": r["x"] + r["w"] / 2}[s]

    def span(r, s):
        return r["w"] if s in ("South", "North") else r["d"]

    def centre(r, s):
        return r["x"] if s in ("South", "North") else r["z"]

    door_height = None
    doors, opens, used = [], collections.defaultdict(list), set()
    names = list(rooms)
    for a in names:
        for s, lintels in rooms[a]["lintels"].items():
            for (at, width, y, lh) in lintels:
                dh = round(rooms[a]["h"] - lh, 6)
                door_height = door_height or dh
                if (a, s, at) in used:
                    continue
                match = None
                for b in names:
                    if b == a or abs(line(rooms[a], s) - line(rooms[b], facing[s])) > NEAR:
                        continue
                    for (bat, bwidth, _, _) in rooms[b]["lintels"].get(facing[s], []):
                        if abs(bat - at) < bwidth / 2 + NEAR or abs(bat - at) < width / 2 + NEAR:
                            match = (b, bat, bwidth)
                if not match:
                    # The room behind is written elsewhere in the file: a door out of the plan.
                    behind = sys.argv[2] if len(sys.argv) > 2 else "the next room"
                    doors.append({"room": a, "side": s.lower(), "at": num(at), "width": num(width),
                                  "to": behind})
                    used.add((a, s, at))
                    continue
                b, bat, bwidth = match
                used.add((a, s, at))
                used.add((b, facing[s], bat))
                full_a = abs(width - span(rooms[a], s)) < NEAR and abs(at - centre(rooms[a], s)) < NEAR
                full_b = abs(bwidth - span(rooms[b], facing[s])) < NEAR and abs(bat - centre(rooms[b], facing[s])) < NEAR
                if abs(width - bwidth) < NEAR and abs(at - bat) < NEAR:
                    doors.append({"between": [a, b], "at": num(at), "width": num(width)})
                elif full_b:
                    doors.append({"between": [a, b], "at": num(at), "width": num(width)})
                    opens[b].append(facing[s].lower())
                elif full_a:
                    doors.append({"between": [b, a], "at": num(bat), "width": num(bwidth)})
                    opens[a].append(s.lower())
                else:
                    raise SystemExit("%s/%s: doorways of two widths" % (a, b))
    common = {}
    for key in ("h", "floor", "wall", "ceiling"):
        common[key] = collections.Counter(r[key] for r in rooms.values()).most_common(1)[0][0]
    plan = {"height": num(common["h"]), "floor": common["floor"], "wall": common["wall"],
            "ceiling": common["ceiling"]}
    if door_height is not None and abs(door_height - 2.2) > NEAR:
        plan["doorHeight"] = num(door_height)
    plan["rooms"] = []
    for name, r in rooms.items():
        room = {"name": name, "at": [num(r["x"]), num(r["z"])], "size": [num(r["w"]), num(r["d"])]}
        if abs(r["h"] - common["h"]) > NEAR:
            room["height"] = num(r["h"])
        for key in ("floor", "wall", "ceiling"):
            if r[key] != common[key]:
                room[key] = r[key]
        if opens[name]:
            room["open"] = opens[name]
        plan["rooms"].append(room)
    plan["doors"] = doors
    area["plan"] = plan
    area["children"] = children[len(parts):]
    return len(parts)


for path in sys.argv[1:2]:
    with open(path) as f:
        doc = json.load(f)
    n = sum(convert(o) for o in doc.get("objects", []) if isinstance(o, dict))
    with open(path, "w") as f:
        json.dump(doc, f)
    print(path, n, "boxes now a plan")
