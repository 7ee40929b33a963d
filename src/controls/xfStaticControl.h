#pragma once

#include "controls/xfFieldViewport.h"

#include <QLabel>

// The common base of the field controls that sit on a static window (the
// static text, the frame and others): it creates the window on the field's
// rectangle, offers every event to the field viewport first, and turns the
// pending-command timer into a background search for the field's toolbar
// commands.
class xfStaticControl : public QLabel, public xfFieldViewport
{
    Q_OBJECT
public:
    xfStaticControl();
    ~xfStaticControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    // Copies the model into the window; nonzero when it did. The base does
    // nothing.
    virtual int UpdateView() { return 0; }
    // Loading runs UpdateView; static controls never write the model.
    int DoDataExchange(int save) override;
    QWidget* GetSelfWidget() override { return this; }

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
