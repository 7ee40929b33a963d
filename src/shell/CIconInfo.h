#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

#include <memory>
#include <vector>

// One image of an icon file or of an icon resource, as stored: a
// device-independent bitmap (header, colour table, colour bits, then the
// mask) or, in newer files, a PNG stream.
struct xfIconImage
{
    int width = 0;
    int height = 0;     // half the height of the bitmap header
    int colorDepth = 0; // planes x bits per pixel
    QByteArray bytes;
    int colorBitsOffset = 0; // where the colour bits start in `bytes`
    int maskOffset = 0;      // where the mask starts in `bytes`
    bool png = false;
};

// The images read from one icon file or resource.
struct xfIconData
{
    QString source; // the file it came from
    QString text;   // a second text, empty
    std::vector<xfIconImage> images;
};

// One icon of a strip of icon codes, or one icon handed to a caller: where
// it is drawn, its code, the images it came from and the icon made from one
// of them.
class CIconInfo
{
public:
    CIconInfo() = default;
    virtual ~CIconInfo() = default;
    CIconInfo(const CIconInfo&) = delete;
    CIconInfo& operator=(const CIconInfo&) = delete;

    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
    QString m_code;
    // The images; shared, so that a strip handed out in part leaves none
    // behind when the rest of it is emptied.
    std::shared_ptr<xfIconData> m_data;
    QPixmap m_icon;
    int m_width = 0;
    int m_height = 0;
    QString m_source;
    // 1 once the info has been handed to a caller, which then holds the
    // images alone.
    int m_ownsData = 0;
};
