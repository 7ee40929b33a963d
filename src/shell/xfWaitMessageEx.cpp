/*
 * Draws the wait text over a picture whose black pixels are cut out of the window. Place loads the
 * picture when there is none yet, shapes the window from it and centres it on the primary screen;
 * paintEvent then draws picture and text.
 */
#include "shell/xfWaitMessageEx.h"

#include "host/ui/xfMessageBox.h"
#include "host/xfSignOnServices.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

xfWaitMessageEx::xfWaitMessageEx(QWidget* owner)
    : xfWaitBox(owner)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Adds one rectangle for each run of non-black pixels in a row: black, red, red, black, blue in
// row y gives (1, y, 2, 1) and (4, y, 1, 1).
QRegion xfWaitMessageEx::ShapeOf(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QRegion region;
    for (int y = 0; y < rgb.height(); ++y) {
        // The top byte is masked out below, since RGB32 holds FF there even for black.
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int x = 0;
        while (x < rgb.width()) {
            while (x < rgb.width() && (line[x] & 0xFFFFFF) == 0)
                ++x;
            const int start = x;
            while (x < rgb.width() && (line[x] & 0xFFFFFF) != 0)
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

void xfWaitMessageEx::ExchangeText()
{
    update();
}

void xfWaitMessageEx::Place()
{
    if (m_bitmap.isNull()) {
        m_bitmap = QImage(QStringLiteral(":/images/wait2258.png"));
        if (m_bitmap.isNull()) {
            xfShowMessageBox(this, QStringLiteral("Error loading bitmap"), xfSignOnServices::Error);
            return;
        }
    }
    // The size comes first, because the centring below reads rect().
    setFixedSize(m_bitmap.size());
    setMask(ShapeOf(m_bitmap));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void xfWaitMessageEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_bitmap);
    p.setPen(Qt::black);
    p.drawText(QRect(kTextX, kTextY, width() - kTextX, height() - kTextY), Qt::AlignLeft | Qt::AlignTop, m_text);
}
