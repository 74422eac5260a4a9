"""The struct offsets and sizes that imgseek.ahk writes by hand, against tests/windows/
struct_layout.h, whose numbers the Windows client checks inside both DLLs. AutoHotkey does not
run here, so this is what keeps the library's NumPut and NumGet calls true to the structs.

    python3 check_ahk_offsets.py <imgseek.ahk> <struct_layout.h>
"""

import re
import sys
import unittest

AHK, LAYOUT = sys.argv[1], sys.argv[2]

# Each row: a pattern of imgseek.ahk whose groups are numbers, and the struct fields (or
# "sizeof struct") those numbers must be, as (64-bit, 32-bit) pairs where the two differ.
ROWS = [
    (r'NumPut\("Double", options\.threshold, o, (\d+)\)', ["imgseek_search_options.threshold"]),
    (r'NumPut\("Int", options\.maxResults, o, (\d+)\)', ["imgseek_search_options.max_results"]),
    (r'NumPut\("Double", options\.maxOverlap, o, (\d+)\)', ["imgseek_search_options.max_overlap"]),
    (r'options\.region\[4\], o, (\d+)\)', ["imgseek_search_options.region_x"]),
    (r'NumPut\("Int", options\.threads, o, (\d+)\)', ["imgseek_search_options.threads"]),
    (r'NumPut\("Int", 1, o, (\d+)\)', ["imgseek_search_options.mode"]),
    (r'o := Buffer\(A_PtrSize = 8 \? (\d+) : (\d+), 0\)', [("sizeof imgseek_search_options", 0),
                                                          ("sizeof imgseek_search_options", 1)]),
    (r'info := Buffer\((\d+), 0\), NumPut\("UInt", (\d+), info, 0\)',
     ["sizeof imgseek_search_info", "sizeof imgseek_search_info"]),
    (r'score: NumGet\(info, (\d+), "Double"\), x: NumGet\(info, (\d+), "Int"\), y: NumGet\(info, (\d+), "Int"\)',
     ["imgseek_search_info.best_score", "imgseek_search_info.best_x", "imgseek_search_info.best_y"]),
    (r'StrGet\(info\.Ptr \+ (\d+), "CP0"\)', ["imgseek_search_info.reason"]),
    (r'm := matches \+ \(A_Index - 1\) \* (\d+)', ["sizeof imgseek_match"]),
    (r'x: NumGet\(m, (\d+), "Int"\), y: NumGet\(m, (\d+), "Int"\), width: NumGet\(m, (\d+), "Int"\)',
     ["imgseek_match.x", "imgseek_match.y", "imgseek_match.width"]),
    (r'height: NumGet\(m, (\d+), "Int"\), score: NumGet\(m, (\d+), "Double"\), scale: NumGet\(m, (\d+), "Double"\)',
     ["imgseek_match.height", "imgseek_match.score", "imgseek_match.scale"]),
    (r's := Buffer\((\d+), 0\)', ["sizeof imgseek_image"]),
    (r'NumPut\("Ptr", image\.ptr, s, (\d+)\)', ["imgseek_image.data"]),
    (r'"Int", image\.stride, s, (\d+)\)', ["imgseek_image.format"]),
    (r'NumPut\("Int64", keep\.Size, s, (\d+)\)', ["imgseek_image.length"]),
    (r'o := Buffer\((\d+), 0\)\n', ["sizeof imgseek_edge_options"]),
    (r'NumPut\("Double", low, "Double", high, o, (\d+)\)', ["imgseek_edge_options.low"]),
    (r'NumPut\("Int64", options\.maxPixels, o, (\d+)\)', ["imgseek_search_options.max_pixels"]),
    # The prepared source's array of templates and of counts, and its walk through the block.
    (r'views := Buffer\(Max\(1, n\) \* (\d+), 0\)', ["sizeof imgseek_image"]),
    (r'views\.Ptr \+ \(A_Index - 1\) \* (\d+), "Ptr", view, "UPtr", (\d+)\)',
     ["sizeof imgseek_image", "sizeof imgseek_image"]),
    (r'ReadMatches\(matches \+ first \* (\d+), count\)', ["sizeof imgseek_match"]),
]


def layout():
    """{"type.field" or "sizeof type": (64-bit, 32-bit)} from struct_layout.h."""
    with open(LAYOUT) as f:
        text = f.read()
    table = {}
    for kind, struct, field, value in re.findall(
            r'IMGSEEK_(AT|SIZE)\((\w+), (?:(\w+), )?(kWide \? \d+ : \d+|\d+)\)', text):
        numbers = re.findall(r"\d+", value)
        pair = (int(numbers[0]), int(numbers[-1]))
        table["%s.%s" % (struct, field) if kind == "AT" else "sizeof " + struct] = pair
    return table


class AhkOffsetsTest(unittest.TestCase):
    def test_every_offset_and_size_is_the_structs(self):
        with open(AHK) as f:
            source = f.read()
        fields = layout()
        self.assertIn("imgseek_search_options.scales", fields)
        for pattern, names in ROWS:
            with self.subTest(pattern=pattern):
                found = re.search(pattern, source)
                self.assertIsNotNone(found, "imgseek.ahk has no " + pattern)
                for number, name in zip(found.groups(), names):
                    name, which = name if isinstance(name, tuple) else (name, None)
                    wide, narrow = fields[name]
                    if which is None:
                        self.assertEqual(wide, narrow, name + " differs between the DLLs: give both")
                        self.assertEqual(int(number), wide, name)
                    else:
                        self.assertEqual(int(number), (wide, narrow)[which], name)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
