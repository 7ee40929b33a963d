#pragma once

#include "shell/CIconInfo.h"

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QPainter;
class xfFieldModel;

// A solid brush made for one colour (0x00BBGGRR).
class xfBrush
{
public:
    explicit xfBrush(quint32 color);
    quint32 m_color;
    QBrush m_brush;
};

// The cached solid brushes of the drawing object; each lives until the
// array is destroyed, so the references handed out stay valid.
class xfBrushArray
{
public:
    // Black and white answer the stock brushes and add nothing; any other
    // colour answers its cached brush, made on first use.
    const QBrush& GetBrush(quint32 color);
    int GetCount() const { return int(m_brushes.size()); }

private:
    std::vector<std::unique_ptr<xfBrush>> m_brushes;
};

// The one drawing object of the client, shared by frames, bars, field
// controls and grids: field fonts, solid brushes, the colours of colour
// codes under the current drawing style, corner marks, value graphs, grey
// icons, built-in cell icons, icon files, icon-code strips and the icons
// that the host application names on the gateway. User-interface thread only.
//
// Rectangles are read as the system gives them: left L = x(), top T = y(),
// right R = x() + width(), bottom B = y() + height() (R and B just outside).
class xfDrawingAndFormatting
{
public:
    xfDrawingAndFormatting();
    virtual ~xfDrawingAndFormatting();
    xfDrawingAndFormatting(const xfDrawingAndFormatting&) = delete;
    xfDrawingAndFormatting& operator=(const xfDrawingAndFormatting&) = delete;

    // --- fonts -----------------------------------------------------------
    void CreateFonts();
    void DeleteFonts();
    // Kind 7, 10, 12 or 13, 14, 16: that point size; any other the 8 point font.
    const QFont& GetFontByKind(int kind) const;
    // The font height of a size in pixels, rounded as the system rounds it
    // (negative: a character height).
    static int PointsToFontHeight(double value);
    const QString& GetFontFace() const { return m_fontFace; }

    // --- brushes and colours ---------------------------------------------
    xfBrushArray& GetBrushes() { return m_brushes; }
    const QBrush& GetBrush(quint32 color) { return m_brushes.GetBrush(color); }
    const QBrush& GetRedBrush();
    const QBrush& GetGreenBrush();
    const QBrush& GetBlueBrush();
    const QBrush& GetYellowBrush();
    // Text and background colours of colour code `code`; `backColor` comes
    // in as the caller's background and goes out as the one to use. Answers
    // the brush of that background.
    const QBrush& GetControlColors(int code, quint32& textColor, quint32& backColor);

    // --- marks -----------------------------------------------------------
    void DrawTopRightMark(QPainter& dc, const QRect& rect, bool small);
    void DrawTopLeftMark(QPainter& dc, const QRect& rect, bool small);
    void DrawBottomRightMark(QPainter& dc, const QRect& rect, bool small);
    void DrawBottomLeftMark(QPainter& dc, const QRect& rect, bool small);
    void DrawDashMark(QPainter& dc, int x, int y);

    // --- cell drawing -------------------------------------------------------
    // Built-in icon `type` (1 to 11) at (left, top), cut to the rectangle.
    void DrawBuiltinIcon(QPainter& dc, int left, int top, int right, int bottom, int type);
    // The value graph of a cell: the field's value text read as graph `kind`.
    void DrawGraphCell(int kind, QPainter& dc, xfFieldModel* field, const QRect& cell);
    void DrawGraphValue(int kind, QPainter& dc, const QString& value, const QRect& cell);
    // The graph kind of a value text: after its first character, up to ";".
    static int GetGraphKind(const QString& value);
    static quint32 GetGraphColor(int code);

