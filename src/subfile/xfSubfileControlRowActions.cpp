// What a mouse action or a cell command does to a record of the grid besides
// moving the current cell: the double click on a row header or a cell, the
// single click on the corner and on image cells, the check-box click, the
// host spool file, the field's put commands, more information and the date
// chosen in the popup calendar.
#include "subfile/xfSubfileControl.h"

#include "controls/xfFieldFileServices.h"
#include "controls/xfStaticImageControl.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfShellExecute.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfCommandValues.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfSplitString.h"
#include "model/xfAttribute.h"
#include "host/xfQuovane400Session.h"
#include "model/xfDateUtils.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "platform/Seams.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"
#include "views/xfWaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

// A running count, not a depth of nesting: RowActionWait adds one when it is built and takes
// nothing off when it goes.
int xfSubfileControl::s_waitCursorShown = 0;

namespace {

constexpr int kProtectIndex = 9;
constexpr int kImageControl = 35;
constexpr int kCheckBoxControl = 5;

// The wait cursor of a row action, counted.
class RowActionWait
{
public:
    RowActionWait() { ++xfSubfileControl::s_waitCursorShown; }

private:
    xfWaitCursor m_cursor;
};

// The field a cell shows: the cell's own definition when it has one.
xfFieldModel* definingField(xfFieldModel* column, xfFieldModel* cell)
{
    // A missing cell falls back to the column's field. The result is null if both are missing, so
    // the callers test it.
    return cell && cell->GetLinkedField() ? cell->GetLinkedField() : column;
}

// The column of the record's option field: the one the model names, else
// the one with an option list (attribute 2177).
xfFieldModel* optionColumn(xfSubfileModel& model)
{
    xfFieldModel* found = nullptr;
    for (int i = 0; i < model.GetColumnCount(); ++i) {
        xfFieldModel* c = model.GetColumnCellField(i);
        if (!c)
            continue;
        // A match by name wins at once, even over a column with an option list found earlier; of
        // those columns the first is kept.
        if (!model.m_optionFieldName.isEmpty() && c->m_Name == model.m_optionFieldName)
            return c;
        if (!found && c->FindAttribute(2177))
            found = c;
    }
    return found;
}

// The first option of the field's own list "option:text;option:text;...":
// the list the options bar shows may be another (the legend's), and its
// first entry is no default.
QString firstOption(const xfFieldModel& field)
{
    const xfAttribute* list = field.FindAttribute(2177);
    if (!list)
        return {};
    QString value;
    if (!list->GetValuePart(value))
        value = list->m_rule;
    // In "4:Delete;5:Display" the colon at index 1 leaves "4". Without a colon, or with nothing
    // before it, the result is empty and the double click tries its next source.
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    return colon > 0 ? value.left(colon).trimmed() : QString();
}

} // namespace

// --- double click ------------------------------------------------------------------------

