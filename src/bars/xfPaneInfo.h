#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>

// What one pane of the status bar shows in its enabled and disabled state:
// text and back colours (0x00BBGGRR), a text or an image name, the bitmap
// ids an image name selects, a font and the drawing flags.
class xfPaneInfo
{
public:
    // Drawing flags: the text format bits, the pane kind and the stretch bit.
    enum : quint32 {
        FormatMask = 0x000FFFFF,
        KindMask = 0x00F00000,
        TextPane = 0x00100000,
        ImagePane = 0x00400000,
        Stretch = 0x20000000,
    };

    xfPaneInfo();

    // -1 as the disabled colour stands for the menu colour halved (text) or
    // the menu colour (back).
    void SetTextColors(quint32 enabled, qint64 disabled = -1);
    void SetBackColors(quint32 enabled, qint64 disabled = -1);
    void SetTexts(const QString& enabled, const QString& disabled = QString());
    // The enabled text becomes the image name; one of the six known names
    // also selects its bitmap (disabled bitmap none), any other name keeps
    // both bitmap ids.
    void SetImage(const QString& name, const QString& disabledText = QString());
    void SetDrawFlags(quint32 flags) { m_flags = flags; }
    const QString& GetStateText(bool enabled) const { return enabled ? m_enabledText : m_disabledText; }

    // The menu colour with each channel halved.
    static quint32 DefaultDisabledTextColor();

    quint32 m_disabledTextColor;
    quint32 m_enabledTextColor;
    quint32 m_disabledBackColor;
    quint32 m_enabledBackColor;
    QString m_disabledText;
    QString m_enabledText;
    int m_disabledBitmap = 0;
    int m_enabledBitmap = 0;
    QFont m_font;
    quint32 m_flags = TextPane;
};
