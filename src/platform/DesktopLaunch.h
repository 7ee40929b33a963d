#pragma once

#include <QString>

namespace qv::platform {

// What launchDefaultApplication answers when the desktop started the program
// but gave no process identifier (a program activated over D-Bus).
inline constexpr qint64 kLaunchedWithoutProcessId = -1;

// Opens `file` with the default application of its type as the desktop
// (GIO and its MIME database) chooses it. The started process's identifier,
// kLaunchedWithoutProcessId when it was started without one, 0 when the
// type has no default application or the launch failed.
qint64 launchDefaultApplication(const QString& file);

// True while the process `pid` exists and has not ended. A child of this
// process that ended is reported as ended without being reaped.
bool isProcessRunning(qint64 pid);

} // namespace qv::platform
