/*
 * Turns pictures into Qt input masks and runs a line edit bound to one field model. Key presses
 * set a pending flag, and textChanged reaches OnChange, which counts the change as the user's only
 * while that flag is set. Text loaded by code with the flag clear therefore leaves the modified
 * state alone. DoDataExchange then stores or reloads the value.
 */
#include "controls/xfMaskedEdit.h"

#include "controls/xfEditControl.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

QString xfLineEditMask(const QString& picture, QChar blank, const QString& literals, bool ampersandAny)
{
    QString mask;
    for (const QChar c : picture) {
        if (c == QLatin1Char('#')) {
            mask += QLatin1Char('0');
        } else if (ampersandAny && c == QLatin1Char('&')) {
            mask += QLatin1Char('x');
        } else {
            // The backslash makes Qt take a mask character literally: with the literals below and
            // blank '_', "D##" becomes "\D00;_".
            if (literals.contains(c))
                mask += QLatin1Char('\\');
            mask += c;
        }
    }
    // An empty mask turns masking off in QLineEdit, so no blank suffix is added.
    if (mask.isEmpty())
        return mask;
    return mask + QLatin1Char(';') + blank;
}

QString xfInputMaskOfPicture(const QString& picture, QChar blank)
{
    // '#' never reaches the escape test, because the digit branch takes it first.
    return xfLineEditMask(picture, blank, QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\"), false);
}

xfMaskedEdit::xfMaskedEdit()
{
    setMouseTracking(true);
}

xfMaskedEdit::~xfMaskedEdit()
{
    StopPendingCommandTimer();
}

void xfMaskedEdit::SetMaskPicture(const QString& picture, QChar blank)
{
    m_picture = picture;
    setInputMask(xfInputMaskOfPicture(picture, blank));
}

void xfMaskedEdit::SetData(const QString& text)
{
    // With a mask, text() leaves out blanks that displayText() shows; setText is skipped only when
    // both already match.
    if (displayText() != text || this->text() != text)
        setText(text);
}

bool xfMaskedEdit::createWindow(xfFieldModel* field, xfFormatViewport* owner)
{
    // The masked edits always have the static edge.
    setEditWindowStyle(*field);
    field->DefW().m_ExStyle |= 0x00020000u;
    setFrame(true);
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    setTextMargins(0, 0, 0, 0);
    // Connected only once the window is placed; the lambda calls the virtual OnChange, so a
    // derived override is used.
    connect(this, &QLineEdit::textChanged, this, [this] { OnChange(); });
    return true;
}

int xfMaskedEdit::DoDataExchange(int save)
{
    if (save)
        storeWhenChanged();
    else
        UpdateView();
    return 1;
}

void xfMaskedEdit::OnChange()
{
    // One key press accounts for one change: the flag is cleared below, and later changes without
    // a new key are ignored.
    if (!m_userEditPending)
        return;
    m_modified = 1;
    if (xfFieldModel* field = GetFieldModel())
        field->SetChangeIndicators(1);
    m_userEditPending = false;
}

void xfMaskedEdit::applyColors()
{
    xfApplyInputColors(*this, *this);
}

bool xfMaskedEdit::event(QEvent* event)
{
    // An event the viewport handles stops here, so keyPressEvent may not see it; without a model
    // the line edit gets everything.
    if (m_model && OnControlMessage(event))
        return true;
    return QLineEdit::event(event);
}

void xfMaskedEdit::keyPressEvent(QKeyEvent* event)
{
    m_userEditPending = true;
    xfFieldModel* field = GetFieldModel();
    const QString typed = event->text();
    if (field && !field->IsLowerCaseAllowed() && !typed.isEmpty() && typed != typed.toUpper()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // The key event's text is replaced through a copy, so "a" is entered as "A"; Ctrl and Alt
        // combinations pass unchanged.
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), typed.toUpper(), event->isAutoRepeat(),
                        ushort(event->count()));
        QLineEdit::keyPressEvent(&upper);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void xfMaskedEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse buttons reach the field through its format's controller; only
    // the keyboard's menu key arrives here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowContextMenu(event->globalPos().x(), event->globalPos().y());
}
