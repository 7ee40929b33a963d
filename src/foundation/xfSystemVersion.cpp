/*
 * Answers version questions from one fixed record: NT family, 10.0, build 0, workstation. Each
 * predicate without arguments passes that record to the overload of the same name, which tests
 * whatever record it is given.
 */
#include "foundation/xfSystemVersion.h"

const xfSystemVersionRecord& xfGetSystemVersionRecord()
{
    static const xfSystemVersionRecord record = [] {
        xfSystemVersionRecord r;
        r.major = 10;
        r.minor = 0;
        r.build = 0;
        r.ntFamily = true;
        r.workstation = true;
        return r;
    }();
    return record;
}

void xfGetWindowsVersion(int& major, int& minor, int& build)
{
    const xfSystemVersionRecord& v = xfGetSystemVersionRecord();
    major = v.major;
    minor = v.minor;
    // Keeps only the low 16 bits, so a build of 0x12345 would be reported as 0x2345.
    build = v.build & 0xFFFF;
}

bool xfIsWindows2000(const xfSystemVersionRecord& v)
{
    return v.ntFamily && v.major == 5 && v.minor == 0;
}

bool xfIsWindowsNt6(const xfSystemVersionRecord& v)
{
    return v.ntFamily && v.major == 6;
}

bool xfIsWindowsVistaWorkstation(const xfSystemVersionRecord& v)
{
    // The major version is a lower bound, so the fixed 10.0 record passes here although it fails
    // xfIsWindowsNt6().
    return v.ntFamily && v.major >= 6 && v.minor == 0 && v.workstation;
}

bool xfIsWindows2000()
{
    return xfIsWindows2000(xfGetSystemVersionRecord());
}

bool xfIsWindowsNt6()
{
    return xfIsWindowsNt6(xfGetSystemVersionRecord());
}

bool xfIsWindowsVistaWorkstation()
{
    return xfIsWindowsVistaWorkstation(xfGetSystemVersionRecord());
}
