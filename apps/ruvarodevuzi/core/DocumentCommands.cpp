/*
 * Decides which commands a document window shows and which of them are enabled, from a
 * ZECommandState snapshot and without touching the document. One table describes the toolbar
 * items; lookups, saved arrangements and enabling rules all go back to it by identifier. Menu
 * commands are judged by tag and toolbar commands by identifier, and both share the two helpers
 * for alternative translations and words, so a change there moves menu and toolbar together. Saved
 * arrangements are filtered through the allowed list when they are read.
 */
#include "apps/ruvarodevuzi/core/DocumentCommands.h"

#include <QStringList>

namespace {

ZEMenuEntry item(const char* key, const char* action, int tag = 0) {
    return {false, QString::fromLatin1(key), QString::fromLatin1(action), tag};
}
ZEMenuEntry separator() { return {true, {}, {}, 0}; }

// Alternative translation: a Japanese-source row, or a translated current row with exactly one
// row selected, or a translated current row with no selection at all.
bool alternateTranslationAllowed(const ZECommandState& s) {
    // Nothing is offered in a reading view or during a run, whatever the row holds.
    if (s.reading() || s.threadFlag) return false;
    // A Japanese source passes here without a look at its status or at the selection; the
    // conditions below concern English sources only.
    if (!s.currentDirection) return true;
    // Row selection is tested before column selection: with two rows selected the answer is no,
    // even if the current row is translated.
    if (s.lineSelectFlag) return s.selectedRows == 1 && s.currentStatus;
    return !s.columnSelection() && s.currentStatus;
}

// Stricter than the rule for translations: the source language does not matter, but a translated
// current row is always needed, and even a single selected row rules it out.
bool alternateWordAllowed(const ZECommandState& s) {
    return !s.reading() && !s.threadFlag && !s.lineSelectFlag && !s.columnSelection() && s.currentStatus;
}

}  // namespace

// Builds the menu block by block, with the separators placed by hand after or between the blocks.
// rowStatus speaks of the clicked row, while the direction and selection flags come from the
// snapshot and describe the current row and the whole document.
std::vector<ZEMenuEntry> rowMenuEntries(const ZECommandState& s, bool textView, bool rowStatus) {
    std::vector<ZEMenuEntry> m;
    if (s.threadFlag) return m;
    m.push_back(item("Context SelAutoTranslate", "selTranslation:", 213));
    m.push_back(item("Context SelEtoJTranslate", "selTranslation:", 214));
    m.push_back(item("Context SelJtoETranslate", "selTranslation:", 215));
    if (s.lineSelectFlag || s.rowCount > 1) m.push_back(separator());
    if (rowStatus) {
        m.push_back(item("Context ConfirmTranslate", "confirmTranslation:"));
        const bool nothingSelected = !s.lineSelectFlag && !s.columnSelection();
        const bool oneRow = s.lineSelectFlag && s.selectedRows == 1;
        // One selected row counts like no selection at all; several rows, or a selected column,
        // leave the alternative out.
        if (s.currentDirection && (nothingSelected || oneRow))
            m.push_back(item("Context AlternateTranslate", "alternateTranslation:"));
        m.push_back(separator());
    }
    // Look-ups work on a text, so they appear for a text view only, and not while whole rows or a
    // column are selected.
    if (textView && !s.lineSelectFlag && !s.columnSelection()) {
        m.push_back(item("Context Lookup", "doLookupWord:"));
        m.push_back(item("Context Vizuzuruz", "doUDEdit:"));
        m.push_back(item("Context TMEditor", "doCaseEdit:"));
        m.push_back(item("Context DocuSearch", "doDocuSearch:"));
        m.push_back(item("Context Archives", "doArchives:"));
        m.push_back(separator());
    }
    if (s.lineSelectFlag) {
        m.push_back(item("Context SelSourceCopy", "doSrcCopy:"));
        m.push_back(item("Context SelResultCopy", "doDstCopy:"));
        m.push_back(item("Context SelConfirmCopy", "doConCopy:"));
        if (s.rowCount > 1) m.push_back(separator());
    }
    if (s.srcSelectFlag) {
        m.push_back(item("Context SelSourceCopy", "doSrcCopy:"));
        m.push_back(separator());
    }
    if (s.dstSelectFlag) {
        m.push_back(item("Context SelResultCopy", "doDstCopy:"));
        m.push_back(separator());
    }
    if (s.conSelectFlag) {
        m.push_back(item("Context SelConfirmCopy", "doConCopy:"));
        m.push_back(separator());
    }
    // A document's last remaining row cannot be deleted from here.
    if (s.rowCount > 1) {
        m.push_back(item("Context LineDelete", "doLineDelete:"));
        if (textView) m.push_back(separator());
    }
    return m;
}

