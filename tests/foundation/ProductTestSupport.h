/*
 * Gives each registry test an empty machine hive, its own system folders passed in through
 * environment variables, and cleared product values. Tests put data in with seed and read it back
 * with valueOf, both working on the hive directly.
 */
#pragma once

#include "foundation/xfProductFolders.h"
#include "platform/RegistryHive.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// A fresh machine hive, fresh system folders and a process that has not
// read a product value yet.
class ProductFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(qv::platform::RegistryHive::hiveFilePath(qv::platform::Hive::Machine));
        base = qv::test::freshFolder(QStringLiteral("product"));
        programFiles = base + QStringLiteral("/programs");
        drive = base + QStringLiteral("/drive");
        commonData = base + QStringLiteral("/common");
        system = base + QStringLiteral("/system");
        for (const QString& f : {programFiles, drive, commonData, system})
            QDir().mkpath(f);
        qputenv("QV_PROGRAM_FILES_ROOT", programFiles.toLocal8Bit());
        qputenv("QV_SYSTEM_DRIVE_ROOT", drive.toLocal8Bit());
        qputenv("QV_COMMON_DATA_ROOT", commonData.toLocal8Bit());
        qputenv("QV_SYSTEM_FOLDER", system.toLocal8Bit());
        xfResetProductFolderValues();
    }

    // The product values outlive the fixture object, so they are cleared again for whatever test
    // runs next in this process.
    void TearDown() override { xfResetProductFolderValues(); }

    static qv::platform::RegistryHive machine()
    {
        return qv::platform::RegistryHive(qv::platform::Hive::Machine);
    }

    // An empty name creates the key alone, without a value. A failing ASSERT ends only this
    // helper; the calling test runs on, marked as failed.
    static void seed(const QString& key, const QString& name, const QString& value)
    {
        auto h = machine();
        ASSERT_TRUE(h.createKey(key));
        if (!name.isEmpty()) {
            ASSERT_TRUE(h.writeString(key, name, value));
        }
    }

    static QString valueOf(const QString& key, const QString& name)
    {
        QString v;
        return machine().readString(key, name, v) ? v : QStringLiteral("<none>");
    }

    QString base, programFiles, drive, commonData, system;
};

inline const QString kQ = QStringLiteral("Software\\Quovane");
inline const QString kZ = QStringLiteral("Software\\ZQD Srl");
