/*
 * Turns the query into a list of Shift-JIS words, runs an AND or OR search over the example
 * archive and keeps each hit as two lines of text. A new query triggers the search at once, and
 * the copy functions then read from the stored examples. The engine keeps the hits of the last
 * search, and they are fetched by number right after it.
 */
#include "framework/panels/A_Controller.h"

#include "framework/bookdict/QKEDEngineX.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoPath.h"
#include "platform/MacJapanese.h"
#include "platform/MacJapaneseFolding.h"

#include <QDebug>
#include <QRegularExpression>

#include <cstring>
#include <vector>

namespace {

QString localized(const char* key) { return hesperonLocalizedString(QString::fromUtf8(key)); }

// A word as the dictionary search is given it.
QByteArray toSjis(const QString& text) {
    return QByteArray::fromStdString(platform::macjapanese::engineBytes(text.toStdU16String()));
}

QString fromSjis(const char* text) {
    return QString::fromStdU16String(platform::macjapanese::toUtf16(std::string_view(text, std::strlen(text))));
}

}  // namespace

void A_Controller::initialize(const PanelSetup&) {
    if (zelkoType() != ZELKO_TYPE_MEDICAL) return;
    const QByteArray path = zelkoPathArchivesURL().toUtf8();
    archiveOpen_ = !path.isEmpty() && myAssistOpenDictionary(path.constData());
    if (!archiveOpen_) qWarning("Can't open archives file.");
}

void A_Controller::setQuery(const QString& text) {
    query_ = text;
    emit queryChanged(text);
    searchExampleArchives();
}

void A_Controller::searchExampleArchives() {
    archArray_.clear();
    searchedWords_.clear();
    // Announced before the empty-query return, so views drop the old rows even when no search
    // follows.
    emit listReloaded();
    if (query_.isEmpty()) return;

    QString text = query_;
    const QString wideBlank = localized("ZenSP");
    // The check matters because replacing an empty string would put a blank between all the
    // characters.
    if (!wideBlank.isEmpty()) text.replace(wideBlank, QStringLiteral(" "));
    // Words one after another, each with its zero byte, as long as they fit.
    std::vector<char> keys(kKeyListBytes, 0);
    std::size_t used = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QByteArray sjis = toSjis(word);
        // The extra 1 is the word's zero byte. With 895 bytes used, a 4-byte word just fits in
        // 900, while a 5-byte word ends the list and the words after it are dropped too.
        if (used + std::size_t(sjis.size()) + 1 > kKeyListBytes) break;
        std::memcpy(keys.data() + used, sjis.constData(), std::size_t(sjis.size()));
        used += std::size_t(sjis.size()) + 1;
        searchedWords_ << sjis;
    }
    const int count = int(searchedWords_.size());
    const long hits = mode_ == And ? myAssistWideFukugouAndSearch(1, count, keys.data())
                                   : myAssistWideFukugouOrSearch(1, count, keys.data());
    hitCount_ = int(hits);

    std::vector<char> first(kSentenceBytes), second(kSentenceBytes);
    for (long n = 0; n < hits; ++n) {
        char* body = nullptr;
        // The low 16 bits are taken as the length of the body.
        const uint32_t length = myAssistGetBodydata(int(n), &body) & 0xFFFF;
        // Hits without a body are skipped, so the list can hold fewer rows than hitCount_ says.
        if (length == 0 || !body) continue;
        // Clearing the first bytes keeps a sentence of the previous hit from showing up again if
        // nothing is extracted.
        first[0] = second[0] = 0;
        myAssistExtractExampleSentence(body, length, first.data(), second.data(), uint32_t(kSentenceBytes));
        // fromSjis measures with strlen, so a zero in the last byte keeps it inside the buffer
        // when a sentence fills it.
        first.back() = second.back() = 0;
        archArray_ << fromSjis(first.data()) + QLatin1Char('\n') + fromSjis(second.data());
    }
    hitText_ = hits < 1 ? localized("NotArchive") : localized("%d Hit").replace(QStringLiteral("%d"), QString::number(hits));
    emit listReloaded();
}

QString A_Controller::copyText(const QString& example, int segment) {
    const QStringList lines = example.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString source = lines.value(0), translation = lines.value(1);
    switch (segment) {
    case BothLines: return source + QLatin1Char('\n') + translation;
    case SourceLine: return source;
    case TranslationLine: return translation;
    default: return {};
    }
}

QString A_Controller::copyTextFor(int segment, int row) const {
    // A row number kept from before the list was emptied or shortened gives an empty text.
    if (row < 0 || row >= archArray_.size()) return {};
    return copyText(archArray_.at(row), segment);
}
