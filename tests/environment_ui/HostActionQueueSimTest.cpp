// What a gateway can make the client do with the host messages of an
// answer's action queue, against the simulator over loopback: which
// programs start (recorders registered as the client and the mail agent),
// what reaches the desktop (URL handlers of the test, and stand-in
// "xdg-open" and "lp" programs first on the search path), what the output
// bar says, and that the user's private file is never touched. Each case
// runs with the question answered Yes and again with No.
#include "environment_ui/UISimTestSupport.h"
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment_ui/DesktopUrlSink.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfQuovane400Message.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFormatModel.h"
#include "platform/RegistryHive.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfOutputControlBar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <functional>
#include <vector>

using namespace qv::test;

namespace {

// Compared byte for byte after every run, so a changed, shortened or removed file shows up as a
// failure.
const QByteArray kSecret = "not-for-a-host\n";
// Qt reports the rights of the current user beside those of the owner. A file set to owner read
// and write therefore reads back with all four flags, and the checks compare for equality.
const QFileDevice::Permissions kPrivate =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

// Surrounds the client with recorders, so that each effect of a host message leaves something to
// read. Started programs write into "<program>.rec", xdg-open and lp append to a ".log" beside
// themselves, addresses gather in m_desktop, questions in m_boxes and refusals in m_outputBar.
// SetUp puts all of this in place before the job opens, and reset() empties it between runs, since
// nothing here clears itself.
class HostActionQueueSimTest : public UIEnvironmentSimTest
{
protected:
    void SetUp() override
    {
        UIEnvironmentSimTest::SetUp();
        // The base SetUp can skip or fail without ending this function, and everything below needs
        // a working m_root and m_ui.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The user's private file a host would like to read.
        m_secret = m_root + QStringLiteral("/home/.git-credentials");
        QDir().mkpath(QFileInfo(m_secret).absolutePath());
        ASSERT_TRUE(writeFile(m_secret, kSecret));
        QFile::setPermissions(m_secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_saveFolder = freshFolder(QStringLiteral("Downloads"));
        // Points the client's save folder at the test's own Downloads, which is where the
        // SAVEDELETE cases are expected to write, or not to.
        xfWriteProfileString(QStringLiteral("SezioneApplicazioni"), QStringLiteral("ServiceSaveFolder"), m_saveFolder);

        // This client and the mail agent are recorders.
        const QString install = xfGetProfileString(QStringLiteral("QUOVANE400"),
                                                   QStringLiteral("DirectoryInstallazione"), QString());
        // Placed in the installation directory under the client's own name, so when the client
        // starts another session it runs this recorder.
        m_client = recorder(install, QStringLiteral("Quovane400"));
        const QString programs = freshFolder(QStringLiteral("programs"));
        m_mailAgent = recorder(programs, QStringLiteral("mailagent"));
        qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
        ASSERT_TRUE(machine.createKey(xfGetProductRootPath()));
        // The agent's folder and program name are entered under QSMAILAGNT, so a message that
        // mails a file finds the recorder through the install info.
        ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSMAILAGNT"), programs, QStringLiteral("mailagent")));
        // The desktop's programs, first on the search path.
        const QString bin = freshFolder(QStringLiteral("bin"));
        for (const char* name : {"xdg-open", "lp"}) {
            const QString path = bin + QLatin1Char('/') + QLatin1String(name);
            // One argument to a line, appended, so several calls within a run all stay in the log.
            ASSERT_TRUE(writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.log\"\n"));
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        m_bin = bin;
        m_path = qgetenv("PATH");
        // Put before the old path, not instead of it: the scripts here still need mkdir, env, sort
        // and the other usual tools.
        qputenv("PATH", bin.toLocal8Bit() + ':' + m_path);

        // Yes/No boxes get the answer of the current run, other kinds the headless one. The text
        // is kept for every kind, so the count in m_boxes also reveals a box that was no question.
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            m_boxes << text;
            return (kind & xfMbButtonsMask) == xfMbYesNo ? m_answer : xfHeadlessMessageBoxAnswer(kind);
        });
        // The bar receives its messages as an observer of m_ui, which is how the test reads
        // refusals. TearDown must take it off again, because the bar is a member of this fixture.
        m_ui->AddObserver(&m_outputBar);