void xfSubfileControl::OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    RowActionWait wait;
    xfSubfileModel* model = GetSubfileModel();
    if (!model) {
        xfGridWnd::OnLButtonDblClkRowCol(row, col, modifiers);
        return;
    }
    const int records = model->GetRowCount();
    const int r = GetRecordIndex(row, col);
    // The model hears of the record before the checks below can end the action. Record indexes
    // count from 0; the + 1 turns that of the top row into a position counted from 1.
    if (r >= 0)
        NotifyModelOfVisibleRange(r, GetRecordIndex(GetTopRow(), 1) + 1);
    // A double click on the header band or outside the loaded records ends as a plain click of the
    // kit's grid. This class's own click handler is passed over, so the selection is not toggled
    // and nothing is sorted.
    if (row < HeaderBandRows() || r < 0 || r >= records) {
        xfGridWnd::OnLButtonClickedRowCol(row, col, modifiers);
        return;
    }
    xfSubfileRow* record = model->GetRow(r);
    if (!record)
        return;

    if (col == 0) {
        // The record's default option, written and sent with Enter.
        xfFieldModel* column = optionColumn(*model);
        xfFieldModel* cell = column ? record->FindField(column->m_Name) : nullptr;
        if (!cell)
            return;
        if (IsFieldOptionInEffect(xfBaseModel::DspPR, kProtectIndex, cell, column, record, 1, 1))
            return;
        // Three sources in order: the field's own option list, the model's option codes, the
        // column's value list. If all are empty, nothing is written and no Enter goes out.
        QString option = firstOption(*column);
        if (option.isEmpty())
            option = model->m_optionCodes.value(0);
        if (option.isEmpty())
            option = column->GetValueList().value(0);
        if (option.isEmpty())
            return;
        record->SetFieldValue(cell, option, true);
        if (m_flatArrangement || model->GetGroupFieldCount() == 0)
            RedrawRowCol(row, 0, row, GetColCount() - 1);
        // Posted: the answer may replace the screen and this grid with it.
        QTimer::singleShot(0, this, [this] { SubmitEnter(); });
        return;
    }

    const int f = GetFieldIndex(row, col);
    xfFieldModel* cell = f >= 0 ? model->GetCellField(r, f) : nullptr;
    xfFieldModel* field = definingField(f >= 0 ? model->GetColumnCellField(f) : nullptr, cell);
    if (!cell || !field)
        return;
    QString link;
    // What is opened depends on the field: with attribute 2202 the link text made from it, with
    // 2327 a help document, otherwise the cell's value itself. The help document is handled
    // completely in its branch; the other two go on to the link below.
    if (field->FindAttribute(2202)) {
        link = xfFieldLinkText(field, r, cell);
    } else if (const xfAttribute* query = field->FindAttribute(2327)) {
        // A help-document row: the field it names holds the document's
        // title, library, key, two numbers, document key and customisation.
        QString name;
        if (!query->GetValuePart(name))
            name = query->m_rule;
        xfFieldModel* holder = record->FindField(name.trimmed());
        if (!holder)
            return;
        QStringList parts;
        xfSplitString(holder->GetValue(), QStringLiteral(";"), parts);
        // Six parts must be there because at() requires an existing index; the seventh is optional
        // and comes out empty through value().
        if (parts.size() < 6)
            return;
        if (xf400UIEnvironmentControl* ui = xfGetUIEnvironment())
            ui->EditHelpDocument(parts.at(0), parts.at(1), parts.at(2), parts.at(3), parts.at(4), parts.at(5),
                                 parts.value(6));
        return;
    } else {
        link = cell->GetValue();
    }
    if (link.trimmed().isEmpty())
        return;
    xfFormatModel* parent = model->GetParentFormat();
    // In the format QVPRTD a link that starts with CALL is not run as an object. It goes to
    // ViewSpoolFile in command mode, with forward slashes in place of backslashes.
    if (parent && parent->m_Name == QLatin1String("QVPRTD") && link.startsWith(QLatin1String("CALL"))) {
        link.replace(QLatin1Char('\\'), QLatin1Char('/'));
        ViewSpoolFile(link, 1);
        return;
    }
    xfGetViewportCommandHelpers().ExecuteObject(link, parent);
}

// --- spool files -------------------------------------------------------------------------

QString xfSubfileControl::SpoolLocalFile(const QString& folder, const QString& path)
{
    // Only the base name of the host's text: no folder of the host's
    // choosing, on either kind of separator.
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // Mixed paths need both cuts: "/a/b\c" gives "b\c" and then "c". Without a separator
    // lastIndexOf returns -1 and the text stays whole.
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1).trimmed();
    // A text that ends in a separator arrives here empty. The empty result tells ViewSpoolFile to
    // stop.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    if (!name.contains(QLatin1Char('.')))
        name += QLatin1String(".gif");
    return QDir(folder).filePath(name);
}

