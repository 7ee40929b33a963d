/*
 * Shows one record of a dynamic SQL result as a list of headings and values and writes edited
 * values back to the host. The parsed declaration, owned by the dialog and read by the grid
 * through a pointer, decides which columns can be edited. An edit goes straight into the model's
 * row while the value it replaces is kept in m_originals. Saving turns those rows into an XML
 * document, uploads it, calls the host program and reads its answer. The grid must get its model
 * before its layout is built, and an open editor must be committed before the record changes or a
 * save starts.
 */
#include "queries/xfSqlUpdateDlg.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "model/xfSubfileRows.h"
#include "queries/core/xfDynamicSQLModel.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "subfile/grid/CellControl.h"
#include "subfile/grid/GridDelegate.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace {

constexpr int kMsgSaved = 57364;
constexpr int kMsgNothingChanged = 57365;
constexpr int kMsgSaveFailed = 57413;
constexpr int kTitle = 59029;
// Field names the update document carries are at most this long.
constexpr int kMaxFieldName = 10;

const QColor kButtonFace(0xF0, 0xF0, 0xF0);

// Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
// lets SaveChanges return early at several points without leaving the wait cursor behind.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Text for an XML document: characters XML 1.0 cannot carry become blanks.
QString xmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Surrogate halves pass this test, so a character outside the 16-bit range keeps both its
        // units. An escape character (0x1B) becomes a blank, which leaves the length of the text
        // as it was.
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF);
        out += allowed ? c : QLatin1Char(' ');
    }
    // Escaping comes last and also covers the double quote, so the result can stand inside an
    // attribute as well as between tags.
    return out.toHtmlEscaped();
}

// Keys from the host that name files on its IFS: letters and digits only.
bool isPlainKey(const QString& key)
{
    // An empty key fails too, so sendDocument gives up before it builds a host path when the
    // format has no key.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,40}$"));
    return plain.match(key).hasMatch();
}

} // namespace

// --- the declaration ------------------------------------------------------------------------

std::vector<xfSqlUpdateParm> xfParseSqlUpdateParms(const QString& declaration)
{
    std::vector<xfSqlUpdateParm> parms;
    const qsizetype at = declaration.indexOf(QLatin1String("650"));
    if (at < 0)
        return parms;
    const qsizetype open = declaration.indexOf(QLatin1Char('('), at);
    QString items = open >= 0 ? declaration.mid(open + 1) : declaration.mid(4);
    for (const QString& item : items.split(QLatin1Char(';'))) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        // The closing parenthesis after the last ";" forms an item of its own; having no colon, it
        // is dropped here together with blank items.
        if (colon < 0)
            continue;
        xfSqlUpdateParm parm;
        QString file = item.left(colon).trimmed();
        const qsizetype slash = file.indexOf(QLatin1Char('/'));
        // Without a slash the library keeps its default from the struct. A slash with nothing
        // before it leaves the library empty, and BuildUpdateDocument then passes over that file.
        if (slash >= 0) {
            parm.m_library = file.left(slash).trimmed();
            file = file.mid(slash + 1).trimmed();
        }
        parm.m_fileName = file;
        for (const QString& name : item.mid(colon + 1).split(QLatin1Char(',')))
            if (!name.trimmed().isEmpty())
                parm.m_fieldNames << name.trimmed();
        parm.m_fieldCount = int(parm.m_fieldNames.size());
        if (!parm.m_fileName.isEmpty())
            parms.push_back(parm);
    }
    return parms;
}

// --- the grid -------------------------------------------------------------------------------

xfSqlUpdateGrid::xfSqlUpdateGrid(QWidget* parent) : GridView(parent)
{
    // ComposeCellStyle names this control for the editable cells, so it has to be registered
    // before the grid composes its first cell.
    Delegate().RegisterControl(kEditControl, std::make_unique<CellEdit>());
}

xfSqlUpdateGrid::~xfSqlUpdateGrid()
{
    // Reads the model's rows, so the model has to outlive the grid. Values already typed stay in
    // the model; just the change marks go.
    ClearChangeMarks();
}

void xfSqlUpdateGrid::Setup(xfDynamicSQLModel* model, int row, const std::vector<xfSqlUpdateParm>* parms)
{
    m_model = model;
    m_row = row;
    // The pointer is kept, not a copy: when the dialog refills or empties its list, the grid's
    // editable columns change with it.
    m_parms = parms;
}

