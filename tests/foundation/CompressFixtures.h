/*
 * Builds the path of a compression fixture from its bare name.
 */
#pragma once

#include "common/TestSupport.h"

#include <QString>

// A fixture of tests/fixtures/compress.
inline QString compressFixture(const QString& name)
{
    return qv::test::fixturePath(QStringLiteral("compress/") + name);
}