// Fetches a spool file into the user's SPOOLFILE folder and opens it. With isCommand set, text is
// a command whose page goes to one fixed file name; otherwise it is a path, and SpoolLocalFile
// names the local file. The job's session is preferred; the model's is used when the job gives
// none.
void xfSubfileControl::ViewSpoolFile(const QString& text, int isCommand)
{
    xfSubfileModel* model = GetSubfileModel();
    xfQuovane400Session* session = nullptr;
    if (xfJobModel* job = GetJob())
        session = job->GetSession();
    if (!session && model)
        session = dynamic_cast<xfQuovane400Session*>(model->GetSession());
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!session || !env || text.isEmpty())
        return;
    // The user's own folder for what the host prints, private to the user.
    const QString folder = QDir(env->GetUserXmlDirectory()).filePath(QStringLiteral("SPOOLFILE"));
    if (!qv::platform::ensurePrivateFolder(folder))
        return;
    if (isCommand) {
        const QString page = QDir(folder).filePath(QStringLiteral("CURSPOOLFILE.html"));
        // The page is opened only after a positive result and a status below 400, so a failed
        // fetch opens nothing.
        if (session->GetSpoolFile(text, page) > 0 && session->GetStatus() < 400)
            xfShellExecute(this, QStringLiteral("open"), page, QString(), QString(), 1);
        return;
    }
    // A path on the environment's gateway, and nothing else: no address of
    // another server reaches the session.
    if (!text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("//")) || text.contains(QLatin1String("://")))
        return;
    const QString local = SpoolLocalFile(folder, text);
    if (local.isEmpty())
        return;
    if (session->Get(text, local, 1) <= 0 || !QFileInfo::exists(local))
        return;
    xfShellExecute(this, QStringLiteral("open"), local, QString(), QString(), 1);
}

// --- single click ------------------------------------------------------------------------

void xfSubfileControl::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    xfSubfileModel* model = GetSubfileModel();
    // In the header band a corner click repeats the attachment check while its marks are shown and
    // stops there; otherwise it switches between everything and nothing selected. Alt with a click
    // on another column sorts by that column.
    if (model && row < HeaderBandRows()) {
        if (col == 0 && m_attachmentMarks) {
            // The marks shown are brought up to date instead.
            clearSelection();
            RowActionWait wait;
            RepeatAttachmentCheck();
            return;
        }
        if (col == 0) {
            if (m_selectAll)
                clearSelection();
            else
                selectAll();
            // The flag, not the selection itself, decides what the next corner click does.
            m_selectAll = !m_selectAll;
            Redraw();
        } else if (modifiers & Qt::AltModifier) {
            SortByColumn(col);
        }
        xfGridWnd::OnLButtonClickedRowCol(row, col, modifiers);
        return;
    }
    if (model) {
        const int r = GetRecordIndex(row, col);
        const int f = GetFieldIndex(row, col);
        if (r >= 0)
            NotifyModelOfVisibleRange(r, GetRecordIndex(GetTopRow(), 1) + 1);
        // Outside the loaded records cell stays null and record with it, so the image handling is
        // skipped and the click just reaches the kit's grid.
        xfFieldModel* cell = r >= 0 && r < model->GetRowCount() && f >= 0 ? model->GetCellField(r, f) : nullptr;
        xfFieldModel* field = definingField(f >= 0 ? model->GetColumnCellField(f) : nullptr, cell);
        xfSubfileRow* record = cell ? model->GetRow(r) : nullptr;
        if (record && field && field->GetControlType() == kImageControl) {
            const QString value = cell->GetValue();
            int ran = 0;
            // A value that starts with # holds icon codes, and the point clicked picks one of
            // them; a B after the # keeps the value out of this branch. ran stays 0 here, so the
            // link below can still be opened.
            if (value.startsWith(QLatin1Char('#')) && value.size() > 1 && value.at(1).toUpper() != QLatin1Char('B')) {
                OnIconCodeClick(value, row, col, QCursor::pos(), field, cell);
            } else if (value.contains(QLatin1String(".ZDF"), Qt::CaseInsensitive)) {
                const QStringList parts = value.split(QLatin1Char(':'));
                QString image = parts.at(0).trimmed();
                const qsizetype end = image.indexOf(QLatin1String(".ZDF"), 0, Qt::CaseInsensitive);
                if (end >= 0)
                    image = image.left(end + 4);
                QString object;
                // The first part is the image, the second is not used, and the object may hold a
                // colon itself: "P.ZDF:1:A:B" gives the image "P.ZDF" and the object "A:B".
                if (parts.size() == 3)
                    object = parts.at(2);
                else if (parts.size() > 3)
                    object = parts.at(2) + QLatin1Char(':') + parts.at(3);
                if (!object.isEmpty())
                    ran = ExecuteImageCellObject(object, row, col, image, field, cell);
            }
            // In formats whose name starts with DSF_, the field's link is the fallback when no
            // object of the image ran.
            if (!ran && model->m_Name.startsWith(QLatin1String("DSF_")) && field->FindAttribute(2202)) {
                const QString link = xfFieldLinkText(field, r, cell);
                if (!link.isEmpty())
                    xfGetViewportCommandHelpers().ExecuteObject(link, model->GetParentFormat());
            }
        }
    }
    xfGridWnd::OnLButtonClickedRowCol(row, col, modifiers);
}

