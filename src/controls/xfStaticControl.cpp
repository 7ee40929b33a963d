#include "controls/xfStaticControl.h"

#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

xfStaticControl::xfStaticControl()
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMouseTracking(true);
}

xfStaticControl::~xfStaticControl() = default;

bool xfStaticControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    UpdateView();
    return true;
}

int xfStaticControl::DoDataExchange(int save)
{
    if (!save)
        UpdateView();
    return 1;
}

bool xfStaticControl::event(QEvent* event)
{
    if (m_model && OnControlMessage(event))
        return true;
    return QLabel::event(event);
}

void xfStaticControl::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse buttons and moves reach the field through its format's
    // controller; only the keyboard's menu key arrives here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowContextMenu(event->globalPos().x(), event->globalPos().y());
}
