"""The imgseek Python package.

    python3 -m venv --system-site-packages V && V/bin/pip install --no-build-isolation ./bindings/python

The version is the library's, read from include/imgseek.h. The library itself is bundled into
the package when one is given: the file named by IMGSEEK_BUNDLE_LIBRARY, else the first of the
checkout's builds that has one (build/release, build/demo, build). Without one, the package finds an installed
library (cmake --install, the loader's path) at run time.

A wheel that bundles a library is tagged py3-none-<platform> (ctypes: any Python 3, no ABI), for
the platform that IMGSEEK_WHEEL_PLATFORM names (linux_x86_64, linux_aarch64, win32, win_amd64),
else this machine's; for a Windows platform the bundled files are imgseek.dll and
imgseek_screen.dll. A wheel without a library is py3-none-any. scripts/package.sh builds them all.

Every run builds in a fresh temporary folder, removed when it ends (unless --build-base or
--egg-base says otherwise), so that a build leaves nothing in the checkout (no build/, no
imgseek.egg-info/) and a wheel never carries a library left by an earlier build.
"""

import atexit
import os
import re
import shutil
import sys
import sysconfig
import tempfile

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # no wheel package: pip installs through setup.py alone
    bdist_wheel = None

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def wheel_platform():
    """The platform tag of the wheel's library: IMGSEEK_WHEEL_PLATFORM, else this machine's."""
    given = os.environ.get("IMGSEEK_WHEEL_PLATFORM")
    return given if given else sysconfig.get_platform().replace("-", "_").replace(".", "_")


def for_windows():
    return wheel_platform().startswith("win")


FILE_NAME = "imgseek.dll" if for_windows() else "libimgseek.so.1"
SCREEN_FILE_NAME = "imgseek_screen.dll" if for_windows() else "libimgseek_screen.so.1"


def version():
    """From the checkout's header; an unpacked sdist has no header but its PKG-INFO."""
    header_path = os.path.join(ROOT, "include", "imgseek.h")
    if not os.path.isfile(header_path):
        with open(os.path.join(HERE, "PKG-INFO")) as info:
            return re.search(r"^Version: (\S+)$", info.read(), re.M).group(1)
    with open(header_path) as header:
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
    if os.environ.get("IMGSEEK_WHEEL_PLATFORM"):
        return None  # another platform's wheel never takes this machine's build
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
    if os.environ.get("IMGSEEK_WHEEL_PLATFORM"):
        return None
    return checkout_build("src", "screen", SCREEN_FILE_NAME)


def licence_folder():
    """The licence texts of what the package bundles: IMGSEEK_BUNDLE_LICENSES (a folder), else the
    licenses/ folder of an unpacked sdist."""
    given = os.environ.get("IMGSEEK_BUNDLE_LICENSES")
    if given:
        if not os.path.isdir(given):
            raise SystemExit("IMGSEEK_BUNDLE_LICENSES=%s is not a folder" % given)
        return given
    unpacked = os.path.join(HERE, "licenses")
    return unpacked if os.path.isdir(unpacked) else None


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        licences = licence_folder()
        if licences:
            target_folder = os.path.join(self.build_lib, "imgseek", "licenses")
            os.makedirs(target_folder, exist_ok=True)
            for name in sorted(os.listdir(licences)):
                shutil.copyfile(os.path.join(licences, name), os.path.join(target_folder, name))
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


if bdist_wheel is not None:

    class WheelForPlatform(bdist_wheel):
        """py3-none-<platform> when a library is bundled: the package holds no extension module,
        so any Python 3 of that platform loads it; without one the wheel is pure (py3-none-any)."""

        def get_tag(self):
            if library_to_bundle() is None:
                return "py3", "none", "any"
            return "py3", "none", wheel_platform()


class DistributionWithLibrary(Distribution):
    """A bundled library makes the package a platform's one: installed to platlib, and the wheel
    not pure, as for an extension module."""

    def has_ext_modules(self):
        return library_to_bundle() is not None


COMMANDS = {"build_py": BuildWithLibrary}
if bdist_wheel is not None:
    COMMANDS["bdist_wheel"] = WheelForPlatform

SCRATCH = scratch_folder()


setup(
    name="imgseek",
    version=version(),
    description="Exact template search and Canny edge maps",
    packages=["imgseek"],
    python_requires=">=3.8",
    distclass=DistributionWithLibrary,
    cmdclass=COMMANDS,
    options={"build": {"build_base": os.path.join(SCRATCH, "build")}, "egg_info": {"egg_base": SCRATCH}},
)
