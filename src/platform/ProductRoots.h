#pragma once

#include <QString>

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

} // namespace qv::platform
