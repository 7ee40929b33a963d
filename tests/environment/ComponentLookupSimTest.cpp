// The environment's component lookup against the gateway simulator's applet
// folder: a missing component is fetched and used only when it is the file
// the publisher's signed package description binds to its name (checked
// with the publisher key of the settings); a refused file leaves nothing
// behind.
#include "EnvTestSupport.h"
#include "common/SigningKey.h"
#include "common/SimHarness.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfProfileSettings.h"
#include "foundation/CQuovaneRegistry.h"
#include "host/xfHostCaPin.h"
#include "host/xfSignOnServices.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace simtest;

namespace {

struct CapturedMessages : xfSignOnServices {
    QStringList texts;
    int MessageBox(const QString& text, int) override
    {
        texts << text;
        return Ok;
    }
};

class ComponentLookupSimTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        install = qv::test::freshFolder(QStringLiteral("install"));
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"), install);
        log = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        xfSetSignOnServices(&messages);
    }
    void TearDown() override
    {
        xfSetSignOnServices(nullptr);
        xfSetComponentSetupHooks({});
        EnvironmentTest::TearDown();
    }
    // The simulator on its own demo data, or on `data` when given.
    void startSim(const QString& data = QString(), const QStringList& more = {})
    {
        QStringList args = QStringList{QStringLiteral("--log"), log} + more;
        if (!data.isEmpty())
            args << QStringLiteral("--data") << data;
        QString error;
        ASSERT_TRUE(sim.start(args, &error)) << error.toStdString();
        m_env->SetHost(QStringLiteral("127.0.0.1:%1").arg(sim.port()));
    }
    void trustKey(const QString& pemFile)
    {
        xfWriteProfileString(QStringLiteral("SezioneApplicazioni"), QString::fromLatin1(xfComponentPublisherKeySetting),
                             pemFile);
    }
    // A file of the simulator's own demo applet folder.
    static QString simApplet(const QString& name)
    {
        return qv::test::fixturePath(QStringLiteral("../../tools/gateway-sim/data/applet/") + name);
    }
    static QString demoKey() { return qv::test::fixturePath(QStringLiteral("components/demo-publisher.pem")); }
    QStringList appletRequests() const
    {
        QStringList paths;
        for (const QByteArray& line : qv::test::readFile(log).split('\n')) {
            const QString path = QJsonDocument::fromJson(line).object().value(QStringLiteral("path")).toString();
            if (path.startsWith(QLatin1String("/quovane400/applet/")))
                paths << path.mid(19);
        }
        return paths;
    }

    QString install;
    QString log;
    SimProcess sim;
    CapturedMessages messages;
};