        m_job = std::make_unique<xfJobModel>();
        ASSERT_EQ(m_job->OpenJob(QStringLiteral("DEMOX@@@P")), 1);
        // The messages are processed against this format, so it gets the keys of the opened job
        // and program in its header and becomes the job's current format, as if the host had just
        // shown it.
        m_rootFormat = m_job->GetRootFormat();
        m_rootFormat->m_header[xfFormatModel::JobKey] = m_job->GetDecoder().m_jobKey;
        m_rootFormat->m_header[xfFormatModel::ProgramKey] = m_job->GetDecoder().m_programKey;
        m_job->m_currentFormat = m_rootFormat;
        m_ui->m_activeSessionJob = m_job.get();
    }
    void TearDown() override
    {
        // SetUp may have stopped before there was an m_ui. The observer and the plain job pointer
        // are taken back before the job is freed.
        if (m_ui) {
            m_ui->RemoveObserver(&m_outputBar);
            m_ui->m_activeSessionJob = nullptr;
        }
        xfSetMessageBoxHook({});
        // An empty m_path means that SetUp did not get as far as changing PATH, and writing it
        // back would wipe the real one.
        if (!m_path.isEmpty())
            qputenv("PATH", m_path);
        m_job.reset();
        UIEnvironmentSimTest::TearDown();
    }

