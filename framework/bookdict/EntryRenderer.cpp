/*
 * Renders an entry body in one forward walk over big-endian two-byte codes. While output is shown,
 * codes from 0x2121 add text and codes from 0xA121 add an image placeholder; all others go to
 * control, which opens and closes runs and answers how many parameter bytes to skip. Text gathers
 * in sjis and is decoded once at the end, while n counts its characters, so run, image and link
 * ranges are positions in the final text. A start code stores n in an optional, and the matching
 * end code turns it into a style run or link.
 */
#include "framework/bookdict/EntryRenderer.h"

#include "framework/bookdict/BitmapColor.h"
#include "framework/bookdict/BookLayout.h"
#include "framework/bookdict/BookText.h"
#include "framework/bookdict/JapaneseCode.h"
#include "platform/MacJapanese.h"
#include "platform/Unicode.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace bookdict {

namespace {

struct Walker {
    SDICHANDLE engine;
    const uint8_t* body;
    std::size_t length;
    SDICADDRESS addr;
    void* sender;
    const RenderColors& colors;
    const RenderMetrics& metrics;

    Walker(SDICHANDLE e, const uint8_t* b, std::size_t len, SDICADDRESS a, void* s, const RenderColors& c,
           const RenderMetrics& m)
        : engine(e), body(b), length(len), addr(a), sender(s), colors(c), metrics(m) {}

    RenderedEntry out;
    // sjis and n must move together: whatever is appended here has to raise n by the characters it
    // decodes to, or every later range is shifted.
    std::string sjis;
    uint32_t n = 0;
    // With show false, run sends character codes to control as well, where they match no case and
    // vanish. The end code of the picture or sound that cleared it sets it again.
    bool wide = true, show = true;
    std::optional<uint32_t> head, ref, menu, picture, sound, url, sub, super, emphasis, decoration;
    uint32_t refLinkStart = 0, menuCount = 0, picturePos = 0, soundPos = 0, urlTextEnd = 0;
    bool collectingUrl = false;
    std::string urlBytes;
    unsigned decorationKind = 0;
    uint32_t paragraphStart = 0, indent = 0;

    // Parameters cut off by the end of the body read as zero.
    uint8_t byteAt(std::size_t i) const { return i < length ? body[i] : 0; }

    void style(int32_t type, uint32_t start, uint32_t end) {
        FontData f;
        f.setFont(type, start, end);
        out.styleRuns.push_back(f);
    }
    // Covers the one placeholder character at n, so it has to be called before n is raised.
    void imageRun(int32_t type) {
        FontData f;
        f.setFont(type, n, n + 1);
        out.imageRuns.push_back(f);
    }
    // The address follows the two-byte code at p: four BCD bytes for the block, then two for the
    // offset.
    SDICADDRESS paramAddress(std::size_t p) const {
        uint8_t b[6];
        for (int i = 0; i < 6; ++i) b[i] = byteAt(p + 2 + std::size_t(i));
        return {GFnBCD2DWORD(b, 4), GFnBCD2DWORD(b + 4, 2)};
    }

    // Returns no bytes when the engine has no bitmap for the code; specialCharacter still adds its
    // placeholder and image record, so the character count holds.
    std::vector<uint8_t> glyphImage(unsigned code) {
        uint8_t* bitmap = nullptr;
        if (SDicGetCustomCharacterBitmap(engine, wide, uint16_t(code), 16, &bitmap) != 0 || !bitmap) return {};
        // The glyph takes the colour of the run it stands in: an open heading wins, then a
        // reference or menu item, else plain text.
        const RGBA& c = head ? colors.head : (!ref && !menu) ? colors.text : colors.ref;
        auto part = [](double v) { return uint8_t(int(v * 255.0)); };
        auto fileLength = [](const uint8_t* file) {
            // The file's own length stands little-endian in bytes 2 to 5, so 3E 00 00 00 means 62
            // bytes.
            return std::size_t(file[2] | file[3] << 8 | file[4] << 16 | uint32_t(file[5]) << 24);
        };
        std::size_t inLength = fileLength(bitmap);
        std::vector<uint8_t> buffer(8192);
        std::vector<uint8_t> image;
        if (BitmapMonoToColor(bitmap, inLength, buffer.data(), buffer.size(), part(c[0]), part(c[1]), part(c[2]))) {
            // The coloured image can be longer than the glyph, so its length is read anew from its
            // header and capped at the buffer's 8192 bytes.
            std::size_t len = std::min(fileLength(buffer.data()), buffer.size());
            image.assign(buffer.begin(), buffer.begin() + std::ptrdiff_t(len));
        } else {
            // Not a plain 1-bit glyph: shown as the book gave it.
            image.assign(bitmap, bitmap + inLength);
        }
        std::free(bitmap);
        return image;
    }

