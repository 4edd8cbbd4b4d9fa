// The application bundle a program runs from: "<Name>.app/Contents/MacOS/<Name>", with
// Contents/Info.plist and Contents/Resources beside it, as orvantide_app() stages it.
//
//   const appkit::AppBundle& bundle = appkit::AppBundle::main();
//   bundle.signature();                        // CFBundleSignature, e.g. 'zUV8'
//   bundle.identifier();                       // CFBundleIdentifier, names the defaults file
//   bundle.localizedString("DefaultPath");     // the bundle's string table
//   bundle.resourcePath("Entity", "plist");    // Contents/Resources/Entity.plist, if present
//
// A program outside a bundle (a test, a tool) gets a bundle without Info.plist: named after
// its file, identifier "jp.orvantide.<name>", no signature, no resources.
#pragma once

#include "platform/PropertyList.h"
#include "platform/messaging/AppleEvent.h"

#include <QString>

#include <filesystem>

namespace appkit {

class AppBundle {
public:
    // The bundle of the running program, read once.
    static const AppBundle& main();
    // The bundle that holds this program file (a bundle without Info.plist when none does).
    static AppBundle forExecutable(const std::filesystem::path& program);

    // Reads "<path>/Contents/Info.plist" and the string table. A missing or damaged file reads
    // as empty: the bundle then answers its defaults.
    explicit AppBundle(const std::filesystem::path& bundlePath);

    // True when Info.plist was read.
    bool isValid() const { return valid_; }
    // The "<Name>.app" folder; empty for a program outside a bundle.
    QString path() const;
    // CFBundleName, else the folder's name without ".app" (or the program's file name).
    QString name() const;
    // CFBundleIdentifier, else "jp.orvantide." + name().
    QString identifier() const;
    // CFBundleSignature, the application's creator code; 0 when it has none.
    messaging::FourCC signature() const;
    // CFBundleShortVersionString; empty when absent.
    QString version() const;
    // The whole information dictionary.
    const platform::PlistValue& info() const { return info_; }

    // "Contents/Resources/<name>.<type>" (or "<name>" when type is empty) if that file exists,
    // else a null string.
    QString resourcePath(const QString& name, const QString& type = {}) const;
    // The text for a key of "Contents/Resources/Localizable.plist"; a null string when the
    // table or the key is missing (callers take the empty text, as the suite does).
    QString localizedString(const QString& key) const;

private:
    AppBundle() = default;

    std::filesystem::path path_;
    QString fallbackName_;
    platform::PlistValue info_;
    platform::PlistValue strings_;
    bool valid_ = false;
};

}  // namespace appkit
