// The grid's context menus: the grid menu of the corner cell (the view
// commands, the attachment check, subfile settings and filters), the
// row-header menu with the record's command lists and the record command
// menu behind it, and the cell menu with the field's own services. Each menu
// is built apart from showing it, fresh at every request.
#include "subfile/xfSubfileControl.h"

#include "bars/xfPopupMenu.h"
#include "controls/xfFieldFileServices.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfCommandValues.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfSettingsCatalogue.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSflSetting.h"
#include "model/xfSubfileModel.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfObjectURL.h"
#include "views/xfWaitCursor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace {

// The menus address at most 101 settings and 101 filters (7000-7100,
// 7200-7300, 8000-8100, 8200-8300).
constexpr qsizetype kMaxListedSettings = 101;
// Settings and filters numbered from here are the user's own.
constexpr int kFirstUserSetting = 5000;

QAction* addEntry(QMenu& menu, int id, const QString& text, bool enabled = true)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

// Every entry of `menu` and its sub-menus whose command `offered` refuses is
// greyed: an enabled entry always does something.
void greyUnoffered(QMenu& menu, const std::function<bool(int)>& offered)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            greyUnoffered(*sub, offered);
            continue;
        }
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (ok && id != 0 && !offered(id))
            action->setEnabled(false);
    }
}

// A setting's entry: its name, with "(Default)" when it carries the default
// mark.
QString settingText(const xfSflSetting& setting)
{
    if (!setting.m_extended)
        return setting.m_name;
    return QStringLiteral("%1 (%2)").arg(setting.m_name, xfLoadResourceString(58202, "Default"));
}

// The entries of a settings list: id `first` + i for each setting in
// `into`, and `modifyFirst` + i in `modify` (when given) for those the user
// may change: his own, or all of them in design mode.
void addSettingEntries(QMenu& into, QMenu* modify, const xfSflSettingList& list, int first, int modifyFirst)
{
    const bool design = xfCurrentSessionConfig().QVDESIGN != 0;
    const qsizetype count = std::min(list.GetSize(), kMaxListedSettings);
    for (qsizetype i = 0; i < count; ++i) {
        const xfSflSetting& setting = *list.GetAt(i);
        const QString text = settingText(setting);
        addEntry(into, first + int(i), text);
        if (modify && (design || setting.m_attribute.m_sequence >= kFirstUserSetting))
            addEntry(*modify, modifyFirst + int(i), text);
    }
}

bool pivoraMode()
{
    return xfGetEnvironment() && xfGetEnvironment()->IsPivoraMode();
}

bool designEnabled()
{
    return xfGetEnvironment() && xfCurrentSessionConfig().IsDesignEnabled();
}

// Whether the display file holds the subfile-size format QVVVSFS with its
// attribute 660.
bool offersSubfileSize(xfSubfileModel& model)
{
    xfFormatModel* base = model.GetReferenceFormat();
    if (!base)
        base = model.GetParentFormat();
    xfFormatModel* top = base ? base->GetTopFormat() : nullptr;
    xfFormatModel* size = top ? top->FindFormatByName(QStringLiteral("QVVVSFS")) : nullptr;
    return size && size->FindAttribute(660);
}

// The signature and document-link entries are greyed on the host's own
// document-link screens: the first format only for its subfile QVT3SFL.
bool onDocumentLinkScreen(xfSubfileModel& model)
{
    const xfFormatModel* parent = model.GetParentFormat();
    if (!parent)
        return false;
    const QString first = xfGetIbmiNameSetting(xfSettings::kDocumentLinkFirstFormat, xfSettings::kDocumentLinkFirstFormatDefault);
    const QString second = xfGetIbmiNameSetting(xfSettings::kDocumentLinkSecondFormat,
                                                xfSettings::kDocumentLinkSecondFormatDefault);
    return (parent->m_Name == first && model.m_Name == QLatin1String("QVT3SFL")) || parent->m_Name == second;
}

// The cell and row menus hand their commands to the grid's field
// controller, made the first time one is shown.
void ensureController(xfSubfileControl& grid)
{
    if (!grid.GetController())
        grid.CreateController();
}

} // namespace

// --- the grid menu ----------------------------------------------------------------------

