// The companion programs the environment starts, seen through a recorder
// registered as the component (it writes down its arguments, its standard
// input, its command line as the system shows it and its command-line
// file), and the desktop seen through URL handlers of the test.
#include "environment/EnvTestSupport.h"
#include "environment_ui/DesktopUrlSink.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"
#include "environment/ui/xfShellExecute.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfHelpAgentChannel.h"
#include "environment/xfProfileSettings.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Message.h"
#include "platform/RegistryHive.h"
#include "queries/core/xfObjectURL.h"
#include "shell/xfClientCommandServices.h"

#include "environment/xfSessionConfig.h"
#include "model/xfAttribute.h"

#include <QDesktopServices>
#include <QXmlStreamReader>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace qv::test;

namespace {

// The tests search captured command lines and files for this text, so it must not also occur in a
// switch, a host, a user name or a path they use.
const QString kPassword = QStringLiteral("s3cret-Pw");

// One run of a recorder, read back from its ".rec" folder. The input counts only for a recorder
// made with readsInput, and the command file and its mode only when an argument began with "/F".
struct Recorded {
    QStringList args;
    QByteArray input;
    QByteArray commandLine;
    QByteArray commandFile;
    QString commandFileMode;
};

// Each test gets its own control as the current environment, with fixed connection values that
// come back in the expected switches: myhost and 4400 as "/Hmyhost:4400", QVUSER as "/UQVUSER".
class CompanionProgramsTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        m_ui = std::make_unique<xf400UIEnvironmentControl>();
        xfSetEnvironment(m_ui.get());
        m_ui->SetApplicationName(QStringLiteral("QUOVANE400"));
        m_ui->SetHost(QStringLiteral("myhost"));
        m_ui->SetPort(4400);
        m_ui->SetUser(QStringLiteral("QVUSER"));
        m_ui->SetPassword(kPassword);
        m_install = freshFolder(QStringLiteral("install"));
        // Programs the tests place in this folder (qv400up, Quovane400) are found without being
        // registered, while those in m_programs go through registerComponent or the PATH.
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"), m_install);
        m_programs = freshFolder(QStringLiteral("programs"));
        qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
        ASSERT_TRUE(machine.createKey(xfGetProductRootPath()));
        m_runtime = freshFolder(QStringLiteral("run"));
        setenv("XDG_RUNTIME_DIR", m_runtime.toLocal8Bit().constData(), 1);
        // bind() does not create missing folders, so the socket's folder has to exist before an
        // AgentListener is made.
        QDir().mkpath(QFileInfo(xfHelpAgentSocketPath()).absolutePath());
        // The hook stands in for the user: it notes each text, answers Yes/No questions with
        // m_yesNo as it is at that moment, and leaves other kinds to the headless answer. It holds
        // this fixture's address, which is why TearDown removes it.
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            m_boxes << text;
            return (kind & xfMbButtonsMask) == xfMbYesNo ? m_yesNo : xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void TearDown() override
    {
        xfSetMessageBoxHook({});
        unsetenv("XDG_RUNTIME_DIR");
        // The current environment is moved back to m_env before m_ui is destroyed, so that it does
        // not point at a deleted control in between.
        xfSetEnvironment(m_env.get());
        m_ui.reset();
        EnvironmentTest::TearDown();
    }

