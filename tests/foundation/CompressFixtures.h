#pragma once

#include "common/TestSupport.h"

#include <QFileInfo>
#include <QString>

// A fixture of tests/fixtures/compress. QV_FIXTURES names the folder when
// the test runner sets it; otherwise it is found next to this source.
inline QString compressFixture(const QString& name)
{
    const QString viaEnvironment = qv::test::fixturePath(QStringLiteral("compress/") + name);
    if (QFileInfo::exists(viaEnvironment))
        return viaEnvironment;
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../fixtures/compress/") + name;
}