// Finds the icon under the mouse and runs the command the cell holds for its code. The point is in
// screen coordinates, so the cell's rectangle, which visualRect gives relative to the viewport, is
// moved to the screen as well.
void xfSubfileControl::OnIconCodeClick(const QString& value, int row, int col, const QPoint& screenPoint,
                                       xfFieldModel* field, xfFieldModel* cell)
{
    (void)field;
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    if (!drawing || !cell)
        return;
    QString codes = value;
    codes.remove(QLatin1Char(';'));
    const QRect local = visualRect(QTableView::model()->index(row, col));
    const QRect rect(viewport()->mapToGlobal(local.topLeft()), local.size());
    QString code;
    if (!drawing->IconCodeAtPoint(codes, screenPoint, code, rect))
        return;
    QString object;
    QString image;
    if (xfIconCodeCommand(*cell, code, object, image) && !object.isEmpty())
        ExecuteImageCellObject(object, row, col, image, field, cell);
}

// Runs the object of an image cell and returns 1 if it did. The object names either a host command
// by its key, or a field and a value to write before a key is pressed. A number above 0 is a
// function key, 4 giving 9004, and 0 is Enter; a negative one presses nothing after a command but
// Enter after a field.
int xfSubfileControl::ExecuteImageCellObject(const QString& object, int row, int col, const QString& image,
                                             xfFieldModel* field, xfFieldModel* cell)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !field || object.trimmed().isEmpty())
        return 0;
    xfValueExpression parsed;
    parsed.number = -1;
    xfParseValueExpression(object.trimmed(), parsed);
    const int key = parsed.number;
    int ran = 0;
    if (!parsed.text.isEmpty()) {
        // A host command by its key, for the cell's record.
        ClearSubfileStateStack();
        const QString name = QString(parsed.text).remove(QLatin1Char('#'));
        xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
        xfFormatViewport* owner = GetOwnerFormatViewport();
        xfFormatViewport* root = owner ? owner->GetRootViewport() : nullptr;
        if (!root)
            root = owner;
        // Searched by key among all the application's commands: an icon's
        // command need not be offered in any menu.
        const auto& map = xfGetEnvironment() ? xfGetEnvironment()->m_commandLists : nullptr;
        if (!map)
            return 0;
        // The first command with this key whose parameters the cell can fill is run; one that does
        // not fit is passed over and the search goes on.
        for (const auto& owned : map->m_all) {
            const xfQvCmd* command = owned.get();
            if (!command || command->m_commandKey.trimmed() != name.trimmed())
                continue;
            ClearJobToolbarButtons();
            if (!AddCellCommandValues(*command, row, col))
                continue;
            // Counted before the command runs: a higher count afterwards means a session was
            // opened, and its view is then brought to the front.
            const int sessions = ui ? ui->GetSessionCount() : 0;
            if (root)
                root->ExecuteToolbarCommand(command->m_id);
            if (key > 0)
                SubmitFunctionKey(9000 + key);
            else if (key == 0)
                SubmitEnter();
            if (ui && ui->GetSessionCount() > sessions)
                if (QWidget* view = ui->GetLastSessionView()) {
                    view->raise();
                    view->activateWindow();
                }
            ran = 1;
            break;
        }
        return ran;
    }
    if (parsed.fieldName.isEmpty())
        return 0;
    const int r = GetRecordIndex(row, col);
    xfSubfileRow* record = r >= 0 && r < model->GetRowCount() ? model->GetRow(r) : nullptr;
    QString value = parsed.value;
    // "&NAME" stands for the value of that field in the same record. If the record has no such
    // field, the text stays as written.
    if (value.startsWith(QLatin1Char('&')) && record)
        if (xfFieldModel* named = record->FindField(value.mid(1).trimmed()))
            value = named->GetValue();
    if (!parsed.formatName.isEmpty()) {
        // The target may lie in another format under the top one; "HDR" is looked up as "QVHDR".
        // If it is not found no value is set, but the key below is still sent.
        QString name = parsed.formatName;
        if (!name.startsWith(QLatin1String("QV")))
            name.prepend(QLatin1String("QV"));
        xfFormatModel* top = model->GetTopFormat();
        auto* format = top ? dynamic_cast<xfFormatModel*>(top->FindFormatByName(name)) : nullptr;
        auto* target = format ? dynamic_cast<xfFieldModel*>(format->FindField(parsed.fieldName, true)) : nullptr;
        if (target) {
            target->SetValue(value, true);
            target->SetChanged(1);
        }
    } else if (record) {
        if (xfFieldModel* target = record->FindField(parsed.fieldName)) {
            record->SetFieldValue(target, value, true);
            Redraw();
        }
    }
    // A one-shot image leaves the cell's value once used.
    if (!image.isEmpty() && cell && record) {
        QString text = cell->GetValue();
        // The image has to follow a dash that is not the first character. In "OLD.ZDF-NEW.ZDF" the
        // dash before NEW.ZDF is at 7, so the first 8 characters go and "NEW.ZDF" remains. For a #
        // code with the dash at 6, the six characters before it go and the dash stays.
        const qsizetype at = text.indexOf(QLatin1Char('-') + image);
        if (at > 0) {
            if (image.startsWith(QLatin1Char('#')))
                text.remove(qMax<qsizetype>(0, at - 6), 6);
            else
                text.remove(0, at + 1);
            record->SetFieldValue(cell, text, false);
            Redraw();
        }
    }
    if (key > 0)
        SubmitFunctionKey(9000 + key);
    else
        SubmitEnter();
    return 1;
}