std::unique_ptr<xfPopupMenu> xfSubfileControl::BuildSubfileActionsMenu()
{
    auto menu = std::make_unique<xfPopupMenu>(this);
    menu->setObjectName(QStringLiteral("SubfileActions"));
    xfSubfileModel* model = GetSubfileModel();
    addEntry(*menu, CmdSubfileOptions, QStringLiteral("Opzioni Subfile"), false);
    menu->addSeparator();
    // A state the format forces shows no check mark: the entry cannot
    // change it.
    QAction* easy = addEntry(*menu, CmdEasyReading, QStringLiteral("Lettura Facilitata"));
    easy->setCheckable(true);
    easy->setChecked(!(model && model->m_easyReadingOverride >= 1) && m_easyReading != 0);
    addEntry(*menu, CmdResetColumnArrangement, QStringLiteral("Reset disposizione colonne"));
    addEntry(*menu, CmdResetZoom, QStringLiteral("Reset Zoom"));
    addEntry(*menu, CmdResetFrozenCols, QStringLiteral("Reset Blocco colonne"));
    QAction* multiRow = addEntry(*menu, CmdMultiRowArrangement, QStringLiteral("Disposizione su più righe"));
    multiRow->setCheckable(true);
    multiRow->setChecked(!(model && model->m_flatOverride >= 1) && !m_flatArrangement);
    menu->addSeparator();
    addEntry(*menu, 9082, QStringLiteral("Verifica Allegati"));
    return menu;
}

std::unique_ptr<xfPopupMenu> xfSubfileControl::BuildGridMenu()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return nullptr;
    std::unique_ptr<xfPopupMenu> menu = BuildSubfileActionsMenu();
    const xfSessionConfig& config = xfCurrentSessionConfig();
    // Whole rows or columns selected: the Excel exports take them.
    QItemSelectionModel* selection = selectionModel();
    const bool selected = selection && (!selection->selectedRows().isEmpty() || !selection->selectedColumns().isEmpty());

    if (m_attachmentMarks)
        addEntry(*menu, 9083, xfLoadResourceString(57456, "Cancella verifica"));
    if (selected && !model->m_exportForm && config.QVENEXC)
        addEntry(*menu, 9084, xfLoadResourceString(57457, "Esporta in Excel"));

    if (config.QVABGR) {
        QMenu* settings = menu->addMenu(xfLoadResourceString(57464, "Gerarchizzazioni"));
        addEntry(*settings, 9218, xfLoadResourceString(57492, "Aggiunta"));
        const xfSflSettingList& list = model->GetSettingsA();
        QMenu* modify = nullptr;
        if (list.GetSize() > 0) {
            modify = settings->addMenu(xfLoadResourceString(58066, "Modifica"));
            settings->addSeparator();
        }
        if (!model->m_orderFieldNames.isEmpty() || !model->m_groupFieldNames.isEmpty())
            addEntry(*settings, 9221, xfLoadResourceString(57493, "Impostazione Programma"));
        addSettingEntries(*settings, modify, list, 7000, 7200);
    }

    if (pivoraMode() && config.QVABFL) {
        QMenu* filters = menu->addMenu(xfLoadResourceString(57495, "Filters"));
        const xfSflSettingList& list = model->GetSettingsB();
        if (list.GetSize() > 0 && model->m_filterOff && model->GetDefaultSflSetting(true))
            addEntry(*filters, 9237, xfLoadResourceString(58202, "Default"));
        addEntry(*filters, 9237, xfLoadResourceString(58077, "Reset"));
        addEntry(*filters, 9231, xfLoadResourceString(57496, "Save"));
        QMenu* remove = nullptr;
        if (list.GetSize() > 0) {
            remove = filters->addMenu(xfLoadResourceString(58068, "Delete"));
            filters->addSeparator();
        }
        addSettingEntries(*filters, remove, list, 8000, 8200);
    }

    if (config.QVENPSFS && offersSubfileSize(*model))
        addEntry(*menu, 9242, xfLoadResourceString(57498, "Customize Subfile Size"));
    if (designEnabled())
        addEntry(*menu, CmdDisplayAttributes, xfLoadResourceString(57503, "Advanced Settings"));
    if (model->m_exportForm && selected)
        addEntry(*menu, 9254, xfLoadResourceString(57457, "Export To Excel"));
    return menu;
}

