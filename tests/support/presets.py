# SPDX-License-Identifier: MIT
"""The sources' presets for a stand-in project that a test configures with
them, made with the generator of the build the test runs in, which CMake
gives the test. The presets name Ninja, which a packager's build need not
have: debhelper's uses CMake's default generator, Unix Makefiles."""

import json
import os

from sources import SOURCE


def write_presets(folder, generator, make_program):
    """Writes the sources' CMakePresets.json into the folder, with the
    generator and the program it builds with in place of the presets' own."""
    with open(os.path.join(SOURCE, "CMakePresets.json")) as file:
        presets = json.load(file)
    for preset in presets["configurePresets"]:
        if "generator" in preset:
            preset["generator"] = generator
            preset.setdefault("cacheVariables", {})["CMAKE_MAKE_PROGRAM"] = make_program
    with open(os.path.join(folder, "CMakePresets.json"), "w") as file:
        json.dump(presets, file, indent=2)
