#pragma once

#include "controls/xfFieldViewport.h"
#include "controls/xfOddButton.h"
#include "controls/xfThemeHelper.h"

#include <QPixmap>
#include <QString>

class QPainter;

// The push button of a display-file field of control type 59. Its caption,
// icon and the key it sends come from the value of the field named by the
// field's source option (icon name, ":", caption, ":", key such as
// "CF05"), else from the field's own value, rule 101 or description. A
// conditioned field makes it a two-state button with a lamp in its corner:
// red while the condition holds (each click then flips the pressed look),
// grey otherwise. A click makes the field the cursor field and ends the
// screen with Enter or the function key.
//
// The button is drawn in the desktop's visual style when the theme binding
// is loaded and a theme is active, else in the classic 3-D form.
class xfButtonXP : public xfOddButton, public xfFieldViewport
{
    Q_OBJECT
public:
    // The window style bits every button adds to its field's style: child,
    // visible, clipping siblings, tab stop, multi-line.
    static constexpr quint32 kButtonStyle = 0x54012000u;
    static constexpr quint32 kMultiline = 0x00002000u;

    xfButtonXP();
    ~xfButtonXP() override;

    // --- field viewport ---
    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    QWidget* GetSelfWidget() override { return this; }
    void ShowViewport() override;
    void OnMouseMove(int flags, int x, int y) override;
    int OnMouseLeave() override;
    void SetModelText(const QString& text) override;
    int DoDataExchange(int save) override;

    // --- own operations ---
    // Caption, icon and key from the field and its source field.
    void UpdateCaption();
    // Lamp and two-state from the field's condition.
    void UpdateCheckState();
    // Loads the icon a name gives ("%"/"#" icon codes or a ".ZDF" server
    // image) when it differs from the one loaded.
    void LoadIconByName(const QString& name);
    void SetIcon(const QPixmap& icon, bool owned);
    // Makes the field the cursor field of its format; with `targetRequired`
    // only when the field names a target field.
    void SetCursorField(bool targetRequired);
    // The click: cursor field, then Enter or the function key.
    void OnClicked();
    // The text a tool tip shows: at most 79 characters of the caption.
    QString GetToolTipText() const;

    // The state the drawing reads.
    int GetFunctionKey() const { return m_functionKey; }
    bool IsOn() const { return m_on; }
    bool IsTwoState() const { return m_twoState; }
    bool HasLamp() const { return m_lamp; }
    bool IsTextHidden() const { return m_hideText; }
    bool IsShort() const { return m_short; }
    bool IsHover() const { return m_hover; }
    bool IsThemed() const;
    const QPixmap& GetIcon() const { return m_icon; }
    const QPixmap& GetGreyIcon() const { return m_greyIcon; }
    const QString& GetIconName() const { return m_iconName; }
    int GetIconSize() const { return m_iconSize; }
    // Whether the button is drawn pressed now.
    bool IsDrawnPressed() const;

    // The grey copy of an icon for the disabled state.
    static QPixmap xfCreateGreyIcon(const QPixmap& icon);
    // The edge length of a server image for a button of that client size.
    static int ServerIconEdge(int width, int height);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void DrawItem(QPainter& dc);
    void onLButtonDown();
    void onLButtonUp(bool inside);
    void onLButtonDblClk();
    QPixmap loadServerImage(const QString& name, int edge);

    xfThemeHelper m_themeHelper;
    int m_reopenTheme = 1;
    bool m_hover = false;
    bool m_on = false;
    bool m_twoState = false;
    bool m_lamp = false;
    bool m_hideText = false;
    bool m_short = false;
    bool m_mouseDown = false;
    bool m_doubleClick = false;
    bool m_captured = false;
    bool m_pointerInside = false;
    xfThemeHelper::Theme m_theme = nullptr;
    QPixmap m_icon;
    QPixmap m_greyIcon;
    QString m_iconName;
    int m_iconSize = 0;
    bool m_iconOwned = false;
    int m_functionKey = 0;
};