void xfSubfileControl::BuildContextMenu(int kind, int x, int y)
{
    (void)kind;
    std::unique_ptr<xfPopupMenu> built = BuildGridMenu();
    if (!built)
        return;
    // Shown without a modal loop; the menu goes when it closes (or with
    // the grid). The command runs once the menu has finished with the
    // click that chose it.
    xfPopupMenu* menu = built.release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<xfSubfileControl> self(this);
    connect(menu, &QMenu::triggered, this, [self](QAction* action) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (!ok || id == 0)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, id] {
                if (self)
                    self->OnGridMenuCommand(id);
            },
            Qt::QueuedConnection);
    });
    menu->popup(QPoint(x, y));
}

bool xfSubfileControl::OnGridMenuCommand(int id)
{
    switch (id) {
    case 9082: OnCheckAttachments(); return true;
    case 9083: OnClearAttachmentMarks(); return true;
    case 9218: OnAddSubfileSetting(); return true;
    case 9231: OnSaveFilter(); return true;
    case 9237: OnResetFilters(); return true;
    case 9084: OnExportToExcel(); return true;
    case 9254: OnExportSubfileToExcel(); return true;
    case 9242: OnSubfileSize(); return true;
    case 9221: OnResetSubfileSettings(); return true;
    default: break;
    }
    if (id >= 7000 && id <= 7100) {
        OnApplySubfileSetting(id - 7000);
        return true;
    }
    if (id >= 7200 && id <= 7300) {
        OnEditSubfileSetting(id - 7200);
        return true;
    }
    return OnViewCommand(id);
}

void xfSubfileControl::contextMenuEvent(QContextMenuEvent* event)
{
    if (ShowContextMenu(event->globalPos().x(), event->globalPos().y()))
        event->accept();
    else
        event->ignore();
}

// --- the row-header menu and the record's commands ---------------------------------------

std::unique_ptr<xfPopupMenu> xfSubfileControl::BuildRowHeaderMenu(int row)
{
    (void)row;
    if (!GetSubfileModel())
        return nullptr;
    auto menu = std::make_unique<xfPopupMenu>(this);
    menu->setObjectName(QStringLiteral("RowHeaderMenu"));
    // Each list only while its switch is on: the lists the load built stay
    // for the other.
    const bool commands = HostCommandsOn();
    const bool links = DocumentLinksOn();
    if (commands)
        CollectCommandFieldMap(2185, m_commandKeys[0], m_commandFields[0]);
    if (links)
        CollectCommandFieldMap(2186, m_commandKeys[1], m_commandFields[1]);
    if (commands && !m_commandKeys[0].isEmpty())
        addEntry(*menu, 9200, xfLoadResourceString(57446, "Comandi"));
    if (links && !m_commandKeys[1].isEmpty())
        addEntry(*menu, 9201, xfLoadResourceString(57447, "Allegati"));
    greyUnoffered(*menu, [this](int id) { return OffersCommand(id); });
    return menu;
}

void xfSubfileControl::ShowRowHeaderContextMenu(int row, int col)
{
    (void)col;
    std::unique_ptr<xfPopupMenu> menu = BuildRowHeaderMenu(row);
    // An empty menu is tracked as any other and shows nothing.
    if (!menu)
        return;
    ensureController(*this);
    trackMenu(menu.release(), m_menuPoint);
}

bool xfSubfileControl::BuildRowCommandsMenu(int row, int command, QMenu& menu)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !m_formatModel || row <= GetFrozenRows())
        return false;
    const int record = GetRecordIndex(row, 1);
    if (record < 0 || record >= model->GetRowCount())
        return false;
    const int list = command == 9201 ? 1 : 0;
    xfWaitCursor wait;
    ClearJobToolbarButtons();
    m_menuItems.RemoveAll();
    xfJobModel* job = GetJob();
    // Each key of the record's list once, through the field it was mapped
    // to; the lists stay whole for the next menu.
    const QStringList keys = m_commandKeys[list];
    for (const QString& key : keys) {
        const xfQvCmd* definition = FindCommandByKey(key);
        if (!definition || !CommandServesDisplayFile(*definition))
            continue;
        const QString fieldName = m_commandFields[list].value(key);
        QStringList found;
        if (fieldName.isEmpty()
            || !GetCellFieldModel(xfCommandRule(*definition), row, 1, found, &fieldName, 1, 0))
            continue;
        AddCommandValues(job, NewGridCommandValues(*definition, QStringLiteral("HIDDEN"), found), *definition);
    }
    m_menuItems.m_sourceList = job ? &job->GetCommandValues() : nullptr;
    m_menuItems.AddCommands();
    xfMenuItems::BuildMenu(m_menuItems, menu);
    return true;
}

