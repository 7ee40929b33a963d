#pragma once

#include "controls/xfStaticControl.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <memory>
#include <vector>

// One piece of a news ticker: its text, the link a click opens, its colour
// names and the left edge of every copy of it on its way through the field.
class xfTextFrame
{
public:
    xfTextFrame(const QString& text, const QString& link, const QString& textColour, const QString& backColour)
        : m_link(link), m_text(text), m_textColour(textColour), m_backColour(backColour)
    {
    }

    int m_width = 0;
    int m_height = 0;
    QString m_link;
    QString m_text;
    QString m_textColour;
    QString m_backColour;
    std::vector<int> m_positions;
};

// A news ticker: the field's value moves from right to left through the
// field, one pixel every 10 ms, each piece 10 pixels after the one before
// it and the sequence starting over when it has passed. Anchors
// (<A HREF="..." tc="RED" bc="YLW">text</A>) make pieces that open their
// link when clicked, in the colours they name; text outside anchors is not
// shown when there is one. The ticker stops while the mouse rests on a
// piece. Texts are drawn as plain text.
class xfStaticScroll : public xfStaticControl
{
    Q_OBJECT
public:
    static constexpr int kPeriod = 10;
    static constexpr int kGap = 10;

    xfStaticScroll();
    ~xfStaticScroll() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    // Rebuilds the pieces when the value changed (or a load asks for it).
    int UpdateView() override;
    // One piece per anchor; true when there was at least one.
    bool ParseAnchors(const QString& value);
    bool AddPiece(const QString& text, const QString& link, const QString& textColour, const QString& backColour);
    // Measures the pieces and starts over from the right edge with the
    // first piece; false without pieces.
    bool RestartTicker(bool restart);
    // The piece under a client point, -1 for none.
    int PieceAtPoint(const QPoint& point) const;
    int DoDataExchange(int save) override;
    void OnMouseMove(int flags, int x, int y) override;
    int OnMouseLeave() override;
    int OnLButtonUp(int x, int y) override;
    // One step of the ticker timer (tests drive it by hand).
    void Tick();

    // The colours a name gives (exact names only); false for any other.
    static bool TextColourOf(const QString& name, QColor& colour);
    static bool BackColourOf(const QString& name, QColor& colour);
    // The field's own colours.
    void FieldColors(QColor& text, QColor& back) const;

    const std::vector<std::unique_ptr<xfTextFrame>>& GetPieces() const { return m_pieces; }
    const std::vector<int>& GetOrder() const { return m_order; }
    QRect GetInnerRect() const { return m_inner; }
    bool IsRunning() const { return m_timer.isActive(); }
    int GetHoveredPiece() const { return m_hovered; }
    QTimer& GetTimer() { return m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void computeRects();

    std::vector<std::unique_ptr<xfTextFrame>> m_pieces;
    std::vector<int> m_order;
    QString m_shownText;
    bool m_reload = false;
    QRect m_inner;
    QRect m_outer;
    int m_hovered = -1;
    QTimer m_timer;
};
