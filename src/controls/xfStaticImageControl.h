#pragma once

#include "controls/xfStaticControl.h"

#include <QPixmap>
#include <QRect>
#include <QSize>

#include <functional>

class xfModelMessage;
struct xfPixelRect;

// The field's rectangle sized by the image size the display file gives
// (a strip of N images is N images wide), stored back in the field.
xfPixelRect xfApplyImageSize(xfFieldModel& field);

// The command expression and removal text an icon code of a field stands
// for; the field model's icon-code tables fill it. Without a source no code
// has a command.
using xfIconCodeCommandSource =
    std::function<bool(xfFieldModel& field, const QString& code, QString& expression, QString& removal)>;
void xfSetIconCodeCommandSource(xfIconCodeCommandSource source);
bool xfIconCodeCommand(xfFieldModel& field, const QString& code, QString& expression, QString& removal);

// An image field: the field's value names what it shows. "*n;..." draws a
// value bar of n, "#..." (second character neither "B" nor "b") a strip of
// icon codes, a name with ".ZDF" an icon of the downloaded resource
// container, anything else an object link resolved to a file of the
// objects cache and drawn by its extension (pictures fitted with their
// aspect ratio kept, icon files at the icon size). A link not yet in the
// cache files a download request; the field then carries a polling event
// (kind 1) that the viewport timer runs every 200 ms until the file has
// arrived. A click opens the value as an object link or runs the command
// of the icon code under the mouse.
//
// No movie player exists here: a ".SWF" value shows nothing.
class xfStaticImageControl : public xfStaticControl
{
    Q_OBJECT
public:
    static constexpr int kPollPeriod = 200;

    // What the control draws now.
    enum class Shown { Nothing, Bar, IconCodes, ContainerIcon, Picture, IconFile, Movie };

    xfStaticImageControl();
    ~xfStaticImageControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int UpdateView() override;
    // Draws a picture file, or takes a movie (which shows nothing).
    virtual void LoadImage(const QString& file);
    // One poll of a pending download; nonzero when the image arrived (the
    // caller then removes the event).
    int TimerEventExecute(xfModelMessage* event) override;
    int DoDataExchange(int save) override;
    int ShowContextMenu(int x, int y) override;
    int OnLButtonUp(int x, int y) override;
    // Runs what a clicked icon code stands for: a host command, or a field
    // assignment, then Enter or a function key; a one-shot code named by
    // `removal` leaves the value.
    void RunIconCommand(const QString& expression, const QString& removal, xfFieldModel* field);

    Shown GetShown() const { return m_shown; }
    // The icon size of a container or icon file for the image's width and
    // height as the display file gives them.
    static QSize IconSizeFor(int width, int height);
    QSize GetIconSize() const { return m_iconSize; }
    // The link part of a value: cut before a ":" at index 2 or later (a
    // drive letter's ":" stays).
    static QString LinkOfValue(const QString& value);
    // The value shown: the current text, else the link text (attribute
    // 2202), else the definition's text.
    QString GetImageValue() const;
    // The link text of attribute 2202; empty without one.
    QString GetLinkText() const;
    bool IsShowingMovie() const { return m_showingMovie; }
    // The tip at `point` (global): over an icon strip, the description of
    // the icon code under it (its entry in the value, else the image texts
    // of its format, job and environment); elsewhere the control's own tip.
    QString TipAt(const QPoint& point) const;
    // The description of one icon code of the field; empty for none.
    QString IconCodeTip(const QString& code) const;
    // The local file of the picture drawn now; empty for none.
    QString GetImageFile() const { return m_imageFile; }
    // The bar's value for a "*" value.
    int GetBarValue() const { return m_barValue; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Whether the field shows at all: displayed, and its format written by
    // the last answer (or a stacked record).
    bool isVisibleOnScreen() const;
    // The field's background colour, display attributes applied.
    QColor backgroundColor() const;
    void showPicture(const QString& file);
    void hideControl();

    bool m_showingMovie = false;

private:
    void drawContainerIcon(const QString& value);
    void resolveLink(const QString& value);

    Shown m_shown = Shown::Nothing;
    QSize m_iconSize;
    QPixmap m_icon;
    int m_barValue = 0;
    bool m_busy = false;
};

// An image whose click runs the field's click command, with a hand cursor
// over it.
class xfStaticBtnImageControl : public xfStaticImageControl
{
    Q_OBJECT
public:
    xfStaticBtnImageControl();
    ~xfStaticBtnImageControl() override;

    int OnLButtonUp(int x, int y) override;
    void OnMouseMove(int flags, int x, int y) override;
    int OnMouseLeave() override;
    void ShowViewport() override;
    // The point (screen coordinates) lies in the client rectangle, edges
    // included.
    bool IsPointInClient(const QPoint& screen) const;
    bool IsMouseTracked() const { return m_tracked; }

protected:
    void leaveEvent(QEvent* event) override;

private:
    bool m_tracked = false;
};
