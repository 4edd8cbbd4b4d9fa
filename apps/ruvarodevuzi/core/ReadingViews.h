// What a document keeps for its reading views: the page being built, the page file (named once
// per document and rewritten by every page build), the book-entry converter of the medical
// view and the medical books its terms are looked up in.
#pragma once

#include "apps/ruvarodevuzi/core/ReadingPage.h"
#include "framework/bookdict/epwing/Epwing2Html000002bc_Mode.h"

#include <QFile>
#include <QString>

#include <memory>

namespace bookdict {
class ZelkoQkedEngine;
}

// The medical books of the application's book manager, opened by their localized titles.
class ZEQkedMedicalBooks : public ZEReadingPage::MedicalBooks {
public:
    explicit ZEQkedMedicalBooks(bookdict::ZelkoQkedEngine* engine) : engine_(engine) {}
    bool exists(ZEReadingPage::Book book) const override;
    bool lookup(const QString& term, const QString& title) override;

private:
    bookdict::ZelkoQkedEngine* engine_;
};

struct ZEReadingViews {
    explicit ZEReadingViews(ZEReadingPage::Localize localize) : page(std::move(localize)) {}

    ZEReadingPage page;
    QString readingPath;
    std::unique_ptr<QFile> readingFH;
    int readingNum = 0;
    bool webShown = false;
    std::unique_ptr<Epwing2Html000002bc_Mode> epwing2Html000002bc;
    // Set by tests; otherwise the application's book manager serves each page.
    std::unique_ptr<ZEReadingPage::MedicalBooks> books;
};
