/*
 * Prepares dictionary entry pages and results for display and reads the links found in them.
 * cleanPluginPage passes a page file's text through cleanSoundLinks and writes it back, trying
 * Shift-JIS first and UTF-8 second. linkAddress and linkDataID take a link's URL apart, and
 * readTarselResult joins a result file and its sidecar into text with style runs. The functions
 * keep no state between calls; what they change is the page file on disk.
 */
#include "framework/panels/LookupEntryPage.h"

#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoPath.h"
#include "platform/MacJapanese.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstring>

namespace lookuppage {

QString hostCacheFolder(std::int32_t applet) {
    switch (applet) {
    case ZELKO_APPLET_TE: return zelkoPathTECacheFolderURL();
    case ZELKO_APPLET_TMA: return zelkoPathAtokCacheFolderURL();
    case ZELKO_APPLET_ZM: return zelkoPathZMCacheFolderURL();
    case ZELKO_APPLET_SB: return zelkoPathSBCacheFolderURL();
    default: return zelkoPathCacheFolderURL();
    }
}

QString pluginCachesFolder(std::int32_t applet, unsigned long dicID) {
    // The id is padded with zeros to eight digits: 0x1A2B gives "00001A2B". toUpper applies to the
    // id alone, so the folder's own letter case is kept.
    return hostCacheFolder(applet) + QLatin1Char('/') + QStringLiteral("%1").arg(dicID, 8, 16, QLatin1Char('0')).toUpper();
}

namespace {

// Removes every piece from `open` up to and including the next `close`; without a close the
// rest stays.
void removeRanges(QString& html, const QString& open, const QString& close) {
    // The search resumes at the same index, because the removal has moved the following text
    // there.
    for (qsizetype at = html.indexOf(open); at >= 0; at = html.indexOf(open, at)) {
        const qsizetype end = html.indexOf(close, at + open.size());
        if (end < 0) return;
        html.remove(at, end + close.size() - at);
    }
}

}  // namespace

QString cleanSoundLinks(QString html, Cleaning cleaning) {
    const QString anchorEnd = QStringLiteral("</a>");
    // This prefix does not match the "lLink" anchors, whose class attribute comes before href, so
    // their text survives this step.
    removeRanges(html, QStringLiteral("<a href=\"qked.sond"), anchorEnd);
    if (cleaning == Cleaning::FollowedLink) return html;
    html.remove(QStringLiteral("<img src=\"sound.png\" border=\"0\" class=\"img_hinshi\">"));
    // A linked word keeps its text: the opening tag goes, then the anchor's end.
    const QString linked = QStringLiteral("<a class=\"lLink\" href=\"qked.sond");
    for (qsizetype at = html.indexOf(linked); at >= 0; at = html.indexOf(linked, at)) {
        const qsizetype tagEnd = html.indexOf(QLatin1Char('>'), at + linked.size());
        if (tagEnd < 0) break;
        html.remove(at, tagEnd + 1 - at);
        // The opening tag is gone, so the search starts at the word itself and finds the end tag
        // that belonged to it. Only that end tag is removed, and other links on the page keep
        // theirs.
        const qsizetype end = html.indexOf(anchorEnd, at);
        if (end < 0) break;
        html.remove(end, anchorEnd.size());
    }
    return html;
}

PageEncoding cleanPluginPage(const QString& path, Cleaning cleaning) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return PageEncoding::Unreadable;
    const QByteArray bytes = file.readAll();
    file.close();
    namespace mj = platform::macjapanese;
    PageEncoding encoding = PageEncoding::ShiftJIS;
    QString text;
    // Stop leaves the decoding incomplete at the first bad sequence, and that is what sends a page
    // on to UTF-8. The order decides for pages valid in both: plain ASCII text counts as
    // Shift-JIS.
    const mj::Decoded sjis = mj::decode(std::string_view(bytes.constData(), std::size_t(bytes.size())), mj::OnError::Stop);
    if (sjis.complete) {
        text = QString::fromStdU32String(sjis.text);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        if (utf8.hasError()) return PageEncoding::Unreadable;
        encoding = PageEncoding::UTF8;
    }
    text = cleanSoundLinks(text, cleaning);
    const QByteArray out = encoding == PageEncoding::UTF8
                               ? text.toUtf8()
                               : QByteArray::fromStdString(mj::fromUtf16(text.toStdU16String(), mj::OnError::Replace).bytes);
    // QSaveFile replaces the page only on commit, so a failed write leaves the old file intact.
    // The failure is logged, and the caller still gets the encoding, which holds for the old page
    // too.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit())
        qWarning().noquote() << "Page write error " + path;
    return encoding;
}

