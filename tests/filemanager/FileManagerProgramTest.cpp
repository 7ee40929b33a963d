// The file manager program, started as the client starts it: a private
// command-line file with the signed-on user, against the simulator.
#include "FileManagerSimFixture.h"

#include "environment/xfXmlCmdLine.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfGatewayPrograms.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

#ifdef QV_FILEMANAGER_PATH

using namespace fmtest;

namespace {

class FileManagerProgramTest : public FileManagerSimTest
{
protected:
    // The command-line file with the prefix the client gives it.
    QString commandFile(const QString& password)
    {
        QString path;
        xfGetTempFileName(path, QStringLiteral("QVF"));
        EXPECT_FALSE(path.isEmpty());
        xfXmlCmdLine line;
        line.AddArgumentA("HOST", QStringLiteral("127.0.0.1:%1").arg(sim.port()));
        line.AddArgumentA("USER", kUser);
        line.AddArgumentA("PWD", password);
        line.AddArgumentA("SSL", QStringLiteral("N"));
        line.AddArgumentA("APPNAME", QStringLiteral("QUOVANE400"));
        line.AddArgumentA("QVAPPN", QStringLiteral("QVDEMO"));
        line.AddArgumentA("QVSESI", QStringLiteral("1"));
        EXPECT_EQ(1, line.SaveToFile(path));
        return path;
    }
    void start(QProcess& process, const QString& file)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QV_FILEMANAGER_PATH), {QStringLiteral("/F") + file});
        ASSERT_TRUE(process.waitForStarted());
    }
};

TEST_F(FileManagerProgramTest, SignsOnAndListsTheIfsWithTheUsersConnection)
{
    hostWrite(QStringLiteral("/quovane400/readme.txt"), "home");
    const QString file = commandFile(kPassword);
    QProcess process;
    start(process, file);
    // The password is never on the command line.
    EXPECT_FALSE(process.arguments().join(QLatin1Char(' ')).contains(kPassword));
    QStringList listed;
    ASSERT_TRUE(waitFor([&] {
        listed << requests({xfCommandProgramName()});
        return !listed.isEmpty() || process.state() == QProcess::NotRunning;
    }));
    EXPECT_EQ(QProcess::Running, process.state()) << process.readAllStandardError().constData();
    EXPECT_FALSE(QFileInfo::exists(file));
    for (const QJsonObject& line : simtest::readRequestLog(log)) {
        if (line.value(QStringLiteral("action")).toString() == xfCommandProgramName()) {
            EXPECT_EQ(kUser, line.value(QStringLiteral("user")).toString());
        }
    }
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
}

TEST_F(FileManagerProgramTest, RefusedSignOnsAndFiles)
{
    // A password the gateway refuses: the program ends with 1.
    QProcess refused;
    start(refused, commandFile(QStringLiteral("wrong")));
    ASSERT_TRUE(refused.waitForFinished(30000));
    EXPECT_EQ(1, refused.exitCode());
    // It says why, on its standard error (there is no screen to show a box on).
    const QString reason = QString::fromLocal8Bit(refused.readAllStandardError());
    EXPECT_TRUE(reason.contains(QStringLiteral("non ha accettato l'utente %1").arg(kUser))) << reason.toStdString();
    EXPECT_TRUE(requests({xfCommandProgramName()}).isEmpty());

    // A file others may read is refused and kept.
    const QString open = commandFile(kPassword);
    ASSERT_EQ(0, ::chmod(QFile::encodeName(open).constData(), 0644));
    QProcess unsafe;
    start(unsafe, open);
    ASSERT_TRUE(unsafe.waitForFinished(30000));
    EXPECT_EQ(2, unsafe.exitCode());
    EXPECT_TRUE(QFileInfo::exists(open));
    QFile::remove(open);
}

} // namespace

#endif // QV_FILEMANAGER_PATH
