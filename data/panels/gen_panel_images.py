#!/usr/bin/env python3
"""Writes the panel images of panel-images.pix as uncompressed RGBA TIFF files.

usage: gen_panel_images.py panel-images.pix OUTPUT_FOLDER
"""
import struct
import sys
from pathlib import Path

PALETTE = {
    ".": (0, 0, 0, 0),
    "b": (0x1F, 0x5F, 0xBF, 0xFF),
    "r": (0xC0, 0x39, 0x2B, 0xFF),
    "k": (0x33, 0x33, 0x33, 0xFF),
    "g": (0x2E, 0x8B, 0x57, 0xFF),
    "w": (0xFF, 0xFF, 0xFF, 0xFF),
}


def read_images(text):
    images = {}
    name = None
    for number, line in enumerate(text.splitlines(), 1):
        line = line.rstrip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("image "):
            name = line.split()[1]
            images[name] = []
            continue
        if name is None:
            raise SystemExit(f"line {number}: pixels before an image name")
        unknown = set(line) - set(PALETTE)
        if unknown:
            raise SystemExit(f"line {number}: unknown colours {sorted(unknown)}")
        if images[name] and len(line) != len(images[name][0]):
            raise SystemExit(f"line {number}: row of {len(line)} pixels in an image {len(images[name][0])} wide")
        images[name].append(line)
    return images


def tiff(rows):
    """A little-endian baseline TIFF: one strip of 8-bit RGBA, unassociated alpha."""
    width, height = len(rows[0]), len(rows)
    pixels = b"".join(bytes(PALETTE[c]) for row in rows for c in row)
    entries = [
        (256, 4, 1, width),            # ImageWidth
        (257, 4, 1, height),           # ImageLength
        (258, 3, 4, None),             # BitsPerSample 8,8,8,8 (at an offset)
        (259, 3, 1, 1),                # no compression
        (262, 3, 1, 2),                # RGB
        (273, 4, 1, None),             # StripOffsets
        (277, 3, 1, 4),                # SamplesPerPixel
        (278, 4, 1, height),           # RowsPerStrip
        (279, 4, 1, len(pixels)),      # StripByteCounts
        (284, 3, 1, 1),                # chunky
        (338, 3, 1, 2),                # ExtraSamples: unassociated alpha
    ]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = ifd_offset + ifd_size
    pixels_offset = bits_offset + 8
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_offset
        elif tag == 273:
            value = pixels_offset
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<4H", 8, 8, 8, 8)
    out += pixels
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    images = read_images(Path(sys.argv[1]).read_text(encoding="utf-8"))
    folder = Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    for name, rows in images.items():
        (folder / f"{name}.tif").write_bytes(tiff(rows))


if __name__ == "__main__":
    main()
