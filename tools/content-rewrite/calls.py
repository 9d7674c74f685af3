#!/usr/bin/env python3
"""One-off converter, kept for reference: writes every bound call of scene files and templates in
its short form, "Target: Component.op(arg)" (see docs/scenes.md, "Bound calls"). The files it
writes are the hand-edited source from then on; it is not run by the build. Check with
`cafe-sim --digest` that the built scenes did not change, then `cafe-sim --format` the files.

    tools/content-rewrite/calls.py content/scenes/*.json content/scenes/*/*.json content/templates/*.json
"""
import json
import sys


def short(call):
    if not isinstance(call, dict) or set(call) - {"target", "component", "op", "arg"}:
        return None
    if not isinstance(call.get("target"), str) or not isinstance(call.get("op"), str):
        return None
    if ": " in call["target"] or "." in call["op"]:
        return None
    text = call["target"] + ": "
    if "component" in call:
        if not isinstance(call["component"], str) or "." in call["component"]:
            return None
        text += call["component"] + "."
    text += call["op"]
    if "arg" in call:
        if isinstance(call["arg"], (dict, list)) or call["arg"] is None:
            return None
        text += "(" + json.dumps(call["arg"]) + ")"
    return text


def is_call_list(key):
    # "calls" of a clip event, "onClick", "onDeath", ... and "Button.onClick" in an instance's set
    last = key.split(".")[-1]
    return last == "calls" or (len(last) > 2 and last.startswith("on") and last[2].isupper())


def rewrite(v):
    n = 0
    if isinstance(v, dict):
        for k, x in v.items():
            if is_call_list(k) and isinstance(x, list):
                for i, c in enumerate(x):
                    s = short(c)
                    if s:
                        x[i] = s
                        n += 1
            else:
                n += rewrite(x)
    elif isinstance(v, list):
        for x in v:
            n += rewrite(x)
    return n


for path in sys.argv[1:]:
    with open(path) as f:
        doc = json.load(f)
    n = rewrite(doc)
    if n:
        with open(path, "w") as f:
            json.dump(doc, f)
        print(path, n, "calls")
