#!/usr/bin/env python3
"""Writes the demo level and its templates under assets/.

The JSON files are the product; these scripts only save typing them. Run this
after changing a module and commit what it writes:  python3 tools/demo/build_demo.py

Modules: interface.py (the interface template), weapons.py (weapons, effects
and surfaces), characters.py (character and enemy templates with their
loadouts), level.py (the demo level and its crowd variant), flow.py (the main menu,
the second level, the build list and what the demo level adds for them). common.py
holds the shared helpers.
"""

import characters
import flow
import interface
import level
import weapons


def main():
    interface.interface()
    weapons.build()
    characters.build()
    level.level()
    flow.build()
    level.crowd()


if __name__ == "__main__":
    main()
