#pragma once

// A gateway simulator on loopback with a fresh IFS tree and request log,
// the environment set for the file manager's transfer agent, and every
// message box recorded (answered by `answers`, else as nobody is there).
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "filemanager/core/CxfQFileManagerList.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfQuovane400TransferAgent.h"
#include "host/xfXmlHelpers.h"
#include "host/xfSystemCredentials.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace fmtest {

inline const QString kUser = QStringLiteral("TESTER");
inline const QString kPassword = QStringLiteral("Pa55-w0rd!");

// Waits until `condition` holds while this thread's events flow (a
// worker's box is answered here); false after `ms`.
inline bool waitFor(const std::function<bool()>& condition, int ms = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The names of a listing's entries, sorted.
inline QStringList sortedNames(const CxfQFileManagerList* list)
{
    QStringList out;
    for (int i = 0; list && i < list->GetCount(); ++i)
        out << list->GetAt(i)->GetName();
    out.sort();
    return out;
}

class FileManagerSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = simtest::makeDataFolder();
        ifs = data + QStringLiteral("/ifs");
        QDir().mkpath(data + QStringLiteral("/uploads"));
        log = data + QStringLiteral("/requests.log");
        work = QDir(qv::test::freshFolder(QStringLiteral("local"))).canonicalPath();
        xfSetXmlUtf8Mode(1);
        env = xfGetEnvironment();
        // The transfer agent asks the user-profile program under the
        // gateway's system user, a setting of the application.
        env->SetApplicationName(QStringLiteral("QUOVANE400"));
        env->SetSystemPassword(QStringLiteral("system"));
        env->SetSSL(0);
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), log}, &error))
            << error.toStdString();
        xfBindSystemPassword(QStringLiteral("127.0.0.1:%1").arg(sim.port()), true);
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            boxes << text;
            kinds << kind;
            if (!answers.isEmpty())
                return answers.takeFirst();
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void TearDown() override
    {
        xfSetMessageBoxHook({});
        xfSetXmlUtf8Mode(0);
        xfResetTransferAgentProfileLoader();
    }
    QString local(const QString& name) const { return work + QLatin1Char('/') + name; }
    QString hostFile(const QString& hostPath) const { return ifs + hostPath; }
    void hostWrite(const QString& hostPath, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(hostFile(hostPath)).absolutePath());
        ASSERT_TRUE(qv::test::writeFile(hostFile(hostPath), bytes));
    }
    // "ACTION object" of every logged request since the last call.
    QStringList requests()
    {
        QStringList out;
        const QList<QJsonObject> lines = simtest::readRequestLog(log);
        for (qsizetype i = seen; i < lines.size(); ++i)
            out << (lines[i].value(QStringLiteral("action")).toString() + QLatin1Char(' ')
                    + lines[i].value(QStringLiteral("object")).toString())
                       .trimmed();
        seen = lines.size();
        return out;
    }
    // The requests with one of these actions, in order.
    QStringList requests(const QStringList& actions)
    {
        QStringList out;
        for (const QString& r : requests())
            if (actions.contains(r.section(QLatin1Char(' '), 0, 0)))
                out << r;
        return out;
    }

    simtest::SimProcess sim;
    QString data, ifs, log, work;
    xf400EnvironmentControl* env = nullptr;
    QStringList boxes;
    QList<int> kinds;
    QList<int> answers;
    qsizetype seen = 0;
};

} // namespace fmtest
