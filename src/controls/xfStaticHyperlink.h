#pragma once

#include "controls/xfStaticControl.h"

#include <QColor>

// A hyperlink field: the field's value as a link, underlined, in link
// colours (blue, purple once a click opened it, red under the mouse), with
// a hand cursor over it; a click opens the value (or the field's link
// text) as an object link. A protected link is underlined in the
// options-bar colour and ignores clicks. The text is drawn as plain text.
class xfStaticHyperlink : public xfStaticControl
{
    Q_OBJECT
public:
    static QColor LinkColor() { return QColor(0, 0, 255); }
    static QColor VisitedColor() { return QColor(176, 79, 130); }
    static QColor HoverColor() { return QColor(255, 0, 0); }
    // The sample whose width, divided by its 61 characters, gives the
    // average character width.
    static const QString& WidthSample();
    // The underline's length: the average character width (the sample's
    // width over 61, truncated) times the link's characters.
    static int UnderlineLength(int sampleWidth, int characters);

    xfStaticHyperlink();
    ~xfStaticHyperlink() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int UpdateView() override { return 1; }
    int OnLButtonUp(int x, int y) override;
    void OnMouseMove(int flags, int x, int y) override;
    int OnMouseLeave() override;
    // False for an empty link; else whether the screen point lies in the
    // client rectangle, edges included.
    bool IsPointOnLink(const QPoint& screen) const;
    // The text and background colours the link is drawn in now.
    void ComputeColors(QColor& text, QColor& back) const;
    // The underline's colour.
    QColor UnderlineColor() const;

    bool IsHovering() const { return m_hovering; }
    bool IsVisited() const { return m_visited; }
    const QString& GetLink() const { return m_link; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_link;
    bool m_hovering = false;
    bool m_visited = false;
};
