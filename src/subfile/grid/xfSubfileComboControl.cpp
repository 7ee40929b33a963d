#include "subfile/grid/xfSubfileComboControl.h"

#include "subfile/xfSubfileControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

// --- the editor ---------------------------------------------------------------------------

xfSubfileComboEditor::xfSubfileComboEditor(xfSubfileControl* grid, QWidget* parent)
    : QComboBox(parent)
    , m_grid(grid)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFrame(false);
    connect(this, &QComboBox::activated, this, [this] { m_chosen = true; });
}

void xfSubfileComboEditor::keyPressEvent(QKeyEvent* event)
{
    // The keys that move between cells and roll the list are the cell's
    // (the grid's), not the entries'.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!(event->modifiers() & Qt::AltModifier) && lineEdit()) {
            QApplication::sendEvent(lineEdit(), event);
            return;
        }
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
}

void xfSubfileComboEditor::showPopup()
{
    m_chosen = false;
    m_cancelled = false;
    QStringList entries;
    for (int i = 0; i < count(); ++i)
        entries << itemText(i);
    QString match;
    const int found = xfSubfileComboControl::FindStringInChoiceList(match, currentText(), entries, false);
    const QString typed = currentText();
    if (found >= 0)
        setCurrentIndex(found);
    // The text stays what was typed until an entry is chosen.
    setEditText(typed);
    view()->installEventFilter(this);
    QComboBox::showPopup();
    if (QWidget* popup = view()->window(); popup && popup != window()) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // The editor lies one pixel inside the cell's right and bottom edges.
        popup->move(mapToGlobal(QPoint(0, height() + 1)));
        popup->resize(width() + 1 + bar + 5, popup->height());
    }
}

bool xfSubfileComboEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        m_cancelled = true;
    return QComboBox::eventFilter(watched, event);
}

void xfSubfileComboEditor::hidePopup()
{
    QComboBox::hidePopup();
    // A choice is told after the list closed: what closed it is known once
    // the events of the close have run.
    QTimer::singleShot(0, this, [this] {
        if (!m_chosen && !m_cancelled)
            listLeft();
        m_chosen = m_cancelled = false;
    });
}

void xfSubfileComboEditor::listLeft()
{
    if (m_grid && !GridDelegate::IsReleased(this))
        m_grid->OnComboListLeft(currentText());
}

// --- the control --------------------------------------------------------------------------

xfSubfileComboControl::xfSubfileComboControl(xfSubfileControl* grid)
    : xfSubfileEditControl(grid)
    , m_grid(grid)
{
}

QWidget* xfSubfileComboControl::CreateEditor(QWidget* parent, const CellStyle& style) const
{
    auto* combo = new xfSubfileComboEditor(m_grid, parent);
    QLineEdit* edit = NewLineEdit(combo);
    edit->setFrame(false);
    if (style.GetMaxLength() > 0)
        edit->setMaxLength(style.GetMaxLength());
    if (style.Has(CellStyle::HasFont)) {
        combo->setFont(style.GetFont());
        edit->setFont(style.GetFont());
    }
    edit->setAlignment(style.GetAlignment() & Qt::AlignHorizontal_Mask);
    combo->setLineEdit(edit);
    // The combo box sets up its edit anew: the cell's rules go on after.
    if (style.GetMaxLength() > 0)
        edit->setMaxLength(style.GetMaxLength());
    // No completion: the typed text stays as typed.
    combo->setCompleter(nullptr);
    combo->addItems(style.GetChoices());
    combo->setCurrentIndex(-1);
    return combo;
}

void xfSubfileComboControl::SetEditorValue(QWidget* editor, const CellStyle& style) const
{
    // The value is selected whole, as in every cell editor: what is typed
    // first takes its place.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setEditText(style.GetValue());
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    }
}

QString xfSubfileComboControl::GetEditorValue(QWidget* editor) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    return combo ? combo->currentText() : QString();
}

bool xfSubfileComboControl::SetControlText(GridView& grid, int row, int col, const QString& text,
                                           const CellStyle& style) const
{
    const QModelIndex open = grid.Delegate().GetOpenEditorIndex();
    auto* combo = qobject_cast<QComboBox*>(grid.Delegate().GetOpenEditor());
    if (!combo || !combo->lineEdit() || open.row() != row || open.column() != col)
        return CellControl::SetControlText(grid, row, col, text, style);
    combo->lineEdit()->insert(text);
    combo->lineEdit()->setModified(true);
    if (m_grid && !m_grid->IsAutoEnterCell(row, col))
        m_grid->OnModifyCell(row, col);
    return true;
}

int xfSubfileComboControl::FindStringInChoiceList(QString& match, const QString& typed, const QStringList& choices,
                                                  bool exact)
{
    match.clear();
    if (typed.isEmpty())
        return -1;
    int candidate = -1;
    for (int i = 0; i < choices.size(); ++i) {
        const QString& entry = choices.at(i);
        if (entry.startsWith(typed)) {
            match = entry;
            return i;
        }
        if (!exact && candidate < 0 && entry.startsWith(typed, Qt::CaseInsensitive))
            candidate = i;
    }
    if (candidate >= 0)
        match = choices.at(candidate);
    return candidate;
}
