#pragma once

#include "common/TestSupport.h"
#include "foundation/xfProductFolders.h"
#include "platform/PrivateProfile.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The machine's folders of a setup test, all under `base`: program files,
// system drive, common data, system folder, application data and install.
inline void useMachineFolders(const QString& base, QString& appData, QString& install)
{
    for (const char* f : {"programs", "drive", "common", "system", "appdata", "install"})
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(f));
    qputenv("QV_PROGRAM_FILES_ROOT", (base + QStringLiteral("/programs")).toLocal8Bit());
    qputenv("QV_SYSTEM_DRIVE_ROOT", (base + QStringLiteral("/drive")).toLocal8Bit());
    qputenv("QV_COMMON_DATA_ROOT", (base + QStringLiteral("/common")).toLocal8Bit());
    qputenv("QV_SYSTEM_FOLDER", (base + QStringLiteral("/system")).toLocal8Bit());
    xfResetProductFolderValues();
    appData = base + QStringLiteral("/appdata");
    install = base + QStringLiteral("/install");
    xfSetMainAppDataFolder(appData);
    xfSetMainInstallFolder(install);
}

// A fresh machine with its own application-data and install folders, so
// that every test finds its catalog and product list where it put them.
class SetupFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(qv::platform::RegistryHive::hiveFilePath(qv::platform::Hive::Machine));
        base = qv::test::freshFolder(QStringLiteral("setup"));
        useMachineFolders(base, appData, install);
        // No old product list left behind by an earlier test.
        QFile::remove(qv::platform::resolveProfilePath(QStringLiteral("ZQDPGM.INI")));
    }

    void TearDown() override { xfResetProductFolderValues(); }

    // A copy of a fixture of tests/fixtures/setup at `target`.
    static void copyFixture(const QString& name, const QString& target)
    {
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(qv::test::fixturePath(QStringLiteral("setup/") + name), target)) << name.toStdString();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QString base, appData, install;
};

// xmllint's verdict on a file: empty when it is well-formed.
inline QString xmllintErrors(const QString& file)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    if (!lint.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    if (lint.exitCode() == 0)
        return QString();
    return QString::fromUtf8(lint.readAllStandardError()) + QStringLiteral(" (exit code %1)").arg(lint.exitCode());
}

#define SKIP_WITHOUT_XMLLINT()                                                                     \
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())                       \
    GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils; scripts/setup installs it)"
