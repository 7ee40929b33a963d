#pragma once

// What every fuzz target shares: the folder roots pointed at a fresh folder
// (so no input ever touches the real user's files), the Qt application
// object, scratch folders and the checks that stop the program on a finding.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace qv::fuzz {

QByteArray bytes(const uint8_t* data, size_t size);

// An empty folder named `hint` below the isolated root; whatever an earlier
// input left there is removed first.
QString scratchFolder(const QString& hint);

// A finding: prints what broke (and the text involved) and aborts, so that
// libFuzzer saves the input and the replay test fails.
[[noreturn]] void fail(const char* what, const QString& detail = QString());
inline void check(bool ok, const char* what, const QString& detail = QString())
{
    if (!ok)
        fail(what, detail);
}

// Every entry below `folder` (files, folders and links), relative to it,
// sorted; links are listed and never followed.
QStringList listTree(const QString& folder);
// Relative paths of the symbolic links below `folder`.
QStringList linksBelow(const QString& folder);

} // namespace qv::fuzz
