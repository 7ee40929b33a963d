#pragma once

#include "common/TestSupport.h"

#include <QString>

// A fixture of tests/fixtures/xml.
inline QString xmlFixture(const QString& name)
{
    return qv::test::fixturePath(QStringLiteral("xml/") + name);
}
