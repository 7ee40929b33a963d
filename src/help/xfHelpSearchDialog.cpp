/*
 * Searches the library's help documents and lists what it finds in a grid. OnSearch turns the
 * fields into a query, has the session write the answer to a temporary file, loads that file into
 * m_results and has the grid redraw. The grid keeps no copy: it draws through a pointer to the
 * dialog's vector, so a change of m_results needs a FillResults after it. The dialog's session,
 * keys, classes, model and editor must be set before OnInitDialog, which passes them on. A double
 * click on a result fetches its page to a local file and opens it in the help agent.
 */
#include "help/xfHelpSearchDialog.h"
#include "help/xfHelpTreeView.h"

#include "foundation/xfFileHelpers.h"
#include "help/core/xfHelpEditor.h"
#include "help/xfHelpControls.h"
#include "help/xfHelpServices.h"
#include "host/xfQVHCLList.h"
#include "host/xfQuovane400Session.h"
#include "queries/core/xfObjectURL.h"

#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An edit whose text is kept in upper case.
QLineEdit* upperEdit(int id, QWidget* parent)
{
    auto* e = xfMakeHelpControl<QLineEdit>(id, parent);
    // textEdited comes from the user's typing and not from setText, so the handler does not call
    // itself. Text set by code is therefore not raised to upper case.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        // setText moves the cursor to the end. Typing "b" between the letters of "AC" gives "AbC"
        // with the cursor at 2; restoring 2 lets the user go on typing before the "C".
        const int cursor = e->cursorPosition();
        e->setText(text.toUpper());
        e->setCursorPosition(cursor);
    });
    return e;
}

QFont cellFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    return f;
}

} // namespace

// --- the grid ------------------------------------------------------------------

xfHelpSearchDialogGrid::xfHelpSearchDialogGrid(QWidget* parent) : GridView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

xfHelpSearchDialogGrid::~xfHelpSearchDialogGrid()
{
    xfHelpEditor::RemoveLocalFile(m_lastLocal);
}

void xfHelpSearchDialogGrid::InitGrid()
{
    SetColCount(3);
    SetRowCount(1);
    const QFontMetrics metrics(font());
    // Widths follow the grid's font: with an "A" 8 pixels wide the columns take 24, 320 and 120
    // pixels.
    const int a = metrics.horizontalAdvance(QLatin1Char('A'));
    SetColWidth(0, 3 * a);
    SetColWidth(1, 40 * a);
    SetColWidth(2, 15 * a);
}

// Row 0 is the header, so 5 results make 6 rows, and no results or a null m_results leave the
// header alone. The old selection is dropped first because its row numbers would now mean other
// documents.
void xfHelpSearchDialogGrid::FillResults()
{
    clearSelection();
    SetRowCount(1 + (m_results ? int(m_results->size()) : 0));
    Redraw();
}

bool xfHelpSearchDialogGrid::GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type)
{
    // The base class fills the style first; the values set below then replace its own. Column 0
    // keeps what the base gives it.
    GridView::GetStyleRowCol(row, col, style, modifyType, type);
    if (row == 0 && col > 0) {
        style.SetValue(col == 1 ? QStringLiteral("Titolo") : QStringLiteral("Visualizza"));
        return true;
    }
    // Grid row r shows result r - 1. The upper bound matters while m_results has been emptied and
    // the grid still has its former row count: those rows then get no text instead of reading past
    // the vector.
    if (row > 0 && col > 0 && m_results && row <= int(m_results->size())) {
        style.SetFont(cellFont()).SetReadOnly(true);
        if (col == 1)
            style.SetValue(m_results->at(size_t(row - 1))->m_title);
        else
            style.SetValue(QStringLiteral("\u2197")).SetHorizontalAlignment(Qt::AlignHCenter)
                .SetTip(m_results->at(size_t(row - 1))->m_documentPath); // SMALL_DOCLINK
    }
    return true;
}

