/*
 * Binds a form field to a QLabel window and passes the label's events on to the field viewport it
 * also inherits from. CreateControl ties model, owner and window together and then lets the
 * virtual UpdateView fill the window. Mouse handlers translate Qt events into the viewport's calls
 * with screen coordinates, and the pending-command timer hands a copy of the field's data to a
 * worker.
 */
#include "controls/xfStaticControl.h"

#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

xfStaticControl::xfStaticControl()
{
    // By default QLabel guesses the format, and a value that looks like HTML would be rendered as
    // markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without tracking, Qt sends move events only while a button is held, and OnMouseMove would
    // miss plain hovering.
    setMouseTracking(true);
}

xfStaticControl::~xfStaticControl() = default;

bool xfStaticControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    // Model and owner come first because the steps below, such as GetOwningFormat, work from them.
    // They stay set even when a missing parent window makes the method return false.
    SetModel(field);
    SetOwner(owner);
    QWidget* parent = owner ? owner->GetWindow() : nullptr;
    if (!parent)
        return false;
    // Created hidden: the window is shown when the viewport is shown.
    hide();
    setParent(parent);
    // Named as the display file names the field: format name, field name.
    xfFormatModel* format = GetOwningFormat();
    setObjectName(format ? format->m_Name + field->m_Name : field->m_Name);
    // The control id the display file gives the field (tests and tools read it).
    setProperty("controlId", field->GetRangeWord());
    // Right and bottom lie just outside the field: left 10 and right 110 make a width of 100.
    const xfPixelRect& r = field->GetPixelRect();
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    Create(this, owner);
    CreateController();
    setFont(GetFieldFont(owner));
    // Virtual: a derived class gets this call before the rest of its own CreateControl has run, so
    // its override must cope with members not yet set.
    UpdateView();
    return true;
}

int xfStaticControl::DoDataExchange(int save)
{
    if (!save)
        UpdateView();
    return 1;
}

void xfStaticControl::OnPendingCommandTimer()
{
    // Stopped first, so one request leads to one search even if the field is gone.
    StopPendingCommandTimer();
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    // The worker gets copies only: it never reads this window or the
    // models, and posts what it found back to this window.
    xfViewportCommandRequest request;
    if (xfFormatModel* record = GetRecordFormat()) {
        request.displayFileLibrary = record->m_header[xfFormatModel::DisplayFileLibrary];
        request.displayFileName = record->m_header[xfFormatModel::DisplayFileName];
    }
    if (xfFormatModel* format = GetOwningFormat())
        request.formatName = format->m_Name;
    request.fieldName = field->m_Name;
    request.value = field->GetValue();
    request.controlType = field->GetControlType();
    request.length = field->Def().m_Length;
    request.decimals = field->Def().m_Decimals;
    request.dataType = field->Def().m_DataType;
    request.target = this;
    xfStartViewportThread(request);
}

bool xfStaticControl::event(QEvent* event)
{
    // Before CreateControl there is no model, and events go straight to QLabel. Afterwards an
    // event the viewport handles does not reach the label.
    if (m_model && OnControlMessage(event))
        return true;
    return QLabel::event(event);
}

void xfStaticControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->globalPosition().toPoint();
    OnMouseMove(int(event->buttons()), p.x(), p.y());
    QLabel::mouseMoveEvent(event);
}

void xfStaticControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->globalPosition().toPoint();
        OnLButtonUp(p.x(), p.y());
    }
    QLabel::mouseReleaseEvent(event);
}

void xfStaticControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->globalPosition().toPoint();
    OnLButtonDblClk(p.x(), p.y());
    QLabel::mouseDoubleClickEvent(event);
}

void xfStaticControl::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos().x(), event->globalPos().y());
}
