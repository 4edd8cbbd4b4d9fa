// The example-archives panel: searches the example-sentence archive for all or any of the
// words of a query, keeps the examples found (source sentence, a newline, its translation) and
// gives the text the copy control puts on the pasteboard. The archive is reached through the
// book engine's process-wide example functions; the medical edition opens it at set-up.
//
// The widgets (views/A_ControllerView) derive from it; this class draws nothing.
//
//   A_Controller panel;
//   panel.initialize(setup);        // medical edition: opens the archive of the path registry
//   panel.setQuery("fever high");   // searches at once
//   panel.copyTextFor(0, row);      // what the first copy segment copies for a row
//
// Main thread only; the search is synchronous.
#pragma once

#include "framework/panels/PanelParts.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>

class A_Controller : public QObject, public ZelkoPanel {
    Q_OBJECT
public:
    // The key list handed to the search, and the room for each extracted sentence.
    static constexpr std::size_t kKeyListBytes = 900;
    static constexpr std::size_t kSentenceBytes = 2048;
    enum Mode { And = 0, Or = 1 };
    enum CopySegment { BothLines = 0, SourceLine = 1, TranslationLine = 2 };

    A_Controller() = default;

    void initialize(const PanelSetup& setup) override;
    void setQuery(const QString& text) override;

    // The query field's text; the views keep it in step with the field.
    const QString& query() const { return query_; }
    void setQueryText(const QString& text) { query_ = text; }
    // The AND/OR control: read by the next search.
    void setMode(Mode mode) { mode_ = mode; }
    Mode mode() const { return mode_; }

    void searchExampleArchives();

    const QStringList& archArray() const { return archArray_; }
    // The hit label: "NotArchive" or "%d Hit" filled with the count.
    const QString& hitText() const { return hitText_; }
    int hitCount() const { return hitCount_; }
    // The words of the last search, Shift-JIS, as they went into the key list.
    const QList<QByteArray>& searchedWords() const { return searchedWords_; }

    // The text a copy segment takes from an example: the lines of the example (empty lines
    // skipped); both lines joined by a newline, the first, or the second (a missing second line
    // counts as empty).
    static QString copyText(const QString& example, int segment);
    QString copyTextFor(int segment, int row) const;

    // Whether the archive opened at set-up.
    bool archiveOpen() const { return archiveOpen_; }

signals:
    void queryChanged(const QString& text);
    // The list was emptied (before a search) or filled (after it).
    void listReloaded();

private:
    QString query_;
    Mode mode_ = And;
    QStringList archArray_;
    QString hitText_;
    int hitCount_ = 0;
    QList<QByteArray> searchedWords_;
    bool archiveOpen_ = false;
};
