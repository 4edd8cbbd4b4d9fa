/*
 * Builds and runs the action menu of a web view: history, reload, stop, text size and text
 * encoding. Each command item carries a tag that it passes to its handler, which acts only if a
 * view is set and the tag is its own. After a history or text size command the handler refreshes
 * the items affected. Encoding items carry a number instead, which is turned into an IANA name for
 * the view.
 */
#include "framework/services/views/WebActionMenuControllerFW.h"

#include "framework/services/FrameworkResources.h"

#include <QFile>
#include <QIcon>

namespace {

// An entry with a null iana stands for a separator in the menu; its other fields are not used.
struct Encoding {
    unsigned number;
    const char* iana;
    const char* title;
};

// Numbered as the suite's documents and preferences number them.
constexpr Encoding kEncodings[] = {
    {5, "ISO-8859-1", "WebEncodingLatin1"},
    {30, "macintosh", "WebEncodingMacRoman"},
    {0, nullptr, nullptr},  // separator
    {4, "UTF-8", "WebEncodingUTF8"},
    {8, "Shift_JIS", "WebEncodingShiftJIS"},
    {3, "EUC-JP", "WebEncodingEUC"},
    {21, "ISO-2022-JP", "WebEncodingISO2022"},
};

// A title of the menu: the framework string table's text of its key.
QString webActionMenuText(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }

}  // namespace

// Number 4 gives "UTF-8"; a number not in the table gives a null string. The test of e.iana keeps
// 0 from matching the separator entry, whose name is null.
QString WebActionMenuControllerFW::ianaNameOfEncoding(unsigned number) {
    for (const Encoding& e : kEncodings)
        if (e.iana && e.number == number) return QString::fromLatin1(e.iana);
    return {};
}

WebActionMenuControllerFW::WebActionMenuControllerFW() { build(); }

WebActionMenuControllerFW::WebActionMenuControllerFW(WebViewPreferenceOwner* ownerTarget)
    : ownerTarget_(ownerTarget) {
    build();
}

WebActionMenuControllerFW::~WebActionMenuControllerFW() = default;

// Both constructors end here, so the menu exists before any other method looks up its items.
void WebActionMenuControllerFW::build() {
    actionMenu_ = std::make_unique<QMenu>();
    // Item 0 is the pull-down's face; the others sit at positions 1, 2, 4, 5 and 6.
    QAction* face = actionMenu_->addAction(QString());
    if (const QString icon = hesperonResourcePath(QStringLiteral("ActionIcon.tif"));
        QFile::exists(icon))
        face->setIcon(QIcon(icon));
    // The tag is kept twice: as the item's data, where itemWithTag() finds it, and in the lambda,
    // which passes it to the handler. With the item as context, the connection ends when the item
    // is destroyed.
    const auto add = [this](const QString& title, int tag,
                            void (WebActionMenuControllerFW::*action)(int)) {
        QAction* item = actionMenu_->addAction(title);
        item->setData(tag);
        QObject::connect(item, &QAction::triggered, item,
                         [this, tag, action] { (this->*action)(tag); });
    };
    add(webActionMenuText("WebBack"), Back, &WebActionMenuControllerFW::goBack);
    add(webActionMenuText("WebForward"), Forward, &WebActionMenuControllerFW::goForward);
    add(webActionMenuText("WebReload"), Reload, &WebActionMenuControllerFW::reload);
    add(webActionMenuText("WebStop"), Stop, &WebActionMenuControllerFW::stopLoading);
    add(webActionMenuText("WebLarger"), Larger, &WebActionMenuControllerFW::makeTextLarger);
    add(webActionMenuText("WebSmaller"), Smaller, &WebActionMenuControllerFW::makeTextSmaller);

    encodingMenu_ = actionMenu_->addMenu(webActionMenuText("WebEncoding"));
    QAction* automatic = encodingMenu_->addAction(webActionMenuText("WebEncodingDefault"));
    // 0 means no encoding of the user's choice; changeEncoding() turns it into a null name.
    automatic->setData(0u);
    QObject::connect(automatic, &QAction::triggered, automatic,
                     [this, automatic] { changeEncoding(automatic); });
    encodingMenu_->addSeparator();
    for (const Encoding& e : kEncodings) {
        if (!e.iana) {
            encodingMenu_->addSeparator();
            continue;
        }
        QAction* item = encodingMenu_->addAction(webActionMenuText(e.title));
        item->setData(e.number);
        QObject::connect(item, &QAction::triggered, item, [this, item] { changeEncoding(item); });
    }
}

