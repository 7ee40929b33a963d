#pragma once

#include <QByteArray>
#include <QString>

namespace qv::test {

// Creates a fresh folder and points HOME, the XDG folders and TMPDIR at it.
void prepareIsolatedRoot();
void removeIsolatedRoot();

// The isolated root of this test program.
QString isolatedRoot();

// A fresh empty folder below the isolated root.
QString freshFolder(const QString& hint = QStringLiteral("t"));

// Path of a shared fixture under tests/fixtures.
QString fixturePath(const QString& relative);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace qv::test