xfFieldModel* xfSqlUpdateGrid::columnField(int column) const
{
    // Null stands for no model or an index out of range, including the -1 that columnOfRow gives
    // for spacer rows, so callers can pass its result on unchecked.
    return m_model && column >= 0 && column < m_model->GetFormatFieldCount() ? m_model->GetFormatField(column) : nullptr;
}

xfFieldModel* xfSqlUpdateGrid::cellOf(xfSubfileRow* row, int column) const
{
    xfFieldModel* field = columnField(column);
    // The record's field is looked up by the name of the format's field, not by position. A null
    // row or an unknown column gives null.
    return row && field ? row->FindField(field->m_Name) : nullptr;
}

bool xfSqlUpdateGrid::IsEditableColumn(int column) const
{
    xfFieldModel* field = columnField(column);
    if (!field || !m_parms)
        return false;
    // One declared file naming the column is enough, whatever its library, and the case of the
    // name does not matter.
    for (const xfSqlUpdateParm& parm : *m_parms)
        for (const QString& name : parm.m_fieldNames)
            if (name.compare(field->m_Name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void xfSqlUpdateGrid::InitLayout()
{
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(10);
    StandardStyle().SetFont(arial);
    const int columns = m_model ? m_model->GetFormatFieldCount() : 0;
    // Each result column takes a value row and a thin spacer row below it. Three columns give grid
    // rows 1 to 6, with values in 1, 3 and 5, and a row count of 7 because of the hidden row 0.
    m_gridRows = 2 * columns;
    // Column 0 is hidden, 1 holds the headings, 3 the values, and 2 and 4 are narrow gaps.
    SetColCount(5);
    SetRowCount(m_gridRows + 1);
    HideRows(0, 0, true);
    HideCols(0, 0, true);
    SetColumnMovesEnabled(false);
    SetColumnResizeEnabled(false);
}

void xfSqlUpdateGrid::FillFromRow()
{
    const QFontMetrics metrics(StandardStyle().GetFont());
    const int charWidth = qMax(1, metrics.horizontalAdvance(QLatin1Char('W')));
    // The starting widths are set once and later fills can only widen them, so the columns do not
    // shrink while the user steps through records. With a W of 12 pixels they start at 100 for
    // headings and 50 for values.
    if (m_firstFill) {
        m_headingWidth = 2 * (5 * charWidth - 10);
        m_valueWidth = 5 * charWidth - 10;
        m_firstFill = 0;
    }
    xfSubfileRow* row = m_model && m_row >= 0 ? m_model->GetRow(m_row) : nullptr;
    const int columns = m_model ? m_model->GetFormatFieldCount() : 0;
    for (int k = 0; k < columns; ++k) {
        xfFieldModel* field = columnField(k);
        m_headingWidth = qMax(m_headingWidth, metrics.horizontalAdvance(field->GetColumnTitle()) + 8);
        xfFieldModel* cell = cellOf(row, k);
        // Long values stop widening the column at 40 characters: with a 12 pixel W that is 40 * 10
        // = 400 pixels.
        const int length = qMin(40, int(cell ? cell->GetValue().size() : 0));
        m_valueWidth = qMax(m_valueWidth, length * (charWidth - 2));
    }
    for (int r = 1; r <= m_gridRows; ++r)
        SetRowHeight(r, r % 2 == 1 ? 20 : 3);
    SetColWidth(1, m_headingWidth);
    SetColWidth(2, 5);
    SetColWidth(3, m_valueWidth);
    SetColWidth(4, 5);
    Redraw();
}

void xfSqlUpdateGrid::ComposeCellStyle(int row, int col, CellStyle& style)
{
    // The base style comes first so that the settings below win. Each cell then starts out
    // read-only and grey, and just the value cells of declared columns are opened again.
    GridView::ComposeCellStyle(row, col, style);
    const int column = columnOfRow(row);
    style.SetReadOnly(true).SetBorders(false).SetInterior(kButtonFace);
    if (column < 0 || (col != 1 && col != 3))
        return;
    xfFieldModel* field = columnField(column);
    if (!field)
        return;
    if (col == 1) {
        style.SetValue(field->GetColumnTitle());
        return;
    }
    xfSubfileRow* record = m_model && m_row >= 0 ? m_model->GetRow(m_row) : nullptr;
    xfFieldModel* cell = cellOf(record, column);
    style.SetValue(cell ? cell->GetValue() : QString()).SetBorders(true);
    if (IsEditableColumn(column)) {
        // Fields of a type other than 'A' accept one character more than their length: a length of
        // 7 allows 8 typed characters.
        const bool numeric = field->Def().m_DataType != QLatin1Char('A');
        style.SetReadOnly(false)
            .SetControl(kEditControl)
            .SetInterior(Qt::white)
            .SetMaxLength(int(field->Def().m_Length) + (numeric ? 1 : 0));
    }
}

// Writes an edited value into the current record and remembers what it replaced. False means the
// cell takes no edits or the record lacks the field; true is also returned when the value is
// already the stored one, and then nothing is marked.
bool xfSqlUpdateGrid::StoreCellValue(int row, int col, const QString& value)
{
    const int column = columnOfRow(row);
    if (col != 3 || column < 0 || !IsEditableColumn(column))
        return false;
    xfSubfileRow* record = m_model && m_row >= 0 ? m_model->GetRow(m_row) : nullptr;
    xfFieldModel* cell = cellOf(record, column);
    if (!cell)
        return false;
    const QString text = columnField(column)->IsLowerCaseAllowed() ? value.toLower() : value.toUpper();
    if (text == cell->GetValue())
        return true;
    QHash<QString, QString>& originals = m_originals[record];
    // Only the first edit of a field records its old value. If 10 becomes 12 and then 15, the
    // original stays 10, which is what the WHERE part of the update document must carry. This has
    // to happen before SetFieldValue overwrites the cell.
    if (!originals.contains(cell->m_Name))
        originals.insert(cell->m_Name, cell->GetValue());
    record->SetFieldValue(cell, text, true);
    RedrawRowCol(row, col, row, col);
    return true;
}

bool xfSqlUpdateGrid::moveToEditable(bool forward)
{
    int row = 0;
    int col = 0;
    // With no current cell the search starts just outside the grid, at row 0 or one past the last
    // row, so that the first or last row is itself examined.
    if (!GetCurrentCell(row, col))
        row = forward ? 0 : m_gridRows + 1;
    for (int r = forward ? row + 1 : row - 1; r >= 1 && r <= m_gridRows; r += forward ? 1 : -1)
        if (IsEditableColumn(columnOfRow(r))) {
            SetCurrentCell(r, 3);
            return true;
        }
    return false;
}

void xfSqlUpdateGrid::StartEditFirstEditable()
{
    // Steps by two because the even rows are spacers. With no editable column the current cell
    // stays where it was.
    for (int r = 1; r <= m_gridRows; r += 2)
        if (IsEditableColumn(columnOfRow(r))) {
            SetCurrentCell(r, 3);
            return;
        }
}

bool xfSqlUpdateGrid::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab with Ctrl or Alt is left to the base class, so it keeps its usual meaning.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return GridView::event(event);
}

void xfSqlUpdateGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Qt usually reports Shift+Tab as Key_Backtab, but a Key_Tab with Shift held is also taken
        // as backward.
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        // The open edit must be stored before the step, while its cell is still the current one.
        CommitCurrentEditor();
        tabStep(forward);
        event->accept();
        return;
    }
    GridView::keyPressEvent(event);
}

void xfSqlUpdateGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool step = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    // The next and previous hints are withheld from the base class; otherwise it would move to a
    // neighbouring cell by itself and tabStep would then move a second time.
    GridView::closeEditor(editor, step ? QAbstractItemDelegate::NoHint : hint);
    if (step)
        tabStep(hint == QAbstractItemDelegate::EditNextItem);
}

void xfSqlUpdateGrid::tabStep(bool forward)
{
    if (moveToEditable(forward))
        return;
    // Past the last (first) one the grid starts again and the keyboard
    // moves on to the next (previous) control.
    if (forward) {
        StartEditFirstEditable();
    } else {
        for (int r = m_gridRows; r >= 1; --r)
            if (IsEditableColumn(columnOfRow(r))) {
                SetCurrentCell(r, 3);
                break;
            }
    }
    focusNextPrevChild(forward);
}

// Writes one UPDATE element per changed row, with the new values under each declared file and the
// old values under WHERE. For QTY changed from 10 to 12, SET carries 12 and the WHERE field
// carries 10. Rows of the whole model are examined, so edits made on several records go out
// together.
QByteArray xfSqlUpdateGrid::BuildUpdateDocument() const
{
    if (!m_model || !m_parms)
        return {};
    const bool utf8 = xfGetXmlUtf8Mode() != 0;
    QString body;
    const bool groupRowsCount = false;
    const int columns = m_model->GetFormatFieldCount();
    xfSubfileRows& rows = m_model->GetAllRows();
    int changedRows = 0;
    for (int i = 0; i < rows.GetSize(); ++i) {
        xfSubfileRow* row = rows.GetAt(i);
        // A row needs both the 'C' status and recorded originals to be sent. A row marked changed
        // by something other than this grid has no originals and is passed over below.
        if (!row || row->m_status != QLatin1Char('C') || (!groupRowsCount && xfSubfileModel::IsGroupRow(row)))
            continue;
        const QHash<QString, QString> originals = m_originals.value(row);
        if (originals.isEmpty())
            continue;
        ++changedRows;
        body += QStringLiteral("<UPDATE>");
        for (const xfSqlUpdateParm& parm : *m_parms) {
            if (parm.m_fileName.isEmpty() || parm.m_library.isEmpty())
                continue;
            body += QStringLiteral("<FILE NAME=\"%1\" LIB=\"%2\">").arg(xmlText(parm.m_fileName), xmlText(parm.m_library));
            for (int k = 0; k < columns; ++k) {
                xfFieldModel* cell = cellOf(row, k);
                // Sends just the fields the user edited. A field with a name longer than the limit
                // is left out here and in the WHERE part alike.
                if (!cell || cell->m_Name.size() > kMaxFieldName || !originals.contains(cell->m_Name))
                    continue;
                bool declared = false;
                for (const QString& name : parm.m_fieldNames)
                    declared = declared || name.compare(cell->m_Name, Qt::CaseInsensitive) == 0;
                if (declared)
                    body += QStringLiteral("<SET FIELD=\"%1\">%2</SET>").arg(xmlText(cell->m_Name), xmlText(cell->GetValue()));
            }
            body += QStringLiteral("</FILE>");
        }
        body += QStringLiteral("<WHERE>");
        for (int k = 0; k < columns; ++k) {
            xfFieldModel* cell = cellOf(row, k);
            if (!cell || cell->m_Name.size() > kMaxFieldName)
                continue;
            // Fields the user did not touch go in with their current value, so the condition
            // describes the record as it was before editing.
            const QString before = originals.contains(cell->m_Name) ? originals.value(cell->m_Name) : cell->GetValue();
            body += QStringLiteral("<FIELD NAME=\"%1\">%2</FIELD>").arg(xmlText(cell->m_Name), xmlText(before));
        }
        body += QStringLiteral("</WHERE></UPDATE>");
    }
    if (!changedRows)
        return {};
    // Both arguments go into one arg call, which replaces them in a single pass. Chained calls
    // would take a "%2" inside a field value for a placeholder.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<SQLDOC>%2</SQLDOC>\n")
                             .arg(utf8 ? QStringLiteral("UTF-8") : QStringLiteral("ISO-8859-1"), body);
    if (utf8)
        return text.toUtf8();
    // Characters Latin-1 lacks go as character references.
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // For example, é (233) goes out as one byte and the euro sign as "&#8364;".
        if (c.unicode() < 256)
            out += char(c.unicode());
        else
            out += "&#" + QByteArray::number(c.unicode()) + ';';
    }
    return out;
}

