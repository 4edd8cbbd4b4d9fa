// The text server module's work: it keeps the style the editor set last and runs textengine
// for each request, one job at a time, in a private temporary folder of its own.
//
//   split      textengine -j (the sentences of the text, in order)
//   translate  textengine (the result sentences and the dictionary information)
//   learn      textengine -p with the learning request
//
// A job counts only when textengine exits with status 0 and its result can be read; else the
// request fails and the caller answers with an error.
#pragma once

#include "platform/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace textserver {

class TextServerModule {
public:
    struct Settings {
        QString enginePath;   // textengine
        bool medical = true;  // "-m": the medical configuration
        int timeoutMs = 300000;
    };
    explicit TextServerModule(Settings settings);

    // False when the private folder could not be made.
    bool isReady() const { return work_.isValid(); }

    void setStyle(const QString& stylePath, int style);
    const QString& stylePath() const { return stylePath_; }
    int style() const { return style_; }

    // {"Sentence": [sentence, ...]} of the Shift-JIS text.
    std::optional<platform::PlistValue> split(const QByteArray& shiftJis);
    // {"Sentence": [result sentence, ...], "DictInfoEJ": {...}}.
    std::optional<platform::PlistValue> translate(const QByteArray& shiftJis);
    // The learning request as an XML property list; true when textengine took it.
    bool learn(const QByteArray& request);

    // The fixed installation's textengine and edition, read from the path property list of the
    // edition whose module folder `bundlePath` lies in.
    static Settings settingsFor(const QString& bundlePath);

private:
    // Runs textengine with the style options, `arguments` and "-r" result; the result, or
    // nothing when the run failed.
    std::optional<platform::PlistValue> run(const QStringList& arguments, bool wantResult);
    bool writeSource(const QByteArray& shiftJis);
    QString file(const char* name) const { return work_.filePath(QString::fromLatin1(name)); }

    Settings settings_;
    QTemporaryDir work_;
    QString stylePath_;
    int style_ = -1;
};

}  // namespace textserver
