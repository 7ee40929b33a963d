#pragma once

#include "controls/xfFieldViewport.h"

#include <QComboBox>

// The window of control type 6: an empty combo box bound to the field. It
// carries no entries and exchanges no value with the model: lists of
// values are shown by the edit control's value list and the extended combo
// controls. It has no controller of its own.
class xfComboBoxControl : public QComboBox, public xfFieldViewport
{
    Q_OBJECT
public:
    xfComboBoxControl();
    ~xfComboBoxControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    // Binds no controller: commands and control messages are not routed to
    // a field controller.
    int CreateController() override { return 1; }
    QWidget* GetSelfWidget() override { return this; }

protected:
    bool event(QEvent* event) override;
};
