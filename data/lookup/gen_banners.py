#!/usr/bin/env python3
"""Draws the look-up panel's banner images, one per display mode of the standard dictionary,
as uncompressed RGB TIFF files: a band that fades from the mode's colour to white, with a thin
line of the colour along its foot.

usage: gen_banners.py BANNERS.txt OUTPUT-FOLDER
BANNERS.txt holds lines "NAME R G B" (0 to 255); blank lines and lines starting with "#" are
skipped. Each NAME becomes OUTPUT-FOLDER/NAME.tif.
"""
import os
import struct
import sys

WIDTH, HEIGHT = 480, 20


def pixels(colour):
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            if y == HEIGHT - 1:
                row += bytes(colour)
                continue
            fade = min(1.0, x / (WIDTH * 0.6))
            row += bytes(int(c + (255 - c) * fade) for c in colour)
        rows.append(bytes(row))
    return b"".join(rows)


def tiff(colour):
    data = pixels(colour)
    header = 8
    ifd_count = 11
    ifd_size = 2 + ifd_count * 12 + 4
    bits_offset = header + ifd_size
    data_offset = bits_offset + 6
    # (tag, type, count, value or offset), in tag order
    entries = [
        (256, 4, 1, WIDTH),            # width
        (257, 4, 1, HEIGHT),           # height
        (258, 3, 3, bits_offset),      # bits per sample: 8, 8, 8
        (259, 3, 1, 1),                # no compression
        (262, 3, 1, 2),                # RGB
        (273, 4, 1, data_offset),      # strip offset
        (277, 3, 1, 3),                # samples per pixel
        (278, 4, 1, HEIGHT),           # rows per strip
        (279, 4, 1, len(data)),        # strip byte count
        (284, 3, 1, 1),                # chunky
        (296, 3, 1, 1),                # resolution unit: none
    ]
    out = bytearray(b"II*\x00" + struct.pack("<I", header))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<HHH", 8, 8, 8)
    out += data
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    with open(source, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) != 4 or not all(p.isdigit() and int(p) < 256 for p in parts[1:]):
                sys.exit(f"{source}:{number}: expected 'NAME R G B'")
            with open(os.path.join(folder, parts[0] + ".tif"), "wb") as out:
                out.write(tiff([int(p) for p in parts[1:]]))


if __name__ == "__main__":
    main()
