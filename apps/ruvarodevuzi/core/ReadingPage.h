// The text of a reading page, built row by row: the ruby page (each translated source sentence
// with the translation of every word set above it) and the medical page (source and translation
// side by side, technical terms marked, and one block per term with its technical alternatives
// and links to the medical books that know it). The document starts a page with its header,
// appends the rows and the page end, and writes the text to the page file.
//
//   ZEReadingPage page(localize);
//   page.start(header, ZEReadingPage::Ruby);
//   if (page.makeReading(source, translation, postInfo)) write(page.text());  // rows 10, 15, ...
//   page.append(QStringLiteral("</TBODY></TABLE>\n</body>\n</html>"));
//
// Row texts, terms and alternatives are HTML-escaped on their way into the page and the search
// text of a book link is percent-encoded, so that no row can add markup or script to the page.
// Plain data, main thread.
#pragma once

#include "platform/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <functional>
#include <string_view>

class ZEReadingPage {
public:
    using Localize = std::function<QString(const QString& key)>;
    enum Kind { Ruby, Medical };

    // The three medical books of the medical page, in the order their links are made.
    enum Book { Pelmark6 = 0, Tavmed20 = 1, Tavmed19 = 2 };
    class MedicalBooks {
    public:
        virtual ~MedicalBooks() = default;
        // The book that comes with the suite is installed.
        virtual bool exists(Book book) const = 0;
        // The term is a headword of the book of that title.
        virtual bool lookup(const QString& term, const QString& title) = 0;
    };
    // The string keys of the books' titles, by Book.
    static constexpr const char* kBookTitleKeys[3] = {"Pelmark6Dictionary", "TAVMED20Dictionary", "TAVMED19Dictionary"};

    // A template of the string table and what its caller puts in: one letter per argument, 'd'
    // a number, '@' a text.
    struct Template {
        const char* key;
        const char* arguments;
    };
    static constexpr Template kTemplates[] = {
        {"HTML_SP_1", "d"},  {"HTML_SP_2_H", "d"}, {"HTML_SP_2_F", ""},   {"HTML_SP_3_H", "d"},
        {"HTML_SP_3_F", ""}, {"HTML_SP_4_H", "dd"}, {"HTML_SP_4_F", ""}, {"HTML_SP_5", "dd@@@"},
    };
    // The placeholders of the ruby page's header, each replaced once.
    static constexpr const char* kRubyHeaderPlaceholders[3] = {"%QKFONTNAME%", "%QKFONTSIZE%", "%QKLINEHEIGHT%"};

    explicit ZEReadingPage(Localize localize);

    // A new page: its text is the header; the row counter starts at 0 and the ruby class at
    // "r1".
    void start(const QString& header, Kind kind);
    void append(const QString& html) { text_ += html; }

    // Rows. The source-only and ruby rows answer whether the page is due to be written (after
    // the 10th, 15th, 20th ... row).
    bool makeReadingSrc(const QString& text);
    bool makeReading(const QString& source, const QString& translation, const platform::PlistArray& postInfo);
    void makeReadingMedical(const QString& source, const QString& translation, const platform::PlistArray& postInfo,
                            MedicalBooks* books);

    const QString& text() const { return text_; }
    int tdCnt() const { return tdCnt_; }
    bool rSts() const { return rSts_; }

    // The page in Shift-JIS; a character it cannot hold becomes a numeric character reference.
    static QByteArray pageBytes(const QString& html);

    // The ruby page's header: the font's name and (twice) its point size put in.
    static QString rubyHeader(QString header, const QString& fontName, double pointSize);
    // Post-edit records by "sPtr", ascending: -1, 0 or 1.
    static int posSort(const platform::PlistValue& a, const platform::PlistValue& b);
    // A template used as a format: "%d" and "%@" take the arguments in order, "%%" is a per
    // cent sign. Arguments missing or left over are a fault of the table, logged once each.
    static QString format(const QString& format, const QVariantList& arguments);
    // The kinds of the placeholders of a format, in order ("d", "@"), as kTemplates spells them.
    static QString placeholders(const QString& format);

private:
    QString templateText(const char* key) const;
    QString fmt(const char* key, const QVariantList& arguments) const;
    bool endRow();

    Localize localize_;
    QString text_;
    int tdCnt_ = 0;
    bool rSts_ = true;
};
