#pragma once

#include <QWidget>

#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;
class xfMenuNode;
class xfMenuView;

// The workspace bar's content: the menu tree in a one-tab window under a
// search line. The search finds the nodes whose labels hold every word of
// the edit; the button and Down then walk the matches, Up walks back and
// Enter runs or opens the current one.
class xfWorkspaceWindow : public QWidget
{
    Q_OBJECT
public:
    enum { IdTabWindow = 0xE900, IdMenuTree = 7024, IdSearchEdit = 7108, IdSearchButton = 7109 };

    explicit xfWorkspaceWindow(QWidget* parent = nullptr);
    ~xfWorkspaceWindow() override;

    xfMenuView* GetMenuView() const { return m_tree; }
    QLineEdit* GetSearchEdit() const { return m_edit; }
    QPushButton* GetSearchButton() const { return m_button; }
    const std::vector<xfMenuNode*>& GetMatches() const { return m_matches; }
    int GetCurrentMatch() const { return m_currentMatch; }

    void OnSearch();
    void ResetSearch();
    // The tree was emptied: the matches point at nodes that are gone.
    void ForgetMatches();
    // The caret goes to the search edit with its text selected, so that
    // what the user types next is a new search.
    void ShowSearchPrompt();
    void SelectNextMatch();
    void SelectPreviousMatch();
    // The bar's key handling: true when the key is eaten.
    bool PreTranslateKey(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Edit and button on the top line, the tab window below them.
    void LayoutChildren();
    void SearchNodes(xfMenuNode* parent, const QStringList& words);
    void CollapseSubtree(xfMenuNode* node);

    QTabWidget* m_tabs = nullptr;
    xfMenuView* m_tree = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_button = nullptr;
    std::vector<xfMenuNode*> m_matches;
    int m_currentMatch = 0;
    bool m_enterStartsSearch = true;
    bool m_nextSearchIsNew = true;
    bool m_firstMatchPending = true;
};
