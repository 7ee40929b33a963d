#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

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

// A private copy of the simulator's demo data (for its `--data`), with the
// demo display file `name` ("DEMOMENU", "CUSTLIST") edited by `edit` when
// both are given. What a simulator wrote while it ran on the shared folder
// (its IFS, settings and uploads) stays behind: other tests write there at
// the same time, and the copy starts from the demo as it is shipped.
QString demoDataCopy(const QString& name = QString(), const std::function<void(QByteArray&)>& edit = {});

} // namespace qv::test
