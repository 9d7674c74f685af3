#!/usr/bin/env python3
"""One-off converter, kept for reference: rewrites the interface's plain texts and rectangles
(a RectTransform with a Text, or with an Image, and nothing else) as instances of the Label and
Panel templates; fields the templates do not take go into the instance's "set". The files it
writes are the hand-edited source from then on; it is not run by the build. Check with
`cafe-sim --digest` that the built scenes did not change, then `cafe-sim --format` the files.

    tools/content-rewrite/ui.py content/scenes/MainMenu.json content/scenes/MainMenu/*.json
"""
import json
import sys

from common import instance_keys, rewrite, shared_names

RULES = {
    ("RectTransform", "Text"): ("Label", {"anchoredPosition": "at", "sizeDelta": "size"},
                                {"text": "text", "fontSize": "fontSize", "color": "color"}),
    ("RectTransform", "Image"): ("Panel", {"anchoredPosition": "at", "sizeDelta": "size"},
                                 {"color": "color"}),
}


def kind_ok(name, value):
    if name in ("at", "size"):
        return isinstance(value, list) and len(value) == 2
    if name == "color":
        return isinstance(value, str)
    if name == "fontSize":
        return isinstance(value, (int, float)) and not isinstance(value, bool)
    return isinstance(value, str)


def as_instance(o, shared):
    if "template" in o or o.get("children") or ("id" not in o and o.get("name") in shared):
        return None
    comps = o.get("components", [])
    key = tuple(c.get("type") for c in comps)
    if key not in RULES or any(c.get("enabled", True) is not True for c in comps):
        return None
    template, first, second = RULES[key]
    out = instance_keys(o, template)
    params, sets = {}, {}
    for comp, mapping in zip(comps, (first, second)):
        for field, value in comp.get("fields", {}).items():
            if field in mapping and kind_ok(mapping[field], value):
                params[mapping[field]] = value
            else:
                sets[comp["type"] + "." + field] = value
    if params:
        out["params"] = params
    if sets:
        out["set"] = sets
    return out






docs = {}
for path in sys.argv[1:]:
    with open(path) as f:
        docs[path] = json.load(f)
shared = shared_names(docs.values())
for path, doc in docs.items():
    n = rewrite(doc.get("objects", []), as_instance, shared)
    with open(path, "w") as f:
        json.dump(doc, f)
    print(path, n, "interface objects")
