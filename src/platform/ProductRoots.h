#pragma once

#include <QString>
#include <QStringList>

// The system folders the product folders are derived from. Each can be
// pointed elsewhere by an environment variable (tests, side-by-side
// installations); the defaults follow the install prefix and the usual
// Linux folders.
namespace qv::platform {

// Where programs are installed (the system's program files folder):
// QV_PROGRAM_FILES_ROOT, else <install prefix>/lib.
QString programFilesRoot();
// The root of the system drive, where old installations kept a "DIVAZE"
// folder: QV_SYSTEM_DRIVE_ROOT, else "/". Ends with "/".
QString systemDriveRoot();
// Machine-wide application data: QV_COMMON_DATA_ROOT, else /var/lib.
QString commonDataRoot();
// Shared libraries of the system: QV_SYSTEM_FOLDER, else /usr/lib.
QString systemFolder();

// An installed client keeps its files below its install prefix: the bin
// folder holds the client and qv400up, these hold the rest (the install
// rules of cmake/QvInstall.cmake put them in the same folders).
inline constexpr const char* kPrivateProgramsFolder = "lib/quovane400";
inline constexpr const char* kStringsFolder = "share/quovane400/strings";
inline constexpr const char* kTranslationsFolder = "share/quovane400/translations";

// Where to look for the installed folder `sub` (one of the above), in
// order: beside the program's own folder (<programFolder>/../<sub>, so one
// build serves "/usr" and "~/.local" alike), then at the compile-time
// install prefix (QV_INSTALL_PREFIX in the environment, else the prefix the
// build was configured with). An empty program folder gives only the
// prefix's folder; the two are given once when they are the same folder.
QStringList installedFolders(const QString& programFolder, const QString& sub);

} // namespace qv::platform
