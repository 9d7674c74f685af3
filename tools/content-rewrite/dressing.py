#!/usr/bin/env python3
"""One-off converter, kept for reference: replaces the wall bands and ceiling lamps that a
level's look file writes object by object for the rooms of the level's plan by one "dress" entry
(see platform/engine/data/room_plan.hpp), so they follow the rooms. The files it writes are the
hand-edited source from then on; it is not run by the build. Check with `cafe-sim --digest` that
the built scene did not change, then `cafe-sim --format` the file.

    tools/content-rewrite/dressing.py content/scenes/Cafe/level-14.json content/scenes/Cafe/art-level-14.json
"""
import json
import re
import sys

level_path, art_path = sys.argv[1], sys.argv[2]
level = json.load(open(level_path))
art = json.load(open(art_path))
area = next(o for o in level["objects"] if "plan" in o)
rooms = [r["name"] for r in area["plan"]["rooms"]]
objects = art["objects"]
k = 0
banded = set()
while k < len(objects) and re.search(r" Band [AB]$", objects[k].get("name", "")):
    banded.add(re.sub(r" (South|North|West|East) Wall \d+ Band [AB]$", "", objects[k]["name"]))
    k += 1
material = objects[0]["params"]["material"]
height = objects[0]["position"][1]
lamp = None
while k < len(objects):
    m = re.match(r"(.*) Ceiling Lamp \d+$", objects[k].get("name", ""))
    if not m or m.group(1) not in rooms:
        break
    lamp = lamp or objects[k]["params"]
    k += 1
entry = {"dress": area.get("id", area["name"]),
         "bands": {"material": material, "height": height}}
skip = [r for r in rooms if r not in banded]
if skip:
    entry["bands"]["skip"] = skip
if lamp:
    entry["lamps"] = {"model": lamp["model"], "overrides": lamp.get("overrides", []),
                      "spacing": 3.5, "most": 9}
art["objects"] = [entry] + objects[k:]
json.dump(art, open(art_path, "w"))
print(art_path, k, "objects now a dressing of", entry["dress"])
