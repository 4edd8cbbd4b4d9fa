#include "framework/panels/PubMedSearchControllerFW.h"

#include "framework/panels/RezovarevClient.h"
#include "framework/panels/PanelHostDefaults.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/MacJapaneseFolding.h"

#include <QFileInfo>
#include <QVariantMap>


namespace {

struct Site {
    const char* title;
    const char* templateKey;
};

// In tag order, as the site pop-up lists them.
constexpr Site kSites[PubMedSearchControllerFW::kSiteCount] = {
    {"PubMed", "PubMedForm"},
    {"PubMedJournalSite", "JournalQuery"},  // a key of the string table: the site is named in words
    {"Google Scholar", "GoogleScholarQuery"},
    {"Google", "GoogleQuery"},
    {"CiteSeer", "CiteSeerQuery"},
    {"NextBio", "NextBIOQuery"},
    {"FDA", "FDAQuery"},
    {"National Library of Medicine", "NationalLibMedQuery"},
    {"Merck Manuals Online", "MerckManualsOnlineQuery"},
    {"NII", "NIIQuery"},
    {"MHLW", "MHLWQuery"},
    {"PLoS", "PLoSQuery"},
    {"J-STAGE", "JSTAGEQuery"},
};

constexpr int kJournalSite = 1;

appkit::AppDefaults& defaults() { return panelHostDefaults(); }

QString storedText(const char* key, const QString& fallback) {
    const platform::PlistValue* value = defaults().value(key);
    return value && value->isString() ? QString::fromStdString(value->string()) : fallback;
}

std::optional<std::int64_t> storedNumber(const char* key) {
    const platform::PlistValue* value = defaults().value(key);
    if (!value) return std::nullopt;
    if (value->isBoolean()) return value->boolean() ? 1 : 0;
    if (value->isNumber()) return value->integer();
    return std::nullopt;
}

QString colourText(const ZelkoColor& c) {
    return QString::asprintf("%f %f %f %f", c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

}  // namespace

PubMedSearchControllerFW::PubMedSearchControllerFW(const QString& journalListPath, QObject* parent)
    : QObject(parent), resultColor_(ZelkoColor::fromRgbF(0.64f, 0.41f, 0.41f)) {
    awakeFromNib(journalListPath);
}

QString PubMedSearchControllerFW::siteTitle(int tag) {
    // A site's name, or the string table's text where the site is named in words.
    return tag >= 0 && tag < kSiteCount ? hesperonLocalizedStringOrKey(QString::fromUtf8(kSites[tag].title)) : QString();
}

const char* PubMedSearchControllerFW::siteTemplateKey(int tag) {
    return tag >= 0 && tag < kSiteCount ? kSites[tag].templateKey : "";
}

void PubMedSearchControllerFW::awakeFromNib(const QString& journalListPath) {
    for (int tag = 0; tag < kSiteCount; ++tag) siteTags_ << tag;
    if (const auto stored = storedNumber(SelectedSiteID)) selectedSite_ = static_cast<int>(*stored);

    // The edition's sites, by their positions in the pop-up.
    const auto removePositions = [this](std::initializer_list<int> positions) {
        for (int position : positions)
            if (position < siteTags_.size()) siteTags_.removeAt(position);
    };
    if (zelkoType() == ZELKO_TYPE_MEDICAL) {
        removePositions({4});
    } else {
        removePositions({12, 11, 10, 9, 8, 7, 6, 5});
        if (QFileInfo::exists(QString::fromStdString(platform::resolveInstallPath(kZelkoMDMPath).string()))) {
            removePositions({4, 3, 0});
        } else {
            removePositions({3, 1, 0});
            journalGroupsHidden_ = true;
        }
    }
    // A stored site this edition does not offer gives way to the first one.
    if (!siteTags_.contains(selectedSite_)) selectedSite_ = siteTags_.value(0, 0);
    setSelectedSite(selectedSite_);

    loadJournalMenu(journalListPath.isEmpty() ? hesperonResourcePath(QLatin1String(kJournalListFile))
                                              : journalListPath);
    if (const auto stored = storedNumber(SelectedJournalID)) {
        for (const JournalItem& item : journalMenu_)
            if (!item.separator && item.tag == *stored) selectedJournal_ = item.tag;
    }
    selectJournal(selectedJournal_);

    year_ = storedText(InputedYear, year_);
    volume_ = storedText(InputedVolume, volume_);
    issue_ = storedText(InputedIssue, issue_);
    author_ = storedText(InputedAuthor, author_);
    if (const auto v = storedNumber(SelectedFirstAuthor)) firstAuthor_ = *v != 0;
    if (const auto v = storedNumber(SelectedLastAuthor)) lastAuthor_ = *v != 0;
    if (const auto v = storedNumber(SelectedAutoTranslation)) autoTranslate_ = *v != 0;
    browserControlsHidden_ = ownedApplet == ZELKO_APPLET_SB;
    if (const QString colour = storedText(ResultColor, {}); !colour.isEmpty()) {
        const ZelkoColor stored = ZelkoCommonModule::stringToNSColor(colour);
        if (stored.isValid()) resultColor_ = stored;
    }
}

void PubMedSearchControllerFW::loadJournalMenu(const QString& path) {
    journalMenu_.clear();
    const auto list = platform::tryReadPlistFile(path.toStdString());
    if (!list || !list->isArray()) return;
    int tag = 1;
    for (const platform::PlistValue& entry : list->array()) {
        if (!entry.isDict() || entry.dict().empty()) continue;
        const auto& [key, value] = *entry.dict().begin();
        if (!value.isString()) continue;
        const QString title = QString::fromStdString(value.string());
        if (title == QLatin1String(kJournalSeparator)) {
            journalMenu_.append({{}, {}, 0, true});
        } else if (title != QLatin1String(kJournalFreeWord)) {
            journalMenu_.append({title, QString::fromStdString(key), tag++, false});
        }
    }
    if (selectedJournal_ == 0)
        for (const JournalItem& item : journalMenu_)
            if (!item.separator) {
                selectedJournal_ = item.tag;
                break;
            }
}

QString PubMedSearchControllerFW::fieldText(Field field) const {
    switch (field) {
        case JournalField: return journal_;
        case YearField: return year_;
        case VolumeField: return volume_;
        case IssueField: return issue_;
        case AuthorField: return author_;
        case WordsField: return words_;
    }
    return {};
}

void PubMedSearchControllerFW::store(const char* key, const QVariant& value) {
    appkit::AppDefaults& d = defaults();
    switch (value.typeId()) {
        case QMetaType::Bool: d.set(key, platform::PlistValue(std::int64_t(value.toBool() ? 1 : 0))); break;
        case QMetaType::Int: d.set(key, platform::PlistValue(std::int64_t(value.toInt()))); break;
        default: d.set(key, value.toString()); break;
    }
    d.save();
}

// --- pop-ups ------------------------------------------------------------------------------------

void PubMedSearchControllerFW::setSelectedSite(int tag) {
    selectedSite_ = tag;
    journalParamsEnabled_ = tag == kJournalSite;
}

void PubMedSearchControllerFW::selectSite(int tag) {
    if (!siteTags_.contains(tag)) return;
    setSelectedSite(tag);
    store(SelectedSiteID, tag);
    emit formChanged();
}

void PubMedSearchControllerFW::setSelectedJournal(int tag) {
    for (const JournalItem& item : journalMenu_) {
        if (item.separator || item.tag != tag) continue;
        selectedJournal_ = tag;
        journal_ = item.represented == QLatin1String(kJournalFreeWord) ? QString() : item.represented;
        return;
    }
}

void PubMedSearchControllerFW::selectJournal(int tag) {
    setSelectedJournal(tag);
    if (selectedJournal_ != 0) store(SelectedJournalID, selectedJournal_);
    emit formChanged();
}

// --- typing and check boxes ---------------------------------------------------------------------

void PubMedSearchControllerFW::controlTextDidChange(Field field, const QString& text) {
    switch (field) {
        case JournalField: journal_ = text, store(InputedJournalName, text); break;
        case YearField: year_ = text, store(InputedYear, text); break;
        case VolumeField: volume_ = text, store(InputedVolume, text); break;
        case IssueField: issue_ = text, store(InputedIssue, text); break;
        case AuthorField: author_ = text, store(InputedAuthor, text); break;
        case WordsField:
            words_ = text;
            wordArray_.clear();
            selectedCandidate_ = -1;
            emit candidatesChanged();
            translateWordEnabled_ = !words_.isEmpty();
            store(InputedSearchWord, text);
            break;
    }
    emit formChanged();
}

void PubMedSearchControllerFW::changeFirstAuthor(bool on) { firstAuthor_ = on, store(SelectedFirstAuthor, on); }
void PubMedSearchControllerFW::changeLastAuthor(bool on) { lastAuthor_ = on, store(SelectedLastAuthor, on); }
void PubMedSearchControllerFW::changeAutoTranslation(bool on) { autoTranslate_ = on, store(SelectedAutoTranslation, on); }

void PubMedSearchControllerFW::changeColor(const ZelkoColor& color) {
    if (!color.isValid()) return;
    resultColor_ = color;
    store(ResultColor, colourText(color));
}

void PubMedSearchControllerFW::setQuery(const QString& text) { controlTextDidChange(WordsField, text); }

void PubMedSearchControllerFW::doClear() {
    if (!siteTags_.isEmpty()) selectSite(siteTags_.first());
    for (const JournalItem& item : journalMenu_)
        if (!item.separator) {
            setSelectedJournal(item.tag);
            store(SelectedJournalID, item.tag);
            break;
        }
    journal_.clear(), year_.clear(), volume_.clear(), issue_.clear(), author_.clear(), words_.clear();
    for (const char* key : {InputedJournalName, InputedYear, InputedVolume, InputedIssue, InputedAuthor,
                            InputedSearchWord})
        store(key, QString());
    firstAuthor_ = lastAuthor_ = autoTranslate_ = false;
    for (const char* key : {SelectedFirstAuthor, SelectedLastAuthor, SelectedAutoTranslation}) store(key, false);
    translateWordEnabled_ = false;
    wordArray_.clear();
    selectedCandidate_ = -1;
    emit candidatesChanged();
    emit formChanged();
}

// --- candidates ---------------------------------------------------------------------------------

void PubMedSearchControllerFW::translateWord() {
    if (words_.isEmpty()) return;
    searchJ(rezovarev::toShiftJIS(words_));
}

void PubMedSearchControllerFW::searchJ(const QByteArray& query) {
    const rezovarev::OneServerRequest request(askingCandidates_,
                                              [this](bool on) { emit askingCandidatesChanged(on); });
    if (!request.goes()) return;
    wordArray_.clear();
    selectedCandidate_ = -1;
    emit candidatesChanged();
    // The server reads no more than the first 50 bytes; a double-byte character is not split.
    const QByteArray sent = rezovarev::sjisPrefix(query, 50);
    const auto reply = rezovarev::askCandidates(sent);
    if (!reply) return;
    if (reply->busy) emit serverBusy();
    if (reply->found())
        for (const QString& line : rezovarev::candidateLines(reply->text))
            if (!wordArray_.contains(line)) wordArray_ << line;
    wordArray_ << ZelkoCommonModule::sjisDataToNSString(query);
    emit candidatesChanged();
}

void PubMedSearchControllerFW::selectCandidate(int row) {
    selectedCandidate_ = row >= 0 && row < wordArray_.size() ? row : -1;
    if (selectedCandidate_ >= 0) goSearch(wordArray_[selectedCandidate_]);
}

// --- searches -----------------------------------------------------------------------------------

QString PubMedSearchControllerFW::searchText() const {
    return selectedCandidate_ >= 0 ? wordArray_.value(selectedCandidate_) : words_;
}

void PubMedSearchControllerFW::goSearch(const std::optional<QString>& freeWords) {
    if (selectedSite_ == 0) pubMedSearch();
    else if (selectedSite_ == kJournalSite) journalSearch(freeWords);
    else if (selectedSite_ < kSiteCount) simpleSearch(kSites[selectedSite_].templateKey, selectedSite_ <= 8);
}

void PubMedSearchControllerFW::post(const QString& url, std::optional<bool> encode) {
    QVariantMap request{{SearchURLKey2, url},
                        {AutoTranslateKey2, autoTranslate_},
                        {SearchFormKey2, QVariant::fromValue(static_cast<void*>(this))}};
    if (encode) request.insert(encodeKey2, *encode);
    zelkoPostNotification(DoPubMedSearch2, request);
}

void PubMedSearchControllerFW::pubMedSearch() {
    const QString text = searchText();
    if (text.isEmpty()) return;
    post(hesperonLocalizedStringOrKey(QStringLiteral("PubMedForm")).replace(QLatin1String("%@"), text), std::nullopt);
}

QString PubMedSearchControllerFW::journalTerms(const std::optional<QString>& freeWords) const {
    QString terms;
    const auto add = [&terms](const QString& term) {
        if (!terms.isEmpty()) terms += QLatin1String("+AND+");
        terms += term;
    };
    if (!journal_.isEmpty()) add(journal_ + QLatin1String("[Jour]"));
    if (!volume_.isEmpty()) add(volume_ + QLatin1String("[volume]"));
    if (!issue_.isEmpty()) add(issue_ + QLatin1String("[issue]"));
    if (!year_.isEmpty()) add(year_ + QLatin1String("[pdat]"));
    if (!author_.isEmpty()) {
        const char* field = firstAuthor_ == lastAuthor_ ? "author" : firstAuthor_ ? "first+author" : "last+author";
        add(author_ + u'[' + QLatin1String(field) + u']');
    }
    const QString words = freeWords ? *freeWords : searchText();
    if (!words.isEmpty()) add(words);
    return terms;
}

void PubMedSearchControllerFW::journalSearch(const std::optional<QString>& freeWords) {
    const QString terms = journalTerms(freeWords);
    if (terms.isEmpty()) return;
    post(hesperonLocalizedStringOrKey(QStringLiteral("JournalQuery")) + terms, std::nullopt);
}

QString PubMedSearchControllerFW::escapeMacJapanese(const QString& word) {
    namespace mj = platform::macjapanese;
    const std::string sjis = mj::engineBytes(word.toStdU16String());
    const QByteArray ascii = word.toLatin1();
    if (static_cast<std::size_t>(ascii.size()) == sjis.size()) return word;
    return QString::fromLatin1(QByteArray::fromStdString(sjis).toPercentEncoding());
}

void PubMedSearchControllerFW::simpleSearch(const char* templateKey, bool encode) {
    QString text = searchText();
    if (text.isEmpty()) return;
    if (!encode) text = escapeMacJapanese(text);
    post(hesperonLocalizedStringOrKey(QLatin1String(templateKey)).replace(QLatin1String("%@"), text), encode);
}
