// The grid's pane on the screen once the grid is shown: it takes over the
// lines of the fields its headings are made of, and it never runs under a
// format written below it.
#include "subfile/xfSplitterControl.h"
#include "subfile/xfSubfileControl.h"

#include "environment/xfTrace.h"
#include "model/xfAttribute.h"
#include "model/xfAttributeList.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "views/xfFormatViewport.h"

#include <QWidget>

#include <algorithm>

namespace {

// One screen line of the heading arithmetic, in pixels.
constexpr int kLinePixels = 12;

// "FORMAT.FIELD" split at its first dot; without a dot the whole entry is
// the field name.
void splitEntry(const QString& entry, QString& format, QString& field)
{
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    format = dot < 0 ? QString() : entry.left(dot);
    field = dot < 0 ? entry : entry.mid(dot + 1);
}

// The "FORMAT.FIELD" names that attribute 2190 of the subfile's fields
// gives, in field order: the value part up to its first ":".
QStringList headingFieldsOf(const xfSubfileModel& model)
{
    QStringList names;
    for (int i = 0; i < model.GetFormatFieldCount(); ++i) {
        xfFieldModel* field = model.GetFormatField(i);
        if (!field)
            continue;
        xfAttributeRefList list;
        field->FindAttributes(2190, list);
        for (xfAttribute* attribute : list) {
            QString value;
            attribute->GetValuePart(value);
            if (value.isEmpty())
                value = attribute->m_rule;
            const QString name = value.section(QLatin1Char(':'), 0, 0).trimmed();
            if (!name.isEmpty())
                names << name;
        }
    }
    return names;
}

} // namespace

int xfSubfileControl::FirstWrittenRowBelow() const
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    auto* root = dynamic_cast<xfFormatModel*>(model->GetRootModel());
    if (!root)
        root = model->GetTopFormat();
    // The formats beside the subfile: those of the format that holds it.
    auto* container = dynamic_cast<xfFormatModel*>(model->GetOwnerModel());
    if (!container || container == model)
        container = root;
    if (!root || !container || container == model)
        return 0;
    const int first = model->GetY();
    int row = 0;
    const xfBaseModelList& members = container->GetMembers();
    for (qsizetype i = 0; i < members.GetCount(); ++i) {
        auto* format = dynamic_cast<xfFormatModel*>(members.GetAt(i));
        if (!format || format == model || format->m_Type == 6 || format->IsHidden())
            continue;
        // A format on the screen already is found by its widgets: its row
        // in the model may have moved since it was placed.
        const int r = format->GetY();
        if (format->IsComponentCreated() || r <= first || !root->IsFormatInAnswer(format->m_Name) ||
            !xfFormatViewport::WritesText(format))
            continue;
        row = row == 0 ? r : std::min(row, r);
    }
    return row;
}

