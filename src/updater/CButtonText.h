#pragma once

#include <QColor>
#include <QPushButton>

// A push button drawn by itself: the caption centred in white on orange
// (RGB 224, 160, 0), a sunken edge while pressed, a raised one otherwise and
// a focus rectangle 3 pixels inside the edge while it has the focus.
class CButtonText : public QPushButton
{
    Q_OBJECT
public:
    explicit CButtonText(QWidget* parent = nullptr);

    QColor TextColour() const { return m_text; }
    QColor BackgroundColour() const { return m_background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_text{255, 255, 255};
    QColor m_background{224, 160, 0};
};
