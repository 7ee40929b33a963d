// The subfile grid's data exchange with its model before a request and
// after a load, and the check of the current cell before a request.
#include "subfile/xfSubfileControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSflFilterList.h"
#include "model/xfSubfileModel.h"
#include "model/xfTimerEvent.h"

// --- data exchange -----------------------------------------------------------------------

int xfSubfileControl::DoDataExchange(int save)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 1;
    if (save) {
        xfTrace(QStringLiteral("xfSubfileControl::DoDataExchange()"));
        m_exchangeRunning = 1;
        int row = -1;
        int col = -1;
        if (GetCurrentCell(row, col)) {
            CommitCurrentEditor();
            CommitCell(row, col);
            m_cellHooksQuiet = 1;
            SetCurrentCell(row, col);
            m_cellHooksQuiet = 0;
        }
        m_exchangeRunning = 0;
        // Hidden fields keep their width in the field order, once.
        QString hidden;
        model->GetHiddenFields(hidden);
        QStringList entries;
        for (const QString& name : hidden.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            xfFieldModel* field = nullptr;
            for (int i = 0; i < model->GetFormatFieldCount() && !field; ++i)
                if (xfFieldModel* candidate = model->GetFormatField(i);
                    candidate && candidate->m_Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                    field = candidate;
            if (!field)
                continue;
            field->SetShown(0);
            int width = 0;
            for (int c = 1; c < GetColCount(); ++c)
                if (columnField(c) == field)
                    width = m_charWidth > 0 ? GetColWidth(c) / m_charWidth : 0;
            if (width <= 0)
                width = field->Def().m_Length;
            entries << QStringLiteral("%1:W%2;").arg(field->m_Name).arg(width);
        }
        if (!entries.isEmpty()) {
            QString order;
            model->GetFieldsOrder(order);
            bool changed = false;
            for (const QString& entry : entries) {
                const QString name = entry.left(entry.indexOf(QLatin1Char(':')) + 1);
                if ((QStringLiteral(";") + order).contains(QLatin1Char(';') + name))
                    continue;
                if (!order.isEmpty() && !order.endsWith(QLatin1Char(';')))
                    order += QLatin1Char(';');
                order += entry;
                changed = true;
            }
            if (changed)
                model->SaveFieldsOrder(order);
            model->BuildColumnTable();
        }
        xfTrace(QStringLiteral("xfSubfileControl::DoDataExchange(END)"));
        return 1;
    }

    // Load: the job's saved filter first (outside Pivora mode).
    if (!xfGetEnvironment()->IsPivoraMode())
        applySavedFilter();
    const bool locked = IsLockUpdate();
    SetLockUpdate(true);
    if (xfGetEnvironment()->m_gridZoom)
        SetZoom(model->GetZoomFactor());
    AdjustGridWindow();
    if (const xfAttribute* relayout = model->FindAttribute(708)) {
        QString value;
        relayout->GetValuePart(value);
        if (value.trimmed() == QLatin1String("1"))
            m_relayout = 1;
    }
    if (m_relayout) {
        const int shown = qMin(model->GetDisplayColumnCount(), 10);
        HideCols(1, shown, false);
        if (m_flatArrangement)
            InitGridLayout();
        else
            InitPatternLayout();
        m_relayout = 0;
    }
    RecalcLayout();
    AdjustGridWindow();
    SetLockUpdate(locked);
    Redraw();
    return 1;
}

void xfSubfileControl::applySavedFilter()
{
    // The saved filter of the job for this subfile, found by the names of
    // the format, its parent and the display file.
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    if (!model || !parent)
        return;
    auto* store = dynamic_cast<xfSflFilterStore*>(model->GetJobModelLink());
    if (!store)
        store = dynamic_cast<xfSflFilterStore*>(parent->GetJobModelLink());
    xfFormatModel* owner = dynamic_cast<xfFormatModel*>(model->GetOwnerModel());
    xfSflFilterList* filter = store ? store->FindSflFilter(parent->m_header[xfFormatModel::DisplayFileName],
                                                           owner ? owner->m_Name : parent->m_Name, model->m_Name)
                                    : nullptr;
    if (!filter || filter->m_cleared)
        return;
    model->ApplyFilterSettings(filter);
    if (model->GetRowCount() == 0)
        m_emptiedByFilter = 1;
}

int xfSubfileControl::ValidateInput()
{
    if (m_validating)
        return m_validationState ? 0 : 1;
    xfSubfileModel* model = GetSubfileModel();
    int row = -1;
    int col = -1;
    if (!model || !GetCurrentCell(row, col))
        return 1;
    m_validating = 1;
    const bool editing = IsEditing();
    const QString typed = GetEditorText();
    CommitCurrentEditor();
    CommitCell(row, col);
    UpdateCurrentRecordPosition();
    int answer = 1;
    xfFieldModel* cell = m_currentRecord >= 0 ? model->GetCellField(m_currentRecord, m_currentField) : nullptr;
    if (cell) {
        // The control's text: what was typed, else what the cell shows.
        const QString text = editing ? typed : cell->GetValue();
        // The checks (date, range, comparison) live on the field that
        // defines the column; the record's copy carries only the value.
        xfFieldModel* checker = model->GetColumnCellField(m_currentField);
        if (!checker)
            checker = cell;
        const int result = checker->Validate(text, 1);
        QString message;
        if (result != xfFieldModel::Accepted)
            checker->GetValidationMessage(result, message);
        if (result != xfFieldModel::Accepted && !message.isEmpty()) {
            xfShowMessageBox(this, message, xfMbOk | xfMbIconError);
            cell->SetValue(QString(), false);
            SetCurrentCell(row, col);
            Redraw();
            answer = 0;
        }
    }
    m_validating = 0;
    return answer;
}

// The viewport timer: every due event of the model that the grid carries
// out leaves the model's list.
void xfSubfileControl::OnViewportTimer()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    std::vector<xfTimerEvent*> events;
    for (const auto& event : model->GetTimerEvents())
        events.push_back(event.get());
    for (xfTimerEvent* event : events)
        if (event->IsDue() && TimerEventExecute(event))
            model->RemoveTimerEvent(event);
}