// Uploads the document, runs the host program on it and reads the answer. True means that a
// well-formed answer came back, not that the update succeeded: the host's complaints are returned
// in errors. A missing session or an unsuitable key ends it before any file is written.
bool xfSqlUpdateGrid::sendDocument(const QByteArray& document, QString& errors)
{
    xfFormatModel* top = m_model ? m_model->GetParentFormat() : nullptr;
    auto* job = top ? dynamic_cast<xfJobModel*>(top->GetJobModel()) : nullptr;
    xfQuovane400Session* session = job ? job->GetSession() : nullptr;
    const QString k18 = top ? top->m_header[xfFormatModel::JobKey] : QString();
    const QString kpgm18 = top ? top->m_header[xfFormatModel::ProgramKey] : QString();
    if (!session || !isPlainKey(kpgm18) || !isPlainKey(k18))
        return false;
    QString upload;
    xfGetTempFileName(upload, QStringLiteral("UPD"));
    {
        QSaveFile file(upload);
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit())
            return false;
    }
    const QString ifsPath = QStringLiteral("/QUOVANE400/temp/%1UPD.xml").arg(kpgm18);
    bool answered = false;
    if (session->PutFileInIFS(upload, ifsPath, 0) == 1) {
        QString answerFile;
        xfGetTempFileName(answerFile, QStringLiteral("UPD"));
        // The program gets two paths: the uploaded document, named after the program key, and a
        // second file named after the job key.
        const QString command = QStringLiteral("CALL PGM(QSSQLUPD) PARM('%1' '%2')")
                                    .arg(xfQuoteLiteralText(ifsPath),
                                         xfQuoteLiteralText(QStringLiteral("/QUOVANE400/temp/%1.xml").arg(k18)));
        if (job->RunJobCommandToFile(top, command, answerFile, true, QStringLiteral("EXECSCMD")) == 1) {
            QFile file(answerFile);
            if (file.open(QIODevice::ReadOnly)) {
                QXmlStreamReader xr(&file);
                bool first = true;
                bool messages = false;
                if (xr.readNextStartElement() && xr.name() == QLatin1String("SQLUPDDOC")) {
                    while (xr.readNextStartElement()) {
                        // The first child alone decides whether the answer holds messages. If it
                        // is MSG, each child whose text starts with "*" is added as an error line
                        // with its asterisks removed; otherwise no text is reported.
                        if (first)
                            messages = xr.name() == QLatin1String("MSG");
                        first = false;
                        const QString line = xr.readElementText(QXmlStreamReader::IncludeChildElements);
                        if (messages && line.startsWith(QLatin1Char('*'))) {
                            QString shown = line;
                            errors += shown.remove(QLatin1Char('*')) + QLatin1Char('\n');
                        }
                    }
                    // The loop also ends when the XML breaks off, so the error state must be
                    // checked to tell a complete answer from a cut one.
                    answered = !xr.hasError();
                }
            }
            file.close();
            QFile::remove(answerFile);
        }
        session->RemoveIFSObject(ifsPath);
    }
    QFile::remove(upload);
    return answered;
}

