// The rows of one translation document, top to bottom: each row holds its source, result and
// confirmation text (text documents that the row's text views show), the per-word records of
// its last translation, a few flags, and the header and separator line that belong to it.
// The text views are placed by the document (setView) and found again through the row.
//
//   SentenceArray rows(style, factory);
//   rows.addSentence("The patient complained of fever.");
//   rows.headerAtIndex(0)->lineNumber();   // 1: headers are renumbered on every access
//
// Indices are row positions from 0; accessors take indices within count(). Main thread only.
#pragma once

#include "apps/ruvarodevuzi/core/RowObjects.h"

#include "platform/PropertyList.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

// Returned by the look-ups when no row matches.
inline constexpr unsigned kZENotFound = 0xFFFFFFFFu;

// The three panes of a row.
enum class ZEPane { Source = 0, Result = 1, Confirmation = 2 };

class SentenceArray : public QObject {
    Q_OBJECT
public:
    // The font and colour a new row's source text gets (the preferences' sentence font and
    // normal colour) and the height of a new header.
    struct Style {
        std::function<QFont()> font;
        std::function<QColor()> color;
        std::function<double()> minimumLineHeight;
    };
    explicit SentenceArray(Style style = {}, ZERowViewFactory factory = {}, QObject* parent = nullptr);
    ~SentenceArray() override;

    void addSentence(const QString& text);
    void insertSentence(const QString& text, unsigned index);
    // Removes the row and everything it owns: its views, header, line and texts.
    void removeAtIndex(unsigned index);
    unsigned count() const { return unsigned(rows_.size()); }

    // The header, after setting its number to index + 1.
    ZERowHeader* headerAtIndex(unsigned index);
    QTextDocument* storageAtIndex(unsigned index, ZEPane pane) const;
    QTextDocument* srcStorageAtIndex(unsigned index) const { return storageAtIndex(index, ZEPane::Source); }
    QTextDocument* dstStorageAtIndex(unsigned index) const { return storageAtIndex(index, ZEPane::Result); }
    QTextDocument* conStorageAtIndex(unsigned index) const { return storageAtIndex(index, ZEPane::Confirmation); }
    // The view placed for a pane (the newest one when the document replaced it), or null.
    QObject* viewAtIndex(unsigned index, ZEPane pane) const;
    QObject* srcViewAtIndex(unsigned index) const { return viewAtIndex(index, ZEPane::Source); }
    QObject* dstViewAtIndex(unsigned index) const { return viewAtIndex(index, ZEPane::Result); }
    QObject* conViewAtIndex(unsigned index) const { return viewAtIndex(index, ZEPane::Confirmation); }
    void setView(unsigned index, ZEPane pane, QObject* view);
    QObject* horizontalLineAtIndex(unsigned index) const;

    // The per-word records of the last translation; callers change them in place.
    platform::PlistArray& postInfoAtIndex(unsigned index) { return rows_[index]->postInfo; }
    const platform::PlistArray& postInfoAtIndex(unsigned index) const { return rows_[index]->postInfo; }

    bool statusAtIndex(unsigned index) const { return rows_[index]->status; }
    bool directionAtIndex(unsigned index) const { return rows_[index]->direction; }
    bool judgeAtIndex(unsigned index) const { return rows_[index]->judge; }
    bool lockAtIndex(unsigned index) const { return rows_[index]->lock; }
    bool caseTransAtIndex(unsigned index) const { return rows_[index]->caseTrans.value_or(false); }
    // None when absent or 0, else the number stored.
    std::optional<platform::PlistValue> tmaTransAtIndex(unsigned index) const;
    bool jjCheckerAtIndex(unsigned index) const { return rows_[index]->checker.value_or(false); }
    // The translation is the user's: typed or changed by hand, or an alternative the user chose.
    // A run asks before it replaces it.
    bool handAtIndex(unsigned index) const { return rows_[index]->hand; }
    // Whether the optional flags were ever set.
    bool hasCaseTrans(unsigned index) const { return rows_[index]->caseTrans.has_value(); }
    bool hasTmaTrans(unsigned index) const { return rows_[index]->tma.has_value(); }
    bool hasJJChecker(unsigned index) const { return rows_[index]->checker.has_value(); }

    void setStatusAtIndex(unsigned index, bool status) { rows_[index]->status = status; }
    void setDirectionAtIndex(unsigned index, bool direction) { rows_[index]->direction = direction; }
    void setJudgeAtIndex(unsigned index, bool judge) { rows_[index]->judge = judge; }
    void setLockAtIndex(unsigned index, bool lock) { rows_[index]->lock = lock; }
    void setCaseTransAtIndex(unsigned index, bool caseTrans) { rows_[index]->caseTrans = caseTrans; }
    void setJJCheckerAtIndex(unsigned index, bool jjCaution) { rows_[index]->checker = jjCaution; }
    void setHandAtIndex(unsigned index, bool hand) { rows_[index]->hand = hand; }
    // Keeps the value as given (a caller may pass what it read from a file).
    void setTMATransAtIndex(unsigned index, platform::PlistValue tmaNumber) { rows_[index]->tma = std::move(tmaNumber); }

    // The first row, from the top, whose source, result or confirmation view is `view`.
    unsigned indexOfView(const QObject* view) const;
    unsigned indexOfHeader(const QObject* header) const;
    // The first row whose header frame (y0, height) has y0 + 20 <= y <= y0 + 20 + height + 1.
    unsigned indexOfPoint(const QPointF& point) const;

private:
    struct Row {
        ZERowHeader* header = nullptr;
        QPointer<QObject> headerObject;
        QPointer<QObject> line;
        QTextDocument* storages[3] = {};
        QPointer<QObject> views[3];
        platform::PlistArray postInfo;
        bool status = false;
        bool direction = true;
        bool judge = false;
        bool lock = false;
        bool hand = false;
        std::optional<bool> caseTrans;
        std::optional<platform::PlistValue> tma;
        std::optional<bool> checker;
    };
    std::unique_ptr<Row> makeRow(const QString& text);

    Style style_;
    ZERowViewFactory factory_;
    std::vector<std::unique_ptr<Row>> rows_;
};