namespace {
std::optional<std::uint32_t> hexNumber(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // toUInt itself tolerates a leading plus sign and surrounding blanks, so a field such as
    // "+1A2" would otherwise pass as a number.
    if (!ok || text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('-')) || text.contains(QLatin1Char(' ')))
        return std::nullopt;
    return value;
}
}  // namespace

std::optional<BookAddress> linkAddress(const QString& url) {
    static const QString marker = QStringLiteral("qked.addr=");
    const qsizetype at = url.indexOf(marker);
    if (at < 0) return std::nullopt;
    const QString rest = url.mid(at + marker.size());
    // 8 + 1 + 4 characters make 13, and text after them is ignored. "0000001F:0010" gives block 31
    // and offset 16; the character between the two fields is not checked.
    if (rest.size() < 13) return std::nullopt;
    const auto block = hexNumber(rest.left(8));
    const auto offset = hexNumber(rest.mid(9, 4));
    if (!block || !offset) return std::nullopt;
    return BookAddress{*block, *offset};
}

std::optional<QString> linkDataID(const QString& url) {
    static const QString marker = QStringLiteral("qked.dataid=");
    const qsizetype at = url.indexOf(marker);
    if (at < 0) return std::nullopt;
    // With nothing after the marker the key is an empty string, which differs from the nullopt of
    // a URL without the marker.
    return url.mid(at + marker.size());
}

StyledText readTarselResult(const QString& path) {
    StyledText out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray bytes = file.readAll();
    // The text, with the UTF-16 position of every byte offset a run may start at.
    namespace mj = platform::macjapanese;
    // Has one entry more than there are bytes, so that a run may start at the very end. Bytes 41
    // 82 A0 42 (hexadecimal) give positions 0, 1, 1, 2 and, for the end, 3.
    std::vector<int> position(std::size_t(bytes.size()) + 1, 0);
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        position[std::size_t(i)] = int(text.size());
        std::optional<char32_t> c;
        qsizetype width = 1;
        // A lead byte that is the last byte of the file has no partner and is decoded on its own.
        if (mj::isLeadByte(lead) && i + 1 < bytes.size()) {
            c = mj::decodePair(lead, static_cast<unsigned char>(bytes[i + 1]));
            width = 2;
            // A run that starts on the second byte of a pair is placed at the pair's character.
            position[std::size_t(i + 1)] = int(text.size());
        } else {
            c = mj::decodeByte(lead);
        }
        // Bytes that cannot be decoded still add one replacement character, so the text and the
        // recorded positions stay in step.
        if (lead == '\r') text += QLatin1Char('\n');
        else text += c ? QString::fromUcs4(&*c, 1) : QString(QChar(0xFFFD));
        i += width;
    }
    position[std::size_t(bytes.size())] = int(text.size());
    out.text = text;

    QFile sidecar(QString::fromStdString(ejdict::styleSidecarPath(path.toStdString())));
    if (!sidecar.open(QIODevice::ReadOnly)) return out;
    const QByteArray styles = sidecar.readAll();
    if (styles.size() < 2) return out;
    std::uint16_t count = 0;
    std::memcpy(&count, styles.constData(), 2);
    // The count is held against the bytes really present: a sidecar that announces five elements
    // but holds three whole ones yields three.
    for (std::size_t i = 0; i < count && 2 + (i + 1) * sizeof(ejdict::ScrpSTElement) <= std::size_t(styles.size()); ++i) {
        ejdict::ScrpSTElement element;
        // Copied instead of read in place, because the elements begin at offset 2, where the
        // struct need not be aligned.
        std::memcpy(&element, styles.constData() + 2 + i * sizeof element, sizeof element);
        // A start outside the text would index past position, so that run is skipped and the later
        // ones are still read.
        if (element.scrpStartChar < 0 || element.scrpStartChar > bytes.size()) continue;
        out.runs.push_back({position[std::size_t(element.scrpStartChar)], element.scrpFace, element.scrpSize,
                            element.scrpColor});
    }
    return out;
}

}  // namespace lookuppage
