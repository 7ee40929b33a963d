/*
 * Shows one field of a format as a label whose text and colours are read again from the field
 * model. CreateControl stores model and owner, settles the edge from the session's
 * display-attribute settings, writes the resulting styles back into the model and then lets the
 * base class create the control. From then on UpdateView picks the text by a fixed order of
 * sources and hands over to applyColors. Painting calls UpdateView as well, so a change in the
 * model shows without a separate notification.
 */
#include "controls/xfStaticTextControl.h"

#include "environment/xfColourValue.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfDrawingServices.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "views/xfFormInterface.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"

#include <QPainter>

namespace {
// The red part sits in the lowest byte, as in 0x00BBGGRR: 0x000000FF becomes pure red and
// 0x00FF0000 pure blue.
QColor toColor(quint32 c)
{
    return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

bool integratedLook()
{
    return xfGetDrawingServices().UseIntegratedLookAndFeel();
}
} // namespace

// The name test is case-sensitive and matches anywhere in the name. The answer steers two places:
// a constant skips the edge rule in CreateControl, and UpdateView may show its description when it
// has no value.
bool xfStaticTextControl::IsConstant(const xfFieldModel& field)
{
    // The display file names its constants with "CONST00"; type 52 stands
    // for the kinds the display-file model shows as fixed text.
    return field.GetControlType() == 52 || field.m_Name.contains(QLatin1String("CONST00"));
}

xfStaticTextControl::xfStaticTextControl() = default;
xfStaticTextControl::~xfStaticTextControl() = default;

// An unknown or differently cased keyword leaves the mask at 0, so the answer is 0, the same as
// for a missing model or format.
int xfStaticTextControl::HasDisplayAttribute(const QString& keyword) const
{
    xfFieldModel* field = GetFieldModel();
    if (!field || !GetOwningFormat())
        return 0;
    const quint32 attributes = field->GetActiveDisplayAttributes(field->GetConditionIndicators());
    quint32 bit = 0;
    if (keyword == QLatin1String("HI"))
        bit = xfBaseModel::DspHI;
    else if (keyword == QLatin1String("RI"))
        bit = xfBaseModel::DspRI;
    else if (keyword == QLatin1String("CS"))
        bit = xfBaseModel::DspCS;
    else if (keyword == QLatin1String("BL"))
        bit = xfBaseModel::DspBL;
    else if (keyword == QLatin1String("UL"))
        bit = xfBaseModel::DspUL;
    return (attributes & bit) ? 1 : 0;
}

bool xfStaticTextControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    // The model must be set before the edge rule runs, because HasDisplayAttribute reads it
    // through GetFieldModel and would answer 0 without it.
    SetModel(field);
    SetOwner(owner);
    quint32 exStyle = field->Def().m_ExStyle;
    // Constants and fields of type 52 keep their extended style; an output
    // field takes the edge by the session's display-attribute rule.
    if (!IsConstant(*field)) {
        const xfSessionConfig& config = xfCurrentSessionConfig();
        bool edge = false;
        // With no first keyword configured, every output field gets the edge and the second
        // keyword is not looked at.
        if (config.QVDSPA1O.isEmpty()) {
            edge = true;
        } else {
            const bool first = HasDisplayAttribute(config.QVDSPA1O) != 0;
            if (config.QVDSPA2O.isEmpty()) {
                edge = first;
            } else {
                const bool second = HasDisplayAttribute(config.QVDSPA2O) != 0;
                // An empty operator counts as OR, and any text other than exactly "OR" works as
                // AND. With HI and UL configured and a field that has only HI, OR gives the edge
                // and AND does not.
                const QString op = config.QVDSPAAO.isEmpty() ? QStringLiteral("OR") : config.QVDSPAAO;
                edge = op == QLatin1String("OR") ? (first || second) : (first && second);
            }
        }
        // The rule only adds the edge bit. A field whose definition already carries it keeps the
        // edge even when the rule says no, but then without the drawn frame.
        if (edge) {
            exStyle |= kStaticEdge;
            m_drawnFrame = integratedLook();
        }
    }
    // The style is replaced as a whole (the three flags give 0x0400020C), while the extended style
    // keeps its other bits. Both are in the model before the base class creates the control.
    field->DefW().m_Style = kClipSiblings | kCenterImage | kLeftNoWordWrap;
    field->DefW().m_ExStyle = exStyle;
    m_edge = (exStyle & kStaticEdge) != 0;
    if (m_edge) {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setLineWidth(1);
    }
    return xfStaticControl::CreateControl(field, owner);
}

