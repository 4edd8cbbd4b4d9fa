// The dictionary window's way to the dictionary library: finds the library's folder in the path
// registry, prepares the result file in the cache folder, owns the library front, and offers a
// one-call look-up, in this process or through the outside dictionary look-up server.
#pragma once

#include "framework/ejdict/TarselDictionaryManager.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TarselModule {
public:
    TarselModule() = default;
    TarselModule(const TarselModule&) = delete;
    TarselModule& operator=(const TarselModule&) = delete;
    ~TarselModule();

    // True when a front exists afterwards (its library may still have failed to start; then
    // every look-up answers false).
    bool load(const QString& cacheName);
    ejdict::TarselDictionaryManager* objectODM() const { return tarselDictionaryManager_.get(); }
    const QString& cachePath() const { return tarselCachePath_; }

    bool simpleLookup(const QByteArray& key, std::uint8_t mode, bool english, int fontSize);

    // Through the server: the result file's path, or a null string (the error is logged as
    // "Lookup error:%d").
    static QString tarselLookup(const QByteArray& key, int mode, bool english, int fontSize, const QString& cacheName);

    // The ascender and descender (negative) of a font at a size: the usual proportions of a
    // Japanese font, the platform's font metrics once an application with windows has installed
    // the panels' views (installPanelViews()), or what a test sets.
    static std::function<void(const QString& font, int size, double& ascender, double& descender)> fontMetrics;

private:
    std::unique_ptr<ejdict::TarselDictionaryManager> tarselDictionaryManager_;
    QString tarselCachePath_;
};

extern TarselModule* gTarselModule;