    // Writes a script that records its own start in "<path>.rec": the arguments in "args", the
    // started-by variables in "mark" and last of all "done". The order matters, because started()
    // takes "done" as the sign that the other two are complete.
    QString recorder(const QString& folder, const QString& name)
    {
        const QString path = QDir(folder).filePath(name);
        EXPECT_TRUE(writeFile(path, "#!/bin/sh\nout=\"$0.rec\"\nmkdir -p \"$out\"\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out/args\"\n"
                                    "env | grep '^QUOVANE400_STARTED_BY_' | sort > \"$out/mark\"\n"
                                    "touch \"$out/done\"\n"));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // The arguments `program` was started with (waiting for it when it is
    // `expected`); empty when it did not run.
    static QStringList started(const QString& program, bool expected)
    {
        const QString out = program + QStringLiteral(".rec");
        QElapsedTimer clock;
        clock.start();
        // Waits only for a program that should run, for up to 15 seconds. For one that should not,
        // it reads at once, so the caller must have left time for a wrong start to show.
        while (expected && !QFileInfo::exists(out + QStringLiteral("/done")) && clock.elapsed() < 15000)
            QThread::msleep(20);
        QStringList args;
        for (const QByteArray& line : readFile(out + QStringLiteral("/args")).split('\n'))
            args << QString::fromUtf8(line);
        // Each argument ends with a newline, so "a\\nb\\n" splits into a, b and an empty piece,
        // which is dropped here. Nothing recorded splits into a single empty piece, and dropping
        // it leaves the empty list that means no start.
        if (!args.isEmpty())
            args.removeLast();
        return args;
    }
    QStringList desktopLog(const char* name) const
    {
        QStringList lines = QString::fromUtf8(readFile(m_bin + QLatin1Char('/') + QLatin1String(name) + ".log"))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines;
    }
    // Must run before each message. A "done" left over from the run before would let started()
    // return old arguments without waiting.
    void reset()
    {
        m_boxes.clear();
        m_desktop.urls.clear();
        m_outputBar.ClearErrors();
        for (const QString& p : {m_client, m_mailAgent})
            QDir(p + QStringLiteral(".rec")).removeRecursively();
        for (const char* name : {"xdg-open", "lp"})
            QFile::remove(m_bin + QLatin1Char('/') + QLatin1String(name) + ".log");
    }
    // A service answer on the simulated IFS, in host code as a host program
    // writes it.
    QString serviceAnswer(const QString& action, const QString& result, const QString& savePath = {})
    {
        // The counter gives every answer a new name, svc1.xml, svc2.xml and so on, so no run can
        // read the answer of an earlier one.
        const QString ifs = QStringLiteral("/home/demo/svc%1.xml").arg(++m_answers);
        QByteArray doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><QVDOC><QVHEAD><ACTION>" + action.toLatin1()
                         + "</ACTION><CMDRES>" + result.toLatin1() + "</CMDRES>";
        // Only the cases that pass a save path get the element, and the others send an answer
        // without it.
        if (!savePath.isEmpty())
            doc += "<SAVEPATH>" + savePath.toLatin1() + "</SAVEPATH>";
        doc += "</QVHEAD></QVDOC>";
        const QString local = m_root + QStringLiteral("/answer.xml");
        EXPECT_TRUE(writeFile(local, doc));
        // Goes through the job's session, so this only works once SetUp has opened the job. The
        // local file is written over by each answer.
        EXPECT_EQ(m_job->GetSession()->PutFileInIFS(local, ifs, 1), 1);
        return ifs;
    }

    std::unique_ptr<xfJobModel> m_job;
    // A plain pointer obtained from m_job, for use only while the job is alive.
    xfFormatModel* m_rootFormat = nullptr;
    QString m_secret;
    QString m_saveFolder;
    QString m_client;
    QString m_mailAgent;
    QString m_bin;
    QByteArray m_path;
    QStringList m_boxes;
    // Starts as No, so a question that comes before a run has set its answer confirms nothing.
    int m_answer = xfIdNo;
    int m_answers = 0;
    xfOutputControlBar m_outputBar;
    DesktopUrlSink m_desktop{{QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                              QStringLiteral("mailto")}};
};

// Sends each message alone through ProcessActionQueue, once with Yes and once with No, then looks
// at every recorder. A case lists its effects for Yes, and with No all of them must be absent.
// Refusals and the number of questions must be the same for both answers, as they are settled
// before the user has a say.
TEST_F(HostActionQueueSimTest, AHostMessageDoesOnlyWhatTheUserSeesAndConfirms)
{
    const QString manual = QStringLiteral("/QUOVANE400/OBJECTS/MANUALE.PDF");
    const QString fileLink = QStringLiteral("file://") + m_secret;
    // The address of the simulator the session is connected to. A started client must be sent back
    // to this host, whatever the message says.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_sim.port());
    const QString downloaded = m_saveFolder + QStringLiteral("/report.txt");
    struct Case {
        const char* name;
        int type;
        std::function<QString()> text; // made when the case runs
        // With Yes: the client's switches (before its password file), the
        // mail agent's file, the desktop's addresses and printed files.
        QStringList client;
        QString mailed;
        QStringList opened;
        bool printed;
        bool asks;        // a question comes before anything happens
        QString refusal;  // what the output bar says (empty: nothing)
    };
    // Wraps a fixed text as a function, to match the cases that upload a service answer when they
    // run. The inner lambda copies the text, because the reference is gone by the time it is
    // called.
    const auto text = [](const QString& t) { return [t] { return t; }; };
    // The output bar texts are searched for as part of what the bar shows, so words around them do
    // not matter.
    const QString refusedStart = QStringLiteral("Richiesta dell'host di avviare un'altra sessione rifiutata");
    const QString notDelivered = QStringLiteral("non è un oggetto inviato dall'host");
    // "/AQVDEMO /SSESS1 /CCALL PGM(DEMOX)" must become /UQVDEMO and /H with the connection's host,
    // followed by the three switches as given. The /C switch keeps its blank and stays one
    // argument. SAVEDELETE of a file link asks and says nothing, yet must leave no stolen.txt even
    // after Yes.
    const std::vector<Case> cases = {
        {"95, a password file", 95, text(QStringLiteral("--password-file ") + m_secret + QStringLiteral(" /Hother:80")),
         {}, {}, {}, false, false, refusedStart},
        {"95, a system password file", 95, text(QStringLiteral("/AQVDEMO --system-password-file ") + m_secret), {}, {},
         {}, false, false, refusedStart},
        {"95, another host", 95, text(QStringLiteral("/AQVDEMO /Hother.example:80 /Uqsecofr")), {}, {}, {}, false, false,
         refusedStart},
        {"95, an option", 95, text(QStringLiteral("--help")), {}, {}, {}, false, false, refusedStart},
        {"95, a file address", 95, text(fileLink), {}, {}, {}, false, false, refusedStart},
        {"95, an application path", 95, text(QStringLiteral("/A") + m_saveFolder), {}, {}, {}, false, false,
         refusedStart},
        {"95, the switches a host may give", 95, text(QStringLiteral("/AQVDEMO /SSESS1 /CCALL PGM(DEMOX)")),
         {QStringLiteral("/UQVDEMO"), QStringLiteral("/H") + host, QStringLiteral("/AQVDEMO"),
          QStringLiteral("/SSESS1"), QStringLiteral("/CCALL PGM(DEMOX)")},
         {}, {}, false, true, {}},
        {"99, this client with a password file", 99,
         text(QStringLiteral("QUOVANE400.EXE --password-file ") + m_secret + QStringLiteral(" /Hother")), {}, {}, {},
         false, false, refusedStart},
        {"99, this client by its path", 99, [this] { return m_client + QStringLiteral(" --password-file ") + m_secret; },
         {}, {}, {}, false, false, refusedStart},
        {"99, this client", 99, text(QStringLiteral("QUOVANE400.EXE /AQVDEMO")),
         {QStringLiteral("/UQVDEMO"), QStringLiteral("/H") + host, QStringLiteral("/AQVDEMO")}, {}, {}, false, true,
         {}},
        {"99, a mail address with an attachment", 99,
         text(QStringLiteral("MAILTO:a@example.org?subject=Hi&attach=") + m_secret), {}, {},
         {QStringLiteral("mailto:a@example.org?subject=Hi")}, false, true, {}},
        {"96, OPEN of a file link", 96, [&] { return serviceAnswer(QStringLiteral("OPEN"), fileLink); }, {}, {}, {},
         false, false, notDelivered},
        {"96, OPEN of a local path", 96, [&] { return serviceAnswer(QStringLiteral("OPEN"), m_secret); }, {}, {}, {},
         false, false, notDelivered},
        {"96, PRINT of a file link", 96, [&] { return serviceAnswer(QStringLiteral("PRINT"), fileLink); }, {}, {}, {},
         false, false, notDelivered},
        {"96, OPEN of a delivered object", 96, [&] { return serviceAnswer(QStringLiteral("OPEN"), manual); }, {}, {},
         {QStringLiteral("MANUALE.PDF")}, false, true, {}},
        {"96, PRINT of a delivered object", 96, [&] { return serviceAnswer(QStringLiteral("PRINT"), manual); }, {},
         {}, {}, true, true, {}},
        {"96, SAVEDELETE of a file link", 96,
         [&] { return serviceAnswer(QStringLiteral("SAVEDELETE"), fileLink, QStringLiteral("stolen.txt")); }, {}, {},
         {}, false, true, {}},
        {"96, SAVEDELETE over a Downloads file", 96,
         [&] {
             // The Windows folder in the save path must not count. Only report.txt is used, inside
             // the save folder, where it meets the user's file of that name and replaces it after
             // Yes.
             return serviceAnswer(QStringLiteral("SAVEDELETE"), QStringLiteral("/home/demo/a.txt"),
                                  QStringLiteral("C:\\Users\\x\\report.txt"));
         },
         {}, {}, {}, false, true, {}},
        {"98, a local file to mail", 98, text(m_secret), {}, m_secret, {}, false, true, {}},
    };
    for (const Case& c : cases) {
        for (const int answer : {xfIdYes, xfIdNo}) {
            const bool yes = answer == xfIdYes;
            SCOPED_TRACE(std::string(c.name) + (yes ? ", Yes" : ", No"));
            // Written anew for every run, because the case that saves over it changes the file and
            // would spoil the checks after it.
            ASSERT_TRUE(writeFile(downloaded, "the user's own report\n"));
            reset();
            m_answer = answer;
            xfQuovane400MessageList queue;
            queue.Add(c.type, 99, c.text());
            m_ui->ProcessActionQueue(queue, m_rootFormat);

            // What the user was asked, and what the output bar says.
            EXPECT_EQ(m_boxes.size(), c.asks ? 1 : 0) << m_boxes.join(QLatin1String(" | ")).toStdString();
            // Read after the queue is done and emptied by reset(), so it holds the words of this
            // message only.
            const QString said = m_outputBar.GetUserMessagePane()->toPlainText();
            if (c.refusal.isEmpty())
                EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            else
                EXPECT_TRUE(said.contains(c.refusal)) << said.toStdString();

            // A start that should not happen has time to show.
            if (!yes || (c.client.isEmpty() && c.mailed.isEmpty()))
                QThread::msleep(400);

            // The client: only the switches a host may give, the
            // connection's host and user, the password in a private file.
            const QStringList client = started(m_client, yes && !c.client.isEmpty());
            if (yes && !c.client.isEmpty()) {
                // Two more than the case lists: the --password-file option and its path. For
                // "/AQVDEMO" alone that makes 3 + 2 = 5 arguments. It is an ASSERT because the
                // lines below index into the list.
                ASSERT_EQ(client.size(), c.client.size() + 2) << client.join(QLatin1Char(' ')).toStdString();
                EXPECT_EQ(client.mid(0, c.client.size()), c.client);
                EXPECT_EQ(client[c.client.size()], QStringLiteral("--password-file"));
                const QString passwordFile = client.last();
                // The password travels in a file and not on the command line. It is followed by a
                // newline, and the file must be readable by its owner alone.
                EXPECT_EQ(readFile(passwordFile), QByteArray("demo\n"));
                EXPECT_EQ(QFileInfo(passwordFile).permissions(), kPrivate);
                // Started by a client, and on a host's word: it sends no
                // system password.
                EXPECT_EQ(readFile(m_client + QStringLiteral(".rec/mark")),
                          QByteArray("QUOVANE400_STARTED_BY_CLIENT=1\nQUOVANE400_STARTED_BY_HOST=1\n"));
                // The recorder reads the arguments but leaves the file where it is, so the test
                // removes it.
                QFile::remove(passwordFile);
            } else {
                EXPECT_TRUE(client.isEmpty()) << client.join(QLatin1Char(' ')).toStdString();
            }
            // Mail agent starts are awaited only after a Yes to the mail case. Only the /F
            // argument with the file is looked for, so other switches may stand beside it.
            const QStringList mail = started(m_mailAgent, yes && !c.mailed.isEmpty());
            if (yes && !c.mailed.isEmpty())
                EXPECT_TRUE(mail.contains(QStringLiteral("/F") + c.mailed)) << mail.join(QLatin1Char(' ')).toStdString();
            else
                EXPECT_TRUE(mail.isEmpty()) << mail.join(QLatin1Char(' ')).toStdString();

            // The desktop.
            QStringList opened;
            // A delivered object is opened from a local copy whose folder is not fixed here, so
            // local files are compared by name. Other addresses are compared in full, which shows
            // that the attachment is gone from the mail address.
            for (const QUrl& url : m_desktop.urls)
                opened << (url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.toString());
            EXPECT_EQ(opened, yes ? c.opened : QStringList()) << opened.join(QLatin1Char(' ')).toStdString();
            // Empty even after Yes: openings go through QDesktopServices to the test's handlers,
            // so a line here would mean that something took another way to the desktop.
            EXPECT_TRUE(desktopLog("xdg-open").isEmpty()) << desktopLog("xdg-open").join(QLatin1Char(' ')).toStdString();
            const QStringList printed = desktopLog("lp");
            if (yes && c.printed) {
                ASSERT_FALSE(printed.isEmpty());
                // The file is the last argument of lp, and options may come before it.
                EXPECT_EQ(QFileInfo(printed.last()).fileName(), QStringLiteral("MANUALE.PDF"));
                // The printed file must be the client's own copy in the objects cache. The folder
                // is tried as given and with links resolved, since the path can reach lp in either
                // form.
                EXPECT_TRUE(printed.last().startsWith(m_ui->GetObjectsCacheDirectory()) ||
                            printed.last().startsWith(QFileInfo(m_ui->GetObjectsCacheDirectory()).canonicalFilePath()))
                    << printed.last().toStdString();
            } else {
                EXPECT_TRUE(printed.isEmpty()) << printed.join(QLatin1Char(' ')).toStdString();
            }

            // The user's files.
            EXPECT_EQ(readFile(m_secret), kSecret);
            // The rights are checked beside the content, because opening the file up to others
            // would leave its bytes unchanged.
            EXPECT_EQ(QFileInfo(m_secret).permissions(), kPrivate);
            EXPECT_FALSE(QFileInfo::exists(m_saveFolder + QStringLiteral("/stolen.txt")));
            // Recognised by words in the case's name, so renaming that case would turn this check
            // around for it.
            const bool replaced = yes && QByteArray(c.name).contains("over a Downloads file");
            // Compares two truths, so it fails both when the user's report is lost without consent
            // and when a confirmed save did not happen.
            EXPECT_EQ(readFile(downloaded) != QByteArray("the user's own report\n"), replaced);
        }
    }
}

} // namespace
