// The subfile's own settings: applying a stored setting (7000 + n), opening
// it in the settings bar (7200 + n), a new one in the bar (9218), going back
// to the host's sort, grouping and totals (9221), and the saved filters'
// commands (8000 + n, 8200 + n, 9231, 9237), which the filter pane carries
// out.
#include "subfile/xfSubfileControl.h"

#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSflSetting.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfMainFrame.h"
#include "subfile/core/xfSflSettingsText.h"
#include "subfile/xfFiltersGrid.h"
#include "subfile/xfSflSettingsBar.h"
#include "subfile/xfSplitterControl.h"

#include <QApplication>
#include <QDockWidget>
#include <QDrag>
#include <QItemSelectionModel>

namespace {

// Commands here change the subfile model first and bring the grid up to date afterwards. Settings
// and saved filters are picked by index from two separate lists of the model, and an index outside
// its list does nothing. Grouping, sort and totals reach the model as attribute text, after the
// old summary rows, folders and grouping are removed; filters go through the filter pane and are
// then collected from the model's filter rows. Where data is reloaded from the host, the parent
// format loads it before DoDataExchange and ShowViewport. The same model state is read back to
// fill the settings bar.
constexpr int kDeleteSettingsQuestion = 57375;

// The wait cursor for the length of a command.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so the push here needs the matching pop in the
    // destructor; tying both to a scope covers early returns too.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Decides whether a command must fetch the records again through the parent format. Without an
// environment the answer is no.
bool reloadsFromHost()
{
    return xfGetEnvironment() && xfGetEnvironment()->IsPivoraMode();
}

// The grid's entry of the job's settings stack.
void pushOnJob(xfSubfileControl& grid, xfSubfileModel* model, const xfSflSetting& setting)
{
    QString displayFile;
    QString owner;
    // The cast gives null for a missing job link or one of another type, and then nothing is
    // pushed.
    auto* job = dynamic_cast<xfJobModel*>(xfSubfileJobLink(model));
    // The order of the tests matters: xfSubfileStateKey fills displayFile and owner, which the
    // push uses as its key together with the model's name.
    if ((grid.GetFormView() || grid.GetFormatViewport()) && job && xfSubfileStateKey(model, displayFile, owner))
        job->PushSflSettings(displayFile, owner, model->m_Name, setting);
}

// Null when there is no main frame, no dock, or a dock holding some other widget, so callers test
// the result before use.
xfSflSettingsBar* settingsBar()
{
    xfMainFrame* frame = xfGetMainFrame();
    QDockWidget* dock = frame ? frame->GetSubfileSettingsBar() : nullptr;
    return dock ? qobject_cast<xfSflSettingsBar*>(dock->widget()) : nullptr;
}

// Null when the grid's format viewport is not a splitter; callers must be able to go on without a
// pane.
xfFiltersGrid* filterPaneOf(xfSubfileControl& grid)
{
    auto* splitter = dynamic_cast<xfSplitterControl*>(grid.GetFormatViewport());
    return splitter ? splitter->GetFiltersGrid() : nullptr;
}

// The entries of a grouping level, a sort field and the totals as the bar
// lists them, read off the first record row.
bool entryOf(xfSubfileControl& grid, xfSubfileModel* model, int row, const QString& name, xfSflSettingsInfo& out)
{
    // The row supplies the field and its type, so the caller has to pass a real record row, not a
    // folder or summary row.
    xfSubfileRow* record = model->GetRow(row);
    xfFieldModel* field = nullptr;
    if (record)
        for (xfFieldModel* f : record->Fields())
            // The row's copy may carry the short name of the format's field.
            if (f && (f->IsName(name) || name.endsWith(f->m_Name))) {
                field = f;
                break;
            }
    // On failure out is left untouched, and callers skip the entry.
    if (!field)
        return false;
    out.m_fieldName = name;
    // The heading is taken from the column's cell where the model has one under this name; the
    // record's own field is the fallback.
    out.m_heading = grid.GetFieldHeading(model->FindColumnCell(name) ? model->FindColumnCell(name) : field);
    out.m_type = QString(field->Def().m_DataType);
    out.m_enabled = 1;
    return true;
}

} // namespace