void xfSqlUpdateGrid::SaveChanges()
{
    WaitCursor wait;
    // Stores a value still being typed, so that it is part of the document built next.
    CommitCurrentEditor();
    const QByteArray document = m_model && m_parms && !m_parms->empty() ? BuildUpdateDocument() : QByteArray();
    QWidget* parent = window();
    if (document.isEmpty()) {
        xfShowMessageBox(parent, xfLoadResourceString(kMsgNothingChanged), xfMbOk | xfMbIconInformation);
        ClearChangeMarks();
        return;
    }
    QString errors;
    if (!sendDocument(document, errors)) {
        // Nothing is known to have been saved: the changes stay marked.
        xfTrace(QStringLiteral("xfSqlUpdateGrid::SaveChanges: the update did not reach the host"));
        xfShowMessageBox(parent, xfLoadResourceString(kMsgSaveFailed), xfMbOk | xfMbIconError);
        return;
    }
    // Error lines still count as an answer, so the marks are cleared in both cases. Another save
    // then sends a row again only after a new edit.
    if (!errors.isEmpty())
        xfShowMessageBox(parent, errors, xfMbOk | xfMbIconError);
    else
        xfShowMessageBox(parent, xfLoadResourceString(kMsgSaved), xfMbOk | xfMbIconInformation);
    ClearChangeMarks();
}