TEST_F(ComponentLookupSimTest, SignedComponentIsFetchedVerifiedAndRemembered)
{
    startSim();
    trustKey(demoKey());
    QString path;
    ASSERT_EQ(m_env->GetComponentPath(30, path, 1), 1) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(path, install + QStringLiteral("/QVMVIEWER.EXE"));
    EXPECT_TRUE(qv::test::readFile(path).startsWith("Quovane400 demo component: message viewer"));
    EXPECT_EQ(appletRequests(), (QStringList{QStringLiteral("QUOVANE400.pkt"), QStringLiteral("QUOVANE400.pkt.sig"),
                                             QStringLiteral("QVMVIEWER.EXE")}));
    EXPECT_EQ(QDir(install).entryList(QDir::Files), QStringList{QStringLiteral("QVMVIEWER.EXE")});

    // Asked again, the remembered path answers without the gateway.
    QString again;
    EXPECT_EQ(m_env->GetComponentPath(30, again, 1), 1);
    EXPECT_EQ(again, path);
    EXPECT_EQ(appletRequests().size(), 3);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(ComponentLookupSimTest, RefusedDownloadsLeaveNothingAndAreReported)
{
    // A description signed by a key made now: the simulator's demo mail
    // agent is described nowhere, a viewer is served with other bytes than
    // described, a described program is missing; the description does not
    // verify with the demo key, and nothing is taken without a key.
    const QString data = makeDataFolder();
    const QString folder = data + QStringLiteral("/applet");
    SigningKey key;
    ASSERT_TRUE(key.make(qv::test::freshFolder(QStringLiteral("keys"))));
    ASSERT_TRUE(QFile::copy(simApplet(QStringLiteral("QSMAILAGNT.EXE")), folder + QStringLiteral("/QSMAILAGNT.EXE")));
    qv::test::writeFile(folder + QStringLiteral("/QSOVIEW.EXE"), "the viewer as described");
    qv::test::writeFile(folder + QStringLiteral("/QSACTDC.EXE"), "described, but no key is trusted");
    qv::test::writeFile(folder + QStringLiteral("/QSDSPLDR.EXE"), "described, then gone");
    ASSERT_TRUE(key.describe(folder, {QStringLiteral("QSOVIEW.EXE"), QStringLiteral("QSACTDC.EXE"),
                                      QStringLiteral("QSDSPLDR.EXE")}));
    qv::test::writeFile(folder + QStringLiteral("/QSOVIEW.EXE"), "another signed file");
    QFile::remove(folder + QStringLiteral("/QSDSPLDR.EXE"));
    startSim(data);

    struct Case {
        int code;
        const char* key; // "demo", "runtime" or "" (none)
        const char* reason;
    };
    const Case cases[] = {
        {3, "runtime", "QSMAILAGNT.EXE: not in the signed package description"},
        {3, "demo", "QSMAILAGNT.EXE: the package description is not signed by the publisher"},
        {8, "runtime", "QSOVIEW.EXE: the file is not the one the publisher signed under this name"},
        {7, "", "QSACTDC.EXE: no publisher key is configured"},
        {4, "runtime", "QSDSPLDR.EXE: download failed"},
    };
    for (const Case& c : cases) {
        const QString which = QLatin1String(c.key);
        trustKey(which == QLatin1String("demo") ? demoKey() : which.isEmpty() ? QString() : key.publicPem);
        messages.texts.clear();
        QString path = QStringLiteral("unchanged");
        EXPECT_EQ(m_env->GetComponentPath(c.code, path, 1), 0) << c.code;
        ASSERT_EQ(messages.texts.size(), 1) << c.code;
        EXPECT_EQ(messages.texts.first(),
                  QStringLiteral("Error access component code %1\n%2").arg(c.code).arg(QLatin1String(c.reason)));
        EXPECT_EQ(xfLastComponentError(), QLatin1String(c.reason));
        EXPECT_TRUE(QDir(install).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.code;
    }
    // A failed lookup asks again on the next call (without a key nothing
    // is asked); what is not described is never fetched.
    EXPECT_EQ(appletRequests().count(QStringLiteral("QUOVANE400.pkt")), 4);
    EXPECT_FALSE(appletRequests().contains(QStringLiteral("QSMAILAGNT.EXE")));

    // The external query program is built with the client and never fetched.
    const int fetched = int(appletRequests().size());
    messages.texts.clear();
    QString query;
    EXPECT_EQ(m_env->GetComponentPath(2, query, 1), 0);
    EXPECT_EQ(int(appletRequests().size()), fetched);
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Error access component code 2")});

    // Signed with the key the settings name, the same component is taken.
    trustKey(key.publicPem);
    QString path;
    EXPECT_EQ(m_env->GetComponentPath(7, path, 0), 1);
    EXPECT_EQ(path, install + QStringLiteral("/QSACTDC.EXE"));
}

TEST_F(ComponentLookupSimTest, CompanionsAndReleaseFolders)
{
    const QString data = makeDataFolder();
    SigningKey key;
    ASSERT_TRUE(key.make(qv::test::freshFolder(QStringLiteral("keys"))));
    for (const char* name : {"QSSCANNER.OCX", "QSIMGCNV.EXE", "QSIMGLIB.DLL", "QUOV4R0450/QSMAILAGNT.EXE"})
        qv::test::writeFile(data + QStringLiteral("/applet/") + QLatin1String(name), QByteArray("component ") + name);
    ASSERT_TRUE(key.describe(data + QStringLiteral("/applet"), {QStringLiteral("QSSCANNER.OCX"),
                                                                QStringLiteral("QSIMGCNV.EXE"),
                                                                QStringLiteral("QSIMGLIB.DLL")}));
    ASSERT_TRUE(key.describe(data + QStringLiteral("/applet/QUOV4R0450"), {QStringLiteral("QSMAILAGNT.EXE")}));
    startSim(data);
    trustKey(key.publicPem);

    // The scanner control brings its image converter and library with it.
    QString path;
    ASSERT_EQ(m_env->GetComponentPath(14, path, 0), 1);
    const QStringList fetched = appletRequests();
    const QString pkt = QStringLiteral("QUOVANE400.pkt");
    const QString sig = QStringLiteral("QUOVANE400.pkt.sig");
    EXPECT_EQ(fetched, (QStringList{pkt, sig, QStringLiteral("QSSCANNER.OCX"), pkt, sig, QStringLiteral("QSIMGCNV.EXE"),
                                    pkt, sig, QStringLiteral("QSIMGLIB.DLL")}));
    QString companion;
    EXPECT_EQ(m_env->GetComponentPath(11, companion, 0), 1);
    EXPECT_EQ(companion, install + QStringLiteral("/QSIMGLIB.DLL"));

    // The signer is built beside the client: it is never fetched, under
    // either of its two codes.
    m_env->GetComponentPath(24, path, 0);
    m_env->GetComponentPath(25, path, 0);
    EXPECT_EQ(appletRequests().mid(fetched.size()), QStringList());

    // Another gateway release fetches from, and installs into, its own folder.
    m_env->SetGatewayLibrary(QStringLiteral("QUOV4R0450"));
    ASSERT_EQ(m_env->GetComponentPath(3, path, 0), 1);
    EXPECT_EQ(path, install + QStringLiteral("/QUOV4R0450/QSMAILAGNT.EXE"));
    EXPECT_EQ(appletRequests().mid(appletRequests().size() - 3),
              (QStringList{QStringLiteral("QUOV4R0450/QUOVANE400.pkt"), QStringLiteral("QUOV4R0450/QUOVANE400.pkt.sig"),
                           QStringLiteral("QUOV4R0450/QSMAILAGNT.EXE")}));

    // A library that is no IBM i name never becomes part of a URL or folder.
    m_env->SetGatewayLibrary(QStringLiteral("../X"));
    const int before = appletRequests().size();
    EXPECT_EQ(m_env->GetComponentPath(5, path, 0), 0);
    EXPECT_EQ(appletRequests().size(), before);
}

TEST_F(ComponentLookupSimTest, RegistryTextControlAndDigitalSignerNeedNoDownload)
{
    startSim();
    // A component an installer registered is used where it is.
    const QString elsewhere = qv::test::freshFolder(QStringLiteral("mail"));
    qv::test::writeFile(elsewhere + QStringLiteral("/QSMAILAGNT.EXE"), "installed");
    qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
    ASSERT_TRUE(machine.createKey(xfGetProductRootPath()));
    ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSMAILAGNT"), elsewhere, QStringLiteral("QSMAILAGNT.EXE")));
    QString path;
    EXPECT_EQ(m_env->GetComponentPath(3, path, 0), 1);
    EXPECT_EQ(path, elsewhere + QStringLiteral("/QSMAILAGNT.EXE"));

    // Plain text needs nothing; a registered text control answers at once;
    // codes without a component are never found.
    path = QStringLiteral("unchanged");
    EXPECT_EQ(m_env->GetComponentPath(18, path, 1), 1);
    ASSERT_TRUE(machine.createKey(QStringLiteral("Software\\Classes\\TIS.TX.TextControl.16\\CLSID")));
    EXPECT_EQ(m_env->GetComponentPath(29, path, 1), 1);
    EXPECT_EQ(path, QStringLiteral("unchanged"));
    for (int code : {15, 17, 19, 22, 300, -1})
        EXPECT_EQ(m_env->GetComponentPath(code, path, 0), 0) << code;

    // The digital signer of another release comes from the setup manager.
    QStringList setups;
    xfSetComponentSetupHooks({[&](const QString& name) {
                                  setups << name;
                                  return 0;
                              },
                              {}});
    m_env->SetGatewayLibrary(QStringLiteral("QUOV4R0450"));
    EXPECT_EQ(m_env->GetComponentPath(26, path, 1), 0);
    EXPECT_EQ(setups, QStringList{QStringLiteral("ZDIGITALSIGNER")});
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Error access component code 26")});
    EXPECT_TRUE(appletRequests().isEmpty());
}

TEST_F(ComponentLookupSimTest, ASecureConnectionFetchesOverHttps)
{
    // The applet URL says "http"; with the connection on HTTPS the download
    // goes over HTTPS to a gateway that speaks nothing else.
    const QString caDir = qv::test::freshFolder(QStringLiteral("ca"));
    QProcess make;
    make.start(simulatorPath(), {QStringLiteral("--make-test-ca"), caDir});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0);
    startSim(QString(), {QStringLiteral("--tls-cert"), caDir + QStringLiteral("/server.pem"),
                         QStringLiteral("--tls-key"), caDir + QStringLiteral("/server.key")});
    const QString pin = xfPinnedCaPath(QStringLiteral("127.0.0.1"), sim.port());
    QDir().mkpath(QFileInfo(pin).path());
    ASSERT_TRUE(QFile::copy(caDir + QStringLiteral("/ca.pem"), pin));
    trustKey(demoKey());
    m_env->SetSSL(1);
    QString path;
    ASSERT_EQ(m_env->GetComponentPath(30, path, 1), 1) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(appletRequests(), (QStringList{QStringLiteral("QUOVANE400.pkt"), QStringLiteral("QUOVANE400.pkt.sig"),
                                             QStringLiteral("QVMVIEWER.EXE")}));

    // Over plain HTTP the same gateway gives nothing.
    m_env->SetSSL(0);
    EXPECT_EQ(m_env->GetComponentPath(8, path, 0), 0);
    EXPECT_EQ(appletRequests().size(), 3);
}

} // namespace
