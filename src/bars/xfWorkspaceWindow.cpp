/*
 * Searches the menu tree for the words in the edit and lets the keyboard walk, open and run what
 * was found. A new search fills m_matches in tree order, parents before their children;
 * m_currentMatch is the shared position in that list for the arrows, the button and Enter.
 * Changing the text makes button and Enter start a search again. Key presses on the edit, the
 * button and the tree pass through one event filter first, which decides whether the widget still
 * gets them. The matches are raw pointers to the tree's nodes and must be forgotten when the tree
 * is emptied.
 */
#include "bars/xfWorkspaceWindow.h"

#include "bars/xfMenuView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The caption mirrors m_nextSearchIsNew: kSearch while a click starts a search, kNext once a click
// steps to the next match.
const QString kSearch = QStringLiteral("Cerca");
const QString kNext = QStringLiteral("Successivo");

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

xfWorkspaceWindow::xfWorkspaceWindow(QWidget* parent) : QWidget(parent)
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QString::number(IdTabWindow));
    m_tree = new xfMenuView(m_tabs);
    m_tree->SetWorkspaceWindow(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(IdSearchEdit));
    m_edit->setTextMargins(1, 0, 1, 0);
    m_button = new QPushButton(kSearch, this);
    m_button->setObjectName(QString::number(IdSearchButton));
    m_button->setAutoDefault(false);
    m_tabs->addTab(m_tree, QStringLiteral("Menu"));
    m_tabs->setCurrentIndex(0);

    connect(m_button, &QPushButton::clicked, this, &xfWorkspaceWindow::OnSearch);
    connect(m_edit, &QLineEdit::textChanged, this, &xfWorkspaceWindow::ResetSearch);
    // The three widgets that can hold the focus share one filter, so Enter and the arrows act
    // alike wherever the caret is.
    for (QWidget* watched : {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_button),
                             static_cast<QWidget*>(m_tree)})
        watched->installEventFilter(this);
    // 350 fits the fixed top line: the button ends at 245 + 100 = 345, which leaves a margin of 5.
    setMinimumSize(350, 120);
    resize(minimumSize());
    // A widget not yet shown gets its resize event only later, so the children are placed once by
    // hand.
    LayoutChildren();
    m_tree->FillFromEnvironment();
}

xfWorkspaceWindow::~xfWorkspaceWindow() = default;

void xfWorkspaceWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChildren();
}

void xfWorkspaceWindow::LayoutChildren()
{
    m_edit->setGeometry(5, 5, 230, 20);
    m_button->setGeometry(245, 5, 100, 20);
    // The tabs start at 35, below the search line. The height is held at 0 or more: a window 20
    // high would otherwise ask for -15.
    m_tabs->setGeometry(0, 35, width(), qMax(0, height() - 35));
}

// Runs on each change of the edit's text. The old matches stay in the list, so the arrows can
// still walk them until the next search replaces them.
void xfWorkspaceWindow::ResetSearch()
{
    m_button->setText(kSearch);
    m_enterStartsSearch = true;
    m_nextSearchIsNew = true;
}

void xfWorkspaceWindow::ForgetMatches()
{
    m_matches.clear();
    m_currentMatch = 0;
    m_firstMatchPending = true;
}

void xfWorkspaceWindow::ShowSearchPrompt()
{
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
}

void xfWorkspaceWindow::OnSearch()
{
    if (!m_nextSearchIsNew) {
        SelectNextMatch();
        return;
    }
    // Override cursors are stacked, so no path from here may leave before the matching
    // restoreOverrideCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_enterStartsSearch = false;
    m_matches.clear();
    m_currentMatch = 0;
    m_firstMatchPending = true;
    const QString text = m_edit->text();
    if (!text.isEmpty()) {
        // Split at every single space: two in a row give an empty word,
        // which every label holds.
        const QStringList words = text.toUpper().trimmed().split(QLatin1Char(' '));
        // The roots themselves are not tested: SearchNodes looks at the children of the node it is
        // given.
        const xfMenuNodeList& roots = m_tree->GetMenuModel().GetRootNodes();
        for (int i = 0; i < roots.GetSize(); ++i)
            SearchNodes(roots.GetAt(i), words);
    }
    m_nextSearchIsNew = false;
    m_button->setText(kNext);
    QApplication::restoreOverrideCursor();
}

void xfWorkspaceWindow::CollapseSubtree(xfMenuNode* node)
{
    if (QTreeWidgetItem* item = xfMenuView::ItemOf(node))
        item->setExpanded(false);
    for (int i = 0; i < node->m_children.GetSize(); ++i)
        CollapseSubtree(node->m_children.GetAt(i));
}