void xfSubfileControl::AdjustPaneToOverlaps()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    const int y = model->GetY();
    int m = y;
    xfFormatModel* parent = model->GetParentFormat();
    // A field's row on the screen: its format's row plus its row inside it.
    auto takePart = [&](xfFieldModel* field) {
        auto* format = dynamic_cast<xfFormatModel*>(field->GetOwnerModel());
        if (!format)
            return;
        const int row = format->GetY() + field->GetYPos() - 1;
        if (row < m || m == y)
            m = row;
    };
    auto findField = [&](const QString& entry) -> xfFieldModel* {
        if (!parent)
            return nullptr;
        QString formatName;
        QString fieldName;
        splitEntry(entry, formatName, fieldName);
        return dynamic_cast<xfFieldModel*>(parent->FindFieldByFormatAndName(formatName, fieldName, true));
    };

    const int headingTop = model->GetLegendFirstLine();
    const int linkedBottom = model->GetLegendLastLine();
    if (linkedBottom >= 0 || headingTop >= 0) {
        // The heading lines: the fields the column headings were cut from,
        // walked from the last one; a hidden one, one above the heading
        // lines or one that is no field to show ends the walk.
        const QStringList headings = model->m_headingReferences;
        for (qsizetype i = headings.size() - 1; i >= 0; --i) {
            xfFieldModel* field = findField(headings.at(i));
            if (!field)
                continue;
            if (field->IsHidden() || field->GetYPos() < headingTop || field->GetControlType() == 805)
                break;
            takePart(field);
        }
        // The option legend, when its last line stands right above the
        // heading lines, is taken over with them; a legend field moved
        // below that line at run time ends the walk.
        if (linkedBottom == headingTop - 1) {
            const QStringList linked = model->m_legendFields;
            for (qsizetype i = linked.size() - 1; i >= 0; --i) {
                // The legend keeps its format's name without the "QV" the
                // display file gives it.
                xfFieldModel* field = findField(linked.at(i));
                if (!field && linked.at(i).contains(QLatin1Char('.')))
                    field = findField(QStringLiteral("QV") + linked.at(i));
                if (!field)
                    continue;
                // The run-time row alone (0 when the host set none).
                if (field->xfBaseModel::GetYPosition() > linkedBottom)
                    break;
                takePart(field);
            }
        }
    }

    // The screen fields the headings are composed of (attribute 2190 of
    // the subfile's fields): the grid shows their text itself.
    if (m_formatViewport) {
        for (const QString& entry : headingFieldsOf(*model)) {
            QString formatName;
            QString fieldName;
            splitEntry(entry, formatName, fieldName);
            xfBaseViewport* component = m_formatViewport->FindFieldComponent(formatName, fieldName);
            if (!component || !component->GetWindow())
                continue;
            component->CloseViewport();
            component->GetWindow()->hide();
        }
    }
    model->m_headingReferences.clear();
    ShowChildViewports(false);

    const int r = model->m_repositioningRows;
    const int s = model->m_size;
    const xfPixelRect& rect = model->GetPixelRect();
    auto* splitter = dynamic_cast<xfSplitterControl*>(m_formatViewport);
    const int k = m - r;
    int top = rect.top;
    int bottom = rect.bottom;
    bool movePane = false;
    if (!(k == y && r != -1 && s == 0)) {
        const int f = y - k;
        if (f > 0 || r < 0)
            top = rect.top - kLinePixels * f;
        model->m_adjustedRect = {rect.left, top, rect.right, rect.bottom - kLinePixels * f};
        model->m_adjustedRectValid = 1;
        movePane = !(splitter && splitter->m_paneCoupling) || r != 0 || s != 0;
        bottom = rect.bottom + kLinePixels * s;
    }
    PlacePane(top, bottom, movePane);
}

void xfSubfileControl::PlacePane(int top, int bottom, bool move)
{
    xfSubfileModel* model = GetSubfileModel();
    auto* splitter = dynamic_cast<xfSplitterControl*>(m_formatViewport);
    if (!model || !splitter || splitter->GetSubfileGrid() != this)
        return;
    const xfPixelRect& rect = model->GetPixelRect();
    // A format written below the subfile stops the pane above its row (a
    // page line the host writes on later pages among them); the pane takes
    // its whole height again once that format is gone.
    int limit = bottom;
    if (const int row = FirstWrittenRowBelow(); row > 0) {
        const int rowTop = int(splitter->GetCellHeight() * (row - 1)) + 3;
        limit = std::min(limit, rowTop - 5);
    }
    // The field controls already on the screen under the pane.
    if (QWidget* surface = splitter->parentWidget()) {
        const QRect current = splitter->geometry();
        for (QObject* child : surface->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget == splitter || widget->isHidden() || !widget->property("controlId").isValid())
                continue;
            const QRect g = widget->geometry();
            if (g.top() > top && g.left() < current.right() && g.right() > current.left())
                limit = std::min(limit, g.top() - 5);
        }
    }
    // Unless it is moved, the pane keeps its left edge and its width: only
    // its top and its bottom follow the screen's lines.
    const QRect current = splitter->geometry();
    const QRect place(move ? rect.left : current.x(), top, move ? std::max(0, rect.right - rect.left) : current.width(),
                      std::max(0, limit - top));
    if (!move && splitter->geometry() == place)
        return;
    xfTrace(QStringLiteral("xfSubfileControl::PlacePane(%1, %2)").arg(place.top()).arg(place.height()));
    splitter->setGeometry(place);
    splitter->show();
}
