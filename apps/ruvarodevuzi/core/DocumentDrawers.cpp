#include "apps/ruvarodevuzi/core/DocumentDrawers.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAltTransController.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"
#include "apps/ruvarodevuzi/core/ZETemplateWordController.h"

ZEDocumentDrawers::ZEDocumentDrawers(ZEAppController& app, MyDocument& document) : app_(app), document_(document) {}

ZEDocumentDrawers::~ZEDocumentDrawers() = default;

ZEConfTransController& ZEDocumentDrawers::confTrans() {
    if (!confTrans_) {
        ZEPrefController* prefs = &app_.prefController();
        confTrans_ = std::make_unique<ZEConfTransController>(
            ZEConfTransController::Look{[prefs] { return prefs->sentenceFont(); }, [prefs] { return prefs->normalColor(); }});
    }
    return *confTrans_;
}

ZEAltTransController& ZEDocumentDrawers::altTrans() {
    if (!altTrans_) {
        altTrans_ = std::make_unique<ZEAltTransController>();
        // A choice names the document it was made in.
        altTrans_->setParentWindow(&document_);
    }
    return *altTrans_;
}

void ZEDocumentDrawers::closeAltTrans() {
    if (altTrans_ && altTrans_->state() == ZEDrawerModel::Open) altTrans_->close();
}

ZEAltWordController& ZEDocumentDrawers::altWord() {
    if (!altWord_) {
        altWord_ = std::make_unique<ZEAltWordController>(app_);
        // A choice names the document it was made in.
        altWord_->setParentWindow(&document_);
    }
    return *altWord_;
}

ZETemplateWordController& ZEDocumentDrawers::templateWord() {
    if (!templateWord_) {
        templateWord_ = std::make_unique<ZETemplateWordController>(app_);
        // The result path is the bridge's, taken at the first look-up: the bridge is made
        // once the document has its number.
        templateWord_->setParentDocument(&document_);
    }
    return *templateWord_;
}
