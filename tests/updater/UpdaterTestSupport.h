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
#include <QProcess>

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
    // Signs an applet file (its ".sig" beside it) with the demo publisher's
    // private key, as the simulator's make-applet.py does.
    static void signWithDemoKey(const QString& path)
    {
        const QString key = fixturePath(QStringLiteral("../../tools/gateway-sim/signing/demo-publisher-key.pem"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"),
                                                                QStringLiteral("-sign"), key, QStringLiteral("-out"),
                                                                path + QStringLiteral(".sig"), path}),
                  0);
    }
    void resign(const QString& name) { signWithDemoKey(applet(name)); }
    // Sets `key` of `section` in the applet file `file` (a null value removes
    // the key) and, with `sign`, signs the file again.
    void setPacketKey(const QString& file, const QString& section, const QString& key, const QString& value,
                      bool sign = true)
    {
        QByteArray text = readFile(applet(file));
        const QByteArray head = '[' + section.toLatin1() + "]\n";
        qsizetype at = text.indexOf(head);
        if (at < 0) {
            if (!text.endsWith('\n'))
                text += '\n';
            text += '\n' + head;
            at = text.indexOf(head);
        }
        const qsizetype next = text.indexOf("\n[", at + 1);
        const qsizetype end = next < 0 ? text.size() : next + 1;
        const QList<QByteArray> lines = text.mid(at + head.size(), end - at - head.size()).split('\n');
        QByteArray body;
        bool done = false;
        for (const QByteArray& l : lines) {
            if (l.startsWith(key.toLatin1() + '=')) {
                if (!value.isNull())
                    body += key.toLatin1() + '=' + value.toLatin1() + '\n';
                done = true;
            } else if (!l.isEmpty()) {
                body += l + '\n';
            }
        }
        if (!done && !value.isNull())
            body += key.toLatin1() + '=' + value.toLatin1() + '\n';
        text = text.left(at + head.size()) + body + (end < text.size() ? "\n" : "") + text.mid(end);
        writeFile(applet(file), text);
        if (sign)
            resign(file);
    }
    // The SHA-256 of a file as the description writes it.
    static QString sha256Of(const QString& path)
    {
        return QString::fromLatin1(xfFileSha256(path).toHex());
    }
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
