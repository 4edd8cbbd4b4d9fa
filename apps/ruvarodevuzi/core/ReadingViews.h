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
    // What the window shows: the rows, or the reading page of one of the two reading views.
    // Kept here alone: the commands' enabling and the window's tab follow it.
    enum class Shown { Rows, Reading, Medical };

    explicit ZEReadingViews(ZEReadingPage::Localize localize) : page(std::move(localize)) {}

    Shown shown() const { return shown_; }
    bool webShown() const { return shown_ != Shown::Rows; }
    // The command of a reading view: the page shown goes back to the rows, any other page is
    // shown (in place of the other one). Whether a page is shown now.
    bool toggle(Shown asked);
    void showRows() { shown_ = Shown::Rows; }

    ZEReadingPage page;
    QString readingPath;
    std::unique_ptr<QFile> readingFH;
    int readingNum = 0;
    std::unique_ptr<Epwing2Html000002bc_Mode> epwing2Html000002bc;
    // Set by tests; otherwise the application's book manager serves each page.
    std::unique_ptr<ZEReadingPage::MedicalBooks> books;

private:
    Shown shown_ = Shown::Rows;
};
