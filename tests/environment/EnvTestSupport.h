#pragma once

#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfLibraryFKeyIcons.h"
#include "environment/xfTrace.h"
#include "foundation/CQuovaneRegistry.h"
#include "platform/RegistryHive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace qv::test {

// Test query answers as "NAME=VALUE|NAME=VALUE" lines, one record a line,
// read by an installed answer reader in place of the query subsystem's.
inline bool readAnswerLines(const QString& path, std::vector<xfQueryRecord>& records)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        xfQueryRecord r;
        for (const QByteArray& cell : line.split('|')) {
            const qsizetype eq = cell.indexOf('=');
            r.append({QString::fromUtf8(cell.left(eq)), QString::fromUtf8(cell.mid(eq + 1))});
        }
        records.push_back(r);
    }
    return true;
}

// Each test gets fresh hives, config, data (its own and the machine's) and
// temporary folders and a fresh environment object named after the main
// client.
class EnvironmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = freshFolder(QStringLiteral("env"));
        setenv("QV_MACHINE_ROOT", (m_root + QStringLiteral("/machine")).toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (m_root + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_HOME", (m_root + QStringLiteral("/data")).toLocal8Bit().constData(), 1);
        setenv("TMPDIR", (m_root + QStringLiteral("/tmp")).toLocal8Bit().constData(), 1);
        // Machine-wide data (the fetched resource containers among them)
        // would otherwise outlive the test in /var/lib and answer the next
        // run from there.
        setenv("QV_COMMON_DATA_ROOT", (m_root + QStringLiteral("/common")).toLocal8Bit().constData(), 1);
        QDir().mkpath(m_root + QStringLiteral("/common"));
        QDir().mkpath(m_root + QStringLiteral("/tmp"));
        m_env = makeEnvironment();
        xfSetEnvironment(m_env.get());
        m_env->SetApplicationName(QStringLiteral("QUOVANE400"));
        xfResetTracePurge();
    }

    // The environment a test runs in; a test that needs one of its
    // desktop services may give its own.
    virtual std::unique_ptr<xf400EnvironmentControl> makeEnvironment()
    {
        return std::make_unique<xf400EnvironmentControl>();
    }

    void TearDown() override
    {
        xfSetTraceClock({});
        xfSetEnvironment(nullptr);
        m_env.reset();
    }

    static QString appKey(const QString& tail = QString())
    {
        QString path;
        xfFormatProductKeyPath(path, tail.isEmpty() ? QStringLiteral("QUOVANE400")
                                                    : QStringLiteral("QUOVANE400\\") + tail);
        return path;
    }

    static std::optional<QString> hiveValue(qv::platform::Hive hive, const QString& key, const QString& name)
    {
        QString out;
        if (!qv::platform::RegistryHive(hive).readString(key, name, out))
            return std::nullopt;
        return out;
    }

    QString m_root;
    std::unique_ptr<xf400EnvironmentControl> m_env;
};

} // namespace qv::test
