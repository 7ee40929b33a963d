// Object execution and the answers of interactive services against the
// gateway simulator over loopback: links of a screen, the service answers'
// actions, the job's pending messages and the host-command helpers, whose
// new sessions a document template of the test starts on the simulator.
#include "environment_ui/UISimTestSupport.h"
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment_ui/DesktopUrlSink.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfAnswerRows.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfQQueryFile.h"
#include "platform/RegistryHive.h"
#include "queries/core/xfJobModel.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

using namespace qv::test;

namespace {

// The workbook's template of the test: each command it is asked to open
// starts as a job on the simulator, as the session document would start it.
struct SimTemplate : xfDocumentTemplate {
    // The two lists run in parallel: answers[i] is what the simulator replied to commands[i].
    QStringList commands;
    QList<simtest::Answer> answers;
    void OpenDocumentFile(const QString& name, bool) override
    {
        commands << name;
        xfJobModel job;
        job.OpenJob(name);
        // The answer is parsed while the local job still holds its session. When no session was
        // opened an empty body is parsed instead, so each command still gets an entry and the
        // indexes stay in step.
        answers << simtest::parseAnswer(job.GetSession() ? job.GetSession()->GetBody() : QByteArray());
    }
};

// Tests act through m_ui and then look in three places: the commands given to m_template, the
// addresses caught by m_desktop and the requests in the simulator's log. Together they show both
// what the client decided and what reached the host.
class ObjectExecutionSimTest : public UIEnvironmentSimTest
{
protected:
    void SetUp() override
    {
        UIEnvironmentSimTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before m_ui is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_ui->m_workbookTemplate = &m_template;
        m_saveFolder = freshFolder(QStringLiteral("saved"));
        // The save folder is passed through the profile setting, and it is fresh for each test, so
        // a test may compare the folder's whole file list.
        xfWriteProfileString(QStringLiteral("SezioneApplicazioni"), QStringLiteral("ServiceSaveFolder"), m_saveFolder);
        // Boxes are recorded and answered at once, because nobody is there to close one. The hook
        // captures this fixture, so TearDown has to remove it.
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            m_boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    // The hook goes first, since it points at this object, and the job is closed before the base
    // class takes down what it was started on.
    void TearDown() override
    {
        xfSetMessageBoxHook({});
        m_job.reset();
        UIEnvironmentSimTest::TearDown();
    }

    // A demo job on the simulator, its keys on its root format.
    xfFormatModel* startJob()
    {
        m_job = std::make_unique<xfJobModel>();
        // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that
        // returns a value.
        EXPECT_EQ(m_job->OpenJob(QStringLiteral("DEMOX@@@P")), 1);
        xfFormatModel* root = m_job->GetRootFormat();
        // ExecuteObject is given a format and not the job, so the keys that tie a new session to
        // this job are put in the format's header.
        root->m_header[xfFormatModel::JobKey] = m_job->GetDecoder().m_jobKey;
        root->m_header[xfFormatModel::ProgramKey] = m_job->GetDecoder().m_programKey;
        m_job->m_currentFormat = root;
        return root;
    }
    // The log holds one JSON object per line; the empty piece after the last newline is skipped.
    // The file is read again at each call, so counts run from the start of the log and a test
    // compares them with an earlier count or a known total.
    QStringList actions() const
    {
        QStringList out;
        for (const QByteArray& line : readFile(m_log).split('\n'))
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object().value(QStringLiteral("action")).toString();
        return out;
    }
    // Compares whole names, so START does not also count STARTSEC.
    int count(const char* action) const { return int(actions().count(QString::fromLatin1(action))); }
    // A file put on the simulated IFS.
    void putOnIfs(const QString& ifsPath, const QByteArray& bytes)
    {
        // Needs startJob() first, as the upload uses that job's session. The local file is
        // overwritten by each call, which is fine because the upload has been checked before the
        // helper returns.
        const QString local = m_root + QStringLiteral("/upload.bin");
        ASSERT_TRUE(writeFile(local, bytes));
        ASSERT_EQ(m_job->GetSession()->PutFileInIFS(local, ifsPath, 0), 1);
    }
    // Builds an answer by hand, so an action can be tested without a host program that returns it.
    static std::unique_ptr<xfQuovane400Response> answerOf(const QString& action, const QString& result,
                                                          const QString& savePath = {})
    {
        auto answer = std::make_unique<xfQuovane400Response>();
        answer->m_action = action;
        answer->m_commandResult = result;
        answer->m_savePath = savePath;
        return answer;
    }

    std::unique_ptr<xfJobModel> m_job;
    SimTemplate m_template;
    // Catches the addresses of these three schemes in its list, so that no desktop program starts
    // during a test.
    DesktopUrlSink m_desktop{{QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")}};
    QStringList m_boxes;
    QString m_saveFolder;
};

const QString kManual = QStringLiteral("/QUOVANE400/OBJECTS/MANUALE.PDF");

TEST_F(ObjectExecutionSimTest, AnSqlLinkRunsTheQueryProgramWithItsFixedFields)
{
    xfFormatModel* root = startJob();
    EXPECT_EQ(m_ui->ExecuteObject(QStringLiteral("sqli://SELECT 1"), root), 1);
    ASSERT_EQ(m_template.commands.size(), 1);
    // The fields have fixed widths: 19 blanks, 50 blanks, then the statement padded to 4016.
    // SELECT 1 has 8 characters and so is followed by 4008 blanks, which makes 4085 characters
    // between the parentheses.
    const QString expected = QStringLiteral("QVSQLI(") + QString(19, QLatin1Char(' ')) + QString(50, QLatin1Char(' '))
                             + QStringLiteral("SELECT 1").leftJustified(4016, QLatin1Char(' ')) + QLatin1Char(')');
    const xfJobModel::SecondaryCommand sent = xfJobModel::DecodeSecondaryCommand(m_template.commands[0]);
    EXPECT_EQ(sent.command, expected);
    EXPECT_EQ(sent.jobKey, m_job->GetDecoder().m_jobKey);
    // The simulator got it whole, as the secondary job's command.
    EXPECT_EQ(count("STARTSEC"), 1);
    // Compared with the padding included, so trailing blanks trimmed anywhere on the way would
    // show.
    EXPECT_EQ(m_template.answers[0].head.value(QStringLiteral("CMD")), expected);
}

TEST_F(ObjectExecutionSimTest, AWebDocumentGoesToTheDesktopOrFromAnAttachmentsScreenToTheViewer)
{
    xfFormatModel screen;
    // The display file name in the header decides the route: this one leads to the desktop, the
    // one set further down to the viewer.
    screen.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("DEMOMENU");
    EXPECT_EQ(m_ui->ExecuteObject(kManual, &screen), 1);
    ASSERT_EQ(m_desktop.urls.size(), 1);
    EXPECT_TRUE(m_desktop.urls[0].isLocalFile());
    EXPECT_EQ(QFileInfo(m_desktop.urls[0].toLocalFile()).fileName(), QStringLiteral("MANUALE.PDF"));
    EXPECT_EQ(count("GETIFSOBJ"), 1);

    // From an attachments screen: the object viewer, with the local copy.
    m_desktop.urls.clear();
    const QString programs = freshFolder(QStringLiteral("programs"));
    const QString viewer = programs + QStringLiteral("/viewer");
    ASSERT_TRUE(writeFile(viewer, "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in /F*) cp \"${a#/F}\" \"$0.cmd\";; "
                                  "esac; done\n"));
    // A newly written file is not executable, so without this the viewer could not be started.
    QFile::setPermissions(viewer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
    ASSERT_TRUE(machine.createKey(xfGetProductRootPath()));
    ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSOVIEW"), programs, QStringLiteral("viewer")));
    xfFormatModel attachments;
    attachments.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("DEMOATT");
    // The viewer route returns 0 where the desktop route returned 1.
    EXPECT_EQ(m_ui->ExecuteObject(kManual, &attachments), 0);
    QElapsedTimer clock;
    clock.start();
    // The viewer runs as a process of its own, so its output is awaited for up to 15 seconds.
    while (!QFileInfo::exists(viewer + QStringLiteral(".cmd")) && clock.elapsed() < 15000)
        QThread::msleep(20);
    EXPECT_TRUE(readFile(viewer + QStringLiteral(".cmd")).contains("MANUALE.PDF"));
    EXPECT_TRUE(m_desktop.urls.isEmpty());
}

TEST_F(ObjectExecutionSimTest, ServiceAnswersOpenInAnyCaseAndUnknownActionsDoNothing)
{
    xfFormatModel screen;
    screen.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("DEMOMENU");
    EXPECT_EQ(m_ui->ProcessInteractiveServiceResponse(*answerOf(QStringLiteral("open"), kManual), &screen), 1);
    ASSERT_EQ(m_desktop.urls.size(), 1);
    EXPECT_EQ(QFileInfo(m_desktop.urls[0].toLocalFile()).fileName(), QStringLiteral("MANUALE.PDF"));
    // An unknown action also returns 1, so the result cannot show that nothing was done; the
    // unchanged number of requests and of opened addresses does.
    const int requests = int(actions().size());
    EXPECT_EQ(m_ui->ProcessInteractiveServiceResponse(*answerOf(QStringLiteral("FROBNICATE"), kManual), &screen), 1);
    EXPECT_EQ(actions().size(), requests);
    EXPECT_EQ(m_desktop.urls.size(), 1);
}

TEST_F(ObjectExecutionSimTest, SavedOutputIsConvertedForXmlAndLandsInTheSaveFolderByItsBaseName)
{
    xfFormatModel* root = startJob();
    // "<?xmABC" in the host's code: the start of an XML document the host
    // wrote.
    const QByteArray hostText("\x4C\x6F\xA7\x94\xC1\xC2\xC3", 7);
    struct Case {
        const char* name;
        // Just the last part of a host path is used: C:\a\z.XML is saved as z.XML. The extension
        // is compared with case, so x.XML is converted from the host's code while y.xml keeps the
        // same bytes unchanged.
        QString savePath;
        QString savedAs; // empty: refused
        QByteArray content;
    };
    const Case cases[] = {
        {"upper-case XML is host text", QStringLiteral("x.XML"), QStringLiteral("x.XML"), QByteArray("<?xmABC")},
        {"lower-case xml is taken as it is", QStringLiteral("y.xml"), QStringLiteral("y.xml"), hostText},
        {"a host folder gives only the name", QStringLiteral("C:\\a\\z.XML"), QStringLiteral("z.XML"), QByteArray("<?xmABC")},
        {"a parent folder is refused", QStringLiteral("..\\evil"), QString(), QByteArray()},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own host file, out1.txt to out4.txt, so no case depends on what an
        // earlier one left on the host.
        const QString ifs = QStringLiteral("/home/demo/out%1.txt").arg(++n);
        putOnIfs(ifs, hostText);
        const int fetches = count("GETIFSOBJ");
        EXPECT_EQ(m_ui->ProcessInteractiveServiceResponse(*answerOf(QStringLiteral("SAVEDELETE"), ifs, c.savePath), root),
                  1);
        if (c.savedAs.isEmpty()) {
            // The name is refused before anything is fetched, so the count of downloads does not
            // move although the call still returns 1.
            EXPECT_EQ(count("GETIFSOBJ"), fetches) << c.name;
            // Lists the files of the three cases before it, so the refused case has to stay last
            // in the table.
            EXPECT_EQ(QDir(m_saveFolder).entryList(QDir::Files), (QStringList{"x.XML", "y.xml", "z.XML"})) << c.name;
            EXPECT_FALSE(QFileInfo::exists(m_saveFolder + QStringLiteral("/../evil"))) << c.name;
            continue;
        }
        EXPECT_EQ(readFile(m_saveFolder + QLatin1Char('/') + c.savedAs), c.content) << c.name;
    }
}

TEST_F(ObjectExecutionSimTest, AnExportServiceAnswerBecomesAWorkbookOfTheAnswersRows)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_FAIL() << "LibreOffice (soffice) is needed to read the workbook back";
    xfFormatModel* root = startJob();
    const QString statement = QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS");
    // The host program is told to write C:\out\clienti.xls; the client drops that folder and
    // changes the extension, which gives clienti.xlsx in the save folder.
    EXPECT_EQ(m_ui->ExecuteObject(QStringLiteral("exei://CALL PGM(QVSQLEXP) PARM('%1' 'C:\\out\\clienti.xls')")
                                      .arg(statement),
                                  root),
              1);
    EXPECT_EQ(count("EXECI"), 1);
    const QString workbook = m_saveFolder + QStringLiteral("/clienti.xlsx");
    ASSERT_TRUE(QFileInfo::exists(workbook));
    EXPECT_EQ(QDir(m_saveFolder).entryList(QDir::Files), QStringList{QStringLiteral("clienti.xlsx")});

    // The rows the same statement answers, read as the client reads them.
    const QString answerFile = m_root + QStringLiteral("/answer.xml");
    // The statement is run a second time directly, so the expected values come from the host's
    // answer and not from the workbook under test.
    ASSERT_GT(m_job->GetSession()->RunSqlQuery(statement, answerFile, 60), 0);
    xfFormatModel scratch;
    xfQQueryFile query;
    ASSERT_EQ(query.Load(answerFile, &scratch, 1, QStringLiteral("RECORDS")), 1);
    // The cast gives null when the format is missing or is no subfile of this kind, and the next
    // check catches both.
    auto* rows = dynamic_cast<xfSubfileModelEx*>(scratch.FindFormat(QStringLiteral("RECORDS")));
    ASSERT_NE(rows, nullptr);
    QList<QStringList> expected;
    xfForEachAnswerRow(*rows, [&](const xfAnswerRowCells& cells) {
        QStringList line;
        for (const auto& cell : cells)
            line << cell.second.trimmed();
        expected << line;
    });
    // With no rows the comparison loop at the end would pass without checking anything.
    ASSERT_FALSE(expected.isEmpty());

    const QString out = freshFolder(QStringLiteral("csv"));
    QProcess convert;
    // A profile folder of its own keeps this run apart from a LibreOffice that is already open for
    // the same user, which could otherwise take over the request.
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + freshFolder(QStringLiteral("lo")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                           QStringLiteral("--outdir"), out, workbook});
    ASSERT_TRUE(convert.waitForFinished(240000));
    // Trimming removes the final newline, which would otherwise add an empty line to the count.
    const QList<QByteArray> lines = readFile(out + QStringLiteral("/clienti.csv")).trimmed().split('\n');
    // A heading row, then one row per record.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (int r = 0; r < expected.size(); ++r) {
        const QString line = QString::fromUtf8(lines[r + 1]);
        for (const QString& value : expected[r]) {
            bool number = false;
            // Numbers are compared by value, since the sheet need not keep the host's digits: a
            // cell with 0012.50 is looked for as 12.5.
            const double n = value.toDouble(&number);
            if (number)
                EXPECT_TRUE(line.contains(QString::number(n, 'g', 15))) << line.toStdString() << " / " << value.toStdString();
            else
                EXPECT_TRUE(line.contains(value)) << line.toStdString() << " / " << value.toStdString();
        }
    }
}

TEST_F(ObjectExecutionSimTest, PendingMessagesOpenTheMessageProgramOnceAtATime)
{
    xfFormatModel* root = startJob();
    m_ui->m_serverEnvironment = std::make_shared<xfHttpServerEnvironment>();
    m_ui->m_serverEnvironment->m_gatewayBuild = QStringLiteral("10.0.0.0");
    // The apostrophe is there to test quoting: inside the quoted parameter it has to be doubled,
    // as in 'QPA''DEV01'.
    m_job->SetJobName(QStringLiteral("QPA'DEV01"));
    // Called again while a retrieval runs: nothing.
    m_ui->m_hostMessageBusy = 1;
    EXPECT_EQ(m_ui->RetrieveHostMessages(root), 0);
    EXPECT_TRUE(m_template.commands.isEmpty());
    // The early return leaves the flag as it found it, so the test clears it. After a full run the
    // method must have cleared it itself, or no later message would be retrieved.
    m_ui->m_hostMessageBusy = 0;

    EXPECT_EQ(m_ui->RetrieveHostMessages(root), 1);
    EXPECT_EQ(m_ui->m_hostMessageBusy, 0);
    ASSERT_EQ(m_template.commands.size(), 1);
    // The job number is sent exactly six characters wide: a shorter one is padded with blanks and
    // a longer one is cut.
    const QString second = m_job->GetJobNumber().leftJustified(6, QLatin1Char(' '), true);
    EXPECT_EQ(m_template.commands[0], QStringLiteral("CALL QVRTVM PARM('QPA''DEV01' '%1' 'QVDEMO')").arg(second));
    EXPECT_EQ(m_template.answers[0].head.value(QStringLiteral("QVSIMCMD")), m_template.commands[0]);
    // One start is the demo job and the other the message program, so the refused call above
    // started nothing.
    EXPECT_EQ(count("START"), 2);
}

TEST_F(ObjectExecutionSimTest, ServiceAndPrinterCommandsFollowTheSessionConfiguration)
{
    struct Case {
        const char* name;
        // Changes one setting on top of the defaults, so each row shows the effect of that setting
        // alone. An empty command list means that no session may start, as for the program name
        // A;B.
        std::function<void(xfSessionConfig&)> set;
        std::function<void()> run;
        QStringList commands;
    };
    const Case cases[] = {
        {"messages to send, Y", [](xfSessionConfig& c) { c.QVENMSOS = 'Y'; },
         [this] { m_ui->RunServiceCommand(5003); }, {QStringLiteral("CALL QVMSGN PARM('Y' '' '')")}},
        {"messages to send, N", [](xfSessionConfig& c) { c.QVENMSOS = 'N'; },
         [this] { m_ui->RunServiceCommand(5003); }, {}},
        {"printer, user only", [](xfSessionConfig& c) { c.QVENCHGU = '*'; }, [this] { m_ui->RunPrinterCommand(); },
         {QStringLiteral("CALL QVPRTR PARM('*LOCAL' 'QVDEMO')")}},
        {"printer, change allowed", [](xfSessionConfig& c) { c.QVENCHGU = 'Y'; },
         [this] { m_ui->RunPrinterCommand(); }, {QStringLiteral("CALL QVPRTR PARM('*LOCAL' 'QVDEMO' 'Y')")}},
        {"printer, own program", [](xfSessionConfig& c) { c.QVPEPPB = QStringLiteral("MYPRT"); },
         [this] { m_ui->RunPrinterCommand(); }, {QStringLiteral("CALL *LIBL/MYPRT")}},
        {"printer, program no IBM i name", [](xfSessionConfig& c) { c.QVPEPPB = QStringLiteral("A;B"); },
         [this] { m_ui->RunPrinterCommand(); }, {}},
        {"job list", [](xfSessionConfig& c) { c.QVENDUJ = 1; }, [this] { m_ui->RunServiceCommand(5000); },
         {QStringLiteral("CALL QVLISTJOBC")}},
    };
    for (const Case& c : cases) {
        // The configuration is shared by the whole process, so it is set back to defaults before
        // each row; otherwise the printer program of one row would still apply in the next.
        xfCurrentSessionConfig() = xfSessionConfig();
        c.set(xfCurrentSessionConfig());
        // Emptied for each row, so that index i below means the same command in the sent list, the
        // answers and the table.
        m_template.commands.clear();
        m_template.answers.clear();
        c.run();
        EXPECT_EQ(m_template.commands, c.commands) << c.name;
        // Each ran as a new session on the host.
        for (int i = 0; i < m_template.answers.size(); ++i)
            EXPECT_EQ(m_template.answers[i].head.value(QStringLiteral("QVSIMCMD")), c.commands[i]) << c.name;
    }
}

} // namespace

