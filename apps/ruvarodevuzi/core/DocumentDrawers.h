// The drawers of a document window: the selection-translation drawer, the alternative
// translations, the alternative words and the template words. Each is made on first use with
// the document as the one its choices name.
//
// The selection-translation and the alternative-translation drawers share the window's side:
// opening one closes the other (closeAltTrans, and confTrans().close()).
#pragma once

#include <memory>

class MyDocument;
class ZEAppController;
class ZEAltTransController;
class ZEAltWordController;
class ZEConfTransController;
class ZETemplateWordController;

class ZEDocumentDrawers {
public:
    ZEDocumentDrawers(ZEAppController& app, MyDocument& document);
    ~ZEDocumentDrawers();

    ZEConfTransController& confTrans();
    ZEAltTransController& altTrans();
    ZEAltWordController& altWord();
    ZETemplateWordController& templateWord();
    // Closes the alternative-translation drawer when it is open; one never made stays unmade.
    void closeAltTrans();

private:
    ZEAppController& app_;
    MyDocument& document_;
    std::unique_ptr<ZEConfTransController> confTrans_;
    std::unique_ptr<ZEAltTransController> altTrans_;
    std::unique_ptr<ZEAltWordController> altWord_;
    std::unique_ptr<ZETemplateWordController> templateWord_;
};
