/*
 * Builds the HTML of a reading page in one growing string and converts pages to bytes. start sets
 * the header, and every row method then appends its markup and advances the shared row counter,
 * which also numbers the ids. Post-edit records tie a stretch of the source to a stretch of the
 * translation; they are sorted by position before use, because the rows are written from left to
 * right. Markup comes partly from string table templates, which format fills with arguments.
 */
#include "apps/ruvarodevuzi/core/ReadingPage.h"

#include "platform/MacJapanese.h"
#include "translate/client/QKTStyle.h"

#include <QDebug>
#include <QUrl>

#include <algorithm>
#include <numeric>
#include <vector>

using platform::PlistArray;
using platform::PlistValue;

namespace {

// An absent value counts as 0.
qint64 number(const PlistValue& record, const char* key) { return record.integerAt(key).value_or(0); }

// The part of a row's text a record names; empty when the record points outside it.
QString slice(const QString& text, qint64 position, qint64 length) {
    // A length running past the end is shortened: position 3 and length 9 in a text of 5
    // characters give the last 2.
    if (position < 0 || length <= 0 || position >= text.size()) return {};
    return text.mid(position, std::min<qint64>(length, text.size() - position));
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Markup to put into a row's text at a position of the unmarked text. Of two insertions at one
// position the later one comes first, as when each is inserted into the growing text.
struct Insertion {
    qint64 position;
    // Rises with each insertion made; at equal positions the higher one is written first.
    int order;
    QString html;
};

// Positions count characters of the plain text, so the pieces between insertions are escaped one
// by one; escaping the whole text first would shift them.
QString marked(const QString& text, std::vector<Insertion> insertions) {
    std::stable_sort(insertions.begin(), insertions.end(), [](const Insertion& a, const Insertion& b) {
        return a.position != b.position ? a.position < b.position : a.order > b.order;
    });
    QString out;
    qint64 at = 0;
    for (const Insertion& insertion : insertions) {
        // A position outside the text is moved to its nearer end, so its markup is still written.
        const qint64 position = std::clamp<qint64>(insertion.position, 0, text.size());
        if (position > at) {
            out += escaped(text.mid(at, position - at));
            at = position;
        }
        out += insertion.html;
    }
    return out + escaped(text.mid(at));
}

// Works on a copy without the entries that are not dictionaries. The sort is stable: records with
// equal positions keep their order.
std::vector<PlistValue> sortedRecords(const PlistArray& postInfo, const char* key) {
    std::vector<PlistValue> records;
    for (const PlistValue& record : postInfo)
        if (record.isDict()) records.push_back(record);
    std::stable_sort(records.begin(), records.end(), [key](const PlistValue& a, const PlistValue& b) {
        return number(a, key) < number(b, key);
    });
    return records;
}

constexpr int kTechnicalKind = 2;  // dictionary ids 100 to 997

}  // namespace

ZEReadingPage::ZEReadingPage(Localize localize) : localize_(std::move(localize)) {}

void ZEReadingPage::start(const QString& header, Kind kind) {
    text_ = header;
    tdCnt_ = 0;
    // Medical rows do not use the ruby class, so it is reset for ruby pages only.
    if (kind == Ruby) rSts_ = true;
}

QString ZEReadingPage::templateText(const char* key) const {
    return localize_ ? localize_(QString::fromLatin1(key)) : QString();
}

QString ZEReadingPage::fmt(const char* key, const QVariantList& arguments) const {
    return format(templateText(key), arguments);
}

// The test on the old count holds back the fifth row: there old is 4 and the answer false. After
// the tenth it is 9 and the new count 10, so the answer is true.
bool ZEReadingPage::endRow() {
    const int old = tdCnt_++;
    return old >= 5 && tdCnt_ % 5 == 0;
}

bool ZEReadingPage::makeReadingSrc(const QString& text) {
    // The text is filled in last, so that a "%1" inside it is not taken for a place. The id is
    // padded to six digits: the first row is TD000000.
    text_ += QStringLiteral("<TR>\n<TD id=TD%1>%2</TD>\n</TR>").arg(tdCnt_, 6, 10, QLatin1Char('0')).arg(escaped(text));
    return endRow();
}

bool ZEReadingPage::makeReading(const QString& source, const QString& translation, const PlistArray& postInfo) {
    text_ += QStringLiteral("<TR>\n<TD id=TD%1>").arg(tdCnt_, 6, 10, QLatin1Char('0'));
    // q is the end of the source written so far. For a word at 2 with length 3, characters 0 and 1
    // go out plain, 2 to 4 as ruby, and q becomes 5.
    qint64 q = 0;
    int k = 0;
    for (const PlistValue& record : sortedRecords(postInfo, "sPtr")) {
        const qint64 p = number(record, "sPtr");
        const qint64 length = std::max<qint64>(0, number(record, "sLen"));
        if (p > q) {
            text_ += escaped(source.mid(q, p - q));
            q = p;
        }
        if (p != q) {
            // The word overlaps the one before it.
            qWarning("makeReading ELSE!!");
            continue;
        }
        text_ += QStringLiteral("<RUBY id=RU%1 class=%2>")
                     .arg(k, 3, 10, QLatin1Char('0'))
                     .arg(rSts_ ? QLatin1String("r1") : QLatin1String("r2"));
        // Neighbouring words alternate between the two classes. The state outlives the row, so the
        // next row carries on with the other class.
        rSts_ = !rSts_;
        ++k;
        text_ += QStringLiteral("<RB>%1</RB>").arg(escaped(slice(source, p, length)));
        text_ += QStringLiteral("<RT>%1</RT></RUBY>")
                     .arg(escaped(slice(translation, number(record, "rPtr"), number(record, "rLen"))));
        q = p + length;
    }
    // The source after the last word; without records this is the whole sentence.
    if (q < source.size()) text_ += escaped(source.mid(q));
    text_ += QStringLiteral("</TD>\n</TR>");
    return endRow();
}

// Works in three passes over the records: the first finds the technical terms and marks them in
// the source, the second marks the same terms in the translation, and the last writes a block for
// each term. The record's index in source order ties the passes together.
void ZEReadingPage::makeReadingMedical(const QString& source, const QString& translation, const PlistArray& postInfo,
                                       MedicalBooks* books) {
    struct Term {
        bool technical = false;
        QStringList alternatives;
        int pair = 0;
    };
    const std::vector<PlistValue> w = sortedRecords(postInfo, "sPtr");
    const int n = int(w.size());
    std::vector<Term> terms(std::size_t(n), Term{});
    std::vector<Insertion> sourceMarks, translationMarks;
    int order = 0;

    // Runs from the last word to the first so that the orders fit marked: where two terms touch,
    // the left term's closing mark is queued later than the right term's opening mark and is
    // therefore written before it.
    for (int j = n - 1; j >= 0; --j) {
        Term& term = terms[std::size_t(j)];
        bool counted = false;
        if (const PlistArray* alternatives = w[std::size_t(j)].arrayAt("AltInf")) {
            for (const PlistValue& alternative : *alternatives) {
                // Only alternatives from technical dictionaries count; one of them is enough to
                // make the word a term.
                if (translate::QKTStyle::ejDictType(int(number(alternative, "mID"))) != kTechnicalKind) continue;
                counted = true;
                const QString word = QString::fromStdString(alternative.stringAt("Wd").value_or(""));
                // Alternatives differing only in case are listed once, in the spelling met first.
                const bool known = std::any_of(term.alternatives.begin(), term.alternatives.end(), [&](const QString& had) {
                    return had.compare(word, Qt::CaseInsensitive) == 0;
                });
                if (!known) term.alternatives << word;
            }
        }
        if (!counted) continue;
        term.technical = true;
        // Counted from 1 over all records, technical or not, so the numbers on a page can have
        // gaps.
        term.pair = j + 1;
        const qint64 p = number(w[std::size_t(j)], "sPtr"), length = number(w[std::size_t(j)], "sLen");
        // The closing mark is queued before the opening one; for a length of 0 both share a
        // position, and the opening mark still comes out first.
        sourceMarks.push_back({p + length, order++, templateText("HTML_SP_4_F")});
        sourceMarks.push_back({p, order++, fmt("HTML_SP_4_H", {tdCnt_, term.pair})});
    }

    // Sorts indexes and not the records, so that terms and pair numbers stay reachable by source
    // order when the translation has another word order.
    std::vector<int> byTranslation(std::size_t(n), 0);
    std::iota(byTranslation.begin(), byTranslation.end(), 0);
    std::stable_sort(byTranslation.begin(), byTranslation.end(), [&w](int a, int b) {
        return number(w[std::size_t(a)], "rPtr") < number(w[std::size_t(b)], "rPtr");
    });
    for (auto it = byTranslation.rbegin(); it != byTranslation.rend(); ++it) {
        const Term& term = terms[std::size_t(*it)];
        if (!term.technical) continue;
        const qint64 p = number(w[std::size_t(*it)], "rPtr"), length = number(w[std::size_t(*it)], "rLen");
        translationMarks.push_back({p + length, order++, templateText("HTML_SP_4_F")});
        translationMarks.push_back({p, order++, fmt("HTML_SP_4_H", {tdCnt_, term.pair})});
    }

    text_ += fmt("HTML_SP_1", {tdCnt_});
    text_ += fmt("HTML_SP_2_H", {tdCnt_});
    text_ += marked(source, std::move(sourceMarks));
    text_ += templateText("HTML_SP_2_F");
    text_ += fmt("HTML_SP_3_H", {tdCnt_});
    text_ += marked(translation, std::move(translationMarks));
    text_ += templateText("HTML_SP_3_F");

    // Indexed by Book, like kBookTitleKeys; the order of all three must change together.
    static constexpr const char* kLinkPrefixes[3] = {"pmk6", "tav2", "tav1"};
    for (int j = n - 1; j >= 0; --j) {
        const Term& term = terms[std::size_t(j)];
        if (!term.technical) continue;
        const PlistValue& record = w[std::size_t(j)];
        const QString word = slice(source, number(record, "sPtr"), number(record, "sLen"));
        QString links;
        for (int book = Pelmark6; book <= Tavmed19; ++book) {
            // Without books the term's block is still written, with no links.
            if (!books) break;
            const Book which = Book(book);
            // This book is not asked at all when it is not installed. The other two are looked up
            // regardless, and a hit in one that is not installed is listed without a link.
            if (which == Pelmark6 && !books->exists(Pelmark6)) continue;
            const QString title = templateText(kBookTitleKeys[book]);
            if (!books->lookup(word, title)) continue;
            // All places are filled in one call: the encoded word may hold "%20", which a chained
            // arg would take for a place. The third record's "heart rate" gets the address
            // "qked.pmk6.3=heart%20rate".
            if (which == Pelmark6 || books->exists(which))
                links += QStringLiteral("%1 <a href=\"qked.%2.%3=%4\">【%5】→</a>\n<!-- CONTENTS:%3 --><br>")
                             .arg(escaped(word), QLatin1String(kLinkPrefixes[book]), QString::number(j + 1),
                                  QString::fromLatin1(QUrl::toPercentEncoding(word)), escaped(title));
            else
                links += QStringLiteral("%1 【%2】<br>\n").arg(escaped(word), escaped(title));
        }
        // Word and alternatives are escaped here, while links is finished markup and goes in as it
        // is.
        text_ += fmt("HTML_SP_5",
                     {tdCnt_, term.pair, escaped(word), escaped(term.alternatives.join(QStringLiteral(", "))), links});
    }
    // Advanced only now, since every template of the row needs the same number.
    ++tdCnt_;
}

QByteArray ZEReadingPage::pageBytes(const QString& html) {
    QByteArray out;
    out.reserve(html.size() * 2);
    // Going by code points makes one reference of a surrogate pair: U+1F600 becomes "&#128512;".
    for (const char32_t c : html.toUcs4()) {
        // ASCII is copied directly, so markup never depends on the encoder.
        if (c < 0x80) {
            out += char(c);
        } else if (const auto bytes = platform::macjapanese::encodeChar(c)) {
            out += QByteArray::fromStdString(*bytes);
        } else {
            out += "&#" + QByteArray::number(uint(c)) + ';';
        }
    }
    return out;
}

QString ZEReadingPage::rubyHeader(QString header, const QString& fontName, double pointSize) {
    const QString size = QString::asprintf("%f", pointSize);
    // In the order of kRubyHeaderPlaceholders. The size has six decimals, 12 giving "12.000000".
    const QString values[3] = {fontName, size, size};
    for (int i = 0; i < 3; ++i) {
        const QString placeholder = QString::fromLatin1(kRubyHeaderPlaceholders[i]);
        const qsizetype at = header.indexOf(placeholder);
        // Only the first occurrence is replaced; a header without the placeholder is left alone.
        if (at >= 0) header.replace(at, placeholder.size(), values[i]);
    }
    return header;
}

int ZEReadingPage::posSort(const PlistValue& a, const PlistValue& b) {
    // Compares instead of subtracting, since a 64-bit difference might not fit the int result.
    const qint64 x = number(a, "sPtr"), y = number(b, "sPtr");
    return x < y ? -1 : x > y ? 1 : 0;
}

QString ZEReadingPage::format(const QString& format, const QVariantList& arguments) {
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A percent sign at the very end has no kind and is copied.
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar kind = format[i + 1];
        if (kind == u'%') {
            out += u'%';
        } else if (kind == u'd' || kind == u'@') {
            if (next < arguments.size()) {
                const QVariant& value = arguments[next];
                out += kind == u'd' ? QString::number(value.toLongLong()) : value.toString();
            } else {
                qWarning().noquote() << "reading page template" << format.left(40) << "wants more arguments";
            }
            // Counts missing arguments too, so the next placeholder does not take a value meant
            // for another.
            ++next;
        } else {
            out += c;
            // Leaves out the extra step below, so the character after the percent sign is read in
            // its own turn: "50%;" stays unchanged.
            continue;
        }
        ++i;
    }
    if (next < arguments.size())
        qWarning().noquote() << "reading page template" << format.left(40) << "leaves arguments out";
    return out;
}

// Scans in step with format. Skipping both characters of "%%" keeps "%%d" from counting as a
// number; "%d: %@%%" gives "d@".
QString ZEReadingPage::placeholders(const QString& format) {
    QString kinds;
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != u'%') continue;
        const QChar kind = format[i + 1];
        if (kind == u'd' || kind == u'@') kinds += kind;
        if (kind == u'%' || kind == u'd' || kind == u'@') ++i;
    }
    return kinds;
}