// The corner (0) answers for every selected column, a column's own header only for that column.
// With only the source column selected, t = 0 and t = 1 give the source copy, while t = 2 gives an
// empty list.
std::vector<ZEMenuEntry> columnHeaderMenuEntries(const ZECommandState& s, int t) {
    std::vector<ZEMenuEntry> m;
    // Untagged: each of them translates the selection with the source language judged.
    if (t == 0 && s.lineSelectFlag) {
        m.push_back(item("Context SelAutoTranslate", "selTranslation:"));
        m.push_back(item("Context SelEtoJTranslate", "selTranslation:"));
        m.push_back(item("Context SelJtoETranslate", "selTranslation:"));
        m.push_back(separator());
        m.push_back(item("Context SelSourceCopy", "doSrcCopy:"));
        m.push_back(item("Context SelResultCopy", "doDstCopy:"));
    }
    if ((t == 0 || t == 1) && s.srcSelectFlag) m.push_back(item("Context SelSourceCopy", "doSrcCopy:"));
    if ((t == 0 || t == 2) && s.dstSelectFlag) m.push_back(item("Context SelResultCopy", "doDstCopy:"));
    if ((t == 0 || t == 3) && s.conSelectFlag) m.push_back(item("Context SelConfirmCopy", "doConCopy:"));
    return m;
}

// Built once and kept for the program's run, so the pointers toolbarItem gives out stay valid. The
// tags 210 to 215 are what isTranslateToolbarItem recognises, so an item given such a tag takes on
// the enabling rule of the translate items.
const std::vector<ZEToolbarItemInfo>& toolbarItems() {
    static const std::vector<ZEToolbarItemInfo> items = {
        {"zeAllTransId", "AllTranslationTool", "AllTranslationToolTip", "transExJ.tif", "allTranslation:", 210},
        {"zeAllEtoJTransId", "AllEtoJTranslationTool", "AllEtoJTranslationToolTip", "transEJ.tif", "allTranslation:", 211},
        {"zeAllJtoETransId", "AllJtoETranslationTool", "AllJtoETranslationToolTip", "transJE.tif", "allTranslation:", 212},
        {"zeSelTransId", "SelTranslationTool", "SelTranslationToolTip", "selectExJ.tif", "selTranslation:", 213},
        {"zeSelEtoJTransId", "SelEtoJTranslationTool", "SelEtoJTranslationToolTip", "selectEJ.tif", "selTranslation:", 214},
        {"zeSelJtoETransId", "SelJtoETranslationTool", "SelJtoETranslationToolTip", "selectJE.tif", "selTranslation:", 215},
        {"zeStopTransId", "StopTranslationTool", "StopTranslationToolTip", "transStop.tif", "stopTranslation:", 0},
        {"zeConfId", "ConfirmTranslationTool", "ConfirmTranslationToolTip", "Screen3.tif", "confirmTranslation:", 0},
        {"zeAlterTransId", "AlternateTranslationTool", "AlternateTranslationToolTip", "betsukai.tif", "alternateTranslation:", 0},
        {"zeAlterWordId", "AlternateWordTool", "AlternateWordToolTip", "betsuyaku.tif", "alternateWord:", 0},
        {"zeReadTransId", "ReadTranslationTool", "ReadTranslationToolTip", "reading.tif", "readTranslation:", 0},
        {"zeReadMedicalId", "ReadMedicalTool", "ReadMedicalToolTip", "reading-M.tif", "readMedical:", 0},
        {"zeLookUpWordId", "LookupWord", "LookupWordTip", "LookupWord.tif", "doLookupWord:", 0},
        {"zeUDEditId", "UDEdit", "UDEditTip", "UDEdit.tif", "doUDEdit:", 0},
        {"zeCaseEditId", "CaseEdit", "CaseEditTip", "TMEditor32.tif", "doCaseEdit:", 0},
        {"zeDocuSearchId", "DocuSearch", "DocuSearchTip", "ScholarSearch.tif", "doDocuSearch:", 0},
        {"zeArchivesId", "Archives", "ArchivesTip", "EJArchive32.tif", "doArchives:", 0},
        {"zezelkoNaviId", "zelkoNavi", "zelkoNaviTip", "QKNavi.tif", "doZelkoNavi:", 0},
        {"zeToolsId", "ToolsTool", "ToolsToolTip", "Sidebar.tif", "tools:", 0},
    };
    return items;
}

