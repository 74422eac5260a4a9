"""The bash completion file in plain bash (no extglob, no bash-completion package): the files it
offers after --annotate, -o and --mask=, as the shell's own completion would call it."""

import os
import pathlib
import subprocess
import tempfile
import unittest

COMPLETION = pathlib.Path(__file__).resolve().parents[2] / "tools" / "imgseek.bash-completion"


def complete(line):
    """COMPREPLY for the command line `line` (completing its last word), split as bash splits
    words for completion: at blanks and at "=" (which stands as a word of its own)."""
    words = line.replace("=", " = ").split() if "=" in line else line.split()
    if line.endswith(" "):
        words.append("")
    script = ('shopt -u extglob; source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _imgseek; '
              'printf "%s\\n" "${COMPREPLY[@]}"')
    done = subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "bash", str(COMPLETION), *words],
                          capture_output=True, text=True, check=True)
    return sorted(line for line in done.stdout.splitlines() if line)


class Completion(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.cwd = os.getcwd()
        os.chdir(self.folder.name)
        self.addCleanup(os.chdir, self.cwd)
        for name in ("shot.png", "edge.BMP", "photo.jpeg", "notes.txt", "mask.gif"):
            pathlib.Path(name).write_bytes(b"")
        os.mkdir("sub")

    def test_pictures_after_annotate_and_output(self):
        pictures = ["edge.BMP", "photo.jpeg", "shot.png", "sub"]
        for line in ("imgseek match a.png b.png --annotate ", "imgseek edges a.png -o ", "imgseek screen --output ",
                     "imgseek match a.png b.png --annotate="):
            with self.subTest(line):
                self.assertEqual(pictures, complete(line))
        self.assertEqual(["shot.png"], complete("imgseek edges a.png -o sh"))

    def test_any_file_after_mask_equals(self):
        every = ["edge.BMP", "mask.gif", "notes.txt", "photo.jpeg", "shot.png", "sub"]
        self.assertEqual(every, complete("imgseek match a.png b.png --mask="))
        self.assertEqual(["mask.gif"], complete("imgseek match a.png b.png --mask=ma"))

    def test_options_and_commands(self):
        self.assertEqual(["--mask"], complete("imgseek match --ma"))
        self.assertEqual(["match", "monitors"], complete("imgseek m"))


if __name__ == "__main__":
    unittest.main()
