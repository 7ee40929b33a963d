#pragma once

#include <QByteArray>
#include <QString>

namespace qvsim {

// The gateway's resource folder "/QUOVANE400/RES/": icon containers (ZDF
// files, each holding one Windows icon file) of the demo application,
// matched by name without regard to case. "32" variants carry 32-pixel
// images for the large-icon switch.
//
//   OK.ZDF      ok.ico, 16 x 16 and 24 x 24, green
//   OK32.ZDF    ok32.ico, 32 x 32, green
//   PLAIN.ZDF   plain.ico, 16 x 16, blue (no "32" variant)
//   PHOTO.ZDF   photo.jpg, a 16 x 16 JPEG in blue (a picture, no icon)
//   BROKEN.ZDF  broken.ico whose directory entry runs past the file's end
//   JUNK.ZDF    bytes that are no container
//   NAV_LEFT_GREEN.ZDF, NAV_RIGHT_GREEN.ZDF  nav_left_green.ico and
//               nav_right_green.ico, 32 x 32, a green arrow pointing left
//               (right) on a transparent ground
struct ServerIconAnswer {
    int status = 404;
    QByteArray body;
};

inline const QString kServerIconFolder = QStringLiteral("/QUOVANE400/RES/");

// The answer for a path under the folder (`name` is the part after it).
ServerIconAnswer serveServerIcon(const QString& name);

// A Windows icon file with one solid square image per size (32 bits per
// pixel with its mask), in the colour (r, g, b).
QByteArray makeIconFile(const QList<int>& sizes, int r, int g, int b);

} // namespace qvsim