    // --- icons and screen -------------------------------------------------
    // A grey copy: every non-black pixel becomes its grey; black pixels and
    // the transparent parts stay. Null when the icon is null.
    static QPixmap CreateGrayIcon(const QPixmap& icon);
    // The icon the desktop shows for the file.
    QPixmap GetAssociatedIcon(const QString& path);
    // Takes the size of the screen nearest to the window; 0 when there is none.
    int UpdateScreenSize(const QRect& window);
    int GetScreenWidth() const { return m_screenWidth; }
    int GetScreenHeight() const { return m_screenHeight; }
    int GetCellHeight() const { return m_cellHeight; }
    int GetCharWidth() const { return m_charWidth; }

    // The icons library (shipped as resources); false when it is missing.
    static bool LoadIconsLibrary();

    // --- icon files ---------------------------------------------------------
    void DrawIconInfo(QPainter& dc, const CIconInfo& info);
    // The images of a Windows icon file; null for a missing file, a bad
    // header, or an entry that does not fit in the file.
    static std::unique_ptr<xfIconData> ReadIconFile(const QString& path);
    static std::unique_ptr<xfIconData> ReadIconBytes(const QByteArray& bytes, const QString& source);
    // Takes one stored image apart (sizes and offsets from its own header);
    // false when its header or parts do not fit in its bytes.
    static bool ParseIconImage(QByteArray bytes, xfIconImage& image);
    // The icon made from one image; null when the image cannot be drawn.
    static QPixmap CreateIconFromImage(const xfIconImage& image);
    // The image of exactly `width` x `height` of an icon file, cached by
    // the file's name and the width.
    QPixmap LoadIconFromFile(const QString& path, int width, int height, bool reload);
    // An icon that the host application names: its container downloaded
    // once from the gateway's resource folder into `localPath`, unpacked
    // and read. A height of 0 means the width.
    QPixmap LoadServerIcon(const QString& localPath, const QString& serverPath, int width, int height);
    const QStringList& GetFailedDownloads() const { return m_failedDownloads; }

    // --- icon-code strips ---------------------------------------------------
    void SetIconCodes(const QString& codes) { m_iconCodes = codes; }
    const QString& GetIconCodes() const { return m_iconCodes; }
    const std::vector<std::unique_ptr<CIconInfo>>& GetIconStrip() const { return m_iconStrip; }
    void ParseIconCodes();
    // Lays the strip out in the rectangle; answers the bottom of the last icon.
    int LayoutIconCodes(int left, int top, int right, int bottom);
    void DrawIcons(QPainter& dc);
    void ClearIcons();
    void DrawIconCodes(const QString& codes, int left, int top, int right, int bottom, QPainter& dc);
    // The rectangle of the first icon of the codes laid out in the cell.
    bool GetIconCodesRect(const QString& codes, QRect& rect, const QRect& cell);
    // The code of the icon under the point; false when there is none.
    bool FindIconCodeAt(const QString& codes, const QRect& cell, const QPoint& point, QString& code);
    bool IconCodeAtPoint(const QString& codes, const QPoint& point, QString& code, const QRect& cell);
    // The first icon of the codes ("%" read as "#"); the caller gets its info.
    QPixmap GetIconForCodes(const QString& codes, std::unique_ptr<CIconInfo>& info, const QRect& cell);

private:
    bool integratedLook() const;
    QByteArray iconGroup(const QString& code);

    std::vector<std::unique_ptr<CIconInfo>> m_iconStrip;
    QString m_iconCodes;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_cellHeight = 13;
    int m_charWidth = 7;
    QString m_fontFace;
    QHash<QString, QByteArray> m_iconGroupCache;
    QHash<QString, QByteArray> m_iconImageCache;
    QHash<QString, QPixmap> m_serverIconCache;
    QHash<QString, QPixmap> m_fileIconCache;
    std::array<QFont, 7> m_fonts;
    xfBrushArray m_brushes;
    std::array<int, 5> m_values{};
    QStringList m_failedDownloads;
    // Server icons the gateway does not have (asked for once a session).
    QSet<QString> m_missingServerIcons;
    QHash<int, QPixmap> m_builtinIcons;
};

// The process's drawing object, made on first use and released with the
// application object.
xfDrawingAndFormatting* xfGetDrawingAndFormatting();