// --- check boxes -------------------------------------------------------------------------

void xfSubfileControl::OnClickedButtonRowCol(int row, int col)
{
    xfSubfileModel* model = GetSubfileModel();
    const int r = GetRecordIndex(row, col);
    const int f = GetFieldIndex(row, col);
    // Set ahead of the checks below; OnCalendarDate takes its record and field from these members.
    m_currentRecord = r;
    m_currentField = f;
    m_colDrag = 0;
    // A record index of -1 is let through. Cell and record are then null, so no value changes and
    // the click goes on to the kit's grid.
    if (!model || f < 0 || r < -1 || r >= model->GetRowCount()) {
        xfGridWnd::OnClickedButtonRowCol(row, col);
        return;
    }
    xfFieldModel* cell = r >= 0 ? model->GetCellField(r, f) : nullptr;
    xfFieldModel* field = definingField(model->GetColumnCellField(f), cell);
    xfSubfileRow* record = r >= 0 ? model->GetRow(r) : nullptr;
    if (field && record && cell && field->GetControlType() == kCheckBoxControl) {
        ApplyOptionAttribute(field, record);
        const QStringList& list = field->GetValueList();
        // The value list gives the checked value first and the unchecked one second; a missing or
        // empty entry counts as a blank. With "1" and "0", a "1" turns to "0" and any other
        // content turns to "1".
        const QString on = list.isEmpty() || list.at(0).isEmpty() ? QStringLiteral(" ") : list.at(0);
        const QString off = list.size() < 2 || list.at(1).isEmpty() ? QStringLiteral(" ") : list.at(1);
        const QString next = cell->GetValue() != on ? on : off;
        record->SetFieldValue(cell, next, true);
        RedrawRowCol(row, col, row, col);
        // The new value is in the record by now, so Enter comes after the change.
        if (IsAutoEnterCell(row, col))
            SubmitEnter();
    }
    xfGridWnd::OnClickedButtonRowCol(row, col);
}

