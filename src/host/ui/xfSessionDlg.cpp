/*
 * Lets the user pick one or more session lines from a sorted list. SetLines fills the list before
 * the dialog runs, OnInitDialog then selects a first line if none is current, and SelectedLines
 * reads the choice back as texts. An event filter on the list handles the plain Up and Down keys
 * itself.
 */
#include "host/ui/xfSessionDlg.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

xfSessionDlg::xfSessionDlg(QWidget* parent)
    : xfBaseDialog(2166, parent)
{
    m_title.LoadWithDefault(2166, QStringLiteral("Selezionare la sessione da lanciare"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ctl%1").arg(IdList));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting reorders what SetLines adds: "B", "A" shows as "A", "B". Rows therefore don't match
    // positions in the caller's list, which is why the result is given as texts.
    m_list->setSortingEnabled(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Conferma"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ctl%1").arg(IdOk));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ctl%1").arg(IdCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_list->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

xfSessionDlg::~xfSessionDlg() = default;

int xfSessionDlg::OnInitDialog()
{
    // The buttons keep their own captions ("Conferma", not the table's OK).
    setWindowTitle(m_title.Text());
    // The first line stands chosen, so that Enter runs it.
    if (m_list->count() > 0 && !m_list->currentItem())
        m_list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    m_list->setFocus();
    return 1;
}

void xfSessionDlg::SetLines(const QStringList& lines)
{
    m_list->clear();
    m_list->addItems(lines);
}

QStringList xfSessionDlg::SelectedLines() const
{
    // Walking the rows gives list order, whatever order the user clicked in.
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            lines << m_list->item(i)->text();
    return lines;
}

bool xfSessionDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down move the one selected line with the caret; past either
    // end nothing moves and the selection stays.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier) {
            // With three lines and row 2 current, Down gives 3, which the range check drops. With
            // no current line the row is -1, so Down selects row 0 and Up does nothing.
            const int row = m_list->currentRow() + (key->key() == Qt::Key_Up ? -1 : 1);
            if (row >= 0 && row < m_list->count())
                m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            // Taken even when nothing moved, so the list's own key handling never sees these
            // presses. Arrows with Shift or Ctrl go on to the list, which can extend the
            // selection.
            return true;
        }
    }
    return xfBaseDialog::eventFilter(watched, event);
}
