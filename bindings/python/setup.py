"""The imgseek Python package.

    python3 -m venv --system-site-packages V && V/bin/pip install --no-build-isolation ./bindings/python

The version is the library's, read from include/imgseek.h. The library itself is bundled into
the package when one is given: the file named by IMGSEEK_BUNDLE_LIBRARY, else the first of the
checkout's builds that has one (build/release, build/demo, build). Without one, the package finds an installed
library (cmake --install, the loader's path) at run time.

Every run builds in a fresh temporary folder, removed when it ends (unless --build-base or
--egg-base says otherwise), so that a build leaves nothing in the checkout (no build/, no
imgseek.egg-info/) and a wheel never carries a library left by an earlier build.
"""

import atexit
import os
import re
import shutil
import sys
import tempfile

from setuptools import setup
from setuptools.command.build_py import build_py

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
FILE_NAME = "imgseek.dll" if os.name == "nt" else "libimgseek.so.1"
SCREEN_FILE_NAME = "imgseek_screen.dll" if os.name == "nt" else "libimgseek_screen.so.1"


def version():
    with open(os.path.join(ROOT, "include", "imgseek.h")) as header:
        text = header.read()
    parts = [re.search(r"#define IMGSEEK_VERSION_%s (\d+)" % p, text).group(1) for p in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


# The checkout's build folders, in the order the package itself tries them at run time: the
# README's release build, the demo's (scripts/demo.sh builds build/demo), a plain build/.
CHECKOUT_BUILDS = ("build/release", "build/demo", "build")


def checkout_build(*parts):
    """The first of the checkout's builds that holds the file at `parts` under it, else None
    (with a note on standard error saying what is missing)."""
    for build in CHECKOUT_BUILDS:
        path = os.path.join(ROOT, build, *parts)
        if os.path.isfile(path):
            return path
    print("imgseek setup.py: no %s in %s: the package bundles none and looks for an installed one at run "
          "time (build the library first, or name one in IMGSEEK_BUNDLE_LIBRARY)"
          % ("/".join(parts), ", ".join(CHECKOUT_BUILDS)), file=sys.stderr)
    return None


def library_to_bundle():
    given = os.environ.get("IMGSEEK_BUNDLE_LIBRARY")
    if given:
        if not os.path.isfile(given):
            raise SystemExit("IMGSEEK_BUNDLE_LIBRARY=%s is not a file" % given)
        return given
    return checkout_build("src", FILE_NAME)


def scratch_folder():
    folder = tempfile.mkdtemp(prefix="imgseek-python-build-")
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    return folder


def screen_library_to_bundle():
    """The screen library, bundled beside the core the same way (IMGSEEK_BUNDLE_SCREEN_LIBRARY,
    else the first checkout build's)."""
    given = os.environ.get("IMGSEEK_BUNDLE_SCREEN_LIBRARY")
    if given:
        if not os.path.isfile(given):
            raise SystemExit("IMGSEEK_BUNDLE_SCREEN_LIBRARY=%s is not a file" % given)
        return given
    return checkout_build("src", "screen", SCREEN_FILE_NAME)


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        library = library_to_bundle()
        target = os.path.join(self.build_lib, "imgseek", FILE_NAME)
        if library:
            shutil.copyfile(library, target)
            os.chmod(target, 0o755)
        elif os.path.exists(target):
            os.remove(target)  # from an earlier build into the same --build-base
        screen = screen_library_to_bundle()
        screen_target = os.path.join(self.build_lib, "imgseek", SCREEN_FILE_NAME)
        if screen:
            shutil.copyfile(screen, screen_target)
            os.chmod(screen_target, 0o755)
        elif os.path.exists(screen_target):
            os.remove(screen_target)


SCRATCH = scratch_folder()


setup(
    name="imgseek",
    version=version(),
    description="Exact template search and Canny edge maps",
    packages=["imgseek"],
    python_requires=">=3.8",
    cmdclass={"build_py": BuildWithLibrary},
    options={"build": {"build_base": os.path.join(SCRATCH, "build")}, "egg_info": {"egg_base": SCRATCH}},
)