// --- the field's put commands and more information ---------------------------------------

int xfSubfileControl::PutCommandKey(const QString& key)
{
    // 0 stands for Enter, which an empty text means too. "F12" gives 9012. toInt yields 0 for a
    // tail that is no number, so such a text gives 9000 and not Enter.
    const QString text = key.trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("*ENTER"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("ENTER"), Qt::CaseInsensitive) == 0)
        return 0;
    // The "F" and the key's number.
    return 9000 + text.mid(1).toInt();
}

// Writes the value of a put command into a cell and presses the command's key. The cell is the one
// found at m_menuPoint, whatever the current cell is; it becomes the current cell once the checks
// on record, field and attribute 2187 have passed.
void xfSubfileControl::SetFieldCommandValue(int command)
{
    xfSubfileModel* model = GetSubfileModel();
    int row = -1;
    int col = -1;
    if (!model || !cellAtGlobal(m_menuPoint, row, col))
        return;
    const int r = GetRecordIndex(row, col);
    const int f = GetFieldIndex(row, col);
    m_currentRecord = r;
    m_currentField = f;
    m_currentRow = row;
    m_currentCol = col;
    if (r < 0 || f < 0 || r >= model->GetRowCount())
        return;
    xfFieldModel* cell = model->GetCellField(r, f);
    xfFieldModel* field = definingField(model->GetColumnCellField(f), cell);
    xfSubfileRow* record = model->GetRow(r);
    if (!cell || !field || !record || !field->FindAttribute(2187))
        return;
    SetCurrentCell(row, col, 2);
    QString search;
    xfResolveFieldCommandAlias(field, search);
    if (search.isEmpty())
        return;
    QString put;
    QString key;
    ParsePutCommand(search, put, key);
    const QString current = cell->GetValue();
    ApplyOptionAttribute(field, record);
    const QString value = BuildSearchText(command, put, current, field->Def().m_Length);
    // An empty value leaves the cell as it is, but the key is pressed all the same.
    if (!value.isEmpty()) {
        record->SetFieldValue(cell, value, true);
        RedrawRowCol(row, col, row, col);
    }
    const int pressed = PutCommandKey(key);
    if (pressed == 0)
        SubmitEnter();
    else
        SubmitFunctionKey(pressed);
}

// Fills a command's parameters from the cell and adds them to the job's command values. Returns
// false and adds nothing if the command has no parameters or the cell cannot supply them, which
// lets the callers go on to the next command.
bool xfSubfileControl::AddCellCommandValues(const xfQvCmd& definition, int row, int col)
{
    NavigationCell cell;
    if (!m_formatModel || !GetNavigationCell(row, col, cell) || definition.ParameterCount() == 0)
        return false;
    QStringList found;
    if (!GetCellFieldModel(xfCommandRule(definition), row, col, found, nullptr, 1, 0))
        return false;
    AddCommandValues(GetJob(), NewGridCommandValues(definition, cell.column->m_Name, found), definition);
    return true;
}

