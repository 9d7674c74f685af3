#!/usr/bin/env python3
"""One-off converter, kept for reference: rewrites plain boxes of scene files as instances of the
SolidBox template (a BoxCollider and a box MeshRenderer of one size), the Box template (a box
MeshRenderer alone), the Shape template (another primitive alone) and the Model template (a
catalog model alone, perhaps turned and repainted). The files it writes are the hand-edited source from then on; it is not run
by the build. Check with `cafe-sim --digest` that the built scenes did not change, then
`cafe-sim --format` the files.

    tools/content-rewrite/boxes.py content/scenes/Cafe.json content/scenes/Cafe/*.json
"""
import json
import sys

from common import instance_keys, rewrite, shared_names



def plain_box(renderer):
    f = renderer.get("fields", {})
    if renderer.get("enabled", True) is not True or set(f) != {"material", "mesh", "size"}:
        return None
    if f["mesh"] != "box" or not isinstance(f["material"], str):
        return None
    return f


def as_instance(o, shared):
    # An object without an id whose name others share is found by no name: an instance always
    # has an id, which would then be used twice.
    if "template" in o or o.get("children") or ("id" not in o and o.get("name") in shared):
        return None
    comps = o.get("components", [])
    template = None
    if len(comps) == 2 and comps[0].get("type") == "BoxCollider" and comps[1].get("type") == "MeshRenderer":
        col = comps[0].get("fields", {})
        ren = plain_box(comps[1])
        if comps[0].get("enabled", True) is not True or ren is None:
            return None
        if set(col) - {"center", "isTrigger", "size"} or col.get("center", [0, 0, 0]) != [0, 0, 0]:
            return None
        if col.get("isTrigger", False) is not False or col.get("size") != ren["size"]:
            return None
        template = "SolidBox"
    elif len(comps) == 1 and comps[0].get("type") == "MeshRenderer" and comps[0].get("enabled", True) is True:
        f = comps[0].get("fields", {})
        if "model" in f and set(f) <= {"model", "euler", "overrides"}:
            out = instance_keys(o, "Model")
            out["params"] = {k: f[k] for k in ("euler", "model", "overrides") if k in f}
            return out
        if set(f) == {"material", "mesh", "size"} and f["mesh"] != "box" and isinstance(f["material"], str):
            out = instance_keys(o, "Shape")
            out["params"] = dict(f)
            return out
        ren = plain_box(comps[0])
        if ren is None:
            return None
        template = "Box"
    else:
        return None
    out = instance_keys(o, template)
    out["params"] = {"material": ren["material"], "size": ren["size"]}
    return out






# The files of one scene (the scene and the fragments it includes) are given together: names are
# counted across all of them.
docs = {}
for path in sys.argv[1:]:
    with open(path) as f:
        docs[path] = json.load(f)
shared = shared_names(docs.values())
for path, doc in docs.items():
    n = rewrite(doc.get("objects", []), as_instance, shared)
    with open(path, "w") as f:
        json.dump(doc, f)
    print(path, n, "boxes")