// Null for separators and spaces as well as for unknown identifiers; callers use this to tell real
// items from spacing.
const ZEToolbarItemInfo* toolbarItem(const QString& identifier) {
    for (const ZEToolbarItemInfo& i : toolbarItems()) {
        if (identifier == QLatin1String(i.identifier)) return &i;
    }
    return nullptr;
}

// Leaves out the four items with a fixed translation direction, which can still be added since the
// allowed list has them. The flexible space pushes the last item to the far end.
QStringList toolbarDefaultItemIdentifiers() {
    const QString sep = QString::fromLatin1(kZEToolbarSeparator);
    return {"zeAllTransId", "zeSelTransId", "zeStopTransId", sep, "zeAlterTransId", "zeAlterWordId", sep,
            "zeConfId", "zeReadTransId", "zeReadMedicalId", sep, "zeLookUpWordId", "zeUDEditId", "zeCaseEditId",
            "zeDocuSearchId", "zeArchivesId", "zezelkoNaviId", QString::fromLatin1(kZEToolbarFlexibleSpace),
            "zeToolsId"};
}

// An item added to the table must be added here too; otherwise toolbarItemIdentifiers drops it
// from a saved arrangement the next time it is read.
QStringList toolbarAllowedItemIdentifiers() {
    QStringList ids = {"zeAllTransId", "zeAllEtoJTransId", "zeAllJtoETransId", "zeSelTransId", "zeSelEtoJTransId",
                       "zeSelJtoETransId", "zeStopTransId", "zeAlterTransId", "zeAlterWordId", "zeConfId",
                       "zeReadTransId", "zeReadMedicalId", "zeLookUpWordId", "zeUDEditId", "zeCaseEditId",
                       "zeDocuSearchId", "zeArchivesId", "zezelkoNaviId", "zeToolsId"};
    ids << QString::fromLatin1(kZEToolbarSeparator) << QString::fromLatin1(kZEToolbarSpace)
        << QString::fromLatin1(kZEToolbarFlexibleSpace);
    return ids;
}

// The default order stands in only when the configuration or its identifier array is missing or of
// the wrong type. An array that is there but empty is respected and gives an empty toolbar.
QStringList toolbarItemIdentifiers(const platform::PlistValue* configuration) {
    if (!configuration || !configuration->isDict()) return toolbarDefaultItemIdentifiers();
    const platform::PlistValue* items = configuration->find("TB Item Identifiers");
    if (!items || !items->isArray()) return toolbarDefaultItemIdentifiers();
    const QStringList allowed = toolbarAllowedItemIdentifiers();
    QStringList ids;
    for (const platform::PlistValue& item : items->array()) {
        if (!item.isString()) continue;
        const QString id = QString::fromStdString(item.string());
        // Each item once; separators and spaces as often as they were put.
        if (allowed.contains(id) && (!toolbarItem(id) || !ids.contains(id))) ids << id;
    }
    return ids;
}