void xfSubfileControl::OnApplySubfileSetting(int index)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !model->GetParentFormat() || !xfSubfileJobLink(model))
        return;
    const xfSflSettingList& list = model->GetSettingsA();
    if (index < 0 || index >= list.GetSize())
        return;
    xfSflSetting* setting = list.GetAt(index);
    WaitCursor wait;
    const bool reload = reloadsFromHost();
    // The previous value is kept and put back, not reset to 0, so a deferral already in force
    // outlasts this command.
    const int defer = m_deferRefresh;
    if (reload)
        m_deferRefresh = 1;
    // With the refresh deferred, applying the setting leaves the loading and redrawing to the
    // ApplySettingsItems call at the end.
    ApplySubfileSettings(setting);
    m_deferRefresh = defer;
    pushOnJob(*this, model, *setting);
    // An empty list skips the attribute part, leaving the setting just applied in place, and goes
    // straight to the reload and redraw.
    if (reload)
        ApplySettingsItems({}, false);
}

void xfSubfileControl::OnEditSubfileSetting(int index)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    const xfSflSettingList& list = model->GetSettingsA();
    if (index < 0 || index >= list.GetSize())
        return;
    xfSflSetting* setting = list.GetAt(index);
    // The setting must be applied before LoadSettingsBar, which fills the bar from the model's
    // current grouping, sort and totals and not from the setting itself.
    ApplySubfileSettings(setting);
    LoadSettingsBar();
    const QRect corner = visualRect(Model().index(0, 0));
    const QPoint top = viewport()->mapToGlobal(corner.topLeft());
    // QRect's bottom edge is inclusive: a corner cell at y 0 with height 20 gives 19 here, before
    // mapping to the screen.
    const QPoint bottom = viewport()->mapToGlobal(corner.bottomLeft());
    if (xfMainFrame* frame = xfGetMainFrame())
        frame->ShowSubfileSettingsBar(this, top.x(), top.y(), bottom.y(), true, setting);
}

void xfSubfileControl::OnAddSubfileSetting()
{
    xfSflSettingsBar* bar = settingsBar();
    if (!bar || !GetSubfileModel())
        return;
    // Entries left from an earlier edit are refreshed without loading the model's state, and the
    // null setting passed below marks that no stored one is being edited.
    bar->RefreshAllEntries();
    const QRect corner = visualRect(Model().index(0, 0));
    const QPoint top = viewport()->mapToGlobal(corner.topLeft());
    const QPoint bottom = viewport()->mapToGlobal(corner.bottomLeft());
    if (xfMainFrame* frame = xfGetMainFrame())
        frame->ShowSubfileSettingsBar(this, top.x(), top.y(), bottom.y(), true, nullptr);
}

void xfSubfileControl::OnResetSubfileSettings()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    xfSflSetting* hostSetting = model->GetSflSetting();
    // The host's rule text is what gets applied; with no host setting, or an empty rule, the fixed
    // reset text takes its place.
    QString text = hostSetting ? hostSetting->m_attribute.m_rule : QString();
    model->m_settingsBarInForce = 0;
    model->m_held = 0;
    if (text.isEmpty())
        text = QLatin1String(kSflResetText);
    // Summary rows, folders and grouping go before the new text is applied, so that rows built for
    // the old grouping do not mix with the new one.
    RemoveSummaryRows();
    model->GetRows().RemoveFolders();
    model->GetRows().ClearGrouping();
    model->m_orderFieldNames.clear();
    model->m_groupFieldNames.clear();
    xfTrace(QStringLiteral("m_orderFieldNames.RemoveAll();"));
    model->ApplyAttributeText(text);
    // Host-driven again: the host's own attributes hold from now on.
    model->m_settingsBarInForce = 0;
    model->m_settingsApplied = 1;
    // The fallback reset text is not pushed on the job, as there is no setting object to carry it.
    if (hostSetting)
        pushOnJob(*this, model, *hostSetting);
    DoDataExchange(0);
    ShowViewport();
}

// Applies attribute texts in list order and refreshes the grid. hostDriven decides who is in force
// afterwards: the host (flag 0) or the settings bar (flag 1). An empty list changes neither
// grouping nor flags and serves as a plain reload and redraw.
void xfSubfileControl::ApplySettingsItems(const QStringList& items, bool hostDriven)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    if (!items.isEmpty()) {
        RemoveSummaryRows();
        model->GetRows().RemoveFolders();
        model->GetRows().ClearGrouping();
        model->m_settingsBarInForce = 0;
        // Held is raised just for the loop that applies the texts and dropped after it; the
        // in-force flag gets its final value only once all texts are in.
        model->m_held = 1;
        for (const QString& item : items)
            model->ApplyAttributeText(item);
        model->m_settingsBarInForce = hostDriven ? 0 : 1;
        model->m_held = 0;
        model->m_settingsApplied = 1;
    }
    if (reloadsFromHost()) {
        // The grouping tree starts again from its first level.
        if (auto* extended = dynamic_cast<xfSubfileModelEx*>(model); extended && model->GetGroupFieldCount() > 0)
            extended->m_treeLevel = 0;
        if (xfFormatModel* parent = model->GetParentFormat())
            parent->LoadSubfileData(model);
    }
    DoDataExchange(0);
    ShowViewport();
    SyncFilterGrid(GetLeftCol(), false);
}

