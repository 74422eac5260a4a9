"""Fails when a file in src/ includes a file of a layer above its own, or of a sibling layer.

The layers, bottom to top: base; decode; match and edges (side by side); api. Each may include
its own folder and the folders below it. The linker enforces the same order for calls; this
check covers headers, whose inline code the linker never sees.

The match layer has rooms of its own, with the same rule among them: core (the scan inputs,
statistics, candidates, the team's slots) at the bottom; kernels over it; the direct scans, then
the transforms, which reuse the direct mode scan's tiles; the plan (the cost model) over the
transforms' geometry, which no strategy includes; suppression and the match list over
core alone; resizing by itself. The files at the top of match/ are the entry points and the
choosers of a strategy: no room includes them, so no strategy depends on the code that picks it.
"""
import pathlib
import re
import sys

BELOW = {
    "base": {"base"},
    "decode": {"base", "decode"},
    "match": {"base", "decode", "match"},
    "edges": {"base", "decode", "edges"},
    "api": {"base", "decode", "match", "edges", "api"},
    "screen": {"base", "screen"},
}
# The rooms of match/ and the rooms each may include; "" is the top of match/.
MATCH_ROOMS = {
    "core": {"core"},
    "kernels": {"core", "kernels"},
    "scan": {"core", "kernels", "scan"},
    "fft": {"core", "kernels", "scan", "fft"},
    "plan": {"core", "kernels", "fft", "plan"},
    "suppress": {"core", "suppress"},
    "output": {"core", "output"},
    "resize": {"resize"},
}
MATCH_ROOMS[""] = set(MATCH_ROOMS) | {""}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([a-z_/]*?)([a-z_0-9]+\.h)"', re.MULTILINE)


def match_room(parts):
    """The room of a path below match/ ("" at its top), or None for a folder of no known room."""
    room = parts[0] if len(parts) > 1 else ""
    return room if room in MATCH_ROOMS else None


def main(src):
    faults = []
    for path in sorted(pathlib.Path(src).rglob("*")):
        if path.suffix not in {".h", ".cpp", ".c"}:
            continue
        parts = path.relative_to(src).parts
        layer = parts[0]
        if layer not in BELOW:
            faults.append(f"{path}: in no known layer")
            continue
        room = match_room(parts[1:]) if layer == "match" else None
        if layer == "match" and room is None:
            faults.append(f"{path}: in no known room of match/")
            continue
        for folder, subfolders, _ in INCLUDE.findall(path.read_text()):
            if folder not in BELOW[layer]:
                faults.append(f"{path}: the {layer} layer includes {folder}/")
            elif folder == "match" and room is not None:
                included = subfolders.rstrip("/")
                if included not in MATCH_ROOMS[room]:
                    where = f"match/{room}" if room else "the top of match/"
                    what = f"match/{included}/" if included else "the top of match/ (a chooser)"
                    faults.append(f"{path}: {where} includes {what}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
