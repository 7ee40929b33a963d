#pragma once

#include "common/TestSupport.h"

#include <QDir>
#include <QString>

#include <cstdlib>

// A fixture of tests/fixtures/xml. The test runner is meant to pass the
// fixture folder in QV_FIXTURES; when it does not, the folder is found from
// the source tree the library was built from.
inline QString xmlFixture(const QString& name)
{
    const char* set = std::getenv("QV_FIXTURES");
    if (set && *set)
        return qv::test::fixturePath(QStringLiteral("xml/") + name);
    return QDir::cleanPath(QStringLiteral(QV_SOURCE_RESOURCES "/../tests/fixtures/xml/") + name);
}
