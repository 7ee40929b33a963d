#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStyledItemDelegate>

class QListView;

// The separator between the ticked lines of a drop-down's text: the
// user's list separator and one blank.
QString xfListSeparator();
class xfExtendedComboEditBase;

// The drop-down of an extended combo: the owner's values, each with a check
// box (several values) or a radio mark (one value) in front and its icon
// codes, ticked with the mouse, the space bar or the right button (all or
// none). A multi-selection list stays open while the user ticks; when it
// closes, the owner takes the ticks.
class xfExtendedComboBox : public QComboBox
{
    Q_OBJECT
public:
    enum { MarkRole = Qt::UserRole + 1 };

    xfExtendedComboBox(QWidget* parent, xfExtendedComboEditBase* owner);
    ~xfExtendedComboBox() override;

    // Copies the owner's flags.
    void SetFlags(bool single, bool showValue, bool showDescription, bool titleMode);
    void AddItem(const QString& text, int index, int selected);
    // Stores the mark of line `index` and hands it to the owner.
    bool SetItemSelected(int index, int selected);
    void SetAllSelected(int selected);
    bool IsItemSelected(int index) const;

    // The text the window reports as its own: "Prova menu" in title mode,
    // else the ticked lines joined by the list separator and a blank.
    QString GetWindowText();

    xfExtendedComboEditBase* GetOwner() const { return m_owner; }
    // The owner is gone or closing: nothing is told to it any more.
    void ForgetOwner() { m_owner = nullptr; }
    bool IsSingle() const { return m_single; }
    bool HasMouseEntered() const { return m_mouseEntered; }
    void SetMouseEntered() { m_mouseEntered = true; }
    QListView* ListView() const { return m_list; }
    // The lines the dropped list shows at once.
    int VisibleRows() const;
    // The drop-down that dropped down last, while it lives.
    static xfExtendedComboBox* LastDropped();

    void showPopup() override;

private:
    // The dropped list closed.
    void onCloseUp();

    xfExtendedComboEditBase* m_owner;
    QListView* m_list = nullptr;
    QString m_caption;
    bool m_single = false;
    bool m_showValue = true;
    bool m_showDescription = true;
    bool m_titleMode = false;
    bool m_mouseEntered = false;
    bool m_captionValid = false;
    friend class xfExtendedComboCloseWatch;
};

// Draws a line of the drop-down: its mark, its icon codes, its text.
class xfExtendedComboDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit xfExtendedComboDelegate(xfExtendedComboBox* box);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    xfExtendedComboBox* m_box;
};
