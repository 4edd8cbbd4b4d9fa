#!/usr/bin/env python3
"""Writes the import tests' fixtures into the folder named on the command line: PDF files
(plain, encrypted with an empty user password, locked with a user password; RC4 40-bit, the
standard security handler, revision 2), a Word 97 document, a Word 2007 document and a ZIP
package that is none, an RTF file and one Japanese text in Shift-JIS, EUC-JP, UTF-8 and UTF-16."""
import hashlib
import io
import os
import struct
import sys
import zipfile

PAD = bytes.fromhex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A")
FILE_ID = bytes.fromhex("0123456789abcdef0123456789abcdef")


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for b in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def padded(password):
    return (password + PAD)[:32]


def security(user, owner, permissions=-4):
    owner_key = hashlib.md5(padded(owner)).digest()[:5]
    o = rc4(owner_key, padded(user))
    key = hashlib.md5(padded(user) + o + struct.pack("<i", permissions) + FILE_ID).digest()[:5]
    u = rc4(key, PAD)
    return key, o, u, permissions


def object_key(key, number):
    return hashlib.md5(key + struct.pack("<I", number)[:3] + b"\0\0").digest()[: min(len(key) + 5, 16)]


def pdf(pages, encryption=None):
    """`pages`: each a list of text lines, drawn from the top down."""
    objects = {}
    kids = []
    number = 4
    for lines in pages:
        content = b"BT /F1 12 Tf 72 720 Td 14 TL\n"
        for line in lines:
            escaped = line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
            content += b"(" + escaped.encode("latin-1") + b") Tj T*\n"
        content += b"ET"
        page, stream = number, number + 1
        number += 2
        kids.append(page)
        objects[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                         b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % stream)
        objects[stream] = ("stream", content)
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), len(kids))
    objects[3] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    trailer_extra = b""
    if encryption:
        key, o, u, p = encryption
        objects[number] = (b"<< /Filter /Standard /V 1 /R 2 /O <%s> /U <%s> /P %d >>"
                           % (o.hex().encode(), u.hex().encode(), p))
        trailer_extra = b" /Encrypt %d 0 R" % number
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(out)
        body = objects[n]
        if isinstance(body, tuple):
            data = body[1]
            if encryption:
                data = rc4(object_key(encryption[0], n), data)
            body = b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    count = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for n in range(1, count):
        out += b"%010d 00000 n \n" % offsets[n]
    out += (b"trailer\n<< /Size %d /Root 1 0 R /ID [<%s> <%s>]%s >>\nstartxref\n%d\n%%%%EOF\n"
            % (count, FILE_ID.hex().encode(), FILE_ID.hex().encode(), trailer_extra, xref))
    return bytes(out)


def word97(text):
    """A Word 97 document holding `text` (Latin-1) in one piece, in an OLE2 compound file."""
    body = text.replace("\n", "\r").encode("latin-1")
    fc_text = 0x800
    word = bytearray(fc_text) + body
    word += bytes(-len(word) % 512)
    # The file information block: identification, flags (table stream 1), text range, counts.
    fib = bytearray(0x400)
    struct.pack_into("<HHHHH", fib, 0, 0xA5EC, 0x00C1, 0x0000, 0x0409, 0)
    struct.pack_into("<H", fib, 0x0A, 0x0200)        # fWhichTblStm: 1Table
    struct.pack_into("<H", fib, 0x12, 0x0000)
    struct.pack_into("<II", fib, 0x18, fc_text, fc_text + len(body))
    struct.pack_into("<H", fib, 0x20, 14)            # csw
    struct.pack_into("<H", fib, 0x3E, 22)            # clw
    struct.pack_into("<I", fib, 0x40, len(word))     # cbMac
    struct.pack_into("<I", fib, 0x4C, len(body))     # ccpText
    struct.pack_into("<H", fib, 0x98, 93)            # cbRgFcLcb
    # The piece table (fcClx, lcbClx) in the table stream.
    cps = struct.pack("<II", 0, len(body))
    pcd = struct.pack("<HIH", 0, (fc_text * 2) | 0x40000000, 0)
    clx = b"\x02" + struct.pack("<I", len(cps) + len(pcd)) + cps + pcd
    # A style sheet without styles: its header only.
    stsh = struct.pack("<H", 18) + struct.pack("<HHHHHH", 0, 10, 0, 0, 0, 0) + bytes(6)
    table = bytearray(clx + stsh)
    struct.pack_into("<II", fib, 0x1A2, 0, len(clx))
    struct.pack_into("<II", fib, 0xA2, len(clx), len(stsh))
    word[0:0x400] = fib
    table += bytes(-len(table) % 512)
    return compound({"WordDocument": bytes(word), "1Table": bytes(table)})