    // The placeholder is one character in either width: the two bytes 81 94 are a single
    // full-width "＃". Run and image both take n before it is raised, so they point at that
    // character.
    void specialCharacter(unsigned code) {
        sjis += wide ? "\x81\x94" : "#";
        imageRun(FontData::GaijiPlace);
        GaijiData g;
        g.setImageData(glyphImage(code), int32_t(n), false);
        g.setSizeFit({wide ? metrics.wideWidth : metrics.narrowWidth, metrics.lineHeight});
        out.images.push_back(std::move(g));
        ++n;
    }

    void character(unsigned code) {
        std::string one;
        int shown = appendBookCharacter(code, wide, one);
        // After the line break inside a URL run, narrow characters form the address and stay out
        // of the text, so n does not move. Wide characters still go to the text.
        if (!wide && collectingUrl && one.size() == 1) {
            if (urlBytes.size() < 2047) urlBytes += one;  // a longer URL is cut at the buffer
            return;
        }
        sjis += one;
        n += uint32_t(shown);
    }

    void pictureBegins(std::size_t p) {
        if (SDicGetDicID(engine) == 0x64) {
            sjis += '\n';
            ++n;
        }
        char* label = nullptr;
        uint32_t labelLength = 0, dataLength = 0;
        uint8_t* data = nullptr;
        // When there is no picture data, show goes false so that the caption is hidden up to the
        // picture's end code, and picture stays unset so that no link is made.
        if (SDicGetPictureData(engine, body + p, &label, &labelLength, &data, &dataLength) != 0 || !data) {
            show = false;
        } else {
            // These two bytes are the single character "図", which holds the place the image is
            // drawn over.
            sjis += "\x90\x7D";
            imageRun(FontData::PicturePlace);
            GaijiData g;
            g.setImageData(std::vector<uint8_t>(data, data + dataLength), int32_t(n), true);
            g.setSizeFit(metrics.zuban);
            out.images.push_back(std::move(g));
            // Taken before n is raised, so the link covers the placeholder as well as the caption
            // after it.
            picture = n;
            picturePos = uint32_t(p);
            ++n;
        }
        // The label is released with free but the picture data with SDicFreeArray; the two calls
        // must not be swapped. The image record holds its own copy of the data by now.
        std::free(label);
        if (data) SDicFreeArray(data);
    }

    // Picture and sound links carry the entry's own address, with the byte offset of the opening
    // code in the body as index.
    void link(int32_t type, uint32_t start, uint32_t index) {
        LinkData l;
        l.setWithIndex(engine, type, addr.dwBlock, addr.dwOffset, index, sender, start, n);
        out.links.push_back(l);
    }

