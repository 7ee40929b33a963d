#pragma once

// What the live-update tests share: a fresh environment with an install
// folder, and the simulator on a copy of its demo applet folder that a
// test may change.
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfProfileSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv::test {

class UpdaterSimTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        install = freshFolder(QStringLiteral("install"));
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"), install);
        log = freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        data = simtest::makeDataFolder();
        const QString demo = fixturePath(QStringLiteral("../../tools/gateway-sim/data/applet"));
        for (const QString& name : QDir(demo).entryList(QDir::Files)) {
            QFile::remove(applet(name));
            QFile::copy(demo + QLatin1Char('/') + name, applet(name));
            QFile::setPermissions(applet(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }

    void startSim(const QStringList& more = {})
    {
        QString error;
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--data"), data, QStringLiteral("--log"), log} + more, &error))
            << error.toStdString();
        m_env->SetHost(QStringLiteral("127.0.0.1:%1").arg(sim.port()));
    }
    void trustDemoKey()
    {
        xfWriteProfileString(QStringLiteral("SezioneApplicazioni"), QString::fromLatin1(xfComponentPublisherKeySetting),
                             fixturePath(QStringLiteral("components/demo-publisher.pem")));
    }
    QString applet(const QString& name) const { return data + QStringLiteral("/applet/") + name; }
    // The applet files the simulator served (status 200) or was asked for.
    QStringList appletRequests(bool servedOnly = false) const
    {
        QStringList paths;
        for (const QByteArray& line : readFile(log).split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            const QString path = o.value(QStringLiteral("path")).toString();
            if (path.startsWith(QLatin1String("/quovane400/applet/"))
                && (!servedOnly || o.value(QStringLiteral("status")).toInt() == 200))
                paths << path.mid(19);
        }
        return paths;
    }

    QString install;
    QString data;
    QString log;
    simtest::SimProcess sim;
};

} // namespace qv::test