// Rebuilds the bar's three lists from the model. A null bar means the one docked in the main
// frame.
void xfSubfileControl::LoadSettingsBar(xfSflSettingsBar* bar)
{
    if (!bar)
        bar = settingsBar();
    xfSubfileModel* model = GetSubfileModel();
    if (!bar || !model)
        return;
    // Done before the search for a record, so a subfile without record rows ends with no entries
    // added here.
    bar->RefreshAllEntries();
    int first = -1;
    for (int r = 0; r < model->GetRowCount() && first < 0; ++r)
        if (xfSubfileRow* row = model->GetRow(r); row && !row->m_folder && !row->m_summary)
            first = r;
    if (first < 0)
        return;
    int groupedFields = 0;
    // A level may join several fields with '+'. Each part becomes its own sort entry, while the
    // level as a whole becomes one grouping entry.
    for (const QString& level : model->m_groupFieldNames) {
        const QStringList parts = level.split(QLatin1Char('+'));
        // Counted even when entryOf later finds no field, because the count is an offset into
        // m_orderFieldNames and not a number of entries added.
        groupedFields += int(parts.size());
        if (parts.size() == 1) {
            xfSflSettingsInfo entry;
            if (entryOf(*this, model, first, level, entry)) {
                bar->AddGroupingEntry(entry);
                bar->AddSortEntry(entry);
            }
            continue;
        }
        xfSflSettingsInfo joined;
        QStringList headings;
        for (const QString& part : parts) {
            xfSflSettingsInfo entry;
            if (!entryOf(*this, model, first, part, entry))
                continue;
            // The joined entry takes the type of its first part that was found.
            if (joined.m_type.isEmpty())
                joined.m_type = entry.m_type;
            headings << entry.m_heading;
            bar->AddSortEntry(entry);
        }
        if (headings.isEmpty())
            continue;
        // The full level name with its '+' signs is kept as the field name; the joined headings
        // are just for display.
        joined.m_fieldName = level;
        joined.m_heading = headings.join(QLatin1String(kSflJoinedLoaded));
        bar->AddGroupingEntry(joined);
    }
    // The grouping fields lead the sort list and were added above, so they are skipped. Levels
    // "A+B" and "C" give 3, and the loop starts at the fourth sort name.
    for (int i = groupedFields; i < model->m_orderFieldNames.size(); ++i) {
        xfSflSettingsInfo entry;
        if (entryOf(*this, model, first, model->m_orderFieldNames.at(i), entry))
            bar->AddSortEntry(entry);
    }
    static const std::pair<int, const char*> tokens[] = {
        {xfSummarySum, "TOTAL"}, {xfSummaryAvg, "AVG"}, {xfSummaryMin, "MIN"}, {xfSummaryMax, "MAX"},
        {xfSummaryCount, "COUNT"}};
    for (int i = 0; i < model->m_summaryFields.GetSize(); ++i) {
        const xfSubfileSummaryField* totals = model->m_summaryFields.GetAt(i);
        xfSflSettingsInfo entry;
        if (!totals || !entryOf(*this, model, first, totals->m_fieldName, entry))
            continue;
        // The kinds are bits, so one field can give several entries: sum and maximum together add
        // a TOTAL and a MAX entry.
        for (const auto& [bit, token] : tokens)
            if (totals->m_kinds & bit)
                bar->AddTotalsEntry(entry, QString::fromLatin1(token));
    }
}

// Sources are tried in order: the selected columns, then the pointed column, then the current
// cell's column. Column 0 is refused for the last two. Columns without a field add nothing, so the
// text can be empty.
QString xfSubfileControl::BuildHeadingsDragText(int pointedCol)
{
    QList<int> cols;
    if (QItemSelectionModel* selection = selectionModel())
        for (const QModelIndex& index : selection->selectedColumns())
            cols << index.column();
    if (cols.isEmpty() && pointedCol > 0)
        cols << pointedCol;
    if (cols.isEmpty()) {
        int row = -1;
        int col = -1;
        if (GetCurrentCell(row, col) && col > 0)
            cols << col;
    }
    QString text;
    for (int col : cols)
        if (xfFieldModel* field = columnField(col)) {
            text += xfDroppedHeadingItem(field->m_Name, field->Def().m_DataType, GetFieldHeading(field));
        }
    return text;
}

// --- saved filters ---------------------------------------------------------------------

