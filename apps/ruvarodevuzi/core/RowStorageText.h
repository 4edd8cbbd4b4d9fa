// What the document's file readers, translation runs and row editing share about a row's text
// documents and the engine's split answers.
#pragma once

#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include <QColor>
#include <QDebug>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace rowtext {

// Text as the files the editor writes hold it: Shift-JIS, a character without a Shift-JIS
// form replaced.
inline QByteArray shiftJisLossy(const QString& text) {
    const std::u16string utf16(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    const auto e = platform::macjapanese::fromUtf16(utf16, platform::macjapanese::OnError::Replace);
    return QByteArray(e.bytes.data(), qsizetype(e.bytes.size()));
}

// Replaces the whole text of a row's storage, in one font and (when valid) one colour.
inline void replaceText(QTextDocument* storage, const QString& text, const QFont& font, const QColor& color) {
    QTextCharFormat format;
    format.setFont(font);
    if (color.isValid()) format.setForeground(color);
    QTextCursor cursor(storage);
    cursor.select(QTextCursor::Document);
    cursor.insertText(text, format);
}

// Lays a colour over the whole text; an invalid colour changes nothing.
inline void setColor(QTextDocument* storage, const QColor& color) {
    if (!color.isValid()) return;
    QTextCharFormat format;
    format.setForeground(color);
    QTextCursor cursor(storage);
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
}

// The strings of a sentence list; other items are passed over.
inline QStringList sentenceStrings(const platform::PlistArray* sentences) {
    QStringList list;
    if (!sentences) return list;
    for (const platform::PlistValue& s : *sentences)
        if (s.isString()) list << QString::fromStdString(s.string());
    return list;
}

// The sentences of the split just made: the module's answer for English, the result file's
// "Sentence" otherwise. Nothing when the result file cannot be read, which is logged with
// `readError` (its "%1" takes the path). The caller holds the bridge's result-file lock.
inline std::optional<QStringList> splitSentences(ZEEngineBridge& engines, int direction, const char* readError) {
    if (direction == ZEEngineBridge::English)
        return engines.serverArray() ? sentenceStrings(&*engines.serverArray()) : QStringList();
    const std::optional<platform::PlistValue> answer = platform::tryReadPlistFile(engines.resultPath().toStdString());
    if (!answer) {
        qWarning().noquote() << QString::fromLatin1(readError).arg(engines.resultPath());
        return std::nullopt;
    }
    return sentenceStrings(answer->arrayAt("Sentence"));
}

}  // namespace rowtext
