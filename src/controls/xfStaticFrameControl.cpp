/*
 * Sets up a field's frame once, in CreateControl: the style bits pick the Qt frame shape, then
 * come the placement, the conditioned colours and the stacking order. Later calls do not restyle
 * it, since UpdateView only returns 1. ShowViewport decides visibility from whether the owning
 * format's record was written.
 */
#include "controls/xfStaticFrameControl.h"

#include "controls/xfButtonControl.h"
#include "environment/xfColourValue.h"
#include "model/xfFieldModel.h"
#include "views/xfFormatViewport.h"
#include "views/xfBaseViewport.h"

xfStaticFrameControl::xfStaticFrameControl() = default;
xfStaticFrameControl::~xfStaticFrameControl() = default;

bool xfStaticFrameControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    SetOwner(owner);
    // The window style of the display file passes through: its low bits
    // name the kind of frame.
    const quint32 kind = field->Def().m_Style & 0x1Fu;
    // Only the low five bits count, so a style of 0x50000012 gives 0x12 and takes the etched box.
    switch (kind) {
    // The three rectangles share one path: the fill comes from the palette's Window colour set
    // below, not from the kind.
    case kBlackRect:
    case kGrayRect:
    case kWhiteRect:
        setFrameShape(QFrame::NoFrame);
        setAutoFillBackground(true);
        break;
    case kEtchedHorz:
        setFrameShape(QFrame::HLine);
        setFrameShadow(QFrame::Sunken);
        break;
    case kEtchedVert:
        setFrameShape(QFrame::VLine);
        setFrameShadow(QFrame::Sunken);
        break;
    case kEtchedFrame:
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Sunken);
        break;
    default:
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Plain);
        break;
    }
    setLineWidth(1);
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    // A frame shows no text: no font of its own is kept.
    setFont(QFont());
    quint32 text = field->GetTextColor();
    quint32 back = field->GetBackColor();
    ApplyConditionedColors(text, back);
    QPalette p = palette();
    // WindowText colours the lines of a plain frame, Window the area that auto-fill paints.
    p.setColor(QPalette::WindowText, QColor(xfGetRValue(text), xfGetGValue(text), xfGetBValue(text)));
    p.setColor(QPalette::Window, QColor(xfGetRValue(back), xfGetGValue(back), xfGetBValue(back)));
    setPalette(p);
    // The fields it surrounds lie above it.
    lower();
    return true;
}

void xfStaticFrameControl::ShowViewport()
{
    if (!GetFieldModel())
        return;
    if (xfIsRecordWritten(GetOwningFormat()))
        xfBaseViewport::ShowViewport();
    else
        hide();
}
