#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QImageReader;
class QPainter;

// A picture loaded from an image file and drawn scaled into a rectangle.
// JPEG is decoded with libjpeg, BMP, GIF and icons with Qt's readers; the
// size is kept in HIMETRIC units (0.01 mm) as the picture object keeps it.
// DrawImage is the one call the image field, the image cell of the subfile
// grid and the workbook background use to show an image file fitted.
class xfPicture
{
public:
    xfPicture() = default;
    virtual ~xfPicture();
    xfPicture(const xfPicture&) = delete;
    xfPicture& operator=(const xfPicture&) = delete;

    void Clear();
    bool IsLoaded() const { return !m_picture.isNull(); }
    // False when the file cannot be opened, reads no bytes or is not a
    // picture of the first road (JPEG, BMP, GIF, icon).
    bool LoadFile(const QString& fileName);
    bool LoadFromBuffer(const QByteArray& bytes);
    // The size on the painter's device; (0, 0) when nothing is loaded.
    QSize GetPixelSize(QPainter& dc) const;
    bool Draw(QPainter& dc, int x, int y, int width, int height);
    bool Render(QPainter& dc, int x, int y, int width, int height);

    // Draws the image file fitted into `rect`, its aspect ratio kept and
    // centred. A file the picture object rejects is read by the other image
    // readers and drawn 2 pixels inside the rectangle. False when neither
    // reads it (the rectangle keeps its pixels).
    static bool DrawImage(QPainter& dc, const QRect& rect, const QString& fileName);

    // Where an image of `imageSize` goes in `rect`, and whether the
    // rectangle is whitened first.
    struct Placement {
        QRect target;
        bool whiten = false;
    };
    static Placement FitImage(const QSize& imageSize, const QRect& rect);

    // JPEG bytes decoded with libjpeg; a null image when libjpeg cannot read
    // them (a stream cut short after its header is drawn as far as it goes).
    static QImage DecodeJpeg(const QByteArray& bytes);
    // A PCX picture: 8-bit with its 256-colour palette, or 24-bit in three
    // planes, run-length encoded. The header's dimensions are checked
    // against the picture limits before any pixel buffer exists; other
    // kinds, and files cut short, give a null image.
    static QImage DecodePcx(const QByteArray& bytes);
    static bool IsPcx(const QByteArray& bytes);
    // Reads the reader's picture only when its header tells dimensions
    // within the client's limits (an unknown size is left to the reader's
    // allocation limit, set here to the same bound); else a null image.
    static QImage ReadLimited(QImageReader& reader);

private:
    QImage m_picture;
    QSize m_himetric;
};
