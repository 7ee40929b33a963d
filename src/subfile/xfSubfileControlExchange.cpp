// The subfile grid's data exchange with its model before a request and
// after a load, and the check of the current cell before a request.
#include "subfile/xfSubfileControl.h"

#include "environment/xfSessionConfig.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfSflFilterList.h"
#include "model/xfSflSetting.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfJobModel.h"
#include "subfile/xfFiltersGrid.h"
#include "subfile/xfSplitterControl.h"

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

    // Load: the record's command fields once per grid, then the job's saved
    // filter and settings (outside Pivora mode, where the host reads the
    // list with them).
    if (!m_commandFieldsBuilt) {
        CollectCommandFieldMap(2185, m_commandKeys[0], m_commandFields[0]);
        CollectCommandFieldMap(2186, m_commandKeys[1], m_commandFields[1]);
        m_commandFieldsBuilt = 1;
    }
    if (!xfGetEnvironment()->IsPivoraMode()) {
        applySavedFilter();
        applySavedSettings();
    }
    const bool locked = IsLockUpdate();
    SetLockUpdate(true);
    if (xfGetEnvironment()->m_gridZoom)
        SetZoom(model->GetZoomFactor());
    AdjustGridWindow();
    if (model->IsHostLayoutPreferred()) {
        // The host's layout wins: the column table follows the format again.
        model->BuildColumnTable();
        m_relayout = 1;
    }
    // Grouping or a tree that arrived since the last load (a settings text
    // of the host or the user's), or folders to be undone, change which
    // columns come first and whether folders show: the columns are laid out
    // again. A text that leaves the list plain keeps its layout.
    if (model->m_settingsChanged) {
        model->m_settingsChanged = 0;
        auto* extended = dynamic_cast<xfSubfileModelEx*>(model);
        if (model->GetGroupFieldCount() > 0 || !model->m_treeLevelField.isEmpty()
            || (extended && extended->GetFolderMode() != -1))
            m_relayout = 1;
    }
    // The layout below groups and totals the rows afresh.
    RemoveSummaryRows();
    model->GetRows().ClearGrouping();
    if (m_relayout) {
        const int shown = qMin(model->GetDisplayColumnCount(), 10);
        HideCols(1, shown, false);
        // Column order and widths as the host gives them.
        model->ApplyColumnLayout();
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

// The job model that keeps this subfile's saved filters and settings.
xfJobModelLink* xfSubfileJobLink(xfSubfileModel* model)
{
    xfJobModelLink* job = model->GetJobModel();
    if (!job && model->GetParentFormat())
        job = model->GetParentFormat()->GetJobModel();
    return job;
}

// The key of the subfile in the job's lists: display file, owner format
// and subfile names.
bool xfSubfileStateKey(xfSubfileModel* model, QString& displayFile, QString& owner)
{
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    if (!parent)
        return false;
    auto* ownerFormat = dynamic_cast<xfFormatModel*>(model->GetOwnerModel());
    displayFile = parent->m_header[xfFormatModel::DisplayFileName];
    owner = ownerFormat ? ownerFormat->m_Name : parent->m_Name;
    return true;
}

void xfSubfileControl::applySavedFilter()
{
    // The saved filter of the job for this subfile, found by the names of
    // the format, its parent and the display file. A list the user cleared
    // counts as none.
    xfSubfileModel* model = GetSubfileModel();
    QString displayFile;
    QString owner;
    if (!xfSubfileStateKey(model, displayFile, owner))
        return;
    xfFormatModel* parent = model->GetParentFormat();
    auto* store = dynamic_cast<xfSflFilterStore*>(model->GetJobModelLink());
    if (!store)
        store = dynamic_cast<xfSflFilterStore*>(parent->GetJobModelLink());
    xfSflFilterList* filter = store ? store->FindSflFilter(displayFile, owner, model->m_Name) : nullptr;
    if (!filter || filter->m_cleared) {
        // Nothing saved: the filter pane shows no conditions either.
        if (auto* splitter = dynamic_cast<xfSplitterControl*>(m_formatViewport))
            if (xfFiltersGrid* filters = splitter->GetFiltersGrid())
                filters->ClearFilterCells();
        return;
    }
    model->ApplyFilterSettings(filter);
    if (model->GetRowCount() == 0)
        m_emptiedByFilter = 1;
}

void xfSubfileControl::applySavedSettings()
{
    // Only a subfile the host still drives, and not while a setting is
    // being applied to it.
    xfSubfileModel* model = GetSubfileModel();
    if (!xfGetEnvironment()->m_subfileSettings || model->m_settingsBarInForce || model->m_held)
        return;
    QString displayFile;
    QString owner;
    xfJobModelLink* job = xfSubfileJobLink(model);
    if (!job || !xfSubfileStateKey(model, displayFile, owner))
        return;
    if (xfSflSetting* saved = job->FindSflSettings(displayFile, owner, model->m_Name)) {
        // This load lays the grid out afterwards.
        const int defer = m_deferRefresh;
        m_deferRefresh = 1;
        ApplySubfileSettings(saved);
        m_deferRefresh = defer;
    } else {
        model->SetSflSetting(xfSflSetting());
        if (xfCurrentSessionConfig().QVABGR) {
            const int defer = m_deferRefresh;
            m_deferRefresh = 1;
            ApplyDefaultSubfileSetting();
            m_deferRefresh = defer;
        }
    }
}

void xfSubfileControl::ApplyDefaultSubfileSetting()
{
    xfSubfileModel* model = GetSubfileModel();
    xfSflSetting* setting = model ? model->GetDefaultSflSetting(false) : nullptr;
    if (!setting)
        return;
    ApplySubfileSettings(setting);
    // The default stands for this load: the job keeps no entry of its own
    // for the subfile that would take its place at the next answer.
    QString displayFile;
    QString owner;
    auto* job = dynamic_cast<xfJobModel*>(xfSubfileJobLink(model));
    if (GetFormView() && job && xfSubfileStateKey(model, displayFile, owner))
        job->RemoveSflSettings(displayFile, owner, model->m_Name);
}

int xfSubfileControl::ApplySubfileSettings(xfSflSetting* setting)
{
    if (!setting)
        return 0;
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !model->GetParentFormat())
        return 0;
    // The model loads the setting's text from the host, drops the summary
    // rows and folders and applies the text as the user's own; the grouping
    // of the rows goes with them.
    RemoveSummaryRows();
    model->GetRows().ClearGrouping();
    model->ApplySflSettingAttributes(setting);
    // Applied: the page reads of this showing do not load it again.
    model->m_settingsApplied = 1;
    if (!m_deferRefresh) {
        DoDataExchange(0);
        ShowViewport();
    }
    return 1;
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