// Walks depth first. An open child is folded with its whole subtree before it is tested and
// searched; the matches found afterwards open their own parents again. Folding after the descent
// would hide them.
void xfWorkspaceWindow::SearchNodes(xfMenuNode* parent, const QStringList& words)
{
    for (int i = 0; i < parent->m_children.GetSize(); ++i) {
        xfMenuNode* child = parent->m_children.GetAt(i);
        QTreeWidgetItem* item = xfMenuView::ItemOf(child);
        if (item && item->isExpanded())
            CollapseSubtree(child);
        // Both sides are in upper case, so case does not count, and the words may stand in any
        // order: "list cust" finds "Customer list".
        const QString label = child->m_label.toUpper();
        const bool all = std::all_of(words.begin(), words.end(), [&](const QString& w) { return label.contains(w); });
        if (all) {
            m_matches.push_back(child);
            m_tree->ExpandParents(item);
            // The first match alone becomes the tree's current item; it sits at index 0, where
            // OnSearch has set m_currentMatch.
            if (m_firstMatchPending) {
                m_firstMatchPending = false;
                m_tree->setCurrentItem(item);
                m_tree->SetDropHighlight(item);
            }
        }
        SearchNodes(child, words);
    }
}

void xfWorkspaceWindow::SelectNextMatch()
{
    if (m_matches.empty())
        return;
    const int size = int(m_matches.size());
    // Steps forward with wrap-around, from index 2 of 3 back to 0, and passes over null entries.
    // The loop is bounded by the size, so it ends even if no entry is usable.
    for (int step = 0; step < size; ++step) {
        m_currentMatch = (m_currentMatch + 1) % size;
        if (m_matches[size_t(m_currentMatch)])
            break;
    }
    QTreeWidgetItem* item = xfMenuView::ItemOf(m_matches[size_t(m_currentMatch)]);
    m_tree->SetDropHighlight(item);
    if (item)
        m_tree->scrollToItem(item);
}

void xfWorkspaceWindow::SelectPreviousMatch()
{
    if (m_matches.empty())
        return;
    const int size = int(m_matches.size());
    m_currentMatch = m_currentMatch > 0 ? m_currentMatch - 1 : size - 1;
    QTreeWidgetItem* item = xfMenuView::ItemOf(m_matches[size_t(m_currentMatch)]);
    m_tree->setCurrentItem(item);
    m_tree->SetDropHighlight(item);
}

// The order of the tests matters: an empty edit drops the matches first, then Enter on a tree node
// is tried, then Enter as search, then Enter on the current match, and last the arrows.
bool xfWorkspaceWindow::PreTranslateKey(QKeyEvent* event)
{
    const int key = event->key();
    const bool editEmpty = m_edit->text().isEmpty();
    if (editEmpty) {
        m_matches.clear();
        m_currentMatch = 0;
        m_firstMatchPending = true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !m_tree->hasFocus())
        m_tree->setFocus();

    QTreeWidgetItem* selected = m_tree->currentItem();
    xfMenuNode* node = xfMenuView::NodeOf(selected);
    // With no search text Enter belongs to the tree: a node of kind "F" is opened or closed,
    // another is run if it is open or has no children.
    if (isEnter(key) && editEmpty && node) {
        if (node->m_kind == QLatin1String("F")) {
            selected->setExpanded(!selected->isExpanded());
        } else if ((selected->isExpanded() || selected->childCount() == 0) && m_tree->RunSelectedItem()) {
            return true;
        }
    }
    if (isEnter(key) && m_enterStartsSearch) {
        OnSearch();
        return true;
    }
    if (isEnter(key)) {
        if (m_matches.empty())
            return true;
        xfMenuNode* current = m_matches[size_t(m_currentMatch)];
        // The user has moved to another node than the current match, so Enter goes to that
        // selection.
        if (node != current) {
            m_tree->RunSelectedItem();
        } else if (selected && !selected->isExpanded() && selected->childCount() > 0) {
            // Opening the match puts its children next in the walk.
            selected->setExpanded(true);
            // Room is made behind the current match, so m_currentMatch stays valid. With current 2
            // and three children, the children take places 3 to 5 and the old entry 3 moves to 6.
            m_matches.insert(m_matches.begin() + m_currentMatch + 1, current->m_children.GetSize(), nullptr);
            for (int i = 0; i < current->m_children.GetSize(); ++i)
                m_matches[size_t(m_currentMatch + 1 + i)] = current->m_children.GetAt(i);
        } else if (node && node->m_kind != QLatin1String("F")) {
            m_tree->RunSelectedItem();
        }
        return true;
    }
    // The arrow is eaten so that the tree does not move its own selection as well.
    if (!m_matches.empty() && key == Qt::Key_Down) {
        SelectNextMatch();
        return true;
    }
    if (!m_matches.empty() && key == Qt::Key_Up) {
        SelectPreviousMatch();
        return true;
    }
    return false;
}

bool xfWorkspaceWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && PreTranslateKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}
