/*
 * Shows the saved sets in a grid, lets the user pick one by row or by code, and asks the host to
 * delete others. The caller's list is shared by pointer between dialog and grid, so it has to be
 * set before OnInitDialog, which hands it on and sizes the grid. Grid row n stands for list entry
 * n - 1, because row 0 is the header. Choosing a set records its index in m_chosen and accepts the
 * dialog; deleting shortens the caller's list itself, after which the grid is laid out again.
 */
#include "views/xfDefaultsManagmentDialog.h"

#include "environment/xfQvDftMap.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "views/xfFormatViewport.h"
#include "views/xfWaitCursor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The object name carries the id, so id 7308 becomes "ctl7308". OnInitDialog looks up the group
// boxes by exactly this name to set their titles.
template <typename T>
T* named(T* control, int id)
{
    control->setObjectName(QStringLiteral("ctl%1").arg(id));
    return control;
}

QFont cellFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    return f;
}

} // namespace

// --- the grid ------------------------------------------------------------------------

xfDefaultsManagmentGrid::xfDefaultsManagmentGrid(QWidget* parent) : GridView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFont(cellFont());
}

void xfDefaultsManagmentGrid::InitGrid()
{
    SetColCount(3);
    // One row more than there are sets, for the header: three sets give four rows, and a null list
    // leaves the header alone.
    SetRowCount(1 + (m_list ? int(m_list->size()) : 0));
    // Column widths are counted in letters "A" of the dialog's font, so they grow with it; before
    // m_dialog is set the grid's own font serves.
    const int a = QFontMetrics(m_dialog ? m_dialog->font() : font()).horizontalAdvance(QLatin1Char('A'));
    SetColWidth(0, 3 * a);
    SetColWidth(1, 6 * a);
    SetColWidth(2, 40 * a);
    Redraw();
}

bool xfDefaultsManagmentGrid::GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type)
{
    GridView::GetStyleRowCol(row, col, style, modifyType, type);
    if (row == 0 && col > 0) {
        style.SetValue(col == 1 ? xfLoadResourceString(58069, "Codice") : xfLoadResourceString(58070, "Descrizione"));
        return true;
    }
    // Cells are read from the list on each request and not kept in the grid, so row 3 shows entry
    // 2 as it is now. The upper bound matters while the list is already shorter than the grid's
    // row count.
    if (row > 0 && col > 0 && m_list && row <= int(m_list->size())) {
        const xfQvDft& set = *m_list->at(size_t(row - 1));
        style.SetFont(cellFont()).SetReadOnly(true);
        style.SetValue(col == 1 ? set.m_id : set.m_description);
    }
    return true;
}

QList<int> xfDefaultsManagmentGrid::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (index.row() > 0 && !rows.contains(index.row()))
            rows << index.row();
    // The selection model gives no promised order. OnDelete relies on ascending rows, since it
    // reverses them to work from the bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void xfDefaultsManagmentGrid::OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(col);
    Q_UNUSED(modifiers);
    if (row <= 0 || !m_list || row > int(m_list->size()) || !m_dialog)
        return;
    // OnExecute works from the selection and not from a row argument, so the clicked row has to be
    // selected first.
    selectRow(row);
    m_dialog->OnExecute();
}

// --- the dialog ------------------------------------------------------------------------

xfDefaultsManagmentDialog::xfDefaultsManagmentDialog(QWidget* parent) : xfBaseDialog(2226, parent)
{
    setObjectName(QStringLiteral("defaultsDialog"));
    m_titleId = 59015;
    m_title.SetText(QStringLiteral("Gestione Defaults"));
    auto* layout = new QGridLayout(this);

    m_grid = new xfDefaultsManagmentGrid(this);
    m_grid->setObjectName(QStringLiteral("ctl%1").arg(IdGrid));
    layout->addWidget(m_grid, 0, 0, 1, 2);

    auto* search = named(new QGroupBox(this), IdSearchBox);
    auto* sg = new QHBoxLayout(search);
    sg->addWidget(named(new QLabel(search), IdSearchLabel));
    m_search = named(new QLineEdit(search), IdSearch);
    m_search->setMaxLength(2);
    // The dialog sees the edit's key presses before the edit does, which lets eventFilter turn
    // Enter into a search.
    m_search->installEventFilter(this);
    sg->addWidget(m_search);
    layout->addWidget(search, 1, 0);

    auto* actions = named(new QGroupBox(this), IdActionsBox);
    auto* ag = new QHBoxLayout(actions);
    auto* execute = named(new QPushButton(actions), IdExecute);
    execute->setDefault(true);
    auto* modify = named(new QPushButton(actions), IdModify);
    auto* remove = named(new QPushButton(actions), IdDelete);
    auto* cancel = named(new QPushButton(actions), IdCancel);
    for (QPushButton* b : {execute, modify, remove, cancel})
        ag->addWidget(b);
    layout->addWidget(actions, 1, 1);

    connect(execute, &QPushButton::clicked, this, &xfDefaultsManagmentDialog::OnExecute);
    connect(remove, &QPushButton::clicked, this, &xfDefaultsManagmentDialog::OnDelete);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited is emitted for the user's typing and not for setText, so filling the edit from
    // code does not arm Enter. With an empty or null list the flag stays down.
    connect(m_search, &QLineEdit::textEdited, this, [this] {
        if (m_list && !m_list->empty())
            m_typed = true;
    });
}

int xfDefaultsManagmentDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdExecute, 58036, QStringLiteral("Esegui"));
    SetControlText(IdModify, 58066, QStringLiteral("Modifica"));
    SetControlText(IdDelete, 58068, QStringLiteral("Elimina"));
    xfSetChildText(this, IdCancel, QStringLiteral("Annulla"));
    SetControlText(IdSearchLabel, 58069, QStringLiteral("Codice"));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(IdSearchBox)))
        box->setTitle(xfLoadResourceString(58067, "Cerca"));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(IdActionsBox)))
        box->setTitle(xfLoadResourceString(58065, "Azioni"));
    // "Modifica" has no action.
    if (QWidget* modify = xfGetDlgItem(this, IdModify))
        modify->setEnabled(false);
    // Both pointers must be in place before InitGrid, which takes the row count from the list and
    // the column widths from the dialog's font.
    m_grid->m_list = m_list;
    m_grid->m_dialog = this;
    m_grid->InitGrid();
    return 1;
}

bool xfDefaultsManagmentDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_typed) {
            // Lowered before the search runs: after a code that is not found, a further Enter goes
            // to the base class until the user types again.
            m_typed = false;
            OnExecute();
            return true;
        }
    }
    return xfBaseDialog::eventFilter(watched, event);
}

void xfDefaultsManagmentDialog::OnExecute()
{
    xfWaitCursor wait;
    const QList<int> rows = m_grid->SelectedRows();
    // Exactly one selected row wins over the typed code, and row 3 gives index 2. With no row or
    // several, the code decides; the comparison is exact, including case, and the first match is
    // taken.
    if (rows.size() == 1) {
        m_chosen = rows.first() - 1;
    } else {
        m_searchCode = m_search->text();
        m_chosen = -1;
        for (size_t i = 0; m_list && i < m_list->size(); ++i)
            if ((*m_list)[i]->m_id == m_searchCode) {
                m_chosen = int(i);
                break;
            }
    }
    if (m_chosen < 0) {
        xfShowMessageBox(this, xfLoadResourceString(57357, "Il default cercato non esiste."), xfMbOk | xfMbIconInformation);
        return;
    }
    accept();
}

void xfDefaultsManagmentDialog::OnDelete()
{
    if (!m_list || !m_session || !m_root)
        return;
    const QString key = xfBuildDefaultsKey(m_root);
    const QString library = xfCurrentSessionConfig().QVADLIB;
    // Each selected set once; the rows are taken from the bottom so that
    // the indexes above stay valid.
    QList<int> rows = m_grid->SelectedRows();
    // With rows 2 and 4 selected, index 3 is erased first and index 1 after it. In ascending order
    // the first erase would move the second set to another index.
    std::reverse(rows.begin(), rows.end());
    bool refused = false;
    for (int row : rows) {
        if (row < 1 || row > int(m_list->size()))
            continue;
        // A reference into the list: the erase below destroys the set, so nothing may read it
        // after that.
        const xfQvDft& set = *(*m_list)[size_t(row - 1)];
        bool accepted = false;
        // A positive result only means there is an answer to decode. The set counts as deleted
        // when that answer decodes to xfActionProceed; otherwise the loop goes on with the next
        // set.
        if (m_session->DeleteDefaults(library, set.m_user, set.m_company, set.m_group, set.m_language, key,
                                      set.m_id, QString(), set.m_standard, QString())
            > 0) {
            const QByteArray answer = m_session->GetBody();
            xfQuovane400Response response;
            accepted = response.DecodeHostResponseBuffer(answer.constData(), answer.size()) == xfActionProceed;
        }
        // A set the host still keeps stays in the list.
        if (!accepted) {
            refused = true;
            continue;
        }
        m_list->erase(m_list->begin() + (row - 1));
    }
    // Rows below an erased set move up, so a kept selection could point at other sets than the
    // user chose.
    m_grid->clearSelection();
    m_grid->InitGrid();
    if (refused)
        xfShowMessageBox(this, QStringLiteral("Il default non è stato eliminato: il sistema non ne ha accettato la cancellazione."),
                         xfMbOk | xfMbIconWarning);
}
