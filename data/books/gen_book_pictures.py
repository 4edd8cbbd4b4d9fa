#!/usr/bin/env python3
"""Turns the readable pictures of a sample book (".pix": "picture NAME" then rows of "#" for ink
and "." for clear) into PNG files NAME.png in the output folder.

usage: gen_book_pictures.py SOURCE.pix OUTPUT-FOLDER [--glyphs]
With --glyphs it prints instead each picture as the 32-byte hexadecimal glyph line of a 16-dot
full-width font, for the book's own source.
"""
import os
import struct
import sys
import zlib


def parse(path):
    pictures, name, rows = [], None, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#") and not set(line) <= {"#", "."}:
                continue
            if line.startswith("picture "):
                if name is not None:
                    pictures.append((name, rows))
                name, rows = line.split(None, 1)[1], []
                continue
            if name is None or not set(line) <= {"#", "."}:
                sys.exit(f"{path}:{number}: expected 'picture NAME' or a row of '#' and '.'")
            if rows and len(line) != len(rows[0]):
                sys.exit(f"{path}:{number}: rows of {name} differ in width")
            rows.append(line)
    if name is not None:
        pictures.append((name, rows))
    for name, rows in pictures:
        if not rows:
            sys.exit(f"{path}: picture {name} has no rows")
    return pictures


def png(rows):
    width, height = len(rows[0]), len(rows)
    raw = b"".join(b"\0" + b"".join(b"\0\0\0\xff" if c == "#" else b"\0\0\0\0" for c in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def glyph(rows):
    if len(rows) != 16 or len(rows[0]) != 16:
        sys.exit("a full-width glyph is 16 by 16")
    return "".join(f"{int(row.replace('#', '1').replace('.', '0'), 2):04X}" for row in rows)


def main():
    if len(sys.argv) not in (3, 4) or (len(sys.argv) == 4 and sys.argv[3] != "--glyphs"):
        sys.exit(__doc__)
    pictures = parse(sys.argv[1])
    if len(sys.argv) == 4:
        for name, rows in pictures:
            print(f"# {name}\nglyph {glyph(rows)}")
        return
    os.makedirs(sys.argv[2], exist_ok=True)
    for name, rows in pictures:
        with open(os.path.join(sys.argv[2], name + ".png"), "wb") as out:
            out.write(png(rows))


if __name__ == "__main__":
    main()
