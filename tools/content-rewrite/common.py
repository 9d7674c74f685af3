"""What the one-off content converters share: the names a scene's files give more than one object
(an object without an id whose name others share is found by no name, and an instance always has
an id, which would then be used twice), and a walk that replaces objects by instances."""

OBJECT_KEYS = ["id", "name", "tag", "layer", "active", "parent", "position", "euler", "scale"]


def names(objects, seen):
    for o in objects:
        if isinstance(o, dict):
            seen.append(o.get("name"))
            names(o.get("children", []), seen)
    return seen


def shared_names(docs):
    all_names = []
    for doc in docs:
        names(doc.get("objects", []), all_names)
    return {n for n in all_names if all_names.count(n) > 1}


def instance_keys(o, template):
    """The instance of `template` that places `o`: its own keys, the id only when it differs."""
    out = {"template": template}
    for k in OBJECT_KEYS:
        if k in o:
            out[k] = o[k]
    if "id" in out and out["id"] == out.get("name"):
        del out["id"]
    return out


def rewrite(objects, as_instance, shared):
    """Replaces every object `as_instance` returns an instance for, children first."""
    count = 0
    for i, o in enumerate(objects):
        if not isinstance(o, dict):
            continue
        if "children" in o and "template" not in o:
            count += rewrite(o["children"], as_instance, shared)
        inst = as_instance(o, shared)
        if inst:
            objects[i] = inst
            count += 1
    return count