    // Handles a control code; answers its parameter bytes.
    std::size_t control(unsigned code, std::size_t p) {
        // The answer excludes the two bytes of the code itself. An unknown code answers 0, so the
        // walk goes on with the very next pair.
        switch (code) {
        case 0x1F04: wide = false; return 0;
        case 0x1F05: wide = true; return 0;
        case 0x1F06: case 0x1F0E:
            // The heading or reference run is closed here and reopened where the sub- or
            // superscript ends, so style runs do not overlap. A heading from 0 to 8 with a
            // subscript from 3 to 5 gives Head 0-3, SubHead 3-5 and Head 5-8.
            if (head) style(FontData::Head, *head, n);
            else if (ref) style(FontData::Link, *ref, n);
            (code == 0x1F06 ? sub : super) = n;
            return 0;
        case 0x1F07: case 0x1F0F: {
            auto& run = code == 0x1F07 ? sub : super;
            int32_t base = code == 0x1F07 ? FontData::SubHead : FontData::SuperHead;
            if (!run) return 0;
            // Relies on the order of FontData::Type: the heading form, then the plain form, then
            // the reference form, as in SubHead 7, Sub 8, SubRef 9.
            int32_t type = base + 1;
            if (head) { head = n; type = base; }
            else if (ref) { ref = n; type = base + 2; }
            style(type, *run, n);
            run.reset();
            return 0;
        }
        case 0x1F09:
            // A new indent code ends the paragraph before it, which is stored with the old indent;
            // indent 0 makes no paragraph run.
            if (indent != 0) {
                FontData f;
                f.setParagraph(indent, paragraphStart, n);
                out.styleRuns.push_back(f);
            }
            paragraphStart = n;
            {
                uint8_t b[2] = {byteAt(p + 2), byteAt(p + 3)};
                indent = GFnBCD2DWORD(b, 2);
            }
            return 2;
        case 0x1F0A:
            if (!show) return 0;
            // Inside a URL run the break is not shown: it parts the visible text from the address
            // that follows.
            if (url) {
                style(FontData::Link, *url, n);
                collectingUrl = true;
                urlBytes.clear();
                urlTextEnd = n;
            } else {
                sjis += '\n';
                ++n;
            }
            return 0;
        case 0x1F12: emphasis = n; return 0;
        case 0x1F13:
            if (emphasis) style(FontData::Emphasis, *emphasis, n);
            emphasis.reset();
            return 0;
        case 0x1F3B: url = n; collectingUrl = false; return 0;
        case 0x1F5B:
            if (url) {
                // Without the line break that ends the visible text, all of it is the visible text.
                uint32_t end = collectingUrl ? urlTextEnd : n;
                LinkData l;
                l.setURL(engine, LinkData::URL, urlBytes.c_str(), sender, *url, end);
                out.links.push_back(l);
            }
            url.reset();
            collectingUrl = false;
            urlBytes.clear();
            return 0;
        case 0x1F41: head = n; return 2;
        case 0x1F61:
            if (head) style(FontData::Head, *head, n);
            head.reset();
            return 0;
        case 0x1F42: {
            sjis += "\x81\xA8";
            // The arrow just added is the first character of the reference, so both starts are
            // taken before n is raised. refLinkStart is kept apart because ref moves when a sub-
            // or superscript closes, while the link must span the whole reference.
            ref = n;
            refLinkStart = n;
            ++n;
            unsigned next = unsigned(byteAt(p + 2)) << 8 | byteAt(p + 3);
            // The next two bytes are skipped only if they hold one of these two codes; otherwise
            // they are the reference's own text.
            return (next == 0x222A || next == 0x224D) ? 2 : 0;
        }
        case 0x1F62:
            if (ref) {
                style(FontData::Link, *ref, n);
                SDICADDRESS a = paramAddress(p);
                LinkData l;
                l.set(engine, LinkData::Honbun, a.dwBlock, a.dwOffset, sender, refLinkStart, n);
                out.links.push_back(l);
            }
            ref.reset();
            return 6;
        // A second start code inside an open item keeps the first start.
        case 0x1F43: if (!menu) menu = n; return 0;
        case 0x1F63:
            if (menu) {
                // Raised before use, so the first menu link of an entry has number 1.
                ++menuCount;
                style(FontData::Link, *menu, n);
                SDICADDRESS a = paramAddress(p);
                LinkData l;
                l.setWithNumber(engine, LinkData::Menu, a.dwBlock, a.dwOffset, int32_t(menuCount), sender, *menu, n);
                out.links.push_back(l);
            }
            menu.reset();
            return 6;
        case 0x1F44: case 0x1F4D:
            pictureBegins(p);
            return code == 0x1F44 ? 10 : 18;
        case 0x1F64: case 0x1F6D:
            // Without a loaded picture there is neither style nor link, but text is shown again
            // from here in either case.
            if (show && picture) {
                style(FontData::Link, *picture, n);
                link(LinkData::Zuban, *picture, picturePos);
            }
            picture.reset();
            show = true;
            return code == 0x1F64 ? 6 : 0;
        case 0x1F4A: {
            // The low four bits of the first parameter byte choose both the address kind to check
            // and the parameter length. A selector other than 0, 1 or 2 skips two bytes and checks
            // nothing.
            unsigned selector = byteAt(p + 2) & 0x0F;
            std::size_t skip = 2;
            int kind = 0;
            if (selector == 2) { kind = 4; skip = 16; }
            else if (selector == 1) { kind = 3; skip = 16; }
            else if (selector == 0) { kind = 3; skip = 14; }
            // A nonzero answer hides the sound's caption until 0x1F6A.
            if (kind && SDicIsValidAddress(engine, &addr, uint16_t(kind)) != 0) show = false;
            sound = n;
            soundPos = uint32_t(p);
            return skip;
        }
        case 0x1F6A:
            if (show) {
                if (sound) {
                    style(FontData::Link, *sound, n);
                    link(LinkData::Sound, *sound, soundPos);
                }
            } else {
                show = true;
            }
            sound.reset();
            return 0;
        case 0x1FE0: decoration = n; decorationKind = byteAt(p + 3) & 0x0F; return 2;
        case 0x1FE1:
            if (decoration && decorationKind >= 1 && decorationKind <= 4) {
                // Kinds 2 and 3 share Decoration2.
                style(decorationKind == 1 ? FontData::Decoration1
                      : decorationKind == 4 ? FontData::Decoration4 : FontData::Decoration2,
                      *decoration, n);
                decoration.reset();
            }
            return 0;
        // The codes from here on add nothing to the entry, yet their lengths matter: with a wrong
        // count the walk would read parameter bytes as characters.
        case 0x1F1A: case 0x1F4C: case 0x1FE2: case 0x1FE4: case 0x1FE6: return 2;
        case 0x1F36: return 12;
        case 0x1F37: case 0x1F48: case 0x1F49: return 10;
        case 0x1F4B: return 6;
        case 0x1F4E: {
            unsigned selector = byteAt(p + 2) & 0x0F;
            return (selector == 1 || selector == 2) ? 40 : selector == 0 ? 38 : 2;
        }
        case 0x1F4F: return (byteAt(p + 2) == 0x6F && byteAt(p + 3) == 0x1F) ? 48 : 34;
        default: return 0;
        }
    }