def compound(streams):
    """An OLE2 compound file with 512-byte sectors; every stream is at least 4096 bytes, so no
    mini stream is needed."""
    sector = 512
    names = list(streams)
    data = {}
    for name in names:
        s = streams[name]
        s += bytes(max(0, 4096 - len(s)))
        s += bytes(-len(s) % sector)
        data[name] = s
    fat = []
    starts = {}
    sectors = []
    for name in names:
        starts[name] = len(fat)
        n = len(data[name]) // sector
        for i in range(n):
            fat.append(len(fat) + 1 if i < n - 1 else 0xFFFFFFFE)
        sectors.append(data[name])
    directory_start = len(fat)
    fat.append(0xFFFFFFFE)
    fat_start = len(fat)
    fat.append(0xFFFFFFFD)
    fat += [0xFFFFFFFF] * (sector // 4 - len(fat) % (sector // 4) if len(fat) % (sector // 4) else 0)
    assert len(fat) <= sector // 4

    def entry(name, kind, start, size, child=0xFFFFFFFF, left=0xFFFFFFFF, right=0xFFFFFFFF):
        encoded = name.encode("utf-16-le") + b"\0\0"
        e = bytearray(128)
        e[0:len(encoded)] = encoded
        struct.pack_into("<HBB", e, 64, len(encoded), kind, 1)
        struct.pack_into("<III", e, 68, left, right, child)
        struct.pack_into("<II", e, 116, start, size)
        return bytes(e)

    entries = entry("Root Entry", 5, 0xFFFFFFFE, 0, child=1)
    # Two streams: the first the tree's root, the second its right sibling.
    entries += entry(names[0], 2, starts[names[0]], len(data[names[0]]), right=2)
    entries += entry(names[1], 2, starts[names[1]], len(data[names[1]]))
    entries += bytes(sector - len(entries))
    header = bytearray(512)
    header[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<I", header, 44, 1)                  # FAT sectors
    struct.pack_into("<I", header, 48, directory_start)
    struct.pack_into("<I", header, 56, 4096)               # mini stream cut-off
    struct.pack_into("<IIII", header, 60, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    difat = [fat_start] + [0xFFFFFFFF] * 108
    struct.pack_into("<109I", header, 76, *difat)
    fat_bytes = struct.pack("<%dI" % len(fat), *fat) + b"\xff" * (sector - 4 * len(fat))
    return bytes(header) + b"".join(sectors) + entries + fat_bytes


def word2007(paragraphs, document=True, bare=False):
    """A Word 2007 package holding the paragraphs (as a word processor writes them, each with
    its revision attribute, or `bare`, as many other writers do, without any); without
    `document` the package lacks the document part."""
    w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    opening = "<w:p>" if bare else '<w:p w:rsidR="00A1">'
    body = "".join('%s<w:r><w:t>%s</w:t></w:r></w:p>' % (opening, p) for p in paragraphs)
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                   'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
                   'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName='
                   '"/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.'
                   'document.main+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                   'officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
        if document:
            z.writestr("word/document.xml",
                       '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="%s"><w:body>%s'
                       '</w:body></w:document>' % (w, body))
    return buffer.getvalue()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    pages = [["The cat", "sat on the mat.", "Next came a dog."], ["A second page", "ends here."]]
    write("plain.pdf", pdf(pages))
    write("encrypted.pdf", pdf(pages, security(b"", b"owner")))
    write("locked.pdf", pdf(pages, security(b"secret", b"owner")))
    write("notes.docx", word2007(["The wound was dressed.", "The patient went home on the fifth day."]))
    write("archive.docx", word2007([], document=False))
    write("bare.docx", word2007(["The drain was removed.", "She walked without help."], bare=True))
    write("notes.doc", word97("The patient was stable. Fever resolved on the third day. Discharged home.\n"))
    write("notes.rtf", b"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}}{\\info{\\title Notes}}\\f0 "
                       b"The wound healed well.\\par Sutures were removed on day ten.\\par}")
    japanese = "患者は安定していた。熱は三日目に下がった。"
    write("sjis.txt", japanese.encode("shift_jis"))
    write("eucjp.txt", japanese.encode("euc_jp"))
    write("utf8.txt", japanese.encode("utf-8"))
    write("utf16.txt", japanese.encode("utf-16"))


if __name__ == "__main__":
    main()
