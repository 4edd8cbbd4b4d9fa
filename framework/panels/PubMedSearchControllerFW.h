// The literature-search form: the site, the journal reference (journal, year, volume, issue,
// author, first or last author), the search words with their English candidates from the
// translation server, automatic translation of the result page, the browser and the colour of
// translated text. Every value is written to the host's settings as it changes and comes back
// at the next start (journal name and search words excepted). A search posts "DoPubMedSearch2"
// with the page address; the literature-search panel (D_Controller) carries it out.
//
//   sites (tags)  0 PubMed, 1 journal query, 2 Google Scholar, 3 Google, 4 CiteSeer,
//                 5 NextBio, 6 FDA, 7 National Library of Medicine, 8 Merck Manuals Online,
//                 9 NII, 10 MHLW, 11 PLoS, 12 J-STAGE
//
// The form draws nothing; its view (views/PubMedSearchView) shows it and reports the user's
// changes here. Main thread only.
#pragma once

#include "framework/services/ZelkoColor.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// Settings keys of the form, in the host's settings.
inline constexpr const char* SelectedSiteID = "SelectedSiteID";
inline constexpr const char* SelectedJournalID = "SelectedJournalID";
inline constexpr const char* InputedJournalName = "InputedJournalName";
inline constexpr const char* InputedYear = "InputedYear";
inline constexpr const char* InputedVolume = "InputedVolume";
inline constexpr const char* InputedIssue = "InputedIssue";
inline constexpr const char* InputedAuthor = "InputedAuthor";
inline constexpr const char* InputedSearchWord = "InputedSearchWord";
inline constexpr const char* SelectedFirstAuthor = "SelectedFirstAuthor";
inline constexpr const char* SelectedLastAuthor = "SelectedLastAuthor";
inline constexpr const char* SelectedAutoTranslation = "SelectedAutoTranslation";
inline constexpr const char* ResultColor = "ResultColor";

// The search request and its keys.
inline constexpr const char* DoPubMedSearch2 = "DoPubMedSearch2";
inline constexpr const char* SearchURLKey2 = "SearchURLKey2";
inline constexpr const char* AutoTranslateKey2 = "AutoTranslateKey2";
inline constexpr const char* encodeKey2 = "encodeKey2";
// The form that asked; a panel carries out only its own form's requests (and those of nobody).
inline constexpr const char* SearchFormKey2 = "SearchFormKey2";

// The journal list in the framework's resources, and its two special values.
inline constexpr const char* kJournalListFile = "mList.plist";
inline constexpr const char* kJournalSeparator = "Separater";
inline constexpr const char* kJournalFreeWord = "FreeWord";

// Where a general edition with the medical dictionaries keeps their mark.
inline constexpr const char* kZelkoMDMPath = "/Library/Application Support/Orvantide/ZelkoEiwa/ZelkoMDM.plist";

class PubMedSearchControllerFW : public QObject {
    Q_OBJECT
public:
    // The text fields by their tags.
    enum Field { JournalField = 2, YearField = 3, VolumeField = 4, IssueField = 5, AuthorField = 6, WordsField = 9 };
    static constexpr int kSiteCount = 13;

    struct JournalItem {
        QString title;
        QString represented;  // what goes into the journal field; "FreeWord" for free input
        int tag = 0;          // 1, 2, 3 ... in file order; 0 for a separator
        bool separator = false;
    };

    // Reads the journal list (the framework's unless given) and restores the form from the
    // host's settings.
    explicit PubMedSearchControllerFW(const QString& journalListPath = {}, QObject* parent = nullptr);

    // The site pop-up's items (tags), as the edition keeps them, and the selected one.
    const QList<int>& siteTags() const { return siteTags_; }
    int selectedSite() const { return selectedSite_; }
    static QString siteTitle(int tag);
    // The key of the site's address template in the framework's string table.
    static const char* siteTemplateKey(int tag);
    const QList<JournalItem>& journalMenu() const { return journalMenu_; }
    int selectedJournal() const { return selectedJournal_; }

    QString fieldText(Field field) const;
    bool firstAuthor() const { return firstAuthor_; }
    bool lastAuthor() const { return lastAuthor_; }
    bool autoTranslate() const { return autoTranslate_; }
    int selectedTargetBrowser() const { return targetBrowser_; }
    ZelkoColor resultColor() const { return resultColor_; }
    // The journal reference's controls take input (the journal query is the site).
    bool journalParamsEnabled() const { return journalParamsEnabled_; }
    bool translateWordEnabled() const { return translateWordEnabled_; }
    // The server is being asked for candidates (it may be refusing as busy for a while).
    bool askingCandidates() const { return askingCandidates_; }
    // The general edition without the medical dictionaries hides the journal reference; the
    // browser applet hides the browser choice and the colour.
    bool journalGroupsHidden() const { return journalGroupsHidden_; }
    bool browserControlsHidden() const { return browserControlsHidden_; }

    const QStringList& wordArray() const { return wordArray_; }
    int selectedCandidate() const { return selectedCandidate_; }

    // The text goes into the search words as if typed.
    void setQuery(const QString& text);
    // The search button: runs the selected site's search. `freeWords` is the journal query's
    // free text when a candidate asked for it.
    void goSearch(const std::optional<QString>& freeWords = std::nullopt);
    // Asks the server for English candidates of the search words.
    void translateWord();
    void searchJ(const QByteArray& sjisQuery);
    void doClear();

    // The user's changes.
    void selectSite(int tag);
    void selectJournal(int tag);
    void controlTextDidChange(Field field, const QString& text);
    void changeFirstAuthor(bool on);
    void changeLastAuthor(bool on);
    void changeAutoTranslation(bool on);
    void changeColor(const ZelkoColor& color);
    void setTargetBrowser(int row) { targetBrowser_ = row; }
    // A row of the candidate list was selected (-1: none); a candidate runs the search.
    void selectCandidate(int row);

    // The sites' searches.
    void pubMedSearch();
    void journalSearch(const std::optional<QString>& freeWords);
    void simpleSearch(const char* templateKey, bool encode);

    // The journal query's terms, after the "JournalQuery" prefix; empty when there are none.
    QString journalTerms(const std::optional<QString>& freeWords) const;
    // A word with double-byte characters percent-escaped in Mac Japanese; others as they are.
    static QString escapeMacJapanese(const QString& word);

signals:
    // Something the view shows changed.
    void formChanged();
    void candidatesChanged();
    // The translation server stayed busy: no word was translated, and the user must be told.
    void serverBusy();
    void askingCandidatesChanged(bool asking);

private:
    void awakeFromNib(const QString& journalListPath);
    void loadJournalMenu(const QString& path);
    void store(const char* key, const QVariant& value);
    QString searchText() const;
    void post(const QString& url, std::optional<bool> encode);
    void setSelectedSite(int tag);
    void setSelectedJournal(int tag);

    QList<int> siteTags_;
    int selectedSite_ = 0;
    QList<JournalItem> journalMenu_;
    int selectedJournal_ = 0;
    QString journal_, year_, volume_, issue_, author_, words_;
    bool firstAuthor_ = false, lastAuthor_ = false, autoTranslate_ = false;
    int targetBrowser_ = 0;
    ZelkoColor resultColor_;
    bool journalParamsEnabled_ = false;
    bool translateWordEnabled_ = false;
    bool askingCandidates_ = false;
    bool journalGroupsHidden_ = false;
    bool browserControlsHidden_ = false;
    QStringList wordArray_;
    int selectedCandidate_ = -1;
};
