"""Fails when a file in src/ includes a file of a layer above its own, or of a sibling layer.

The layers, bottom to top: base; decode; match and edges (side by side); api. Each may include
its own folder and the folders below it. The linker enforces the same order for calls; this
check covers headers, whose inline code the linker never sees.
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
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)


def main(src):
    faults = []
    for path in sorted(pathlib.Path(src).rglob("*")):
        if path.suffix not in {".h", ".cpp", ".c"}:
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in BELOW:
            faults.append(f"{path}: in no known layer")
            continue
        for folder in INCLUDE.findall(path.read_text()):
            if folder not in BELOW[layer]:
                faults.append(f"{path}: the {layer} layer includes {folder}/")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