// The counterpart of toolbarItemIdentifiers, which reads back the identifiers alone and not the
// display mode or the shown flag.
platform::PlistValue toolbarConfiguration(const QStringList& identifiers) {
    platform::PlistArray items;
    for (const QString& id : identifiers) items.push_back(platform::PlistValue(id.toStdString()));
    platform::PlistValue configuration;
    configuration["TB Item Identifiers"] = platform::PlistValue(std::move(items));
    configuration["TB Display Mode"] = platform::PlistValue(1);  // icon and label
    configuration["TB Is Shown"] = platform::PlistValue(1);
    return configuration;
}

QStringList toolbarWithItem(QStringList identifiers, const QString& identifier, bool shown) {
    // Separators and spaces are no table items, so asking for one changes nothing.
    if (!toolbarItem(identifier)) return identifiers;
    // Removed before the place is looked up, so that showing an item already there moves it
    // instead of doubling it, and the index found below fits the shortened list.
    identifiers.removeAll(identifier);
    if (!shown) return identifiers;
    const qsizetype flexible = identifiers.indexOf(QString::fromLatin1(kZEToolbarFlexibleSpace));
    if (flexible >= 0)
        identifiers.insert(flexible, identifier);
    else
        identifiers << identifier;
    return identifiers;
}

bool isTranslateToolbarItem(const QString& identifier) {
    const ZEToolbarItemInfo* i = toolbarItem(identifier);
    return i && i->tag >= 210 && i->tag <= 215;
}

// Tags with a rule of their own are settled first. A tag that no rule names is enabled, even
// during a run.
bool menuItemEnabled(int tag, const ZECommandState& s) {
    const bool idle = !s.threadFlag;
    if (tag >= 210 && tag <= 215) return idle && !s.reading();
    switch (tag) {
    // The reverse of the other rules: enabled only while a translation runs.
    case 216: return s.threadFlag;
    case 217: return idle && !s.reading();
    case 218: return alternateTranslationAllowed(s);
    case 219: return alternateWordAllowed(s);
    case 220: case 221: case 223: case 224: case 225: case 226: case 227: return idle;
    // Depends on the text selection alone, so a running translation does not disable it.
    case 231: case 232: return s.firstResponderHasSelection;
    case 240: return !s.reading() && idle && (s.lineSelectFlag || s.srcSelectFlag);
    case 241: return !s.reading() && idle && (s.lineSelectFlag || s.dstSelectFlag);
    case 242: return !s.reading() && idle && s.rowCount > 1;
    case 243: return !s.reading() && idle && (s.lineSelectFlag || s.conSelectFlag);
    default: break;
    }
    if ((tag >= 100 && tag <= 105) || (tag >= 110 && tag <= 112)) return idle;
    return true;
}

// Follows the menu rules by identifier. The translate items are tested first as a group, and any
// table item without a rule of its own needs only that no translation runs, so the reading items
// stay enabled inside a reading view.
bool toolbarItemEnabled(const QString& identifier, const ZECommandState& s) {
    const bool idle = !s.threadFlag;
    if (isTranslateToolbarItem(identifier)) return idle && !s.reading();
    if (identifier == QLatin1String("zeStopTransId")) return s.threadFlag;
    if (identifier == QLatin1String("zeConfId")) return idle && !s.reading();
    if (identifier == QLatin1String("zeAlterTransId")) return alternateTranslationAllowed(s);
    if (identifier == QLatin1String("zeAlterWordId")) return alternateWordAllowed(s);
    if (toolbarItem(identifier)) return idle;
    return true;  // separators and spaces
}
