#pragma once

// The system version that a few behaviours depend on.
//
// This client runs on Linux, which has no Windows version. It reports itself
// as a current desktop system of the NT family: version 10.0, workstation.
// Every behaviour that the system chooses by version thus takes the branch
// of current releases (no Windows 2000 or version-6-only workarounds).
struct xfSystemVersionRecord
{
    int major = 0;
    int minor = 0;
    int build = 0;
    bool ntFamily = false;
    bool workstation = false;
};

// The record of the running system, read once per process.
const xfSystemVersionRecord& xfGetSystemVersionRecord();

// Major and minor version and the low 16 bits of the build number.
void xfGetWindowsVersion(int& major, int& minor, int& build);

// NT family, version 5.0.
bool xfIsWindows2000();
bool xfIsWindows2000(const xfSystemVersionRecord& v);
// NT family, major version exactly 6 (any minor version).
bool xfIsWindowsNt6();
bool xfIsWindowsNt6(const xfSystemVersionRecord& v);
// NT family, major version 6 or higher, minor version 0, workstation.
bool xfIsWindowsVistaWorkstation();
bool xfIsWindowsVistaWorkstation(const xfSystemVersionRecord& v);
