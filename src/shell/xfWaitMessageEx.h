#pragma once

#include "shell/xfWaitBox.h"

#include <QImage>

// The please-wait box of the tabbed layout: a shaped picture (its black
// pixels are see-through) with the text drawn over it, kept on top of the
// other windows in the middle of the screen.
class xfWaitMessageEx : public xfWaitBox
{
    Q_OBJECT
public:
    explicit xfWaitMessageEx(QWidget* owner = nullptr);

    // Where the text is drawn on the picture.
    static constexpr int kTextX = 32;
    static constexpr int kTextY = 220;
    // The picture of the box (bitmap 2258).
    const QImage& Bitmap() const { return m_bitmap; }
    // The region of the picture's pixels that are not black.
    static QRegion ShapeOf(const QImage& image);

protected:
    void ExchangeText() override;
    void Place() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
};