void xfSubfileControl::OnApplyFilter(int index)
{
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    if (!parent)
        return;
    const xfSflSettingList& list = model->GetSettingsB();
    if (index < 0 || index >= list.GetSize())
        return;
    xfSflSetting* entry = list.GetAt(index);
    // The pane applies the filter first, since the list collected below is read from the model's
    // filter rows.
    if (xfFiltersGrid* pane = filterPaneOf(*this))
        pane->ApplyFilterSetting(entry, true);
    QStringList names;
    model->PushSflFilterList(xfFormatModel::CollectFilterList(model->m_filterRows, names));
    model->m_filteredFieldNames = names;
    model->SetSflSetting(*entry);
    if (!reloadsFromHost())
        return;
    // Set before the load, so the flag is already in place while the parent format fetches the
    // records.
    model->m_filtersApplied = 1;
    parent->LoadSubfileData(model);
    DoDataExchange(0);
    ShowViewport();
}

void xfSubfileControl::OnDeleteFilter(int index)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    const xfSflSettingList& list = model->GetSettingsB();
    if (index < 0 || index >= list.GetSize())
        return;
    xfSflSetting* entry = list.GetAt(index);
    QString question = xfLoadResourceString(kDeleteSettingsQuestion);
    if (question.isEmpty())
        question = QStringLiteral("Eliminare definitivamente le impostazioni correnti?");
    // Any answer but Yes, closing the box included, leaves the filter as it is.
    if (xfShowMessageBox(this, question, xfMbYesNo | xfMbIconQuestion) != xfIdYes)
        return;
    if (xfFiltersGrid* pane = filterPaneOf(*this))
        pane->DeleteFilterSetting(entry);
}

void xfSubfileControl::OnSaveFilter()
{
    if (xfFiltersGrid* pane = filterPaneOf(*this))
        pane->OnSaveFilterCommand();
}

void xfSubfileControl::OnResetFilters()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    xfFiltersGrid* pane = filterPaneOf(*this);
    // m_filterOff picks the direction: at 0 the filter is emptied, otherwise the default setting
    // is put back. If there is no default, the filter stays unchanged and just the refresh below
    // runs.
    if (!model->m_filterOff) {
        // No filter any more: the job keeps an emptied one.
        model->m_filteredFieldNames.clear();
        model->ClearFilterRows();
        model->ClearSflFilter();
        // The pane must let go of its bound filter too, or it would still point at the one just
        // cleared.
        if (pane)
            pane->m_boundFilter = nullptr;
    } else if (xfSflSetting* standard = model->GetDefaultSflSetting(true)) {
        if (pane)
            pane->ApplyFilterSetting(standard, true);
        else
            model->ApplySflFilterSetting(standard);
        model->SetSflSetting(*standard);
        QStringList names;
        model->PushSflFilterList(xfFormatModel::CollectFilterList(model->m_filterRows, names));
        model->m_filteredFieldNames = names;
    }
    if (reloadsFromHost()) {
        WaitCursor wait;
        if (xfFormatModel* parent = model->GetParentFormat())
            parent->LoadSubfileData(model);
        DoDataExchange(0);
        ShowViewport();
    }
    if (pane && pane->isVisible())
        pane->Redraw();
    // Cleared last, after the branch above has read it, so the next reset empties the filter
    // unless the flag is raised again.
    model->m_filterOff = 0;
}

// Turns a command number into a list index: 8003 applies filter 3, 8205 deletes filter 5. Both
// ranges include their upper end, and other numbers are ignored; the called methods check the
// index against the list's size.
void xfRunSavedFilterCommand(xfSubfileControl& grid, int id)
{
    if (id >= 8000 && id <= 8100)
        grid.OnApplyFilter(id - 8000);
    else if (id >= 8200 && id <= 8300)
        grid.OnDeleteFilter(id - 8200);
}

// Returns false when no drag was begun, so the caller can handle the mouse itself. True means the
// drag ran, whether or not it was dropped anywhere.
bool xfSubfileControl::StartHeadingsDrag(int col)
{
    xfMainFrame* frame = xfGetMainFrame();
    if (!frame || !frame->IsSubfileSettingsBarShown() || col <= 0)
        return false;
    const QString text = BuildHeadingsDragText(col);
    if (text.isEmpty())
        return false;
    auto* drag = new QDrag(this);
    drag->setMimeData(xfSflSettingsBtn::MakeHeadingsMimeData(text));
    // exec returns once the drag has ended. QDrag owns the mime data, and Qt disposes of the drag
    // object, so neither is deleted here.
    drag->exec(Qt::CopyAction);
    return true;
}