// The numbers are grid rows, so a caller subtracts 1 to index m_results. The header is left out
// even when the user selects it, and the sort is needed because selectedRows() promises no order.
QList<int> xfHelpSearchDialogGrid::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (index.row() > 0)
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void xfHelpSearchDialogGrid::OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers);
    // Clicks on the header or on column 0 do nothing, nor do clicks on a grid whose pointers
    // OnInitDialog has not yet set.
    if (row <= 0 || col <= 0 || !m_keys || !m_session || !m_results || row > int(m_results->size()))
        return;
    const xfQVHDC& document = *m_results->at(size_t(row - 1));
    // One local copy is kept at a time. The path is cleared at once, so that a return further down
    // does not leave the name of a file already given up; it is set again once the new fetch has
    // returned 1.
    xfHelpEditor::RemoveLocalFile(m_lastLocal);
    m_lastLocal.clear();
    xfObjectURL url(document.m_documentPath, m_keys->m_library);
    url.LoadConnectionSettings();
    QString cache;
    if (!url.GetCachePath(document.m_documentPath, cache))
        return;
    if (m_session->GetIFSObject(document.m_documentPath, cache, 1, 0, 0) != 1)
        return;
    m_lastLocal = cache;
    // The display file's identity is worked out from the model, but is handed over only when there
    // is a model; otherwise the agent call gets null. Without an editor the root is an empty
    // string.
    const xfDisplayFileIdentity file = xfHelpDisplayFileOf(m_model);
    xfShowHelpInAgent(document, m_editor ? m_editor->m_root : QString(), m_keys->m_displayFile,
                      m_keys->m_displayFileLibrary, m_keys->m_recordFormat, m_keys->m_field,
                      m_model ? &file : nullptr);
}

// --- the dialog ------------------------------------------------------------------

xfHelpSearchDialog::xfHelpSearchDialog(QWidget* parent) : xfBaseDialog(2209, parent)
{
    m_titleId = 59017;
    m_title.SetText(QStringLiteral("Ricerca Help"));
    auto* layout = new QGridLayout(this);

    auto* scan = xfMakeHelpControl<QGroupBox>(IdScanGroup, this);
    auto* sg = new QGridLayout(scan);
    sg->addWidget(xfMakeHelpControl<QLabel>(IdTitleLabel, scan), 0, 0);
    m_titleWords = upperEdit(IdTitle, scan);
    sg->addWidget(m_titleWords, 0, 1);
    sg->addWidget(xfMakeHelpControl<QLabel>(IdClassLabel, scan), 1, 0);
    m_class = xfMakeHelpControl<QComboBox>(IdClass, scan);
    sg->addWidget(m_class, 1, 1);
    layout->addWidget(scan, 0, 0);

    auto* users = xfMakeHelpControl<QGroupBox>(IdUsersGroup, this);
    auto* ug = new QGridLayout(users);
    ug->addWidget(xfMakeHelpControl<QLabel>(IdEntryUserLabel, users), 0, 0);
    m_entryUser = upperEdit(IdEntryUser, users);
    ug->addWidget(m_entryUser, 0, 1);
    ug->addWidget(xfMakeHelpControl<QLabel>(IdChangeUserLabel, users), 1, 0);
    m_changeUser = upperEdit(IdChangeUser, users);
    ug->addWidget(m_changeUser, 1, 1);
    layout->addWidget(users, 0, 1);

    // The grid is a child widget, so Qt deletes it with the dialog. Its data pointers stay null
    // until OnInitDialog.
    m_grid = new xfHelpSearchDialogGrid(this);
    m_grid->setObjectName(xfHelpControlName(IdGrid));
    layout->addWidget(m_grid, 1, 0, 1, 2);

    auto* operations = xfMakeHelpControl<QGroupBox>(IdOperations, this);
    auto* buttons = new QHBoxLayout(operations);
    auto* search = xfMakeHelpControl<QPushButton>(IdSearch, operations);
    // Enter in one of the edits starts a search instead of confirming the selection.
    search->setDefault(true);
    auto* reset = xfMakeHelpControl<QPushButton>(IdReset, operations);
    auto* all = xfMakeHelpControl<QPushButton>(IdSelectAll, operations);
    auto* cancel = xfMakeHelpControl<QPushButton>(IdCancel, operations);
    auto* ok = xfMakeHelpControl<QPushButton>(IdOk, operations);
    for (QPushButton* b : {search, reset, all, cancel, ok})
        buttons->addWidget(b);
    layout->addWidget(operations, 2, 0, 1, 2);

    connect(search, &QPushButton::clicked, this, &xfHelpSearchDialog::OnSearch);
    connect(reset, &QPushButton::clicked, this, &xfHelpSearchDialog::OnReset);
    connect(all, &QPushButton::clicked, this, &xfHelpSearchDialog::OnSelectAll);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

xfHelpSearchDialog::~xfHelpSearchDialog()
{
    // The dialog's members are destroyed before its child widgets. Without this line the grid
    // would for a moment outlive the vector it points to.
    m_grid->m_results = nullptr;
}

int xfHelpSearchDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    xfSetHelpControlTexts(this, {
        {IdScanGroup, 58079, "Scansione"},
        {IdTitleLabel, 58083, "Titolo"},
        {IdClassLabel, 58084, "Classe"},
        {IdUsersGroup, 58080, "Utenti"},
        {IdEntryUserLabel, 58074, "Utente Inserimento"},
        {IdChangeUserLabel, 58075, "Utente aggiornamento"},
        {IdOperations, 58058, "Operazioni"},
        {IdSearch, 58067, "Cerca"},
        {IdReset, 58082, "Reset ricerca"},
        {IdSelectAll, 58078, "Seleziona tutto"},
        {IdOk, 58081, "Conferma Selezione"},
    });
    FillClassCombo();
    // Results and keys are passed by address, so later changes to them reach the grid. The
    // session, model and editor pointers are copied here, and setting them on the dialog
    // afterwards does not change the grid's.
    m_grid->m_results = &m_results;
    m_grid->m_keys = &m_keys;
    m_grid->m_session = m_session;
    m_grid->m_model = m_model;
    m_grid->m_editor = m_editor;
    m_grid->InitGrid();
    return 1;
}

