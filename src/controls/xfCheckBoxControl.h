#pragma once

#include "controls/xfFieldViewport.h"

#include <QCheckBox>
#include <QString>

// The check box of a display-file field of control type 5. The field's
// valid values give its two values (the first checked, the second
// unchecked; one blank when there is no second); the box is checked when
// the field holds the checked value. A value the host set outside the two
// stays when the box is saved unchecked. The indeterminate state, which
// only the program sets, stores the empty text. The label stands left of
// the box.
class xfCheckBoxControl : public QCheckBox, public xfFieldViewport
{
    Q_OBJECT
public:
    xfCheckBoxControl();
    ~xfCheckBoxControl() override;

    // --- field viewport ---
    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    QWidget* GetSelfWidget() override { return this; }
    void ShowViewport() override;
    int DoDataExchange(int save) override;

    // --- own operations ---
    // The click: the field's click indicators, then Enter when the field
    // ends the screen by itself.
    void OnClicked();
    const QString& GetCheckedValue() const { return m_checkedValue; }
    const QString& GetUncheckedValue() const { return m_uncheckedValue; }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // A click toggles between checked and unchecked only.
    void nextCheckState() override;
    // The whole window takes the click, label and blank space alike.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QString m_checkedValue;
    QString m_uncheckedValue;
};
