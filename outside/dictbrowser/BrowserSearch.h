// The dictionary browser stand-in's searching: its book list is the browser preferences file
// ("DictList", the colours, "FindMax"), and a search request names a book, a search kind in the
// words of the framework's string table and a text. As in the browser's window, a book once
// named stays chosen: a request without a book searches the book the last one named (at first
// the first book of the list), and a request without a text only chooses its book. The editor
// relies on this for its two-step searches, which name the book in one event and send the
// text in the next.
#pragma once

#include "framework/bookdict/EntryRecords.h"
#include "framework/bookdict/ZelkoQkedEngine.h"
#include "platform/messaging/AppleEvent.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <vector>

namespace dictbrowser {

inline constexpr messaging::FourCC kBrowserEventClass = messaging::fourCC("QKae");
inline constexpr messaging::FourCC kSearchEvent = messaging::fourCC("ssTP");
inline constexpr messaging::FourCC keyDictionary = messaging::fourCC("ssID");
inline constexpr messaging::FourCC keyDirection = messaging::fourCC("ssDR");
inline constexpr messaging::FourCC keyText = messaging::fourCC("ssTX");

enum class SearchKind { Forward = 0, Backward = 1, Exact = 2 };

struct SearchRequest {
    QString book;      // empty: the book chosen last
    SearchKind kind = SearchKind::Forward;
    QByteArray text;   // Shift-JIS
};

// The request an 'ssTP' event carries. The kind word is one of the texts of "ForwardSearchAE",
// "BackwardSearchAE", "FullSearchAE" or "BubunSearchAE"; any other reads as forward.
SearchRequest requestFromEvent(const messaging::AppleEvent& event);
SearchKind kindFromWord(const QString& word);
QString kindName(SearchKind kind);

struct SearchResult {
    QString book;  // the book searched, empty when none was found
    std::vector<bookdict::WordData> hits;
};

class BrowserSearch {
public:
    explicit BrowserSearch(std::filesystem::path preferences = bookdict::browserPreferencesPath());

    // Chooses the request's book, if it names one, and searches the chosen book (the members
    // of a chosen group); at most the list's "FindMax" hits (400 without it). Without a text
    // nothing is searched: the result names the chosen book and holds no hits.
    SearchResult search(const SearchRequest& request);
    // The book that a request without one searches; empty when the list has none.
    std::string chosenBook() const;

    bookdict::ZelkoQkedEngine& books() { return books_; }
    int findMax() const { return findMax_; }
    const bookdict::RGBA& headColor() const { return headColor_; }
    const bookdict::RGBA& textColor() const { return textColor_; }
    const bookdict::RGBA& refColor() const { return refColor_; }

private:
    std::filesystem::path preferences_;
    bookdict::ZelkoQkedEngine books_;
    std::string chosen_;  // the book the last request named
    int findMax_ = 400;
    bookdict::RGBA headColor_{0, 0, 1, 1}, textColor_{0, 0, 0, 1}, refColor_{0, 0.5, 0, 1};
};

// A line for the log: the book, the kind, the text and the headwords found (only the book for a
// request that chooses it).
QString describe(const SearchRequest& request, const SearchResult& result);

}  // namespace dictbrowser
