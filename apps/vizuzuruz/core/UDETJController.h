// The Japanese-to-English side of the dictionary editor's controller, without a window: the
// nine entry editors, the open local dictionary, the moves between a pane and a stored row,
// and the exchange document's writer and reader. The application shell binds its panes to
// the editors and shows the alerts.
#pragma once

#include "apps/vizuzuruz/core/UDEItemTJ.h"
#include "apps/vizuzuruz/core/UserSql.h"

#include <QString>

#include <array>
#include <memory>
#include <string>

namespace vizuzuruz {

// Twenty owned column values, and the record pointing at them.
struct JERow {
    std::array<std::string, 20> column;
    JE_PARAM param() const;
    static JERow from(const JE_PARAM& param);
};

struct TJExportResult {
    bool written = false;
    int entries = 0;
    // Rows whose pos is none of the nine labels (written under another string table): left
    // out, and the rows after them still written.
    int skipped = 0;
};

struct TJImportResult {
    int added = 0;    // rows the store took
    int refused = 0;  // rows the store refused (already present)
};

class UDETJController {
public:
    explicit UDETJController(const TJStrings& strings);

    // The editor of a part-of-speech code or of a tab (100 + code); null when there is none.
    UDEItemTJBase* editorFor(int codeOrTag);

    // Pane to row: fills the row from the current pane (by currentTag) and has it append its
    // Entry to the root (when root is not null). Nothing for a tag without a pane.
    void getParam(JERow& row, xmlNodePtr root);
    // Steps the running listing and restores the row into its pane; answers its code, or 0
    // when no row is left or the row's pos is none of the nine (rowRead tells them apart).
    int readJtoEData(bool* rowRead = nullptr);
    // Row to pane for one code (setJNoun: ... setJSuffix:).
    void setRow(int code, const JE_PARAM& row);

    static int countSeparateYakugo(const QString& translation) { return tjCountWords(translation); }
    static void separateYakugo(const QString& translation, TJPopUp& popup) { tjFillBaseWords(popup, translation); }

    // Writes the whole dictionary as an exchange document, atomically, in UTF-8.
    TJExportResult procExport(const QString& path);
    // Adds the entries of a document to the open dictionary. Loads no DTD and no external
    // entity; a malformed document keeps the entries before the error.
    TJImportResult procImport(const QString& path);
    TJImportResult importDocument(const QByteArray& xml);

    // The label of a part-of-speech code's key, as stored in the pos column.
    QString posLabel(int code) const;
    int codeOfLabel(const QString& label) const;

    void setUserSql(std::unique_ptr<UserSql> sql) { jeUserSql = std::move(sql); }

    const TJStrings& strings;
    UDEItemTJNoun tjNoun;
    UDEItemTJProperNoun tjProperNoun;
    UDEItemTJSahenNoun tjSahenNoun;
    UDEItemTJVerb tjVerb;
    UDEItemTJAdjective tjAdjective;
    UDEItemTJAdjectiveVerb tjAdjectiveVerb;
    UDEItemTJAdverb tjAdverb;
    UDEItemTJPreNounAdj tjPreNounAdj;
    UDEItemTJSuffix tjSuffix;

    int currentTag = 101;
    std::unique_ptr<UserSql> jeUserSql;
};

// Cuts UTF-8 text to at most max bytes without splitting a character.
std::string tjCutUtf8(const std::string& text, std::size_t max);

}  // namespace vizuzuruz
