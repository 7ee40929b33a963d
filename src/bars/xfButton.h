#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QString>

class QPainter;
class QFontMetrics;

// The client's own flat push button, painted by itself off screen: a face
// in the bar colour with a thin grey frame (light face) or none, an
// optional icon at its left edge, a caption cut to fit, and a hover effect
// (a raised edge, or the style's gradient under the integrated look).
// The paging buttons of the buttons bars and the drill-down buttons derive
// from it.
class xfButton : public QPushButton
{
    Q_OBJECT
public:
    // Bits of the item state a paint is made with.
    enum ItemState { StateSelected = 0x1, StateDisabled = 0x4, StateAll = 0xFFFF };
    // The colour set: highlight, light, face, face-shadow middle, shadow,
    // dark shadow.
    enum Colour { Highlight, Light, Face, FaceShadowMiddle, Shadow, DarkShadow, ColourCount };

    explicit xfButton(QWidget* parent = nullptr);
    ~xfButton() override;

    // Stores the icon (not owned: a copy of the pixmap) and repaints; its
    // size becomes the button's icon size. A null icon takes it away.
    void SetIcon(const QPixmap& icon);
    const QPixmap& GetIcon() const { return m_icon; }

    // The caption shown instead of the window text (subclasses).
    void SetCaption(const QString& caption) { m_caption = caption; }
    const QString& GetCaptionText() const { return m_caption; }
    // The second text: the bar's tool tip, shown as the button's plain tip.
    void SetSecondText(const QString& text);
    const QString& GetSecondText() const { return m_secondText; }
    // A grey 1-pixel frame and, without the integrated look, a light face.
    void SetLightFace(bool on) { m_lightFace = on; }
    bool HasLightFace() const { return m_lightFace; }
    bool IsHovering() const { return m_hover; }
    int GetIconWidth() const { return m_iconWidth; }
    int GetIconHeight() const { return m_iconHeight; }

    QColor GetColour(Colour which) const { return m_colours[which]; }
    // Face + (shadow - face) / 2 on each channel, the half rounded toward
    // minus infinity.
    static QColor MiddleColour(const QColor& face, const QColor& shadow);
    // The integrated look of the environment's setting.
    static bool IntegratedLook();

    // The whole paint into `dc` with an item state (the paint event uses
    // the button's own state).
    virtual void DrawButton(QPainter& dc, int itemState);
    // The icon; the paging button draws its arrow here.
    virtual void DrawIcon(QPainter& dc, const QRect& rect, int itemState);
    virtual void DrawCaption(QPainter& dc, const QRect& rect, const QString& caption, int itemState);
    // The icon rectangle inside `rect` (a 16 x 16 square without an icon).
    virtual void CalcIconPosition(QRect& rect);
    virtual QString GetCaption() const;
    // The caption's extent, and `rect` narrowed to where it is drawn.
    virtual void MeasureCaption(const QFontMetrics& metrics, QRect& rect, QString& caption, QSize& extent);
    virtual void InitColors();

    // The item state the button is in now.
    int CurrentItemState() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A double click is a second press: two clicks in all.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // The caption font: 8 points of the application's face.
    static QFont ButtonFont();

    QString m_caption;
    QString m_secondText;
    bool m_lightFace = false;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    QPixmap m_icon;
    QColor m_colours[ColourCount];
    QColor m_background;
    bool m_hover = false;
    // Set for a paint that shows the hover as the integrated look draws it
    // (every state bit but disabled).
    int m_forcedState = -1;
};

// The 15 x 15 paging button of the buttons bars: an up or down arrow in
// place of an icon.
class xfScrollButton : public xfButton
{
    Q_OBJECT
public:
    explicit xfScrollButton(QWidget* parent = nullptr, int direction = 1);

    // 1 up, 0 down.
    int GetDirection() const { return m_direction; }
    void SetDirection(int direction) { m_direction = direction; }

    void DrawIcon(QPainter& dc, const QRect& rect, int itemState) override;

private:
    int m_direction = 1;
};
