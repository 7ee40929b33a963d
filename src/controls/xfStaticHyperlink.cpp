/*
 * Shows a field's value as a link and opens it on a click. Painting rereads the value from the
 * model each time and takes its colours from the hover and visited flags, which the mouse handlers
 * set before asking for a repaint. Conditioned field colours override the link colours for the
 * text, while the underline follows its own rule. A click goes to the shared command helpers, and
 * only a successful one marks the link visited.
 */
#include "controls/xfStaticHyperlink.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfColourValue.h"
#include "environment/xfDrawingStyle.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfInd99Model.h"
#include "views/xfFormatViewport.h"
#include "model/xfFormatModel.h"
#include "views/xfViewportHelpers.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
QColor toColor(quint32 c)
{
    return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

QString linkTextOf(xfFieldModel& field)
{
    const xfAttribute* link = field.FindAttribute(2202);
    if (!link)
        return {};
    QString text;
    link->GetValuePart(text);
    // The attribute's raw rule stands in only when its value part is empty.
    return text.isEmpty() ? link->m_rule.trimmed() : text;
}
} // namespace

const QString& xfStaticHyperlink::WidthSample()
{
    // The length must stay 61 (25 lower-case letters, 25 upper-case letters and 11 digits),
    // because UnderlineLength divides by that number.
    static const QString sample = QStringLiteral("abcdefghkjilmnopqrstuvxyzABCDEFGHKJILMNOPQRSTUVXYZ01234567890");
    return sample;
}

int xfStaticHyperlink::UnderlineLength(int sampleWidth, int characters)
{
    // Dividing first truncates the average: a sample 480 wide gives 7, so ten characters get 70
    // pixels, where multiplying first would give 78.
    return (sampleWidth / 61) * characters;
}

xfStaticHyperlink::xfStaticHyperlink() = default;
xfStaticHyperlink::~xfStaticHyperlink() = default;

bool xfStaticHyperlink::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    SetOwner(owner);
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    m_link = field->GetValue().trimmed();
    return true;
}

QColor xfStaticHyperlink::UnderlineColor() const
{
    xfFieldModel* field = GetFieldModel();
    // Protection is tested before hover and visited, so it wins over both; without a drawing style
    // the link colours below still apply.
    if (field && field->IsProtected()) {
        xfFormatModel* record = GetRecordFormat();
        xf400EnvironmentControl* env = xfGetEnvironment();
        const xfDrawingStyle* style =
            env ? env->GetDrawingStyle(record ? record->m_header[xfFormatModel::DisplayFileLibrary] : QString())
                : nullptr;
        if (style)
            return toColor(style->GetOptionsBarColor());
    }
    if (m_hovering)
        return HoverColor();
    return m_visited ? VisitedColor() : LinkColor();
}

void xfStaticHyperlink::ComputeColors(QColor& text, QColor& back) const
{
    xfFieldModel* field = GetFieldModel();
    text = m_hovering ? HoverColor() : (m_visited ? VisitedColor() : LinkColor());
    if (!field) {
        back = palette().color(QPalette::Window);
        return;
    }
    quint32 t = field->GetTextColor();
    quint32 b = field->GetBackColor();
    // A display attribute (or a colour keyword) overrides the link colours.
    const xfInd99Model& indicators = field->GetConditionIndicators();
    // DspCS is masked out, so a field with no other active attribute and no active colour keeps
    // its link colours.
    const quint32 attributes = field->GetActiveDisplayAttributes(indicators) & ~quint32(xfBaseModel::DspCS);
    if (attributes != 0 || field->GetActiveColor(indicators) != 0) {
        ApplyConditionedColors(t, b);
        text = toColor(t);
        back = toColor(b);
        return;
    }
    back = toColor(b);
}

void xfStaticHyperlink::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter dc(this);
    xfFieldModel* field = GetFieldModel();
    QColor text;
    QColor back;
    ComputeColors(text, back);
    dc.fillRect(rect(), back);
    if (!field || !GetOwningFormat())
        return;
    if (!field->IsDisplayed()) {
        hide();
        return;
    }
    // The link follows the model at every paint; it is drawn as plain text.
    m_link = field->GetValue().trimmed();
    dc.setFont(font());
    dc.setPen(text);
    dc.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_link);
    const QFontMetrics metrics(font());
    // The length is an estimate from the average character width, so the line can end before or
    // after the drawn text.
    const int length = UnderlineLength(metrics.horizontalAdvance(WidthSample()), int(m_link.size()));
    if (length > 0) {
        const int y = height() - 4;
        dc.setPen(UnderlineColor());
        dc.drawLine(0, y, length, y);
    }
}

bool xfStaticHyperlink::IsPointOnLink(const QPoint& screen) const
{
    if (m_link.isEmpty())
        return false;
    const QPoint local = mapFromGlobal(screen);
    return local.x() >= 0 && local.y() >= 0 && local.x() <= width() && local.y() <= height();
}

void xfStaticHyperlink::OnMouseMove(int flags, int x, int y)
{
    (void)flags;
    xfFieldModel* field = GetFieldModel();
    if (!field || !field->IsDisplayed())
        return;
    // The first move only switches the hover colour on; the cursor shape is handled from the
    // second move on.
    if (!m_hovering) {
        m_hovering = true;
        update();
        return;
    }
    // IsPointOnLink maps from global coordinates, so x and y are taken as a screen position here.
    const Qt::CursorShape shape = IsPointOnLink(QPoint(x, y)) ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
}

int xfStaticHyperlink::OnMouseLeave()
{
    m_hovering = false;
    setCursor(Qt::ArrowCursor);
    update();
    return 0;
}

void xfStaticHyperlink::leaveEvent(QEvent* event)
{
    OnMouseLeave();
    xfStaticControl::leaveEvent(event);
}

int xfStaticHyperlink::OnLButtonUp(int x, int y)
{
    (void)x;
    (void)y;
    xfFieldModel* field = GetFieldModel();
    if (!field || field->IsProtected())
        return 0;
    // The field's link text goes first, and the displayed value is the target only when there is
    // none.
    QString target = linkTextOf(*field);
    if (target.isEmpty())
        target = field->GetValue().trimmed();
    if (target.isEmpty())
        return 0;
    // A target that could not be executed leaves the visited flag as it was and reports the click
    // as not handled.
    if (!xfGetViewportCommandHelpers().ExecuteObject(target, GetRecordFormat()))
        return 0;
    m_visited = true;
    update();
    return 1;
}
