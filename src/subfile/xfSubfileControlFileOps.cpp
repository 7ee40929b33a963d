// The grid's cell operations of a field viewport: properties, the linked
// files of the selected records, signing and its check, and the cell's
// command menus.
#include "subfile/xfSubfileControl.h"

#include "bars/xfPopupMenu.h"
#include "controls/xfFieldFileServices.h"
#include "controls/xfPropertiesDlg.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfCommandValues.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "queries/core/xfJobModel.h"
#include "views/xfWaitCursor.h"

#include <QMenu>
#include <QProcess>

namespace {

// Each index goes to IsFieldOptionInEffect together with one display attribute, so the pairing in
// IsCellValueHidden has to stay as it is.
constexpr int kNonDisplayIndex = 3;
constexpr int kNotShownIndex = 13;

} // namespace

bool xfSubfileControl::OffersCommand(int id) const
{
    // The answer for these ids depends neither on the current cell nor on the model; any other id
    // is left to the viewport base class.
    switch (id) {
    case 9225:
    case 9226:
    case 9227:
    case 9228:
    case 9240: return true;
    default: return xfFieldViewport::OffersCommand(id);
    }
}

// Either attribute is enough to hide the value, and the second is looked up only when the first is
// not in effect. The cell can be null here: ShowProperties passes on whatever the navigation cell
// holds.
bool xfSubfileControl::IsCellValueHidden(xfFieldModel* cell, xfFieldModel* column, xfSubfileRow* record)
{
    return IsFieldOptionInEffect(xfBaseModel::DspND, kNonDisplayIndex, cell, column, record, 1, 1)
           || IsFieldOptionInEffect(xfBaseModel::DspNotShown, kNotShownIndex, cell, column, record, 1, 0);
}

void xfSubfileControl::ShowProperties()
{
    NavigationCell cell;
    if (!GetNavigationCell(m_currentRow, m_currentCol, cell))
        return;
    // The record's own field comes first; the column's field stands in when the record has none at
    // this place.
    xfFieldModel* field = cell.cell ? cell.cell : cell.column;
    xfShowFieldProperties(this, field, m_formatModel ? m_formatModel->m_Name : QString(),
                          IsCellValueHidden(cell.cell, cell.column, cell.row));
}

// A selection counts only from two rows on; otherwise the current row is taken. Selected rows 4, 5
// and 9 give all three, while a selection of just row 7 with the current row at 4 gives 4.
std::vector<int> xfSubfileControl::OperationRows()
{
    std::vector<int> rows = selectedGridRows();
    if (rows.size() <= 1)
        rows = {m_currentRow};
    return rows;
}

// The column is the current one for every row. Rows without a navigation cell or without a link
// text are passed over, so the list can be shorter than the rows, or empty.
QStringList xfSubfileControl::SelectedLinks()
{
    QStringList links;
    for (int row : OperationRows()) {
        NavigationCell cell;
        if (!GetNavigationCell(row, m_currentCol, cell))
            continue;
        const QString link = xfFieldLinkText(cell.column, cell.record, cell.cell);
        if (!link.isEmpty())
            links << link;
    }
    return links;
}

void xfSubfileControl::SaveAs()
{
    if (!GetSubfileModel() || !m_formatModel)
        return;
    const QString library = m_formatModel->GetTopFormat()->m_header[xfFormatModel::DisplayFileLibrary];
    std::vector<xfLinkedFile> files;
    {
        // The inner block ends this object's life before the save call below, so it spans only the
        // resolving of the links.
        xfWaitCursor wait;
        for (const QString& link : SelectedLinks()) {
            xfLinkedFile file;
            // A link that cannot be resolved is reported on its own and left out; the remaining
            // links are still collected and saved together in one call.
            if (xfResolveLinkedFile(link, library, file))
                files.push_back(file);
            else
                xfReportUnsavableLink();
        }
    }
    xfSaveLinkedFiles(this, files);
}

void xfSubfileControl::SendByMail()
{
    if (!GetSubfileModel() || !m_formatModel)
        return;
    // The links go out as plain texts with the library beside them; unlike SaveAs, nothing is
    // resolved here.
    xfMailLinkedFiles(SelectedLinks(), m_formatModel->GetTopFormat()->m_header[xfFormatModel::DisplayFileLibrary]);
}

// Works on the current cell only, whatever rows are selected, and hands the resolved file to a
// separate program.
void xfSubfileControl::VerifyDocumentSignature()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    QString component;
    NavigationCell cell;
    // A missing component, format or cell ends the call silently, while a missing or unresolvable
    // link further down is reported to the user. The environment is tested first because the
    // component path is asked of it.
    if (!env || !m_formatModel || !env->GetComponentPath(24, component, 0)
        || !GetNavigationCell(m_currentRow, m_currentCol, cell))
        return;
    xfWaitCursor wait;
    const QString link = xfFieldLinkText(cell.column, cell.record, cell.cell);
    xfLinkedFile file;
    if (link.isEmpty()
        || !xfResolveLinkedFile(link, m_formatModel->GetTopFormat()->m_header[xfFormatModel::DisplayFileLibrary],
                                file)) {
        xfReportUnsavableLink();
        return;
    }
    // Must come before the start below, because the started program is given the root certificate
    // directory in its /C argument.
    RefreshRootCertificates();
    // Each value one argument of its own: no command line is built.
    QProcess::startDetached(component, {QStringLiteral("/C") + env->GetRootCADirectory(), QStringLiteral("/T"),
                                        QStringLiteral("/I") + file.path});
}

