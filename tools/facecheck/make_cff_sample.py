#!/usr/bin/python3
"""Writes a small OpenType font with CFF outlines (as fonts-urw-base35's faces have), so
that the browser build can show that its FreeType opens such faces.

usage: make_cff_sample.py OUT_FILE
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen

GLYPHS = [".notdef", "A", "g"]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder(GLYPHS)
    builder.setupCharacterMap({ord("A"): "A", ord("g"): "g"})
    outlines = {}
    for name in GLYPHS:
        pen = T2CharStringPen(600, None)
        pen.moveTo((50, 0))
        pen.lineTo((550, 0))
        pen.lineTo((300, 700))
        pen.closePath()
        outlines[name] = pen.getCharString()
    builder.setupCFF("VorkCffSample", {"FullName": "Vork CFF Sample"}, outlines, {})
    builder.setupHorizontalMetrics({name: (600, 50) for name in GLYPHS})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Vork CFF Sample", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    builder.save(sys.argv[1])


if __name__ == "__main__":
    main()