void xfSqlUpdateGrid::ClearChangeMarks()
{
    if (m_model) {
        xfSubfileRows& rows = m_model->GetAllRows();
        // Walks the model's rows instead of the keys of m_originals. The keys are bare pointers,
        // and one whose row has left the model must not be followed.
        for (int i = 0; i < rows.GetSize(); ++i) {
            xfSubfileRow* row = rows.GetAt(i);
            if (!row || !m_originals.contains(row))
                continue;
            row->m_status = QLatin1Char(' ');
            for (int k = 0; k < row->GetFieldCount(); ++k)
                if (xfFieldModel* cell = row->GetField(k))
                    cell->SetChanged(0);
        }
    }
    m_originals.clear();
}

// --- the group box ----------------------------------------------------------------------------

xfGenericGroupbox::xfGenericGroupbox(QWidget* parent) : QGroupBox(parent)
{
    setStyleSheet(QStringLiteral("QGroupBox { background-color: palette(button); }"
                                 "QGroupBox::title { color: rgb(0, 0, 255); }"));
}

// --- the dialog -------------------------------------------------------------------------------

xfSqlUpdateDlg::xfSqlUpdateDlg(QWidget* parent) : xfBaseDialog(2232, parent)
{
    setWindowTitle(QStringLiteral("Aggiornamento SQL"));
    m_titleId = kTitle;
    m_group = new xfGenericGroupbox(this);
    m_group->setObjectName(QStringLiteral("ctl%1").arg(IdGroup));
    m_group->setTitle(QStringLiteral("Dettaglio Record"));
    m_grid = new xfSqlUpdateGrid(m_group);
    m_grid->setObjectName(QStringLiteral("ctl%1").arg(IdGrid));
    auto* inner = new QVBoxLayout(m_group);
    inner->addWidget(m_grid);
    const auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QStringLiteral("ctl%1").arg(id));
        // QDialog lets an auto-default button react to Enter, which would press a button while the
        // user is working in the grid.
        b->setAutoDefault(false);
        return b;
    };
    m_previous = button(IdPrevious, "&Indietro");
    m_next = button(IdNext, "&Avanti");
    m_save = button(IdSave, "&Salva");
    m_exit = button(IdExit, "&Esci");
    m_previousIcon = new QLabel(this);
    m_previousIcon->setObjectName(QStringLiteral("ctl%1").arg(IdPreviousIcon));
    // The icons stay hidden until loadNavigationIcons knows whether their pictures can be had.
    m_previousIcon->hide();
    m_nextIcon = new QLabel(this);
    m_nextIcon->setObjectName(QStringLiteral("ctl%1").arg(IdNextIcon));
    m_nextIcon->hide();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_previous, m_next, m_save, m_exit})
        buttons->addWidget(b);
    buttons->addWidget(m_previousIcon);
    buttons->addWidget(m_nextIcon);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group, 1);
    layout->addLayout(buttons);
    connect(m_previous, &QPushButton::clicked, this, &xfSqlUpdateDlg::OnPrevious);
    connect(m_next, &QPushButton::clicked, this, &xfSqlUpdateDlg::OnNext);
    connect(m_save, &QPushButton::clicked, this, [this] { m_grid->SaveChanges(); });
    connect(m_exit, &QPushButton::clicked, this, &xfSqlUpdateDlg::reject);
}

// Members such as m_parms are destroyed before the base class deletes the child widgets. The
// grid's destructor therefore must not read the declaration through its pointer.
xfSqlUpdateDlg::~xfSqlUpdateDlg() = default;

// Has to run before OnInitDialog, which hands both values to the grid; a later call would change
// the dialog alone.
void xfSqlUpdateDlg::SetModel(xfDynamicSQLModel* model, int row)
{
    m_model = model;
    m_row = row;
}

bool xfSqlUpdateDlg::ParseUpdateParms()
{
    // Refills the same vector the grid points to. Without a model the list is empty and the dialog
    // just shows the record.
    m_parms = m_model ? xfParseSqlUpdateParms(m_model->m_extraText) : std::vector<xfSqlUpdateParm>();
    return !m_parms.empty();
}

int xfSqlUpdateDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdPrevious, 58155, QStringLiteral("&Indietro"));
    SetControlText(IdNext, 58156, QStringLiteral("&Avanti"));
    SetControlText(IdSave, 58157, QStringLiteral("&Salva"));
    SetControlText(IdExit, 58158, QStringLiteral("&Esci"));
    m_group->setTitle(xfLoadResourceString(58159).isEmpty() ? QStringLiteral("Dettaglio Record")
                                                            : xfLoadResourceString(58159));
    loadNavigationIcons();
    UpdateNavigation();
    m_save->setEnabled(false);
    const bool declared = ParseUpdateParms();
    setWindowTitle(declared ? QStringLiteral("SQL Update") : QStringLiteral("SQL Detail"));
    m_save->setEnabled(declared);
    // The order matters: Setup supplies the model, InitLayout takes the number of rows from it,
    // and FillFromRow measures the widths used below.
    m_grid->Setup(m_model, m_row, &m_parms);
    m_grid->InitLayout();
    m_grid->FillFromRow();
    // Headings of 100 and values of 250 pixels give 381, so the minimum of 400 applies and the
    // dialog becomes 455 wide.
    const int gridWidth = qMax(400, m_grid->HeadingWidth() + m_grid->ValueWidth() + 31);
    m_grid->setMinimumWidth(gridWidth);
    resize(gridWidth + 55, sizeHint().height());
    if (declared)
        m_grid->StartEditFirstEditable();
    return 1;
}

void xfSqlUpdateDlg::loadNavigationIcons()
{
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    const QString folder = xfGetEnvironment()->GetResourceDirectory();
    const auto load = [&](const QString& name) {
        return drawing ? drawing->LoadServerIcon(folder + QLatin1Char('/') + name, QStringLiteral("/Res/") + name, 32,
                                                 32)
                       : QPixmap();
    };
    m_leftGreen = load(QStringLiteral("nav_left_green.zdf"));
    m_rightGreen = load(QStringLiteral("nav_right_green.zdf"));
    m_leftGray = xfDrawingAndFormatting::CreateGrayIcon(m_leftGreen);
    m_rightGray = xfDrawingAndFormatting::CreateGrayIcon(m_rightGreen);
    const auto place = [this](QLabel* icon, QPushButton* button, const QPixmap& green) {
        icon->setFixedSize(32, 32);
        icon->setVisible(!green.isNull());
        button->setVisible(!green.isNull());
        // Labels have no click signal, so their mouse events are caught in eventFilter.
        icon->installEventFilter(this);
    };
    place(m_previousIcon, m_previous, m_leftGreen);
    place(m_nextIcon, m_next, m_rightGreen);
}

void xfSqlUpdateDlg::UpdateNavigation()
{
    // Without a model, or with no rows, last is -1 and neither direction is offered. With three
    // rows and record 2 shown, last is 2: back is on and forward is off.
    const int last = m_model ? m_model->GetRows().GetSize() - 1 : -1;
    const bool back = m_row > 0;
    const bool forward = m_row < last;
    m_previous->setEnabled(back);
    m_previousIcon->setEnabled(back);
    m_previousIcon->setPixmap(back ? m_leftGreen : m_leftGray);
    m_next->setEnabled(forward);
    m_nextIcon->setEnabled(forward);
    m_nextIcon->setPixmap(forward ? m_rightGreen : m_rightGray);
}

bool xfSqlUpdateDlg::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_previousIcon || watched == m_nextIcon) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (static_cast<QWidget*>(watched)->isEnabled())
            move(watched == m_previousIcon ? -1 : 1);
        // The release is consumed even when the icon is disabled, in which case no step is taken.
        return true;
    }
    return xfBaseDialog::eventFilter(watched, event);
}

void xfSqlUpdateDlg::move(int step)
{
    const int last = m_model ? m_model->GetRows().GetSize() - 1 : -1;
    const int row = m_row + step;
    if (row < 0 || row > last)
        return;
    // Must come before the row index changes: the grid stores a value in the record its index
    // points to, so a late commit would write the edit into the next record.
    m_grid->CommitCurrentEditor();
    m_row = row;
    m_grid->SetRowIndex(row);
    UpdateNavigation();
    m_grid->FillFromRow();
    if (!m_parms.empty())
        m_grid->StartEditFirstEditable();
}

void xfSqlUpdateDlg::OnPrevious()
{
    move(-1);
}

void xfSqlUpdateDlg::OnNext()
{
    move(1);
}

void xfSqlUpdateDlg::reject()
{
    // The grid shares this list, so from here on no column counts as editable. An edit still open
    // is not committed, and marks on stored values last until the grid is destroyed.
    ClearParms();
    xfBaseDialog::reject();
}
