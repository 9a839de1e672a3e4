#!/usr/bin/python3
"""Writes a TrueType font that has bitmaps of one pixel size and no outlines, as the
bitmap-only faces of X11 and terminal font packages are: EBLC/EBDT tables, no glyf.

usage: make_bitmap_font.py OUT_FILE
"""
import io
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

GLYPHS = [".notdef", "space", "A", "a"]
CHARACTERS = {0x20: "space", 0x41: "A", 0x61: "a"}
ROWS = ["00011000", "00100100", "01000010", "01111110", "01000010", "01000010", "01000010", "00000000"]


def bitmap_tables_xml():
    rows = "".join('<row value="%s"/>' % r for r in ROWS)
    glyphs = "".join(
        f'<ebdt_bitmap_format_1 name="{name}"><SmallGlyphMetrics><height value="8"/><width value="8"/>'
        f'<BearingX value="0"/><BearingY value="8"/><Advance value="8"/></SmallGlyphMetrics>'
        f'<rowimagedata bitDepth="1" width="8" height="8">{rows}</rowimagedata></ebdt_bitmap_format_1>'
        for name in GLYPHS)
    line = "".join(f'<{k} value="{v}"/>' for k, v in [
        ("ascender", 8), ("descender", -2), ("widthMax", 8), ("caretSlopeNumerator", 0),
        ("caretSlopeDenominator", 0), ("caretOffset", 0), ("minOriginSB", 0), ("minAdvanceSB", 0),
        ("maxBeforeBL", 8), ("minAfterBL", -2), ("pad1", 0), ("pad2", 0)])
    locations = "".join(f'<glyphLoc name="{name}"/>' for name in GLYPHS)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<ttFont sfntVersion="\\x00\\x01\\x00\\x00">
<EBDT><header version="2.0"/><strikedata index="0">{glyphs}</strikedata></EBDT>
<EBLC><header version="2.0"/><strike index="0"><bitmapSizeTable>
<sbitLineMetrics direction="hori">{line}</sbitLineMetrics>
<sbitLineMetrics direction="vert">{line}</sbitLineMetrics>
<colorRef value="0"/><startGlyphIndex value="0"/><endGlyphIndex value="{len(GLYPHS) - 1}"/>
<ppemX value="10"/><ppemY value="10"/><bitDepth value="1"/><flags value="1"/>
</bitmapSizeTable>
<eblc_index_sub_table_1 imageFormat="1" firstGlyphIndex="0" lastGlyphIndex="{len(GLYPHS) - 1}">{locations}</eblc_index_sub_table_1>
</strike></EBLC>
</ttFont>"""


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    builder = FontBuilder(1024, isTTF=True)
    builder.setupGlyphOrder(GLYPHS)
    builder.setupCharacterMap(CHARACTERS)
    # The glyph table is needed to build the others and dropped at the end.
    builder.setupGlyf({name: TTGlyphPen(None).glyph() for name in GLYPHS})
    builder.setupHorizontalMetrics({name: (820, 0) for name in GLYPHS})
    builder.setupHorizontalHeader(ascent=820, descent=-204)
    builder.setupNameTable({"familyName": "Vork Bitmap Sample", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    font = builder.font
    font.importXML(io.StringIO(bitmap_tables_xml()))
    del font["glyf"]
    del font["loca"]
    font.save(sys.argv[1])


if __name__ == "__main__":
    main()
