#pragma once

#include "controls/xfFieldControlServices.h"

#include <QComboBox>
#include <QPointer>

class xfEditControl;

// The combo box an input field puts in its own place while the user picks
// one of the field's valid values. It lives while it has the focus: losing
// it hands the field back to its edit, which deletes the combo.
class xfSubEditCBControl : public QComboBox, public xfValueListWindow
{
    Q_OBJECT
public:
    explicit xfSubEditCBControl(QWidget* parent = nullptr);
    ~xfSubEditCBControl() override;

    void SetOwner(xfEditControl* owner) { m_owner = owner; }
    xfEditControl* GetOwner() const { return m_owner; }

    QWidget* GetWindow() override { return this; }
    int GetCurSel() const override { return currentIndex(); }
    // Selects `index` (-1: none) without telling the owner: only the
    // user's picks reach the field.
    void SetCurSel(int index) override;
    int FindStringExact(const QString& text) const override;
    QString GetItemText(int index) const override { return itemText(index); }
    int GetCount() const override { return count(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onSelectionChanged();

    // The edit that made this combo; it may go first.
    QPointer<xfEditControl> m_owner;
};
