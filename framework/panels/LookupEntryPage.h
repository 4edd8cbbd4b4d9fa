// What the look-up panel does with the entry pages of books that have a display plug-in, and
// with the standard dictionary's formatted entry, without widgets:
//
//  - the plug-in's cache folder of a book ("<host cache folder>/%08lX" of the book id);
//  - the cleaning of a plug-in's page: its sound anchors go (the look-up panel plays no sounds
//    from pages), read as Shift-JIS or else UTF-8 and written back whole in the same encoding;
//  - the in-page links "qked.addr=BBBBBBBB:OOOO" and "qked.dataid=KEY";
//  - the standard dictionary's result file (Shift-JIS text with CR line ends and its style
//    sidecar) as text with style runs in UTF-16 positions.
#pragma once

#include "framework/ejdict/TarselDictionaryManager.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace lookuppage {

// The host applet's cache folder (path plist "CachePath": the editor, the other applets, the
// launcher and the browser applet have their own).
QString hostCacheFolder(std::int32_t applet);
QString pluginCachesFolder(std::int32_t applet, unsigned long dicID);

enum class Cleaning {
    // Plain sound anchors go with their text, sound images go, "lLink" sound anchors keep
    // their text.
    Entry,
    // After a followed link: only the plain sound anchors go.
    FollowedLink,
};
QString cleanSoundLinks(QString html, Cleaning cleaning);

enum class PageEncoding { Unreadable, ShiftJIS, UTF8 };
// Cleans the page file in place. Unreadable in both encodings: the file is left as it is.
PageEncoding cleanPluginPage(const QString& path, Cleaning cleaning);

struct BookAddress {
    std::uint32_t block = 0, offset = 0;
    bool operator==(const BookAddress&) const = default;
};
// "qked.addr=": 8 hexadecimal digits of block, one character, 4 of offset.
std::optional<BookAddress> linkAddress(const QString& url);
// "qked.dataid=": the rest of the URL.
std::optional<QString> linkDataID(const QString& url);

// The standard dictionary's formatted entry.
struct StyledRun {
    int start = 0;  // UTF-16 position
    int face = 0;   // 0 plain, 1 bold, 3 bold and italic
    int size = 0;   // points, 0 for the display's own
    ejdict::RGBColor color;
};
struct StyledText {
    QString text;  // lines separated by '\n'
    std::vector<StyledRun> runs;
};
// Empty text when the file cannot be read; without its sidecar the text has no runs.
StyledText readTarselResult(const QString& path);

}  // namespace lookuppage
