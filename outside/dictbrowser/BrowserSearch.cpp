/*
 * Turns a search event into a request, runs it over the chosen book or the members of a chosen
 * group, and describes the outcome for the log. The event's bytes are read as Shift-JIS for the
 * book and the kind, while the search text stays in bytes for the query. The chosen book is kept
 * between calls, so the order of requests matters. The colours and the hit limit are read once at
 * construction, but the book list is read again whenever no book has been chosen yet.
 */
#include "outside/dictbrowser/BrowserSearch.h"

#include "framework/bookdict/SDicAPI.h"
#include "framework/services/FileAccess.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoCommonModule.h"
#include "platform/PropertyList.h"

#include <cstdlib>

namespace dictbrowser {

namespace {

bookdict::ZelkoQkedEngine::Settings settingsFor(const std::filesystem::path& preferences) {
    auto settings = bookdict::ZelkoQkedEngine::defaultSettings(
        FileAccess::filePathTemporaryQKED().toStdString(), FileAccess::filePathCacheQKED().toStdString());
    settings.browserPreferences = preferences;
    // The browser opens every book where its own list says it is: the prepared copies and the
    // fixed places of the suite's medical books are the panels' business, not the browser's.
    settings.names = {"", "", ""};
    settings.tavmed19Path.clear();
    settings.tavmed20Path.clear();
    return settings;
}

// An entry that is not a dictionary or has no name gives an empty string, which chosenBook()
// passes on as no book.
std::string entryName(const platform::PlistValue& entry) {
    return entry.isDict() ? entry.stringAt("Name").value_or("") : std::string();
}

}  // namespace

SearchKind kindFromWord(const QString& word) {
    const auto is = [&word](const char* key) {
        const QString text = hesperonLocalizedString(QLatin1String(key));
        // An empty table text must not match, or an empty word could be taken for one of these
        // kinds.
        return !text.isEmpty() && text == word;
    };
    if (is("BackwardSearchAE")) return SearchKind::Backward;
    // Both words lead to the same exact search.
    if (is("FullSearchAE") || is("BubunSearchAE")) return SearchKind::Exact;
    return SearchKind::Forward;
}

QString kindName(SearchKind kind) {
    switch (kind) {
    case SearchKind::Backward: return QStringLiteral("backward");
    case SearchKind::Exact: return QStringLiteral("exact");
    case SearchKind::Forward: break;
    }
    return QStringLiteral("forward");
}

SearchRequest requestFromEvent(const messaging::AppleEvent& event) {
    SearchRequest request;
    const auto text = [&event](messaging::FourCC key) {
        const auto it = event.params.find(key);
        // A missing parameter reads as empty bytes, which search() takes as "keep the book" or
        // "only choose the book".
        return it == event.params.end() ? QByteArray() : it->second.bytes();
    };
    request.book = ZelkoCommonModule::sjisDataToNSString(text(keyDictionary));
    request.kind = kindFromWord(ZelkoCommonModule::sjisDataToNSString(text(keyDirection)));
    request.text = text(keyText);
    return request;
}

// The engine's settings are built from the member, because the parameter has already been moved
// from. This depends on preferences_ being declared before books_.
BrowserSearch::BrowserSearch(std::filesystem::path preferences)
    : preferences_(std::move(preferences)), books_(settingsFor(preferences_)) {
    const auto plist = platform::tryReadPlistFile(preferences_);
    if (!plist) return;
    if (const platform::PlistDict* general = plist->dictAt("PreferencesGeneral")) {
        const auto it = general->find("FindMax");
        // Zero, a negative number or a value of another type leaves the default of 400.
        if (it != general->end() && it->second.isNumber() && it->second.integer() > 0)
            findMax_ = static_cast<int>(it->second.integer());
    }
    if (const platform::PlistDict* appearance = plist->dictAt("PreferencesAppearance")) {
        const auto colour = [appearance](const char* key, bookdict::RGBA& out) {
            const auto it = appearance->find(key);
            // A missing or unreadable colour keeps its default, each one independently of the
            // others.
            if (it != appearance->end() && it->second.isString())
                if (const auto c = bookdict::QkedModule::stringToColor(it->second.string())) out = *c;
        };
        colour("HeadColor", headColor_);
        colour("TextColor", textColor_);
        colour("RefColor", refColor_);
    }
}

std::string BrowserSearch::chosenBook() const {
    if (!chosen_.empty()) return chosen_;
    // Read anew each time, so a changed first entry takes effect as long as no request has named a
    // book.
    const auto plist = platform::tryReadPlistFile(preferences_);
    const platform::PlistArray* list = plist ? plist->arrayAt("DictList") : nullptr;
    return list && !list->empty() ? entryName(list->front()) : std::string();
}

SearchResult BrowserSearch::search(const SearchRequest& request) {
    SearchResult result;
    // A book the list does not hold is chosen all the same, so that the text sent after it
    // is not searched in another book.
    if (!request.book.isEmpty()) chosen_ = request.book.toStdString();
    const std::string name = chosenBook();
    if (name.empty()) return result;
    const auto info = books_.loadInfo(name);
    // The result's book is still empty here, so a chosen book without info is logged as "(no
    // book)". The choice itself stays.
    if (!info) return result;
    result.book = QString::fromStdString(name);
    if (request.text.isEmpty()) return result;

    std::vector<std::string> members;
    // A group is searched through its members, listed either as plain names or as dictionaries
    // with a "Name". A group without such a list yields no hits.
    if (books_.isGroup(name)) {
        const auto group = info->find("GroupList");
        if (group != info->end() && group->second.isArray())
            for (const platform::PlistValue& member : group->second.array())
                members.push_back(member.isString() ? member.string() : entryName(member));
    } else {
        members.push_back(name);
    }

    std::string query;
    // The limit counts bytes of Shift-JIS, not characters: 50 bytes hold 25 two-byte characters.
    const std::string text = request.text.left(50).toStdString();
    // The kind is passed as its number, so the values of SearchKind must stay as the engine
    // expects them.
    if (!bookdict::ZelkoQkedEngine::makeKeywordQuery(text, query, static_cast<int>(request.kind)))
        return result;
    for (const std::string& member : members) {
        SDICHANDLE engine = books_.loadEngine(member);
        // A member that cannot be opened or searched is passed over, and the remaining members
        // still give their hits.
        if (!engine) continue;
        long hits = 0, first = 0;
        if (SDicExecIndexSearch(engine, query.c_str(), 0, false, &hits, &first) != 0) continue;
        const platform::PlistDict memberInfo = books_.loadInfo(member).value_or(platform::PlistDict{});
        // The limit covers all members together: with 400 allowed and 390 found in the first
        // member, the second adds at most 10.
        for (long i = 0; i < hits && static_cast<int>(result.hits.size()) < findMax_; ++i) {
            SDICITEMADDRESS item{};
            if (SDicGetSearchResult(engine, static_cast<uint32_t>(i), &item) != 0) continue;
            char* headword = nullptr;
            uint16_t length = 0;
            if (SDicGetHeadword(engine, &item.headword, &headword, &length, true) != 0) {
                // The headword is freed on both paths, and freeing a null pointer does nothing.
                std::free(headword);
                continue;
            }
            bookdict::WordData word;
            // The string is built with the reported length, so it does not depend on a terminating
            // zero. The info passed is the member's own, not the group's.
            word.setData(std::string(headword, length), memberInfo, item.body, {});
            std::free(headword);
            result.hits.push_back(std::move(word));
        }
    }
    return result;
}

// For two hits the line reads like: Search Med forward "abc": 2 hit(s): abc, abcd. Without hits it
// ends after the count.
QString describe(const SearchRequest& request, const SearchResult& result) {
    const QString book = result.book.isEmpty() ? QStringLiteral("(no book)") : result.book;
    if (request.text.isEmpty()) return QStringLiteral("Choose %1").arg(book);
    QStringList words;
    for (const bookdict::WordData& hit : result.hits) words << QString::fromStdU16String(hit.allocStringOnly());
    return QStringLiteral("Search %1 %2 \"%3\": %4 hit(s)%5")
        .arg(book, kindName(request.kind),
             ZelkoCommonModule::sjisDataToNSString(request.text))
        .arg(result.hits.size())
        .arg(words.isEmpty() ? QString() : QStringLiteral(": ") + words.join(QStringLiteral(", ")));
}

}  // namespace dictbrowser
