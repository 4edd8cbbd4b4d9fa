// The server-translation panel's widgets over its logic: the translate button and the two
// send buttons across the top, the source pane above the translation pane below.
#pragma once

#include "framework/panels/E_Controller.h"

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QSplitter;
class QToolButton;

class E_ControllerView : public E_Controller {
    Q_OBJECT
public:
    E_ControllerView() = default;
    ~E_ControllerView() override;

    QObject* view() const override { return myView_; }

    QWidget* myView() const { return myView_; }
    QToolButton* transButton() const { return transButton_; }
    QSplitter* transSplit() const { return transSplit_; }
    QPlainTextEdit* srcText() const { return srcText_; }
    QPlainTextEdit* dstText() const { return dstText_; }

protected:
    void buildView(const PanelSetup& setup) override;

private:
    void setPane(QPlainTextEdit* pane, const QString& text);

    QPointer<QWidget> myView_;
    QToolButton* transButton_ = nullptr;
    QSplitter* transSplit_ = nullptr;
    QPlainTextEdit* srcText_ = nullptr;
    QPlainTextEdit* dstText_ = nullptr;
    bool settingText_ = false;
};
