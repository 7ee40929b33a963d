#pragma once

#include "queries/core/xfJobViewport.h"
#include "views/xfFormInterface.h"
#include "views/xfFormatViewport.h"

#include <QColor>
#include <QDialog>
#include <QRect>

class QDragEnterEvent;
class QByteArray;
class QDragMoveEvent;
class QDropEvent;
class QHelpEvent;
class QKeyEvent;
class xfFormView;

// The popup of a window record: a captioned modeless dialog that floats
// over the viewport that opened it and is at the same time the format
// viewport of the window record. It has no close button and ignores a
// close from the window manager: only CloseViewport closes it. A closed
// popup is parked in its job, which deletes it when the job ends. It is
// the form of its own fields: their focus moves stay inside the popup.
class xfPopupForm : public QDialog, public xfFormatViewport, public xfJobComponent, public xfFormInterface
{
    Q_OBJECT
public:
    explicit xfPopupForm(QWidget* parent);
    ~xfPopupForm() override;

    // Binds the popup to `format` and creates its window over `owner`;
    // nonzero on success.
    virtual int CreatePopup(xfFormatModel* format, xfFormatViewport* owner);
    xfFormatModel* GetWindowFormat() const { return m_windowFormat; }
    bool IsRectangleAdjusted() const { return m_rectangleAdjusted; }
    bool IsShownOnce() const { return m_shownOnce; }

    // --- the viewport's operations ---
    void CloseViewport() override;
    void ShowViewport() override;
    void EnableOwnerWindow() override {}
    // Kind 0: the help properties of the window format; kind 1: its help.
    void ShowHelp(int kind) override;
    void GotoControl(QWidget* window) override;
    void NextControl() override;
    void PrevControl() override;

    // The control id under a point of the popup, -1 for none; `info`
    // filled as a tool-tip hit test.
    int OnToolHitTest(const QPoint& point, xfToolHitInfo* info) const { return HitTestComponent(point.x(), point.y(), info); }
    // Kind 0 of the help for a point of the popup: the format under it.
    void ShowHelpAt(const QPoint& point);
    // The session view at the top of the popup's owner chain; null without
    // an owner or when the chain does not end in one.
    xfFormView* GetSessionView() const;
    // Whether Tab is held now, as far as the client saw its key go down
    // and not yet up.
    static bool IsTabHeld();

    // --- the form of the popup's fields ---
    void MoveToNextControl() override { NextControl(); }
    void MoveToPreviousControl() override { PrevControl(); }
    QWidget* GetFormWindow() const override { return const_cast<xfPopupForm*>(this); }

    // The screen synchronisation message the environment posts to the
    // views whose screen matches (an xfWindowMessageEvent whose lParam is
    // the record).
    static constexpr unsigned kSynchronizeMessage = 1068;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A drop target for its fields.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The popup's own keys (Alt+Q, Alt+T, Ctrl+Tab); true when consumed.
    bool popupKey(QKeyEvent* key);
    // A tool tip asked over the popup or one of its controls; true when
    // answered here.
    bool toolTip(QHelpEvent* help);
    // The keypad plus as Field Exit (QVENPFE); true when consumed.
    bool fieldExitKey(QObject* receiver, QKeyEvent* key);
    void placeWindow(xfFormatViewport* placementOwner);
    void setCaption();

    xfFormatModel* m_windowFormat = nullptr;
    bool m_rectangleAdjusted = false;
    bool m_shownOnce = false;
    bool m_dynamicAttributesAllowed = true;
};

// Where a popup goes: `rect` is the popup's rectangle on the screen, the
// screen is `screen` big, `ownerClient` is the owner's client area on the
// screen and `frameClient` (when not null) the main frame's client area in
// workbook mode. `adjusted` is set when the rectangle had to move and stays
// set; an adjusted rectangle never starts at a negative position.
QRect xfPlacePopupRect(QRect rect, const QSize& screen, const QRect& ownerClient, const QRect& frameClient,
                       bool& adjusted);

// The caption of a window record from the caption attributes (2172) of its
// written records: the first active one of each record, a later record
// overriding an earlier one; "&FIELD" names a field of that record, a
// "*FKEY:" value sets nothing. `anyCaption` tells whether some written
// record had a caption attribute at all.
QString xfPopupCaption(xfFormatModel* window, bool& anyCaption);

// The keypad's decimal key types a comma when the session asks for it
// (QVENPTV): the key event is sent again as a comma; true when replaced.
bool xfTranslateKeypadDecimal(QObject* receiver, QKeyEvent* key);

// Notes a Tab key going down or up (the desktop tells no key's state):
// the session forms and popups call it for every key they see, so that
// Ctrl+Tab over a drag can change the session (xfPopupForm::IsTabHeld).
void xfNoteTabKey(const QEvent* event);
// Also notes Tab from the X server's own key events, which pass before Qt's
// drag loop takes every key but Escape: a Tab pressed during a drag is seen
// too. Once per program; the session forms call it.
void xfWatchTabKey();
// One native event as the X connection hands it over (xcb's generic event).
void xfNoteNativeTabKey(const QByteArray& eventType, const void* message);
// Ctrl with Tab held over a drag goes on to the next session of the form
// view at the top of `from`'s owners: true when the event was that key (taken
// when there is such a view, refused otherwise); false leaves it to the drop.
bool xfSwitchSessionOnDragOver(QDragMoveEvent* event, const xfBaseViewport* from);

// The colour a popup paints behind its fields: the window format's
// background when it differs from the desktop's button face; an invalid
// colour (the dialog's own background) otherwise.
QColor xfPopupBackground(const xfFormatModel* window);