int xfStaticTextControl::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return 0;
    QString text;
    xfFormatModel* record = GetRecordFormat();
    // Without a record the system values come out empty, and the text then falls back to the
    // field's own value below.
    const auto header = [&](int which) { return record ? record->m_header[size_t(which)] : QString(); };
    if (field->FindAttribute(2036))
        text = header(xfFormatModel::ServerDate);
    else if (field->FindAttribute(2163))
        text = header(xfFormatModel::ServerTime);
    else if (field->FindAttribute(2165))
        text = header(xfFormatModel::ServerUser);
    else if (field->FindAttribute(2161))
        text = header(xfFormatModel::SystemName);
    else if (!field->Rare().m_listBValues.isEmpty())
        text = field->GetValue();
    // Reached also when a system value was empty. Types A, G and N stay blank if formatting yields
    // nothing; other types then show the raw value.
    if (text.isEmpty()) {
        const QString current = field->GetValue();
        if (!current.isEmpty()) {
            field->FormatValue(text, current, 0);
            // Dates, times and timestamps (data types L, T, Z) are not
            // formatted: they show as the host sent them.
            const QChar type = field->Def().m_DataType;
            if (text.isEmpty() && type != QLatin1Char('A') && type != QLatin1Char('G') && type != QLatin1Char('N'))
                text = current;
        } else if (IsConstant(*field)) {
            // A constant's text is its definition; an output field the host
            // left empty shows nothing, never the name of its contents.
            text = field->GetDescription();
        }
    }
    // A label shows "&" as it stands: the text is set unchanged.
    setText(text);
    applyColors();
    return 1;
}

// Without a model both arguments stay as the caller set them. Otherwise the model's colours are
// the starting point and ApplyConditionedColors decides the result.
bool xfStaticTextControl::ComputeColors(quint32& text, quint32& back) const
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return false;
    text = field->GetTextColor();
    back = field->GetBackColor();
    return ApplyConditionedColors(text, back);
}

void xfStaticTextControl::applyColors()
{
    quint32 text = 0;
    quint32 back = 0;
    if (!ComputeColors(text, back))
        return;
    const QColor t = toColor(text);
    const QColor b = toColor(back);
    // Over the form's picture the text stands on the picture itself.
    const xfFormInterface* form = GetFormInterface();
    const bool fill = !(form && form->HasBackgroundPicture());
    QPalette p = palette();
    // Painting reaches this point each time through UpdateView. Leaving when nothing differs keeps
    // an unchanged field from setting its palette, and so asking for a repaint, from inside its
    // own paint.
    if (p.color(QPalette::WindowText) == t && p.color(QPalette::Window) == b && autoFillBackground() == fill)
        return;
    p.setColor(QPalette::WindowText, t);
    p.setColor(QPalette::Window, b);
    setPalette(p);
    setAutoFillBackground(fill);
}

void xfStaticTextControl::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // The text always follows the model.
    UpdateView();
    // Opened only after QLabel has finished its own painting, as a widget takes one active painter
    // at a time. The frame and the marks therefore lie over the text.
    QPainter dc(this);
    if (integratedLook() && m_drawnFrame) {
        xfFormatModel* record = GetRecordFormat();
        const xfDrawingStyle* style = xfGetEnvironment()->GetDrawingStyle(
            record ? record->m_header[xfFormatModel::DisplayFileLibrary] : QString());
        const quint32 frame = style ? style->m_windowFrame : 0;
        dc.setPen(toColor(frame));
        // A one-pixel pen draws one pixel beyond the rectangle's width and height. For a label of
        // 100 by 20 the rectangle is 99 by 19, which keeps the right and bottom lines inside the
        // widget.
        dc.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    drawCornerMarks(dc, contentsRect(), MarkCommands | MarkAttachments | MarkMoreInfo);
}

// The field's value is tried as an object link first. If that is carried out, the base class does
// not see the click; an empty value or a refused link goes on to it.
int xfStaticTextControl::OnLButtonUp(int x, int y)
{
    xfRefreshCmdSrvBar();
    xfFieldModel* field = GetFieldModel();
    if (field) {
        const QString text = field->GetValue();
        if (!text.isEmpty() && xfGetViewportCommandHelpers().ExecuteObject(text, GetRecordFormat()))
            return 1;
    }
    // Otherwise the click counts as arriving on the field.
    return xfFieldViewport::OnLButtonUp(x, y);
}