void xfSubfileControl::ShowRowCommandsMenu(int row, int x, int y, int command)
{
    auto* menu = new xfPopupMenu(this);
    menu->setObjectName(QStringLiteral("RowCommandsMenu"));
    if (!BuildRowCommandsMenu(row, command, *menu)) {
        delete menu;
        return;
    }
    ensureController(*this);
    trackMenu(menu, QPoint(x, y));
}

// --- the cell menu ------------------------------------------------------------------------

std::unique_ptr<xfPopupMenu> xfSubfileControl::BuildCellMenu(int row, int col)
{
    xfSubfileModel* model = GetSubfileModel();
    NavigationCell cell;
    if (!model || row <= GetFrozenRows() || !GetNavigationCell(row, col, cell))
        return nullptr;
    // The clicked cell becomes current; the document-link and signature
    // commands take it back from the context cell.
    SetCurrentCell(row, col);
    m_currentRecord = cell.record;
    m_currentField = cell.field;
    m_currentRow = row;
    m_currentCol = col;
    m_contextRecord = cell.record;
    m_contextField = cell.field;
    DestroyMenuIcons();

    auto menu = std::make_unique<xfPopupMenu>(this);
    menu->setObjectName(QStringLiteral("CellContextMenu"));
    xfFieldModel* field = cell.column;
    const xfSessionConfig& config = xfCurrentSessionConfig();
    const bool isProtected = IsProtectedCell(cell);
    const bool enabled = isEnabled();
    const int kind = field->GetControlType();
    const bool editCell = kind == 1 || kind == 45;
    bool separator = false;

    bool calendar = enabled && !isProtected && field->FindAttribute(2197);
    bool calculator = false;
    if (field->Def().m_DataType == QLatin1Char('N') && cell.cell && !isProtected && editCell && enabled) {
        const int length = field->Def().m_Length;
        if (field->Settings().m_displayDateCode >= 0 && config.QVFMTD >= 0) {
            calendar = true;
        } else if (length == 6 || length == 8) {
            calendar = true;
            calculator = true;
        } else {
            calculator = true;
        }
    }
    AddCalendarEntries(*menu, calendar, calculator);
    separator = calendar || calculator;
    // The grid's calendar opens over edit cells only.
    if (calendar && !editCell)
        for (QAction* action : menu->actions())
            if (action->data().toInt() == 9039)
                action->setEnabled(false);

    if (field->FindAttribute(2187) && cell.cell && cell.row && !isProtected) {
        const QString label = cell.cell->GetValue();
        AddCommandMenuItems(*menu, field, true, nullptr, &label);
    }

    if (AddHostCommandEntries(*menu, *cell.Marked(), [this]() -> const xfQvCmd* {
            const std::vector<xfQvCmd*>& list = CommandList(MoreInfoCommands);
            const int index = FindFieldCommand();
            return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : nullptr;
        }))
        separator = true;

    const QString link = xfFieldLinkText(field, cell.record, cell.cell);
    if (!link.isEmpty() && xfObjectURL::GetURLType(link) == xfObjectURL::kindHttp) {
        AddFileLinkEntries(*menu);
        menu->addSeparator();
        const bool greyed = onDocumentLinkScreen(*model);
        const struct { int id; int text; const char* fallback; } signing[] = {
            {9225, 59041, "Sign and Save"},
            {9226, 59042, "Timestamp and Save"},
            {9227, 59043, "Sign, Timestamp and Save"},
            {9228, 59044, "Verify Signature"},
            {9240, 59045, "Dettagli Documento Collegato"},
        };
        for (const auto& entry : signing)
            addEntry(*menu, entry.id, xfLoadResourceString(entry.text, entry.fallback), !greyed);
        separator = true;
    }

    if (separator)
        menu->addSeparator();
    AddPropertiesAndHelpEntries(*menu, *field, true, true);
    greyUnoffered(*menu, [this](int id) { return OffersCommand(id); });
    return menu;
}

void xfSubfileControl::ShowCellContextMenu(int row, int col)
{
    std::unique_ptr<xfPopupMenu> menu = BuildCellMenu(row, col);
    if (!menu)
        return;
    ensureController(*this);
    trackMenu(menu.release(), m_menuPoint);
}
