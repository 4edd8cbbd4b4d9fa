// The style registry: the titles and identifiers of the translation styles, the style each
// application has selected, and the engine options of one style, read from the style plist
// (written by the suite manager, only read here). Main thread only.
#pragma once

#include "framework/services/ZelkoApplet.h"

#include "platform/PropertyList.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

inline constexpr int kZelkoStyleMaxStyles = 30;

// The name of the suite's style file (without ".plist"): the installed one in the framework's
// support folder, the user's own copy in the preferences folder.
inline constexpr const char* kZelkoStyleFileName = "OrvantideStyle2014";

// One row of the style list: the identifier (-1: empty) and the title as a length byte and at
// most 255 bytes of Mac Japanese text.
struct ZelkoStyleTitle {
    std::int32_t styleID = -1;
    unsigned char title[256] = {};
};
static_assert(sizeof(ZelkoStyleTitle) == 260);

class ZelkoStyle {
public:
    ZelkoStyle();
    virtual ~ZelkoStyle() = default;
    ZelkoStyle(const ZelkoStyle&) = delete;
    ZelkoStyle& operator=(const ZelkoStyle&) = delete;

    virtual void setZelkoType(ZELKO_TYPE type);
    virtual bool setTStyleUrl(const QString& path);
    virtual void setTechDictUrl(const QString& ejFolder, const QString& jeFolder);
    virtual void setUserDictUrl(const QString& folder);
    virtual bool loadTitleAndCurrentID(std::int32_t applet, std::int32_t* styleID);
    virtual bool loadTranslationStyleWithID(std::int32_t styleID);
    virtual bool loadTranslationStyleWithApp(std::int32_t applet);
    virtual QString appKeyWithEnum(std::int32_t applet) const;

    enum Option { EtojStyle, EtojThey, EtojLearning, JtoeShugo, JtoeKanshi, JtoeUkemi, JtoeLearning, OptionCount };
    std::int32_t option(Option o) const { return options_[o]; }
    const ZelkoStyleTitle& title(int n) const { return titles_[static_cast<std::size_t>(n)]; }
    const QString& baseUrl() const { return defaultStylePath_; }
    const QString& techDictEJ() const { return techDictEJ_; }
    const QString& techDictJE() const { return techDictJE_; }
    const QString& userDict() const { return userDict_; }
    // The file names in the "UD" list of the style loaded last ("EJ" or "JE"), in its order;
    // empty before a style has been found.
    const QStringList& userDictionaries(bool japanese) const { return userDictionaries_[japanese ? 1 : 0]; }

private:
    // The configured style file when it exists, else the default one; nothing before a style
    // path has been configured or when the file cannot be read.
    std::optional<platform::PlistValue> readStyleFile() const;

    std::array<ZelkoStyleTitle, kZelkoStyleMaxStyles> titles_;
    QString defaultStylePath_;
    std::array<std::int32_t, OptionCount> options_ = {};
    QString stylePath_, stylePlistPath_;
    QString techDictEJ_, techDictJE_;
    QString userDict_;
    std::array<QStringList, 2> userDictionaries_;
    ZELKO_TYPE type_ = ZELKO_TYPE_GENERAL;
};

extern ZelkoStyle* gZelkoStyle;

void zelkoStyleInitialize();
void zelkoStyleTerminate();
std::uint8_t zelkoStyleSetTStyleUrl(const QString& path);
void zelkoStyleSetTechDictUrl(const QString& ejFolder, const QString& jeFolder);
void zelkoStyleSetUserDictUrl(const QString& folder);
std::uint8_t zelkoStyleLoadTitleAndCurrentID(std::int32_t applet, std::int32_t* styleID);
std::uint8_t zelkoStyleLoadTranslationStyleWithID(std::int32_t styleID);
std::uint8_t zelkoStyleLoadTranslationStyleWithApp(std::int32_t applet);
QString zelkoStyleBaseURL();
void zelkoStyleTitleID(ZelkoStyleTitle* record, int n);
std::int32_t zelkoStyleEtojStyle();
std::int32_t zelkoStyleEtojThey();
std::int32_t zelkoStyleEtojLearning();
std::int32_t zelkoStyleJtoeShugo();
std::int32_t zelkoStyleJtoeUkemi();
std::int32_t zelkoStyleJtoeKanshi();
std::int32_t zelkoStyleJtoeLearning();
