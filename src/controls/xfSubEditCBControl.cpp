/*
 * Stands in for an input field's edit while the user picks from its value list. Once SetOwner has
 * named the edit, gaining the focus hides the edit, each pick or matching key is reported through
 * OnValueListSelect, and losing the focus asks the edit to close the list.
 */
#include "controls/xfSubEditCBControl.h"

#include "controls/xfEditControl.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

xfSubEditCBControl::xfSubEditCBControl(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::currentIndexChanged, this, &xfSubEditCBControl::onSelectionChanged);
}

xfSubEditCBControl::~xfSubEditCBControl() = default;

void xfSubEditCBControl::SetCurSel(int index)
{
    // currentIndexChanged also fires for changes made by code; blocking it keeps
    // onSelectionChanged from reporting them as picks.
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

int xfSubEditCBControl::FindStringExact(const QString& text) const
{
    return findText(text, Qt::MatchExactly);
}

void xfSubEditCBControl::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (m_owner) {
        m_owner->hide();
        show();
        setEnabled(true);
    }
}

void xfSubEditCBControl::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Our own list popping up, a menu or another window for a while is not
    // leaving the field.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::MenuBarFocusReason || view()->isVisible())
        return;
    // The owner deletes this combo: not from inside its own event.
    QPointer<xfEditControl> owner = m_owner;
    if (owner)
        QMetaObject::invokeMethod(
            owner, [owner] {
                // Checked again on delivery, since the owner may be gone or the list already
                // closed by then.
                if (owner && owner->GetValueList())
                    owner->CloseValueList();
            },
            Qt::QueuedConnection);
}

void xfSubEditCBControl::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // The search is given the current row and the typed character; a negative result leaves the
    // key to QComboBox. A space also goes there.
    if (m_owner && typed.size() == 1 && typed.at(0).isPrint() && !typed.at(0).isSpace()) {
        const int found = m_owner->FindValueListItem(currentIndex(), typed.at(0));
        if (found >= 0) {
            SetCurSel(found);
            // SetCurSel is silent, so the owner has to be told here.
            m_owner->OnValueListSelect();
            event->accept();
            return;
        }
    }
    if (!m_owner && typed.size() == 1 && typed.at(0).isPrint()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void xfSubEditCBControl::onSelectionChanged()
{
    if (m_owner)
        m_owner->OnValueListSelect();
}