void xfSubfileControl::ShowMoreInfo()
{
    if (!HostCommandsOn())
        return;
    RowActionWait wait;
    int row = -1;
    int col = -1;
    if (!GetCurrentCell(row, col))
        return;
    UpdateCurrentRecordPosition();
    NavigationCell cell;
    if (!GetNavigationCell(row, col, cell) || cell.Marked()->m_commandMarkers[2] <= 0)
        return;
    ClearJobToolbarButtons();
    // The cell's own field decides (the grid has no field of its own): the
    // command's display files, then its parameters against the cell.
    for (const xfQvCmd* command : CommandList(MoreInfoCommands)) {
        // The order of the tests matters: AddCellCommandValues changes the job's values, so it
        // comes last and runs just for commands that serve the display file. The first command
        // that passes is used and the rest are not tried.
        if (!command || !CommandServesDisplayFile(*command) || !AddCellCommandValues(*command, row, col))
            continue;
        StopCommandLoaderTimer();
        // Posted to the format's viewport, as its toolbar would.
        const int id = command->m_id;
        // The lambda carries the command's id instead of its pointer and has the grid as context,
        // so Qt drops the call if the grid is destroyed before it runs.
        QTimer::singleShot(0, this, [this, id] {
            if (xfFormatViewport* owner = GetOwnerFormatViewport()) {
                xfFormatViewport* root = owner->GetRootViewport();
                (root ? root : owner)->ExecuteToolbarCommand(id);
            }
        });
        return;
    }
}

// --- the calendar's date -----------------------------------------------------------------

void xfSubfileControl::OnCalendarDate(QDate date)
{
    xfSubfileModel* model = GetSubfileModel();
    // The date goes to the record and field that the last cell action noted. The loaded records
    // may have changed since, so the indexes are checked again; ResetLayoutState sets them to -1.
    const int r = m_currentRecord;
    const int f = m_currentField;
    if (!model || r < 0 || f < 0 || r >= model->GetRowCount())
        return;
    xfFieldModel* cell = model->GetCellField(r, f);
    xfFieldModel* field = definingField(model->GetColumnCellField(f), cell);
    xfSubfileRow* record = model->GetRow(r);
    if (!cell || !field || !record)
        return;
    const bool dateField = field->FindAttribute(2197) != nullptr;
    const int length = field->Def().m_Length;
    QString text;
    // An invalid date leaves the text empty, and writing it below clears the field.
    if (date.isValid()) {
        const int year = date.year();
        const QString d = QString::asprintf("%02d", date.day());
        const QString m = QString::asprintf("%02d", date.month());
        // Length 8 in a date field leaves room for two-digit parts and two separators, length 6 in
        // a plain field for the digits alone; other lengths take the whole year. 1999 gives 99 and
        // 2024 gives 24.
        const bool twoDigits = dateField ? length == 8 : length == 6;
        const QString y = twoDigits ? QString::asprintf("%02d", year < 2000 ? year - 1900 : year - 2000)
                                    : QString::number(year);
        const int kind = xfCurrentSessionConfig().QVFMTD;
        if (dateField) {
            field->JoinDateParts(text, d, m, y);
        } else if (cell->HasDateFormat() && kind >= 0) {
            QString joined;
            const int type = field->Settings().m_dateType;
            // Types 1 to 9 are raised by 10, so 3 becomes 13; 0 and types from 10 up pass
            // unchanged. The parts go in with the full year and without leading zeros.
            xfJoinDateParts(type > 0 && type < 10 ? type + 10 : type, joined, QString::number(year),
                            QString::number(date.month()), QString::number(date.day()));
            model->FormatCellValue(text, joined, 0, field, nullptr);
        } else {
            // For 5 March 2024 in a field of length 6, kind 2 gives 030524, kind 0 gives 240305
            // and any other, negative ones included, gives 050324.
            switch (kind) {
            case 2: text = m + d + y; break; // *MDY
            case 0: text = y + m + d; break; // *YMD
            default: text = d + m + y; break; // *DMY
            }
        }
    }
    // Applied ahead of the write, as in the check-box click and the put command.
    ApplyOptionAttribute(field, record);
    record->SetFieldValue(cell, text, true);
    Redraw();
}
