// The browser stand-in's window: the book and search of the last request over the list of
// headwords found, and the body of the chosen headword below, drawn by the book views.
#pragma once

#include "framework/bookdict/views/ZelkoResultView.h"
#include "framework/bookdict/views/ZelkoWordDataDrawEngine.h"
#include "outside/dictbrowser/BrowserSearch.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QListView;
class QStandardItemModel;

namespace dictbrowser {

class BrowserWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit BrowserWindow(BrowserSearch& search);
    ~BrowserWindow() override;

    // Shows the result and the body of its first headword.
    void showResult(const SearchRequest& request, SearchResult result);
    void showHit(int row);

    QListView* hitList() const { return hitList_; }
    bookdict::ZelkoResultView* bodyView() const { return bodyView_; }
    QLabel* header() const { return header_; }

private:
    BrowserSearch& search_;
    std::unique_ptr<bookdict::ZelkoWordDataDrawEngine> drawer_;
    QLabel* header_ = nullptr;
    QListView* hitList_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    bookdict::ZelkoResultView* bodyView_ = nullptr;
    SearchResult result_;
};

}  // namespace dictbrowser