    // A recorder program `name` in `folder`; `readsInput` makes it keep
    // its standard input (only for programs that are handed one).
    QString recorder(const QString& folder, const QString& name, bool readsInput = false)
    {
        const QString path = QDir(folder).filePath(name);
        // The script writes beside itself, into "$0.rec", one argument per line. The system's
        // command line is NUL-separated, so tr turns it into lines. For "/F/tmp/x" the shell
        // strips "/F" and copies /tmp/x with its mode while the program runs, so both can still be
        // checked if the file is deleted later.
        QByteArray script = "#!/bin/sh\nout=\"$0.rec\"\nmkdir -p \"$out\"\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out/args\"\n"
                            "tr '\\0' '\\n' < /proc/$$/cmdline > \"$out/cmdline\"\n"
                            "for a in \"$@\"; do case \"$a\" in /F*) f=\"${a#/F}\"; cp \"$f\" \"$out/cmdfile\"; "
                            "stat -c %a \"$f\" > \"$out/cmdmode\";; esac; done\n";
        // cat returns only at the end of the input, so the starter has to close the program's
        // standard input or the "done" marker below is not written.
        if (readsInput)
            script += "cat > \"$out/stdin\"\n";
        // The marker comes last: once it exists, the other files are complete, and recorded()
        // relies on that.
        script += "touch \"$out/done\"\n";
        EXPECT_TRUE(writeFile(path, script));
        // The script is started as a program in its own right, so it needs the owner's execute
        // right. Tests take that right away to get a program that cannot run.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // Registers `program` as the component of `registrationName`.
    static void registerComponent(const char* registrationName, const QString& program)
    {
        // The registration takes the folder and the file name apart. A failed ASSERT_TRUE leaves
        // only this helper: the test is marked as failed but goes on to its next line.
        const QFileInfo info(program);
        ASSERT_TRUE(xfSetApplicationInstallInfo(QString::fromLatin1(registrationName), info.absolutePath(),
                                                info.fileName()));
    }
    // What the recorder at `program` wrote; waits for it (empty arguments
    // when it never ran).
    static Recorded recorded(const QString& program, int waitMs = 15000)
    {
        const QString out = program + QStringLiteral(".rec");
        QElapsedTimer clock;
        clock.start();
        // The started program runs alongside the test, so its marker is polled every 20 ms. When
        // the time is up, whatever is there is read, and the caller's checks report what is
        // absent.
        while (!QFileInfo::exists(out + QStringLiteral("/done")) && clock.elapsed() < waitMs)
            QThread::msleep(20);
        Recorded r;
        // Every argument ends with a newline, so "a\nb\n" splits into "a", "b" and an empty piece,
        // which is dropped below. An empty file splits into one empty piece and so gives no
        // arguments. Blanks are kept, which the "/D " checks need.
        const QByteArray args = readFile(out + QStringLiteral("/args"));
        for (const QByteArray& line : args.split('\n'))
            r.args << QString::fromUtf8(line);
        if (!r.args.isEmpty())
            r.args.removeLast();
        r.input = readFile(out + QStringLiteral("/stdin"));
        r.commandLine = readFile(out + QStringLiteral("/cmdline"));
        r.commandFile = readFile(out + QStringLiteral("/cmdfile"));
        // stat ends its output with a newline, which is trimmed so that the mode compares as plain
        // "600".
        r.commandFileMode = QString::fromLatin1(readFile(out + QStringLiteral("/cmdmode")).trimmed());
        return r;
    }
    static bool ran(const QString& program)
    {
        // A start that must not happen leaves no marker to wait for, so this gives it a fixed
        // time. The folder is tested rather than "done" because the script makes it first, so even
        // an unfinished run counts. A folder left by an earlier run counts too, so remove it
        // first.
        QThread::msleep(300);
        return QFileInfo::exists(program + QStringLiteral(".rec"));
    }

    std::unique_ptr<xf400UIEnvironmentControl> m_ui;
    QString m_install;
    QString m_programs;
    QString m_runtime;
    QStringList m_boxes;
    // Questions are answered No unless a test says otherwise, so a start that needs consent does
    // not happen by default.
    int m_yesNo = xfIdNo;
    // Addresses with these schemes that are handed to the desktop end up in m_desktop.urls instead
    // of opening an application.
    DesktopUrlSink m_desktop{{QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")}};
};

TEST_F(CompanionProgramsTest, TheUpdaterGetsItsSwitchesAndThePasswordOnItsInputOnly)
{
    const QString program = recorder(m_install, QStringLiteral("qv400up"), true);
    m_ui->SetSSL(0);
    // The blank shows that the text travels as one argument: it is expected as "/C[a b]", not as
    // two pieces.
    m_ui->m_commandLine = QStringLiteral("a b");
    m_ui->StartUpdateProgram(1);
    const Recorded r = recorded(program);
    // "/P" is expected bare: the switch only announces the password, which follows as one line on
    // the standard input.
    EXPECT_EQ(r.args, (QStringList{QStringLiteral("/Hmyhost:4400"), QStringLiteral("/UQVUSER"), QStringLiteral("/P"),
                                   QStringLiteral("/SN"), QStringLiteral("/AQUOVANE400"), QStringLiteral("/LQUOVANE400"),
                                   QStringLiteral("/C[a b]"), QStringLiteral("/E")}));
    EXPECT_EQ(r.input, kPassword.toUtf8() + '\n');
    // Without this, an empty capture would let the next check pass while proving nothing.
    ASSERT_FALSE(r.commandLine.isEmpty());
    EXPECT_FALSE(r.commandLine.contains(kPassword.toUtf8()));
}

// The live update serves an install the user may replace; a package's
// install folder is the package manager's, so the update is not offered.
TEST_F(CompanionProgramsTest, TheLiveUpdateIsOfferedOnlyForAnInstallTheUserMayReplace)
{
    recorder(m_install, QStringLiteral("qv400up"), true);
    EXPECT_TRUE(m_ui->CanStartProgram(xf400UIEnvironmentControl::UpdateProgram));
    // The folder becomes r-xr-xr-x: the updater in it can still be read and run, but its owner can
    // no longer write there. So the changed answer comes from the folder's rights alone.
    QFile::setPermissions(m_install, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                         | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    EXPECT_FALSE(m_ui->CanStartProgram(xf400UIEnvironmentControl::UpdateProgram));
    // The owner gets the write right back so that the folder's content can be removed again.
    QFile::setPermissions(m_install, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(CompanionProgramsTest, EachProgramGetsItsSecretsOnlyInItsInputOrItsPrivateFile)
{
    struct Case {
        const char* name;
        const char* registration;
        // Held as a function because the start must wait until the loop has made and registered
        // the recorder for its case.
        std::function<void()> start;
        bool input;        // the password on the standard input
        const char* first; // the first argument (its start)
    };
    // The session switch for the file manager; with 0 its start does nothing, as the file manager
    // test further down shows.
    xfCurrentSessionConfig().QVENUFM = 1;
    m_ui->m_UseNotificationAgent = 1;
    // The mail of a file the host names asks first.
    m_yesNo = xfIdYes;
    const QString mailed = m_root + QStringLiteral("/out.pdf");
    ASSERT_TRUE(writeFile(mailed, "%PDF"));
    // Both ways of passing the password are covered: the display loader and the file manager get
    // it in the file named by "/F", the mail and notification agents on their input, with a bare
    // "/P" among the arguments.
    const Case cases[] = {
        {"display loader", "QSDSPLDR", [this] { m_ui->StartDisplayLoader(); }, false, "/F"},
        {"file manager", "QVFILEMAN", [this] { m_ui->StartFileManager(); }, false, "/F"},
        {"mail of a file", "QSMAILAGNT", [&] { m_ui->SendFileByMail(mailed); }, true,
         "/UQVUSER"},
        {"notification agent", "QVNOTIFYAGENT", [this] { m_ui->StartNotificationAgent(); }, true,
         "/Hhttp://myhost:4400/quovane400p/"},
    };
    for (const Case& c : cases) {
        const QString program = recorder(m_programs, QString::fromLatin1(c.registration), c.input);
        registerComponent(c.registration, program);
        c.start();
        const Recorded r = recorded(program);
        // An assertion rather than an expectation, since args[0] is read next and does not exist
        // when the program never ran.
        ASSERT_FALSE(r.args.isEmpty()) << c.name;
        EXPECT_TRUE(r.args[0].startsWith(QLatin1String(c.first))) << c.name << ": " << r.args[0].toStdString();
        EXPECT_FALSE(r.commandLine.contains(kPassword.toUtf8())) << c.name;
        if (c.input) {
            EXPECT_EQ(r.input, kPassword.toUtf8() + '\n') << c.name;
            EXPECT_TRUE(r.args.contains(QStringLiteral("/P"))) << c.name;
        } else {
            // The file has to hold the password, and mode 600 keeps it readable by its owner only.
            // The recorder took both while the program ran.
            EXPECT_TRUE(r.commandFile.contains(kPassword.toUtf8())) << c.name;
            EXPECT_EQ(r.commandFileMode, QStringLiteral("600")) << c.name;
        }
    }
    // The configuration is not part of the fixture, so the test itself puts it back to its
    // defaults; otherwise the switch set above would stay on for later tests.
    xfCurrentSessionConfig() = xfSessionConfig();
}

TEST_F(CompanionProgramsTest, TheMailAgentGetsOneBlankForNoDescription)
{
    const QString program = recorder(m_programs, QStringLiteral("mailagent"));
    registerComponent("QSMAILAGNT", program);
    // A null description still has to give a "/D" switch. It is expected as the single argument
    // "/D " with its trailing blank, which the recorder keeps.
    EXPECT_EQ(m_ui->StartMailAgent(QStringLiteral("/tmp/list.txt"), nullptr), 1);
    const Recorded r = recorded(program);
    EXPECT_EQ(r.args, (QStringList{QStringLiteral("/UQVUSER"), QStringLiteral("/F/tmp/list.txt"), QStringLiteral("/D "),
                                   QStringLiteral("/KFALSE"), QStringLiteral("/SN")}));
}

// A help agent of the test: takes the lines sent to its socket.
class AgentListener
{
public:
    // Binding and listening happen before the thread starts, so a client can connect as soon as
    // the constructor returns, even if accept() has not been reached yet.
    explicit AgentListener(const QString& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        memcpy(address.sun_path, p.constData(), size_t(p.size()));
        ::unlink(p.constData());
        // bind() fails on a path that already has a socket file. The destructor leaves that file
        // behind, so the unlink above is what lets a second listener use the same path.
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd, 8), 0);
        m_thread = std::thread([this] {
            while (!m_stop) {
                // Blocks until a client connects or the destructor shuts the socket down. The
                // failure that follows the shutdown ends the thread.
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0)
                    break;
                QByteArray got;
                char buffer[512];
                ssize_t n;
                // Reads until the client closes its end, so one connection gives one entry in
                // m_lines, however many pieces it arrived in. A client that keeps the connection
                // open holds up the next one.
                while ((n = ::read(c, buffer, sizeof buffer)) > 0)
                    got.append(buffer, n);
                ::close(c);
                // A connection that brings no data, such as one made just to see whether somebody
                // listens, is not counted. This matters to the tests that expect exactly one
                // entry.
                if (!got.isEmpty()) {
                    // The thread writes m_lines while the test polls it in lines(), so both sides
                    // take the lock.
                    std::lock_guard lock(m_mutex);
                    m_lines << got;
                }
            }
        });
    }
    ~AgentListener()
    {
        // The order matters: the flag is set first, the shutdown then wakes a blocked accept(),
        // and join() waits until the thread has stopped using the members. Destroying a thread
        // that is still joinable would end the whole program.
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    // Returns as soon as there is at least one entry, without waiting for more. An empty list
    // means that nothing came within waitMs.
    QList<QByteArray> lines(int waitMs = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < waitMs) {
            {
                // The inner block releases the lock before the sleep; held any longer, it would
                // keep the thread from adding what is awaited.
                std::lock_guard lock(m_mutex);
                if (!m_lines.isEmpty())
                    return m_lines;
            }
            QThread::msleep(20);
        }
        return {};
    }

private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QList<QByteArray> m_lines;
    std::thread m_thread;
};

TEST_F(CompanionProgramsTest, TheHelpAgentGetsTheFileOrTheFileGoes)
{
    {
        AgentListener agent(xfHelpAgentSocketPath());
        m_ui->SendToHelpAgent(QStringLiteral("/Fx"));
        EXPECT_EQ(agent.lines(), QList<QByteArray>{"/Fx\n"});
    }
    {
        AgentListener agent(xfHelpAgentSocketPath());
        // Text without the switch gets it: "y" arrives as "/Fy", while "/Fx" above does not get a
        // second one. A new listener is used so that the first message is not in its list.
        m_ui->SendToHelpAgent(QStringLiteral("y"));
        EXPECT_EQ(agent.lines(), QList<QByteArray>{"/Fy\n"});
    }
    // No agent listens (and none is installed): the file, which holds the
    // password, is deleted.
    ::unlink(QFile::encodeName(xfHelpAgentSocketPath()).constData());
    QString file;
    xfGetTempFileName(file, QStringLiteral("@XF"));
    // The file must exist beforehand, or its absence at the end would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(file));
    m_ui->SendToHelpAgent(QStringLiteral("/F") + file);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A record format and one of its fields, as the help needs them.
class HelpFormat : public xfBaseModel
{
public:
    HelpFormat() : xfBaseModel(FormatModel) {}
    // The format's name is the first half of the field name the help file carries: ORDFMT and QTY
    // together give FLDN as "ORDFMTQTY".
    QString GetModelName() const override { return QStringLiteral("ORDFMT"); }
    xfDisplayFileIdentity GetDisplayFileIdentity() const override
    {
        // The first value, ORDERS, is what the field help test expects to find under DSPFN.
        return {QStringLiteral("ORDERS"), QStringLiteral("QVDEMO"), QStringLiteral("QTY PRICE"), 280};
    }
};
class HelpField : public xfBaseModel
{
public:
    HelpField() : xfBaseModel(FieldModel) {}
    QString GetModelName() const override { return QStringLiteral("QTY"); }
};

// The arguments of a command-line file, in file order.
QList<QPair<QString, QString>> argumentsOf(const QByteArray& file)
{
    // A list rather than a map, because the tests check the order of the arguments and a map would
    // sort them.
    QList<QPair<QString, QString>> out;
    QXmlStreamReader xml(file);
    // The reader is also at its end after a syntax error, so a damaged file gives the arguments
    // read up to that point.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("QVARG")) {
            // The name is taken first because readElementText() moves the reader on to the closing
            // tag, where the attributes are no longer available.
            const QString name = xml.attributes().value(QStringLiteral("N")).toString();
            out << qMakePair(name, xml.readElementText());
        }
    return out;
}

TEST_F(CompanionProgramsTest, FieldHelpWritesItsPrivateFileInOrderForTheRunningAgent)
{
    HelpFormat format;
    HelpField field;
    // The format is both the field's owner and its root, so the format's name and display file can
    // be reached from the field alone.
    field.SetOwnerModel(&format);
    field.SetRootModel(&format);
    // The document is chosen by the object its attribute names (XFO), not
    // by its title.
    const struct {
        int kind;
        const char* rule;
        const char* object;
    } links[] = {{6002, "R(K9::other kind)", "QTY"},
                 {6001, "R(K1::generic)", "*ALL"},
                 {6001, "R(K2::titled *)", "QTY"},
                 {6001, "R(K3::later)", "QTY"}};
    // The table order matters because the first match wins. K9 is of kind 6002, not 6001; K1 names
    // "*ALL"; K2 is the first 6001 with a plain object name, although its title holds a "*"; K3
    // would fit as well but comes too late.
    for (const auto& l : links) {
        auto attribute = std::make_unique<xfAttribute>(l.kind, QLatin1String(l.rule));
        attribute->m_object = QLatin1String(l.object);
        field.AddAttribute(std::move(attribute));
    }
    xfCurrentSessionConfig().QVAPPN = QStringLiteral("ORDINI");
    xfCurrentSessionConfig().QVSESI = QStringLiteral("S01");
    xfCurrentSessionConfig().QVLANGID = QStringLiteral("ITA");
    xfBaseModel job(xfBaseModel::JobModel);
    // The control gets the bare address of a local object, so it has to be cleared before the test
    // ends.
    m_ui->m_activeSessionJob = &job;

    // No agent runs: nothing is written, and the answer is 0.
    EXPECT_EQ(m_ui->ShowFieldHelp(&field), 0);

    // From here on the help agent is registered and a listener holds its socket, so the request is
    // expected there.
    registerComponent("QS400HELP", recorder(m_programs, QStringLiteral("helpagent")));
    AgentListener agent(xfHelpAgentSocketPath());
    EXPECT_NE(m_ui->ShowFieldHelp(&field), 0);
    const QList<QByteArray> lines = agent.lines();
    ASSERT_EQ(lines.size(), 1);
    // The line has the form "/F<path>" and a newline: trimmed() takes off the newline and mid(2)
    // the two characters of the switch.
    const QString path = QString::fromUtf8(lines[0]).trimmed().mid(2);
    // Besides the owner's rights, Qt reports those of the current user as separate flags. They are
    // masked out, so that what is left must be exactly owner read and write, which is mode 600.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto args = argumentsOf(readFile(path));
    QStringList names;
    for (const auto& a : args)
        names << a.first;
    // The whole list is compared, so a missing, additional, repeated or moved argument fails here.
    // The map below can then look values up by name without hiding a duplicate.
    EXPECT_EQ(names, (QStringList{"HOST", "USR", "PWD", "DSPFN", "DSPFL", "FMTN", "FLDN", "APP", "SES", "KEYUN",
                                  "DSPFT", "LANGID"}));
    const QMap<QString, QString> values = [&] {
        QMap<QString, QString> m;
        for (const auto& a : args)
            m.insert(a.first, a.second);
        return m;
    }();
    EXPECT_EQ(values["HOST"], QStringLiteral("myhost:4400"));
    EXPECT_EQ(values["DSPFN"], QStringLiteral("ORDERS"));
    EXPECT_EQ(values["FLDN"], QStringLiteral("ORDFMTQTY"));
    EXPECT_EQ(values["APP"], QStringLiteral("ORDINI"));
    // The first 6001 document whose object name has no "*".
    EXPECT_EQ(values["KEYUN"], QStringLiteral("K2"));
    // The test plays the agent here and reads the file itself, so it also deletes it; PWD is among
    // its arguments.
    QFile::remove(path);
    m_ui->m_activeSessionJob = nullptr;
    xfCurrentSessionConfig() = xfSessionConfig();
}

TEST_F(CompanionProgramsTest, TheReportProgramGetsItsPrivateFileOrTheUserIsTold)
{
    // Not installed: the message, and the install page in the browser.
    EXPECT_EQ(m_ui->StartSnaprep(QStringLiteral("a.xml"), QStringLiteral("d.xml"), QStringLiteral("ORDERS"),
                                 QStringLiteral("QVDEMO"), QStringLiteral("0")),
              1);
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("Unable to find Snaprep installed on your system...")});
    EXPECT_EQ(m_desktop.urls,
              QList<QUrl>{QUrl(QStringLiteral("http://myhost:4400/Quovane400/jvq/reporteditorR0450/install.htm"))});

    // Emptied so that the last check of the test speaks for the second start alone.
    m_boxes.clear();
    const QString program = recorder(m_programs, QStringLiteral("snaprep"));
    registerComponent("DODAVIREVUZO", program);
    EXPECT_EQ(m_ui->StartSnaprep(QStringLiteral("a.xml"), QStringLiteral("d.xml"), QStringLiteral("ORDERS"),
                                 QStringLiteral("QVDEMO"), QStringLiteral("0")),
              1);
    const Recorded r = recorded(program);
    // The only argument names the command-line file; everything else, PWD included, travels inside
    // that file.
    ASSERT_EQ(r.args.size(), 1);
    EXPECT_EQ(r.commandFileMode, QStringLiteral("600"));
    QStringList names;
    for (const auto& a : argumentsOf(r.commandFile))
        names << a.first;
    EXPECT_EQ(names, (QStringList{"DSPFNAME", "USER", "PWD", "APPNAME", "QVGRPID", "LANGID", "HOST", "PRTFILIB",
                                  "HOSTRSP", "DSPF", "WNDH", "COMPANY", "DESIGNER"}));
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(CompanionProgramsTest, ReceivedFilesGoToTheirViewerOrTheDesktop)
{
    const QString folder = freshFolder(QStringLiteral("received"));
    // The suffixes are in capitals on purpose, to show that the file type is recognised whatever
    // its case.
    const QString signedFile = folder + QStringLiteral("/contract.P7M");
    const QString picture = folder + QStringLiteral("/picture.BMP");
    ASSERT_TRUE(writeFile(signedFile, "signed"));
    ASSERT_TRUE(writeFile(picture, "BM"));
    xfObjectURL link;
    // No signature viewer: the desktop gets the signed document.
    link.m_resolvedAddress = signedFile;
    EXPECT_EQ(m_ui->OpenReceivedFile(link), 1);
    link.m_resolvedAddress = picture;
    EXPECT_EQ(m_ui->OpenReceivedFile(link), 1);
    EXPECT_EQ(m_desktop.urls, (QList<QUrl>{QUrl::fromLocalFile(signedFile), QUrl::fromLocalFile(picture)}));

    // With a signature viewer registered, the ".P7M" (any case) goes to it.
    m_desktop.urls.clear();
    auto fresh = std::make_unique<xf400UIEnvironmentControl>();
    // A second control takes over, so nothing m_ui may have kept from the call without a viewer
    // plays a part here.
    xfSetEnvironment(fresh.get());
    const QString viewer = recorder(m_programs, QStringLiteral("signviewer"));
    registerComponent("ZDIGITALSIGNER", viewer);
    link.m_resolvedAddress = signedFile;
    EXPECT_EQ(fresh->OpenReceivedFile(link), 1);
    // The viewer gets the bare path as its single argument, with no switch in front of it.
    EXPECT_EQ(recorded(viewer).args, QStringList{signedFile});
    EXPECT_TRUE(m_desktop.urls.isEmpty());
    // m_ui has to be current again before fresh is destroyed at the end of the test.
    xfSetEnvironment(m_ui.get());
}

TEST_F(CompanionProgramsTest, TheDesktopOpensAddressesAndDocumentsNeverPrograms)
{
    const QString folder = freshFolder(QStringLiteral("desk"));
    const QString script = folder + QStringLiteral("/run.sh");
    const QString entry = folder + QStringLiteral("/app.desktop");
    const QString document = folder + QStringLiteral("/note.pdf");
    const QString binary = folder + QStringLiteral("/tool");
    ASSERT_TRUE(writeFile(script, "#!/bin/sh\n"));
    ASSERT_TRUE(writeFile(entry, "[Desktop Entry]\nExec=x\n"));
    ASSERT_TRUE(writeFile(document, "%PDF-1.4\n"));
    ASSERT_TRUE(writeFile(binary, "x"));
    // This file has no suffix to judge by, so its execute right is the only sign that it is a
    // program.
    QFile::setPermissions(binary, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString denied = xfLoadResourceString(57415);
    // The script appears twice, as a plain path and as a file address, since both forms must be
    // refused alike.
    for (const QString& refused : {script, entry, binary, QStringLiteral("file://") + script,
                                   QStringLiteral("javascript:alert(1)")}) {
        m_boxes.clear();
        // The answers follow the ShellExecute convention: above 32 means success, 5 is access
        // denied and 2, used further down, is file not found.
        EXPECT_EQ(xfShellExecute(nullptr, QString(), refused, QString(), QString(), 1), 5) << refused.toStdString();
        EXPECT_EQ(m_boxes, QStringList{denied}) << refused.toStdString();
    }
    EXPECT_TRUE(m_desktop.urls.isEmpty());
    EXPECT_GT(xfShellExecute(nullptr, QString(), document, QString(), QString(), 1), 32);
    EXPECT_GT(xfShellExecute(nullptr, QString(), QStringLiteral("www.example.org"), QString(), QString(), 1), 32);
    EXPECT_EQ(m_desktop.urls,
              (QList<QUrl>{QUrl::fromLocalFile(document), QUrl(QStringLiteral("http://www.example.org"))}));
    // A document that is not there shows nothing.
    m_boxes.clear();
    EXPECT_EQ(xfShellExecute(nullptr, QString(), folder + QStringLiteral("/gone.pdf"), QString(), QString(), 1), 2);
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(CompanionProgramsTest, TheObjectBrokerAnswersWhetherItStarted)
{
    // A broker that cannot run: 0, so that nobody waits for its marker.
    const QString broker = recorder(m_programs, QStringLiteral("broker"));
    registerComponent("QSOBROKER", broker);
    QFile::setPermissions(broker, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(m_ui->StartObjectBroker(xfObjectURL(QStringLiteral("/QUOVANE400/IMAGES/LOGO.GIF"), QString())), 0);
    // Its command-line file, which holds the password, did not stay.
    QString probe;
    // The probe is made only to learn which folder temporary files go to. Its prefix differs from
    // "@HP", so it does not turn up in the listing checked next.
    xfGetTempFileName(probe, QStringLiteral("@ZZ"));
    EXPECT_TRUE(QFileInfo(probe).dir().entryList({QStringLiteral("@HP*")}, QDir::Files).isEmpty());
    // The same recorder can run again from here, so the second half tests the successful start.
    QFile::setPermissions(broker, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    auto fresh = std::make_unique<xf400UIEnvironmentControl>();
    xfSetEnvironment(fresh.get());
    fresh->SetUser(QStringLiteral("QVUSER"));
    fresh->SetPassword(kPassword);
    // The library is the link object's (the display file's), not one of
    // the link's text.
    EXPECT_EQ(fresh->StartObjectBroker(xfObjectURL(QStringLiteral("/QUOVANE400/IMAGES/LOGO.GIF"), QStringLiteral("QVDEMO"))),
              1);
    const Recorded r = recorded(broker);
    ASSERT_EQ(r.args.size(), 1);
    EXPECT_TRUE(r.args[0].startsWith(QLatin1String("/F")));
    // The elements are compared as raw text, so spacing or attribute changes in the written file
    // fail here even if the XML means the same.
    EXPECT_TRUE(r.commandFile.contains(R"(<QVARG N="OBJ">/QUOVANE400/IMAGES/LOGO.GIF</QVARG>)"));
    EXPECT_TRUE(r.commandFile.contains(R"(<QVARG N="LIBRARY">QVDEMO</QVARG>)")) << r.commandFile.constData();
    EXPECT_TRUE(r.commandFile.contains(R"(<QVARG N="TIF">N</QVARG>)"));
    EXPECT_TRUE(r.commandFile.contains(kPassword.toUtf8()));
    EXPECT_EQ(r.commandFileMode, QStringLiteral("600"));
    EXPECT_FALSE(r.commandLine.contains(kPassword.toUtf8()));
    xfSetEnvironment(m_ui.get());
}

TEST_F(CompanionProgramsTest, TheAttachmentsEditorBrokerAndMailAgentStartAsComponents)
{
    // The broker: its switches, the password on its input only, and its
    // process handed back for the caller to watch.
    const QString broker = recorder(m_programs, QStringLiteral("olebroker"), true);
    registerComponent("QSEOLEOB", broker);
    std::unique_ptr<QProcess> editor;
    const xfObjectURL offer(QStringLiteral("/QUOVANE400/DOCS/OFFER.ODT"), QStringLiteral("QVDOCS"));
    // The call has to succeed before editor can be used. The caller receives the process in that
    // pointer and owns it from then on.
    ASSERT_EQ(m_ui->StartOleObjectBroker(offer, QStringLiteral("offer.odt"), editor), 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->waitForFinished(15000));
    const Recorded r = recorded(broker);
    // Seven arguments must be there at least, but only the first five are checked by position.
    // "/O" is followed directly by a path that has its own slash, hence "/O/QUOVANE400/...".
    ASSERT_GE(r.args.size(), 7);
    EXPECT_EQ(r.args[0], QStringLiteral("/O/QUOVANE400/DOCS/OFFER.ODT"));
    EXPECT_EQ(r.args[1], QStringLiteral("/Hmyhost:4400"));
    EXPECT_EQ(r.args[2], QStringLiteral("/UQVUSER"));
    EXPECT_EQ(r.args[3], QStringLiteral("/P"));
    EXPECT_EQ(r.args[4], QStringLiteral("/LQVDOCS"));
    EXPECT_EQ(r.input, kPassword.toUtf8() + '\n');
    EXPECT_FALSE(r.commandLine.contains(kPassword.toUtf8()));
    EXPECT_TRUE(m_boxes.isEmpty());

    // A broker that cannot run: the user is told, nothing to watch.
    QFile::setPermissions(broker, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Emptied first, so that the null pointer afterwards shows that the failed start handed
    // nothing back.
    editor.reset();
    EXPECT_EQ(m_ui->StartOleObjectBroker(offer, QStringLiteral("offer.odt"), editor), 0);
    EXPECT_EQ(editor, nullptr);
    EXPECT_EQ(m_boxes, QStringList{xfLoadResourceString(57368)});

    // No broker program: the desktop's application opens the working copy,
    // and there is no process to watch.
    const QString copy = m_root + QStringLiteral("/offer.odt");
    ASSERT_TRUE(writeFile(copy, "PK"));
    m_boxes.clear();
    EXPECT_EQ(m_ui->StartOleObjectBroker(offer, copy, editor), 1);
    EXPECT_EQ(editor, nullptr);
    EXPECT_EQ(m_desktop.urls, QList<QUrl>{QUrl::fromLocalFile(copy)});
    EXPECT_TRUE(m_boxes.isEmpty());

    // The attachments' mail list goes to the mail agent with no description.
    const QString agent = recorder(m_programs, QStringLiteral("mailagent"));
    registerComponent("QSMAILAGNT", agent);
    // Called without the second argument, the agent gets the same "/D " as it does for a null
    // description.
    EXPECT_EQ(m_ui->StartMailAgent(QStringLiteral("/tmp/list.txt")), 1);
    EXPECT_EQ(recorded(agent).args, (QStringList{QStringLiteral("/UQVUSER"), QStringLiteral("/F/tmp/list.txt"),
                                                 QStringLiteral("/D "), QStringLiteral("/KFALSE"),
                                                 QStringLiteral("/SN")}));
}

TEST_F(CompanionProgramsTest, RunProgramStartsOnlyWhatIsAllowedAndConfirmed)
{
    const QString client = recorder(m_install, QStringLiteral("Quovane400"));
    const QString tool = recorder(m_programs, QStringLiteral("tool"));
    // The list holds paths or bare program names separated by semicolons, as in "other;" followed
    // by the tool's path.
    const auto allow = [](const QString& list) {
        xfWriteProfileString(QStringLiteral("SezioneApplicazioni"), QStringLiteral("AllowedPrograms"), list);
    };
    const auto reset = [&] {
        m_boxes.clear();
        m_desktop.urls.clear();
        // The old recording has to go: a leftover "done" would make recorded() return the previous
        // arguments at once, and a leftover folder would make ran() answer true.
        QDir(tool + QStringLiteral(".rec")).removeRecursively();
    };

    // This client, in any case, with the switches a host may give and the
    // connection's host and user.
    m_ui->RunProgram(QStringLiteral("qUoVaNe400.ExE /AQVDEMO"));
    const QStringList args = recorded(client).args;
    ASSERT_EQ(args.size(), 5);
    // The mixed-case name with ".ExE" still leads to the recorder named Quovane400. The
    // connection's user and host come first, then the given switch, and last the option whose
    // value, args[4], is the path of the password file.
    EXPECT_EQ(args.mid(0, 4), (QStringList{QStringLiteral("/UQVUSER"), QStringLiteral("/Hmyhost:4400"),
                                           QStringLiteral("/AQVDEMO"), QStringLiteral("--password-file")}));
    // The recorder does not use up the password file, so the test deletes it.
    QFile::remove(args[4]);

    // Addresses go to the desktop once the user saw them.
    m_yesNo = xfIdYes;
    m_ui->RunProgram(QStringLiteral("HTTPS://example.org/a"));
    m_ui->RunProgram(QStringLiteral("MAILTO:someone@example.org"));
    // The capital schemes come back in lower case, as QUrl normalises them. Each of the two
    // addresses raised one question, which the count below confirms.
    EXPECT_EQ(m_desktop.urls, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a")),
                                           QUrl(QStringLiteral("mailto:someone@example.org"))}));
    EXPECT_EQ(m_boxes.size(), 2);
    m_yesNo = xfIdNo;
    m_desktop.urls.clear();
    m_ui->RunProgram(QStringLiteral("https://example.org/b"));
    EXPECT_TRUE(m_desktop.urls.isEmpty());

    struct Case {
        const char* name;
        QString allowed;
        int answer;
        QString command;
        bool starts;
        QStringList args;
        QString box; // a text the last box holds
    };
    const QString missing = m_programs + QStringLiteral("/missing");
    // The unlisted case answers Yes, so consent alone must not be enough. In the literal case ";"
    // and "$(x)" must reach the tool as they stand, since no shell may interpret them, while the
    // quotes only hold "a b" together.
    const Case cases[] = {
        {"unlisted", QString(), xfIdYes, tool + QStringLiteral(" x"), false, {}, QStringLiteral("AllowedPrograms")},
        {"listed, answered No", tool, xfIdNo, tool + QStringLiteral(" x"), false, {}, tool + QStringLiteral(" x")},
        {"listed, literal arguments", QStringLiteral("other;") + tool, xfIdYes,
         tool + QStringLiteral(" ; $(x) \"a b\""), true, {QStringLiteral(";"), QStringLiteral("$(x)"), QStringLiteral("a b")},
         QString()},
        {"listed by name on the path", QStringLiteral("tool"), xfIdYes, QStringLiteral("tool y"), true,
         {QStringLiteral("y")}, QString()},
        {"listed but failing", missing, xfIdYes, missing + QStringLiteral(" z"), false, {},
         xfFormatMessageText(xfLoadResourceString(57465), {missing + QStringLiteral(" z")})},
    };
    const QByteArray path = qgetenv("PATH");
    // The recorders' folder goes to the front, so the bare name "tool" finds this recorder before
    // any other program of that name. The old value is put back after the loop.
    qputenv("PATH", m_programs.toLocal8Bit() + ':' + path);
    for (const Case& c : cases) {
        reset();
        allow(c.allowed);
        m_yesNo = c.answer;
        m_ui->RunProgram(c.command);
        if (c.starts)
            EXPECT_EQ(recorded(tool).args, c.args) << c.name;
        else
            EXPECT_FALSE(ran(tool)) << c.name;
        if (!c.box.isEmpty()) {
            ASSERT_FALSE(m_boxes.isEmpty()) << c.name;
            // Only the last box is checked because a listed program may raise its question first
            // and the failure message after it.
            EXPECT_TRUE(m_boxes.last().contains(c.box)) << c.name << ": " << m_boxes.last().toStdString();
        }
    }
    qputenv("PATH", path);
}

TEST_F(CompanionProgramsTest, AnActionQueueIsEmptiedAndUnknownCodesDoNothing)
{
    xfQuovane400MessageList queue;
    // Two unknown codes stand before the one that acts, so the message from the third entry shows
    // that the queue is worked through past them.
    queue.Add(97, 99, QStringLiteral("ignored"));
    queue.Add(42, 9999, QStringLiteral("ignored too"));
    queue.Add(99, 99, QStringLiteral("notallowed arg"));
    EXPECT_EQ(m_ui->ProcessActionQueue(queue, nullptr), 0);
    EXPECT_TRUE(queue.IsEmpty());
    // Only the host-named program spoke: it is not allowed.
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].contains(QLatin1String("AllowedPrograms")));
}

TEST_F(CompanionProgramsTest, TheFileManagerItemIsOfferedExactlyWhenItsCommandStartsTheProgram)
{
    // The frame's 9271 asks the client's services, which answer with the
    // start's own conditions: the session switch and the program.
    const QString program = recorder(m_programs, QStringLiteral("QVFILEMAN"));
    registerComponent("QVFILEMAN", program);
    xfClientFrameCommandServices services;
    // The program is registered already, so the switch alone decides: with 0 the item is not
    // offered and the command starts nothing.
    xfCurrentSessionConfig().QVENUFM = 0;
    EXPECT_FALSE(services.Offers(9271));
    services.StartFileManager();
    EXPECT_FALSE(ran(program));
    xfCurrentSessionConfig().QVENUFM = 1;
    EXPECT_TRUE(services.Offers(9271));
    services.StartFileManager();
    const Recorded r = recorded(program);
    ASSERT_EQ(r.args.size(), 1);
    EXPECT_TRUE(r.args[0].startsWith(QLatin1String("/F")));
    EXPECT_TRUE(r.commandFile.contains("HOST"));
    // Only the switch was changed here, so only the switch is put back.
    xfCurrentSessionConfig().QVENUFM = 0;
}

// The frames' roads to the two agents, through the client's own
// environment: the field the user is on reaches the running help agent, and
// turning "Notify Agent" on starts the notification agent.
TEST_F(CompanionProgramsTest, TheFramesReachTheHelpAgentAndStartTheNotificationAgent)
{
    // The frames work through this control and not through m_ui, so the connection values set in
    // SetUp have to be given again. It does not belong to the test, which therefore clears up
    // after itself at the end.
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    xfSetEnvironment(ui);
    ui->SetApplicationName(QStringLiteral("QUOVANE400"));
    ui->SetHost(QStringLiteral("myhost"));
    ui->SetPort(4400);
    ui->SetUser(QStringLiteral("QVUSER"));
    ui->SetPassword(kPassword);

    HelpFormat format;
    HelpField field;
    field.SetOwnerModel(&format);
    field.SetRootModel(&format);
    // This attribute is given no object name, and its document is still the one expected: K7.
    field.AddAttribute(std::make_unique<xfAttribute>(6001, QStringLiteral("R(K7::campo)")));
    xfBaseModel job(xfBaseModel::JobModel);
    ui->m_activeSessionJob = &job;
    registerComponent("QS400HELP", recorder(m_programs, QStringLiteral("helpagent")));
    {
        AgentListener agent(xfHelpAgentSocketPath());
        xfGetMainFrameParts().ShowFieldHelp(&field);
        const QList<QByteArray> lines = agent.lines();
        ASSERT_EQ(lines.size(), 1);
        const QString path = QString::fromUtf8(lines[0]).trimmed().mid(2);
        QMap<QString, QString> values;
        for (const auto& a : argumentsOf(readFile(path)))
            values.insert(a.first, a.second);
        EXPECT_EQ(values["FLDN"], QStringLiteral("ORDFMTQTY"));
        EXPECT_EQ(values["KEYUN"], QStringLiteral("K7"));
        QFile::remove(path);
    }
    // The job is a local object while the control lives on, so the address must not stay behind.
    ui->m_activeSessionJob = nullptr;

    const QString notifier = recorder(m_programs, QStringLiteral("QVNOTIFYAGENT"), true);
    registerComponent("QVNOTIFYAGENT", notifier);
    // The stored setting and the control's flag both start as off, so that the first 9264 turns
    // the agent on and the second turns it off again.
    xfWriteProfileBool(QStringLiteral("SezioneUtente"), QStringLiteral("UseNotificationAgent"), false);
    ui->m_UseNotificationAgent = 0;
    {
        xfMainFrame frame;
        EXPECT_TRUE(frame.OnSharedCommand(9264));
        EXPECT_EQ(ui->m_UseNotificationAgent, 1);
        const Recorded r = recorded(notifier);
        ASSERT_FALSE(r.args.isEmpty());
        EXPECT_TRUE(r.args[0].startsWith(QLatin1String("/Hhttp://myhost:4400/quovane400p/"))) << r.args[0].toStdString();
        EXPECT_EQ(r.input, kPassword.toUtf8() + '\n');
        // Turning it off starts nothing.
        QDir(notifier + QStringLiteral(".rec")).removeRecursively();
        // The recording was removed just before, so the later check speaks for this second command
        // alone.
        EXPECT_TRUE(frame.OnSharedCommand(9264));
        EXPECT_EQ(ui->m_UseNotificationAgent, 0);
        EXPECT_FALSE(ran(notifier));
    }
    // The password is taken out of the control that outlives the test, and m_ui becomes current
    // again, which is the state TearDown starts from.
    ui->SetPassword(QString());
    xfSetEnvironment(m_ui.get());
}

} // namespace
