#pragma once

// The help editor against the gateway simulator: a private copy of the demo
// data (its help rows, classes, templates and documents), a request log, the
// environment signed on as the demo user, a session of the editor's own and
// every message box recorded.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/EnvTestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfSessionConfig.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "help/core/xfHelpEditor.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "views/DemoSimSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace helptest {

// The gateway as the help requests need it: a version that answers the help
// classes through SQL, and its library.
inline void useHelpGateway(xf400EnvironmentControl& env)
{
    auto server = std::make_shared<xfHttpServerEnvironment>();
    server->m_gatewayVersion = QStringLiteral("5.0.0.10");
    server->m_gatewayLibrary = QStringLiteral("QUOVANE400");
    env.m_serverEnvironment = server;
}

// One logged request: its action, the object it named and its note.
struct Logged
{
    QString action;
    QString object;
    QString note;
};

class HelpSimTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        data = qv::test::demoDataCopy(QStringLiteral("CUSTLIST"), [](QByteArray&) {});
        log = data + QStringLiteral("/requests.log");
        xfSetXmlUtf8Mode(1);
        xfCurrentSessionConfig() = xfSessionConfig();
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), log}, &error))
            << error.toStdString();
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        m_env->SetPort(sim.port());
        m_env->SetUser(QStringLiteral("QVDEMO"));
        m_env->SetPassword(QStringLiteral("demo"));
        m_env->SetSSL(0);
        session = simtest::connectSession(sim, QStringLiteral("QVDEMO"), QStringLiteral("demo"));
        ASSERT_TRUE(session);
        session->SetSqlPollInterval(20);
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
        editor.m_session = session.get();
        editor.m_keys.m_library = QStringLiteral("QVDEMO");
        editor.m_keys.m_displayFileLibrary = QStringLiteral("QVDEMO");
        editor.m_keys.m_displayFileSelected = 1;
        editor.m_keys.m_displayFile = QStringLiteral("CUSTLIST");
        editor.m_keys.m_recordFormatSelected = 1;
        editor.m_keys.m_recordFormat = QStringLiteral("CUSTCTL");
        editor.m_keys.m_fieldSelected = 1;
        editor.m_keys.m_field = QStringLiteral("POS");
        editor.m_keys.m_userSelected = 1;
        editor.m_keys.m_user = QStringLiteral("QVDEMO");
        useHelpGateway(*m_env);
        // GENERAL and FIELDS, then the demo menu's two classes.
        ASSERT_EQ(editor.LoadClasses(QStringLiteral("ENU")), 4);
    }
    void TearDown() override
    {
        xfSetMessageBoxHook({});
        xfSetXmlUtf8Mode(0);
        m_env->m_serverEnvironment.reset();
        EnvironmentTest::TearDown();
    }

    // The requests logged since the last call.
    QList<Logged> requests()
    {
        QList<Logged> out;
        const QList<QJsonObject> lines = simtest::readRequestLog(log);
        for (qsizetype i = seen; i < lines.size(); ++i)
            out.append({lines[i].value(QStringLiteral("action")).toString(),
                        lines[i].value(QStringLiteral("object")).toString(),
                        lines[i].value(QStringLiteral("note")).toString()});
        seen = lines.size();
        return out;
    }
    static QStringList actions(const QList<Logged>& logged)
    {
        QStringList out;
        for (const Logged& l : logged)
            out << l.action;
        return out;
    }
    static const Logged* find(const QList<Logged>& logged, const QString& action, int nth = 0)
    {
        for (const Logged& l : logged)
            if (l.action == action && nth-- == 0)
                return &l;
        return nullptr;
    }
    QString hostFile(const QString& hostPath) const { return data + QStringLiteral("/ifs") + hostPath; }
    // A local file of `bytes` in a private folder.
    QString localFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = qv::test::freshFolder(QStringLiteral("local")) + QLatin1Char('/') + name;
        qv::test::writeFile(path, bytes);
        return path;
    }
    // The editor set for a new document of class index `index` from a local
    // file, as Browse leaves it.
    void pick(const QString& title, const QString& file, int index = 0)
    {
        editor.m_mode = 1;
        editor.m_title = title;
        editor.m_classIndex = index;
        editor.m_sourcePath = file;
        editor.m_localPath = file;
        editor.m_extension = QFileInfo(file).suffix().toUpper();
        editor.m_fileLoaded = true;
        editor.BuildDocumentPath();
    }
    static QString text(int id) { return xfLoadResourceString(id); }

    QString data;
    QString log;
    qsizetype seen = 0;
    simtest::SimProcess sim;
    std::unique_ptr<xfQuovane400Session> session;
    xfHelpEditor editor;
    QStringList boxes;
};

} // namespace helptest