// Submenus and items without data, such as the face, are skipped: invalid data would convert to 0
// and could pass for a tag. The result is null if no item has the tag.
QAction* WebActionMenuControllerFW::itemWithTag(int tag) const {
    for (QAction* a : actionMenu_->actions())
        if (!a->menu() && a->data().isValid() && a->data().toInt() == tag) return a;
    return nullptr;
}

// Reload is not touched here. Without a view the items keep the state they had.
void WebActionMenuControllerFW::updateMenu() {
    if (!webView_) return;
    itemWithTag(Back)->setEnabled(webView_->canGoBack());
    itemWithTag(Forward)->setEnabled(webView_->canGoForward());
    itemWithTag(Stop)->setEnabled(webView_->isLoading());
    itemWithTag(Larger)->setEnabled(webView_->canMakeTextLarger());
    itemWithTag(Smaller)->setEnabled(webView_->canMakeTextSmaller());
}

void WebActionMenuControllerFW::goBack(int senderTag) { move(senderTag, Back); }

void WebActionMenuControllerFW::goForward(int senderTag) { move(senderTag, Forward); }

// Both items are refreshed after either move, since going back can make forward possible and the
// other way round.
void WebActionMenuControllerFW::move(int senderTag, int wanted) {
    if (!webView_ || senderTag != wanted) return;
    wanted == Back ? webView_->goBack() : webView_->goForward();
    itemWithTag(Back)->setEnabled(webView_->canGoBack());
    itemWithTag(Forward)->setEnabled(webView_->canGoForward());
}

void WebActionMenuControllerFW::stopLoading(int senderTag) {
    if (webView_ && senderTag == Stop) webView_->stopLoading();
}

void WebActionMenuControllerFW::reload(int senderTag) {
    if (webView_ && senderTag == Reload) webView_->reload();
}

void WebActionMenuControllerFW::makeTextLarger(int senderTag) { changeTextSize(senderTag, Larger); }

void WebActionMenuControllerFW::makeTextSmaller(int senderTag) {
    changeTextSize(senderTag, Smaller);
}

// As with history, one step can change what is possible in both directions, so both items are
// refreshed. The preference is saved only if an owner was given; the default constructor gives
// none.
void WebActionMenuControllerFW::changeTextSize(int senderTag, int wanted) {
    if (!webView_ || senderTag != wanted) return;
    wanted == Larger ? webView_->makeTextLarger() : webView_->makeTextSmaller();
    itemWithTag(Larger)->setEnabled(webView_->canMakeTextLarger());
    itemWithTag(Smaller)->setEnabled(webView_->canMakeTextSmaller());
    if (ownerTarget_) ownerTarget_->saveWebViewPref();
}

void WebActionMenuControllerFW::changeEncoding(const QAction* item) {
    if (!webView_ || !item) return;
    const unsigned number = item->data().toUInt();
    // A number the table does not know also ends up as a null name, the same as the automatic
    // choice.
    webView_->setCustomTextEncodingName(number == 0 ? QString() : ianaNameOfEncoding(number));
}

// Without a view, the tags from Back to Smaller are disabled and all others stay enabled. This
// range test relies on the command tags being consecutive, with Back the lowest and Smaller the
// highest.
bool WebActionMenuControllerFW::validateMenuItem(int tag) const {
    if (!webView_) return tag < Back || tag > Smaller;
    switch (tag) {
        case Back: return webView_->canGoBack();
        case Forward: return webView_->canGoForward();
        case Stop: return nowLoading_;
        case Reload: return webView_->hasData();
        case Larger: return webView_->canMakeTextLarger();
        case Smaller: return webView_->canMakeTextSmaller();
        default: return true;
    }
}