    void run() {
        // Needs a full pair, so an odd last byte is ignored.
        for (std::size_t p = 0; p + 1 < length;) {
            unsigned code = unsigned(body[p]) << 8 | body[p + 1];
            std::size_t params = 0;
            // The higher range is tested first, since its codes would also pass the test for
            // 0x2121.
            if (show && code >= 0xA121) specialCharacter(code);
            else if (show && code >= 0x2121) character(code);
            else params = control(code, p);
            p += 2 + params;
        }
        // No indent code follows the last paragraph, so it is closed here.
        if (indent != 0) {
            FontData f;
            f.setParagraph(indent, paragraphStart, n);
            out.styleRuns.push_back(f);
        }
        out.text = platform::utf32ToUtf16(platform::macjapanese::decode(sjis).text);
    }
};

}  // namespace

RenderedEntry renderEntryBody(SDICHANDLE engine, const uint8_t* body, std::size_t length, SDICADDRESS addr,
                              void* sender, const RenderColors& colors, const RenderMetrics& metrics) {
    if (!body || !length) return {};
    // The media readers look for the end of a caption well past its code: a picture or sound
    // code near the end of a damaged body must not send them past the caller's buffer.
    std::vector<uint8_t> padded(body, body + length);
    padded.resize(length + layout::media::kMaxLabelBytes + 64, 0);
    // The walk gets the unpadded length, so the added zeros never count as body. padded has to
    // live until run returns, because the walker only points into it.
    Walker w(engine, padded.data(), length, addr, sender, colors, metrics);
    w.run();
    return std::move(w.out);
}

}  // namespace bookdict
