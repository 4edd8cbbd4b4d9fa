#!/usr/bin/env python3
"""Builds the book body converter's resource folder from its readable sources.

    gen_epwing2html.py SOURCE_DIR OUTPUT_DIR

The style sheet is copied; the pages (MetaH/*, pages/*) are written in Shift-JIS, the pages of
pages/ at the top of the folder; the pictures of images.pix are drawn as GIF or PNG files.
"""
import os
import shutil
import struct
import sys
import zlib

INK, PAPER = (0, 0, 0), (255, 255, 255)


def read_pictures(path):
    pictures, current = [], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            if word == "picture":
                name, fmt = rest.split()
                current = {"name": name, "format": fmt, "rows": []}
                pictures.append(current)
            elif word == "pixels":
                row = rest.strip()
                if not (row.startswith('"') and row.endswith('"')):
                    sys.exit(f"{path}: pixel rows are quoted: {line}")
                current["rows"].append(row[1:-1])
            else:
                sys.exit(f"{path}: unknown line: {line}")
    for p in pictures:
        if len({len(r) for r in p["rows"]}) != 1:
            sys.exit(f"{path}: rows of {p['name']} differ in width")
    return pictures


def gif(rows):
    """A GIF89a of palette ink, paper, transparent; uncompressed LZW (a clear code every two
    pixels keeps the codes three bits wide)."""
    width, height = len(rows[0]), len(rows)
    index = {"#": 0, ".": 1, " ": 2}
    pixels = [index[c] for row in rows for c in row]
    codes = []
    for i in range(0, len(pixels), 2):
        codes.append(4)
        codes.extend(pixels[i:i + 2])
    codes.append(5)
    bits, nbits, data = 0, 0, bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += 3
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0xF1, 0, 0)  # global table of 4 colours
    out += bytes(INK) + bytes(PAPER) + bytes(PAPER) + bytes(PAPER)
    out += b"\x21\xF9\x04\x01\x00\x00\x02\x00"  # colour 2 is transparent
    out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    out += b"\x02"
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out += bytes([len(block)]) + block
    out += b"\x00\x3B"
    return bytes(out)


def png(rows):
    width, height = len(rows[0]), len(rows)
    colour = {"#": INK + (255,), ".": PAPER + (255,), " ": PAPER + (0,)}
    raw = b"".join(b"\x00" + b"".join(bytes(colour[c]) for c in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, output = sys.argv[1], sys.argv[2]
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(output)
    shutil.copy(os.path.join(source, "epwing2html.css"), output)
    for folder, target in (("MetaH", "MetaH"), ("pages", "")):
        for name in sorted(os.listdir(os.path.join(source, folder))):
            with open(os.path.join(source, folder, name), encoding="utf-8") as f:
                text = f.read()
            write(os.path.join(output, target, name), text.encode("cp932"))
    for p in read_pictures(os.path.join(source, "images.pix")):
        write(os.path.join(output, p["name"]), gif(p["rows"]) if p["format"] == "gif" else png(p["rows"]))


if __name__ == "__main__":
    main()
