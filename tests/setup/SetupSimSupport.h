/*
 * Gives each test a scratch installation and routes what would leave the process into memory:
 * secrets go to a map, message boxes to a list. The simulator fixture builds on that environment,
 * starts a server on a copied data folder and points the environment's connection settings at it.
 * Setup runs from base to derived and teardown in reverse, so the simulator stops before the
 * secret store and message hook are withdrawn. Tests then read the server's log in increments to
 * see which requests their actions caused.
 */
#pragma once

// What the tests of the host-catalog setup share: a fresh environment with
// its own product folders and install folder, secrets kept in memory, and
// (for the host tests) the simulator on a copy of its demo data, signed in
// as the demo user and trusting the demo publisher key.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "SetupTestSupport.h"
#include "environment/EnvTestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfProfileSettings.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProductFolders.h"
#include "host/xfXmlHelpers.h"
#include "platform/RegistryHive.h"
#include "platform/SecretStore.h"
#include "host/xfSystemCredentials.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

class MemorySecrets : public qv::platform::SecretStoreBackend
{
public:
    std::optional<QString> read(const QString& name) override
    {
        // A missing name gives nullopt, so a stored empty string stays distinguishable from no
        // entry.
        return entries.contains(name) ? std::optional<QString>(entries.value(name)) : std::nullopt;
    }
    bool write(const QString& name, const QString& value) override
    {
        entries.insert(name, value);
        return true;
    }
    bool remove(const QString& name) override
    {
        // Removing an absent name still reports success.
        entries.remove(name);
        return true;
    }
    QMap<QString, QString> entries;
};

class SetupEnvironmentTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        base = qv::test::freshFolder(QStringLiteral("setupenv"));
        useMachineFolders(base, appData, install);
        // This needs the install path that useMachineFolders has just filled in.
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"), install);
        qv::platform::setSecretStoreBackend(&secrets);
        // Each box is recorded and answered at once from its kind, so no test waits for a user.
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }

    void TearDown() override
    {
        // The hook captures this fixture and the backend points at its member, so both are
        // withdrawn before the fixture is destroyed.
        xfSetMessageBoxHook({});
        qv::platform::setSecretStoreBackend(nullptr);
        xfResetProductFolderValues();
        EnvironmentTest::TearDown();
    }

    // The files under `folder` whose bytes hold `text`.
    static QStringList filesHolding(const QString& folder, const QByteArray& text)
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Compares raw bytes, so a caller must pass the text in the encoding the file would
            // use; hidden files and subfolders are searched too.
            if (qv::test::readFile(file).contains(text))
                out << file;
        }
        return out;
    }

    QString base, appData, install;
    MemorySecrets secrets;
    QStringList boxes;
};

// One logged request: its action and the object (or command) it named.
struct LoggedRequest
{
    QString action;
    QString object;
    int status = 0;
};

class SetupSimTest : public SetupEnvironmentTest
{
protected:
    void SetUp() override
    {
        SetupEnvironmentTest::SetUp();
        data = qv::test::demoDataCopy();
        log = data + QStringLiteral("/requests.log");
        xfSetXmlUtf8Mode(1);
        QString error;
        // A failed start leaves SetUp here and the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), log}, &error))
            << error.toStdString();
        // The port is known only once the simulator has started, so the connection settings follow
        // the start.
        m_env->SetHost(QStringLiteral("127.0.0.1:%1").arg(sim.port()));
        m_env->SetPort(sim.port());
        m_env->SetUser(QStringLiteral("QVDEMO"));
        m_env->SetPassword(QStringLiteral("demo"));
        m_env->SetSSL(0);
        m_env->SetSystemPassword(QStringLiteral("system"));
        xfBindSystemPassword(QStringLiteral("127.0.0.1:%1").arg(sim.port()), true);
        xfWriteProfileString(QStringLiteral("SezioneApplicazioni"), QString::fromLatin1(xfComponentPublisherKeySetting),
                             qv::test::fixturePath(QStringLiteral("components/demo-publisher.pem")));
    }

    void TearDown() override
    {
        sim.stop();
        xfSetXmlUtf8Mode(0);
        SetupSimTest::SetupEnvironmentTest::TearDown();
    }

    // The requests logged since the last call.
    QList<LoggedRequest> requests()
    {
        QList<LoggedRequest> out;
        const QList<QJsonObject> lines = simtest::readRequestLog(log);
        for (qsizetype i = seen; i < lines.size(); ++i)
            out.append({lines[i].value(QStringLiteral("action")).toString(),
                        lines[i].value(QStringLiteral("object")).toString(),
                        lines[i].value(QStringLiteral("status")).toInt()});
        seen = lines.size();
        return out;
    }

    // The objects of the logged requests of `action` since the last call.
    QStringList objectsOf(const QList<LoggedRequest>& logged, const QString& action) const
    {
        // Filters only the list passed in, keeping order and repeats; it neither reads the log nor
        // moves seen.
        QStringList out;
        for (const LoggedRequest& r : logged)
            if (r.action == action)
                out << r.object;
        return out;
    }

    QString ifs(const QString& path) const { return data + QStringLiteral("/ifs") + path; }

    QString data, log;
    qsizetype seen = 0;
    simtest::SimProcess sim;
};
