#pragma once

#include <QString>
#include <QVariant>

// The description of one bar button: what a command, function-key, options
// or drill-down bar shows and sends. A bar copies description i onto its
// button i when it lays its buttons out.
struct xfButtonInfo
{
    QString m_label;    // the text shown on the button
    QString m_toolTip;
    // A resource name under "/res/" (any case), optionally followed by ";"
    // and a suffix that is ignored.
    QString m_iconPath;
    // Function key 9000 + n, 0 for Enter, or the option's index.
    int m_id = 0;
    // The command a command-services button sends.
    int m_command = 0;
    // The loaded icon (a QPixmap; invalid until loaded). Bars compare icons
    // by m_iconKey, the pixmap's cache key (0 without an icon).
    QVariant m_icon;
    qint64 m_iconKey = 0;
    // Command kinds: the button takes dropped subfile rows of these kinds.
    bool m_editMark = false;
    bool m_deleteMark = false;
    bool m_printMark = false;
    bool m_inquiryMark = false;
    bool m_queryMark = false;
    int m_iconSize = 16;
    bool m_showText = true;
    // The drill-down bar shows only valid drill-downs.
    bool m_visible = true;

    bool HasIcon() const { return m_iconKey != 0; }
    bool HasAnyKindMark() const { return m_editMark || m_deleteMark || m_printMark || m_inquiryMark || m_queryMark; }
};
