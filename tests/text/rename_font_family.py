#!/usr/bin/python3
"""Writes a copy of a TrueType font whose family is called FAMILY, as a face installed
under another family's name (a real Windows face, say) is seen by fontconfig.

usage: rename_font_family.py IN_FILE OUT_FILE FAMILY
"""
import sys

from fontTools.ttLib import TTFont


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, target, family = sys.argv[1:]
    font = TTFont(source)
    names = font["name"]
    style = names.getDebugName(2) or "Regular"
    # Family, full name, PostScript name and the typographic family, where the font has them.
    for record in list(names.names):
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID == 4:
            record.string = f"{family} {style}" if style != "Regular" else family
        elif record.nameID == 6:
            record.string = family.replace(" ", "") + ("-" + style.replace(" ", "") if style != "Regular" else "")
    font.save(target)


if __name__ == "__main__":
    main()
