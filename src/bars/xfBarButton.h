#pragma once

#include "bars/xfCommandDrag.h"

#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMimeData;
class QPainter;
class xfCmdSrvBar;
struct xfQvCmd;

// The owner-drawn push button of the command-services, function-key and
// options bars (and of the subfile settings bar). It draws an icon and a
// caption whose look follows its bar and the integrated look, tracks the
// pointer for a hover state, and takes dropped subfile rows: on a
// command-services button with a command kind they become a batch of host
// commands. Its font is the menu font, or the status-bar font under the
// integrated look.
class xfBarButton : public QPushButton
{
    Q_OBJECT
public:
    // The item state handed to DrawFace.
    enum ItemState { StateNone = 0, StatePressed = 1, StateDisabled = 2, StateHot = 4 };
    // At most this many dropped rows run as one batch.
    static constexpr int kMaxDroppedCommands = 100;

    explicit xfBarButton(QWidget* parent = nullptr);
    ~xfBarButton() override;

    // The settings-bar button overrides it; answers 0 here.
    virtual int OnDrop(const QMimeData* data);
    // The icon, bitmap or paging arrow; 1 when something was drawn.
    virtual int DrawFace(QPainter& dc, const QRect& rect, int itemState);

    // Stores the icon and redraws at once; a null icon takes it away.
    void SetButtonIcon(const QPixmap& icon);
    const QPixmap& GetButtonIcon() const { return m_icon; }
    // The caption (also the window text) and the tool tip.
    void SetLabel(const QString& label);
    const QString& GetLabel() const { return m_label; }
    void SetToolTipText(const QString& text);
    const QString& GetToolTipText() const { return m_toolTipText; }

    // The button's font: the status-bar font under the integrated look,
    // else the menu font.
    static QFont ButtonFont();
    // Where the caption starts: after an icon of `iconWidth` (0: none), else
    // a little further in on function-key and options buttons (`accent`),
    // settings buttons 12 further right.
    static int CaptionLeft(int iconWidth, bool accent, bool settings);
    // The width a button needs to show `caption` whole in the button font.
    static int WidthForCaption(const QString& caption, int iconWidth, bool accent, bool settings);

    // --- drops ---
    // Takes the dropped path into m_dropText when the drag is one of this
    // process's own; false otherwise (dropText stays empty).
    bool ReadDroppedText(const QMimeData* data);
    // The dropped document's commands and field data; their count. The
    // document is deleted and dropText emptied afterwards.
    int ReadDroppedCommands(std::vector<xfDnDCommands>& commands, QString& fieldData);
    // Whether a host command's kinds match the button's kind marks.
    bool MatchesCommandFlags(const xfQvCmd& command) const;
    // The dropped rows as command values, then the choice and the batch.
    void RunDroppedCommands(const QPoint& dropPoint);
    // Chooses one command among the values (a popup when they name two or
    // more) and runs its rows; the chosen command id, 0 for none.
    int ChooseDroppedCommands(std::vector<std::unique_ptr<xfDnDCommandValues>>& values, const QPoint& dropPoint);
    // Sends the batch to the active job and presses the after-key.
    void ExecuteDnDCommands(const std::vector<xfDnDCommandValues*>& batch);
    // The host text of a batch: <PRE>, the numbered <CMD%d> elements and
    // <POST>. `afterKey` receives the batch's after-key.
    QString BuildBatchText(const std::vector<xfDnDCommandValues*>& batch, QString& afterKey) const;

    // The popup of a drop that names two or more commands: answers the
    // chosen command id (0 when dismissed). Tests install their own; null
    // restores the real menu at the point.
    using DropMenuChooser = std::function<int(QMenu& menu, const QPoint& globalPoint)>;
    static void SetDropMenuChooser(DropMenuChooser chooser);
    // The last text the wait box showed for a drop.
    const QString& GetLastWaitText() const { return m_lastWaitText; }
    // The host text of the last batch (or query call) this button ran.
    const QString& GetLastBatchText() const { return m_lastBatchText; }

    // --- marks (set by the bar that owns the button) ---
    bool m_pageUpMark = false;
    bool m_pageDownMark = false;
    bool m_flatMark = false;
    bool m_fkeyMark = false;
    bool m_optionsMark = false;
    bool m_commandsMark = false;
    bool m_faceMark = false;
    bool m_editMark = false;
    bool m_deleteMark = false;
    bool m_printMark = false;
    bool m_inquiryMark = false;
    bool m_queryMark = false;
    bool m_settingsMark = false;
    // 0 none, 1 raised, 2 sunken frame around the icon.
    int m_borderStyle = 0;
    // 0 for bar buttons; 3 takes derived light and dark face colours.
    int m_styleKind = 0;
    int m_iconWidth = 16;
    int m_iconHeight = 16;
    bool m_hovering = false;
    // The text of the last drop (the drag document's path).
    QString m_dropText;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // The bar the button lies on (null for a loose button).
    xfCmdSrvBar* OwningBar() const;
    // Whether a drop may land here: a button that is neither a function-key
    // nor an options button.
    bool AcceptsDrops() const;

private:
    QString m_label;
    QString m_toolTipText;
    QString m_lastWaitText;
    QString m_lastBatchText;
    QPixmap m_icon;
};