void xfHelpSearchDialog::FillClassCombo()
{
    m_class->clear();
    // The blank first entry stands for no class condition and shifts the others by one: class i
    // sits at entry i + 1. Without a class list it is the sole entry.
    m_class->addItem(QString());
    for (int i = 0; m_classes && i < m_classes->GetCount(); ++i)
        m_class->addItem(m_classes->At(i).m_code);
    m_class->setCurrentIndex(0);
}

QString xfHelpSearchDialog::BuildQuery() const
{
    const int entry = m_class->currentIndex();
    // Entry 3 of the combo reads class 2 of the list. The blank entry, no current entry (-1) or
    // one beyond the list gives -1, meaning no class.
    const long helpClass = entry > 0 && m_classes && entry <= m_classes->GetCount()
                               ? m_classes->At(entry - 1).m_helpClass
                               : -1;
    return xfHelpSearchQuery(m_keys.m_displayFileLibrary, m_keys.m_standard != 0, m_titleWords->text(),
                             m_entryUser->text(), m_changeUser->text(), helpClass);
}

// A negative count, the loader's failure, is reported as 0, so a caller cannot tell it from an
// empty answer.
int xfHelpSearchDialog::LoadResults(const QString& answerFile)
{
    const int count = xfLoadHelpSearchResults(answerFile, m_results);
    return count < 0 ? 0 : count;
}

void xfHelpSearchDialog::OnSearch()
{
    if (!m_session)
        return;
    setCursor(Qt::WaitCursor);
    // The former results go before the query runs, so a search that fails or has no condition ends
    // with an empty grid and not with the last answer.
    m_results.clear();
    const QString query = BuildQuery();
    QString answer;
    xfGetTempFileName(answer, QStringLiteral("@QQ"));
    // With no condition the search finds nothing.
    if (!query.isEmpty() && !answer.isEmpty() && m_session->RunSqlQuery(query, answer, 60) > 0)
        LoadResults(answer);
    // The answer file has been read into m_results by now, or is of no use, so it goes whether or
    // not the query succeeded.
    if (!answer.isEmpty())
        QFile::remove(answer);
    m_grid->FillResults();
    unsetCursor();
}

void xfHelpSearchDialog::OnReset()
{
    // Entry 0 is the blank one, so a search right after a reset has no condition at all.
    m_class->setCurrentIndex(0);
    m_titleWords->clear();
    m_entryUser->clear();
    m_changeUser->clear();
    m_results.clear();
    m_grid->FillResults();
}

void xfHelpSearchDialog::OnSelectAll()
{
    if (m_results.empty())
        return;
    // Starts at row 1 to leave out the header: with 5 results it selects rows 1 to 5, columns 0 to
    // 2. An empty list returns above, since the range would then run backwards from row 1 to row
    // 0.
    m_grid->selectionModel()->select(QItemSelection(m_grid->model()->index(1, 0),
                                                    m_grid->model()->index(int(m_results.size()), 2)),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