// An empty library or an empty file list in the definition means no restriction. A definition
// without parameters is refused before either is looked at, and a set library must equal that of
// the top format exactly.
bool xfSubfileControl::CommandServesDisplayFile(const xfQvCmd& definition) const
{
    if (!m_formatModel || definition.ParameterCount() == 0)
        return false;
    xfFormatModel* top = m_formatModel->GetTopFormat();
    if (!definition.m_displayFileLibrary.isEmpty()
        && definition.m_displayFileLibrary != top->m_header[xfFormatModel::DisplayFileLibrary])
        return false;
    return definition.m_displayFileList.isEmpty()
           || definition.m_displayFileList.contains(top->m_header[xfFormatModel::DisplayFileName]);
}

// The caller owns the result and must have made sure that m_formatModel is set, since it is used
// here without a test.
std::unique_ptr<xfCommandValues> xfSubfileControl::NewGridCommandValues(const xfQvCmd& definition,
                                                                        const QString& fieldName,
                                                                        const QStringList& found)
{
    xfFormatModel* top = m_formatModel->GetTopFormat();
    auto values = std::make_unique<xfCommandValues>();
    values->FillFromCommand(definition);
    values->m_displayFileLibrary = top->m_header[xfFormatModel::DisplayFileLibrary];
    values->m_displayFileName = top->m_header[xfFormatModel::DisplayFileName];
    values->m_formatName = m_formatModel->m_Name;
    values->m_fieldName = fieldName;
    values->m_values = found;
    // Short value lists are filled up with empty strings, so that every index below kMaxParameters
    // exists; a list that is already long enough is left alone.
    while (values->m_values.size() < xfCommandValues::kMaxParameters)
        values->m_values.append(QString());
    return values;
}

// False means that nothing was touched yet: the tests come before the old buttons and menu items
// are cleared. True does not promise entries, as no definition may have matched.
bool xfSubfileControl::BuildCellCommandsMenu(int row, int col, int command, QMenu& menu)
{
    NavigationCell cell;
    if (row <= GetFrozenRows() || !GetNavigationCell(row, col, cell) || !m_formatModel)
        return false;
    xfWaitCursor wait;
    ClearJobToolbarButtons();
    m_menuItems.RemoveAll();
    xfJobModel* job = GetJob();
    for (const xfQvCmd* definition : CommandList(command == 9201 ? DocumentLinks : HostCommands)) {
        if (!definition || !CommandServesDisplayFile(*definition))
            continue;
        AddCellCommandValues(*definition, row, col);
    }
    m_menuItems.m_sourceList = job ? &job->GetCommandValues() : nullptr;
    m_menuItems.AddCommands();
    xfMenuItems::BuildMenu(m_menuItems, menu);
    return true;
}

// The cell is found from m_menuPoint; x and y only place the menu. A hit in column 0 asks for the
// row's commands instead of a cell's.
void xfSubfileControl::ShowCommandsMenu(int x, int y, int command)
{
    int row = -1;
    int col = -1;
    if (!GetSubfileModel() || !cellAtGlobal(m_menuPoint, row, col) || row <= GetFrozenRows())
        return;
    if (col == 0) {
        ShowRowCommandsMenu(row, x, y, command);
        return;
    }
    auto* menu = new xfPopupMenu(this);
    menu->setObjectName(QStringLiteral("CellCommandsMenu"));
    if (!BuildCellCommandsMenu(row, col, command, *menu)) {
        // The menu is never shown on this path, so it is deleted at once instead of lingering as a
        // child of the grid.
        delete menu;
        return;
    }
    trackMenu(menu, QPoint(x, y));
}

// "None" is reported as the size of the list, not as -1: with five commands, 0 to 4 name a command
// and 5 means no match. Callers have to compare against the size.
int xfSubfileControl::FindFieldCommand()
{
    // The field commands are the more-information commands: the index
    // names one of that list, which the cell menu's entry reads its text from.
    const std::vector<xfQvCmd*>& list = CommandList(MoreInfoCommands);
    const int none = int(list.size());
    NavigationCell cell;
    if (!DocumentLinksOn() || !GetNavigationCell(m_currentRow, m_currentCol, cell) || !cell.cell
        || cell.Marked()->m_commandMarkers[2] <= 0)
        return none;
    for (size_t i = 0; i < list.size(); ++i) {
        const xfQvCmd* definition = list[i];
        QStringList found;
        // The first definition that matches wins, so the order of the list decides; the values
        // collected in found are dropped.
        if (definition && definition->ParameterCount() > 0
            && GetCellFieldModel(xfCommandRule(*definition), m_currentRow, m_currentCol, found, nullptr, 1, 1))
            return int(i);
    }
    return none;
}
