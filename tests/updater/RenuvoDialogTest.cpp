// The live-update program: its command line, and update runs of its window
// against the simulator's demo applet folder (offscreen), ending with the
// restart of a test client that records how it was started.
#include "UpdaterTestSupport.h"
#include "common/UiTestSupport.h"
#include "host/xfHostCaPin.h"
#include "updater/CButtonText.h"
#include "updater/CRenuvoApp.h"
#include "updater/CRenuvoDlg.h"
#include "updater/core/xfUpdateDecisions.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <functional>

using qv::test::readFile;
using qv::test::writeFile;

namespace {

// Checks the update program from its command line to the restart of the client. The first groups
// need no gateway: they parse switches and version numbers and compare the results with tables.
// The others share a fixture that prepares an install folder and a shell script in the client's
// place; a test changes the installed or served files, starts the simulator, opens the dialog and
// calls OnUpdate. The outcome is then read from the files on disk, the simulator's request log,
// the status line and what the script wrote. Tests that loop over cases must restore what the case
// before changed, or its results leak into the next one.
class RenuvoCommandLineTest : public qv::test::EnvironmentTest
{
};

TEST_F(RenuvoCommandLineTest, SwitchesAsTheDialogReadsThem)
{
    const QString dir = QStringLiteral("/opt/qv");
    // The dialog takes its install folder from the profile section that /A names, so this section
    // has to be the QVAPP used in the head below.
    xfWriteProfileString(QStringLiteral("QVAPP"), QStringLiteral("DirectoryInstallazione"), dir);
    // Three switches and a trailing blank: one more switch makes four tokens, enough for the line
    // to be read. The first case has only three and must leave the switches and the folder empty.
    const QString head = QStringLiteral("/Hgw:8080 /AQVAPP /E ");
    // Expected values in the order the rows give them. QString compares null and empty as equal,
    // so {} and QString() demand the same thing and the /C[] row cannot tell the two apart.
    struct Case {
        QString line;
        QString host, user, password;
        int https;
        QString library, restart, install;
    };
    // A value runs on over blanks up to the next switch, so /Ufirst second gives "first second",
    // while /Ua /b stops at the unknown /b. Brackets keep a slash inside the value: /C[x /Y] gives
    // "x /Y". A library is put in capitals and adds its own subfolder, /opt/qv/MYLIB, except
    // QUOVANE400, which stays in /opt/qv itself. /sY sets https, -Sy does not.
    const Case cases[] = {
        // Three tokens: nothing is read.
        {QStringLiteral("/Hgw /Uu /Pp"), {}, {}, {}, 0, {}, {}, {}},
        {head + QStringLiteral("/sY"), QStringLiteral("gw:8080"), {}, {}, 1, {}, {}, dir},
        {head + QStringLiteral("-Sy"), QStringLiteral("gw:8080"), {}, {}, 0, {}, {}, dir},
        {head + QStringLiteral("/C[]"), QStringLiteral("gw:8080"), {}, {}, 0, {}, QString(), dir},
        {head + QStringLiteral("/C[-x]"), QStringLiteral("gw:8080"), {}, {}, 0, {}, QStringLiteral("-x"), dir},
        {head + QStringLiteral("/C[a b]"), QStringLiteral("gw:8080"), {}, {}, 0, {}, QStringLiteral("a b"), dir},
        {head + QStringLiteral("/C[x /Y]"), QStringLiteral("gw:8080"), {}, {}, 0, {}, QStringLiteral("x /Y"), dir},
        {head + QStringLiteral("/Ufirst second /Pp"), QStringLiteral("gw:8080"), QStringLiteral("first second"),
         QStringLiteral("p"), 0, {}, {}, dir},
        {head + QStringLiteral("/Ua /b"), QStringLiteral("gw:8080"), QStringLiteral("a"), {}, 0, {}, {}, dir},
        {head + QStringLiteral("/Lmylib"), QStringLiteral("gw:8080"), {}, {}, 0, QStringLiteral("MYLIB"), {},
         dir + QStringLiteral("/MYLIB")},
        {head + QStringLiteral("/Lquovane400"), QStringLiteral("gw:8080"), {}, {}, 0, QStringLiteral("QUOVANE400"), {},
         dir},
        // A later switch wins.
        {head + QStringLiteral("/Ufirst /Usecond"), QStringLiteral("gw:8080"), QStringLiteral("second"), {}, 0, {}, {},
         dir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // A new dialog for each line, so that a switch read from one line cannot remain and
        // satisfy the next.
        CRenuvoDlg dialog;
        dialog.ParseCommandLine(c.line);
        const xfUpdateSwitches& s = dialog.Switches();
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.user, c.user);
        EXPECT_EQ(s.password, c.password);
        EXPECT_EQ(s.https, c.https);
        EXPECT_EQ(s.library, c.library);
        EXPECT_EQ(s.restartArguments, c.restart);
        EXPECT_EQ(dialog.InstallFolder(), c.install);
    }
}

TEST_F(RenuvoCommandLineTest, ShortCommandLineShowsNothing)
{
    // Lines of no character and of one character both end InitInstance with false, before a dialog
    // is shown.
    for (const char* line : {"", "x"}) {
        CRenuvoApp app;
        EXPECT_FALSE(app.InitInstance(QString::fromLatin1(line), QString()));
        EXPECT_FALSE(app.DialogShown()) << line;
    }
#ifdef QV_QV400UP_PATH
    // The same two lines given to the built program, when the build defines its path. It has to
    // end by itself with code 0; a window waiting for the user would run into the 30 second limit.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("x")}}) {
        QProcess program;
        program.start(QStringLiteral(QV_QV400UP_PATH), args);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 0);
    }
#endif
}

TEST(RenuvoVersions, PartsAreSixteenBitsEach)
{
    // The first part takes the highest 16 bits, so comparing two values as plain numbers compares
    // the versions part by part from the left.
    struct Case {
        const char* text;
        quint64 value;
    };
    const Case cases[] = {
        {"5.0.0.8", (5ULL << 48) | 8},
        {"1.0.0.1", (1ULL << 48) | 1},
        {"4.1.5.7", (4ULL << 48) | (1ULL << 32) | (5ULL << 16) | 7},
        {"", 0},
        {"2", 2ULL << 48},
        {"40000.0.0.0", 40000ULL << 48},  // above 32767: still unsigned
        {"65537.0.0.0", 1ULL << 48},      // kept to 16 bits
        {"3a.2.1.0", (3ULL << 48) | (2ULL << 32) | (1ULL << 16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xfParseUpdateVersion(QString::fromLatin1(c.text)), c.value) << c.text;
    // 40000 in the top part sets bit 63. Held in a signed number the value would be negative and
    // rank below 32767.0.0.0, and the newer version would be taken for the older one.
    EXPECT_GT(xfParseUpdateVersion(QStringLiteral("40000.0.0.0")), xfParseUpdateVersion(QStringLiteral("32767.0.0.0")));
}

// --- runs against the simulator ---------------------------------------------------

class RenuvoRunTest : public qv::test::UpdaterSimTest
{
protected:
    // Prepares the install folder but opens no dialog, so that a test can still change the
    // profile, the applet folder or the installed files before its run.
    void SetUp() override
    {
        UpdaterSimTest::SetUp();
        // QVDEMO is the section named by /A in commandLine(); tests that need another install
        // folder, or none, overwrite this entry afterwards.
        xfWriteProfileString(QStringLiteral("QVDEMO"), QStringLiteral("DirectoryInstallazione"), install);
        trustDemoKey();
        // The test client writes its arguments and its first input line.
        writeFile(client(), "#!/bin/sh\n"
                            "d=$(dirname \"$0\")\n"
                            "printf '%s\\n' \"$@\" > \"$d/started.tmp\"\n"
                            "IFS= read -r line; printf '%s' \"$line\" > \"$d/input.txt\"\n"
                            "mv \"$d/started.tmp\" \"$d/started.txt\"\n");
        // The restart runs this script as a program, which needs the execute permission that
        // writing a file does not give.
        QFile::setPermissions(client(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The client's version file. A completed run leaves it in place and Escape removes it, so
        // tests that look for it depend on its being here at the start.
        writeFile(install + QStringLiteral("/quovane400.ver"), "[CHECK_VERSION]\nQVDEMO=2\n");
    }
    QString client() const { return install + QStringLiteral("/Quovane400"); }
    QString local(const QString& name) const { return install + QLatin1Char('/') + name; }
    // Holds the simulator's current port, so it has to be called after startSim. /P is empty
    // because the password is handed over by SetPassword. Two tests replace the /SN and
    // /LQUOVANE400 parts by their exact text; a change of wording here would make those
    // replacements do nothing.
    QString commandLine() const
    {
        return QStringLiteral("/H127.0.0.1:%1 /UTESTER /P /SN /AQVDEMO /LQUOVANE400 /C[--keep this] /E").arg(sim.port());
    }
    // Destroys the dialog of an earlier run, so status, result and switches start afresh. The
    // password is set after parsing because the parsed line carries an empty /P.
    void openDialog()
    {
        dialog = std::make_unique<CRenuvoDlg>();
        dialog->ParseCommandLine(commandLine());
        dialog->SetPassword(QStringLiteral("Pa55-w0rd!"));
    }
    using UpdaterSimTest::setPacketKey;
    // Shorthand for keys of the QVDEMO.pkt description. Declaring it hides the base class's
    // overloads, hence the using declaration before it: one test needs the longer form to change a
    // description without signing it. A null value stands for a key that is not there.
    void setPacketKey(const QString& section, const QString& key, const QString& value)
    {
        UpdaterSimTest::setPacketKey(QStringLiteral("QVDEMO.pkt"), section, key, value);
    }
    // The test client's arguments once it started (empty when it did not
    // within a while).
    QStringList restartedWith() const
    {
        // The run does not wait for the client it starts, so the file is polled for up to 15
        // seconds. The script renames started.tmp to started.txt as its last step; once that name
        // exists, the arguments and input.txt are both complete.
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(local(QStringLiteral("started.txt"))) && t.elapsed() < 15000)
            QThread::msleep(20);
        // Arguments come one to a line. Skipping empty parts drops the piece after the last
        // newline, and would drop an empty argument as well.
        const QByteArray text = readFile(local(QStringLiteral("started.txt")));
        return text.isEmpty() ? QStringList() : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Leaves out the requests for signatures, so that tests can compare the exact list of files in
    // the order they were asked for. It reads the whole log: a loop has to remove the log to see
    // one case alone.
    QStringList fetched() const
    {
        QStringList files;
        for (const QString& f : appletRequests(true))
            if (!f.endsWith(QLatin1String(".sig")))
                files << f;
        return files;
    }

    // Replaced whenever a dialog is opened; pointers to the old dialog's buttons are invalid from
    // then on.
    std::unique_ptr<CRenuvoDlg> dialog;
};

TEST_F(RenuvoRunTest, FullRunFetchesWhatIsNewerAndRestartsTheClient)
{
    writeFile(local(QStringLiteral("TX16RES.PKG")), "OLD PACKAGE");
    // Stamped after writing, since writing sets the file's time to now. 20261130000000 lies 36
    // hours before the 20261201120000 of the gateway's package, which makes the installed copy the
    // older one.
    ASSERT_TRUE(xfSetFileStamp(local(QStringLiteral("TX16RES.PKG")), QStringLiteral("20261130000000")));
    startSim();
    openDialog();
    dialog->OnUpdate();
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("Aggiornamento Completato Correttamente"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The always-examined library is missing: fetched with its version; the
    // notes are not installed: passed over; the text control's package is
    // older: fetched, dated and unpacked.
    EXPECT_EQ(fetched(), (QStringList{QStringLiteral("QVDEMO.pkt"), QStringLiteral("QV400ENG.DLL"),
                                      QStringLiteral("TX16RES.PKG")}));
    EXPECT_EQ(readFile(local(QStringLiteral("QV400ENG.DLL"))), readFile(applet(QStringLiteral("QV400ENG.DLL"))));
    EXPECT_EQ(readFile(local(QStringLiteral("QV400ENG.DLL.ver"))), QByteArray("5.0.0.8"));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("QVNOTES.DAT"))));
    // The copy carries the gateway's stamp, not the time of the download. With equal stamps the
    // next run leaves the package alone.
    EXPECT_EQ(xfGetFileStamp(local(QStringLiteral("TX16RES.PKG"))), QStringLiteral("20261201120000"));
    EXPECT_EQ(readFile(local(QStringLiteral("TX16/version.txt"))), QByteArray("1.10.000\n"));
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("TX16/TX4OLE16.OCX"))));
    // The client starts again with its own arguments, the sign-on it had
    // and the password on its standard input; its version file stays.
    EXPECT_EQ(restartedWith(), (QStringList{QStringLiteral("--keep"), QStringLiteral("this"),
                                            QStringLiteral("/H127.0.0.1:%1").arg(sim.port()), QStringLiteral("/UTESTER"),
                                            QStringLiteral("--password-stdin")}));
    // Read after restartedWith() has waited for the script; earlier the file could be missing or
    // still empty. The password appears here and not among the arguments compared above.
    EXPECT_EQ(readFile(local(QStringLiteral("input.txt"))), QByteArray("Pa55-w0rd!"));
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("quovane400.ver"))));
    // No scratch file is left.
    EXPECT_TRUE(QDir(m_root + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
}

TEST_F(RenuvoRunTest, VersionsDecideWhichInstalledFilesAreFetched)
{
    struct Case {
        const char* name;
        const char* engVersion;   // the gateway's FileVersion of QV400ENG (null: no key)
        const char* engLocal;     // the local marker (null: none)
        bool engFetched;
        bool notesInstalled;
        bool notesFetched;
    };
    const Case cases[] = {
        {"equal versions", "5.0.0.8", "5.0.0.8", false, false, false},
        {"newer on the gateway", "5.0.0.8", "5.0.0.7", true, false, false},
        {"no FileVersion: 1.0.0.1 against itself", nullptr, "1.0.0.1", false, false, false},
        {"no FileVersion: 1.0.0.1 against 1.0.0.0", nullptr, "1.0.0.0", true, false, false},
        {"an installed component without a version", "5.0.0.8", "5.0.0.8", false, true, true},
    };
    startSim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPacketKey(QStringLiteral("QV400ENG"), QStringLiteral("FileVersion"),
                     c.engVersion ? QString::fromLatin1(c.engVersion) : QString());
        writeFile(local(QStringLiteral("QV400ENG.DLL")), "OLD LIBRARY");
        writeFile(local(QStringLiteral("QV400ENG.DLL.ver")), c.engLocal);
        QFile::remove(local(QStringLiteral("QVNOTES.DAT")));
        if (c.notesInstalled)
            writeFile(local(QStringLiteral("QVNOTES.DAT")), "OLD NOTES");
        // Without this, fetched() would also return the files of earlier cases. The dialog is
        // opened only after the restart, as its command line needs the new port.
        QFile::remove(log);
        sim.stop();
        startSim();
        openDialog();
        dialog->OnUpdate();
        EXPECT_EQ(fetched().contains(QStringLiteral("QV400ENG.DLL")), c.engFetched);
        // The log shows that the file was asked for, the content that it was really put in place.
        // Both have to agree with the case.
        EXPECT_EQ(readFile(local(QStringLiteral("QV400ENG.DLL"))) != "OLD LIBRARY", c.engFetched);
        EXPECT_EQ(fetched().contains(QStringLiteral("QVNOTES.DAT")), c.notesFetched);
        QFile::remove(local(QStringLiteral("started.txt")));
    }
}

// In an installed tree the components are where the client keeps what it
// fetches, the library folder beside its programs: they are examined and
// replaced there, and the programs folder gets none of them.
TEST_F(RenuvoRunTest, AnInstalledTreesComponentsAreUpdatedInItsLibraryFolder)
{
    const QString tree = qv::test::freshFolder(QStringLiteral("tree"));
    const QString bin = tree + QStringLiteral("/bin");
    const QString library = tree + QStringLiteral("/lib/quovane400");
    QDir().mkpath(bin);
    QDir().mkpath(library);
    // Overrides the folder written by SetUp: the install folder is now the tree's bin, and the
    // components lie in lib/quovane400 next to it.
    xfWriteProfileString(QStringLiteral("QVDEMO"), QStringLiteral("DirectoryInstallazione"), bin);
    writeFile(library + QStringLiteral("/QVNOTES.DAT"), "OLD NOTES");
    writeFile(library + QStringLiteral("/QV400ENG.DLL"), "OLD LIBRARY");
    writeFile(library + QStringLiteral("/QV400ENG.DLL.ver"), "5.0.0.7");
    startSim();
    openDialog();
    dialog->OnUpdate();
    EXPECT_TRUE(fetched().contains(QStringLiteral("QV400ENG.DLL")));
    EXPECT_EQ(readFile(library + QStringLiteral("/QV400ENG.DLL")), readFile(applet(QStringLiteral("QV400ENG.DLL"))));
    EXPECT_TRUE(fetched().contains(QStringLiteral("QVNOTES.DAT")));
    EXPECT_NE(readFile(library + QStringLiteral("/QVNOTES.DAT")), QByteArray("OLD NOTES"));
    EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/QV400ENG.DLL")));
    EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/QVNOTES.DAT")));
}

TEST_F(RenuvoRunTest, MissingFilesLeaveTheOldOnes)
{
    struct Case {
        const char* name;
        const char* fault; // a simulator fault for the library
    };
    const Case cases[] = {
        {"not found", "status=404&count=1&path=/quovane400/applet/QV400ENG.DLL"},
        {"redirected", "status=302&count=1&path=/quovane400/applet/QV400ENG.DLL"},
    };
    startSim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(local(QStringLiteral("QV400ENG.DLL")), "OLD LIBRARY");
        writeFile(local(QStringLiteral("QV400ENG.DLL.ver")), "5.0.0.1");
        ASSERT_TRUE(sim.setFault(c.fault));
        openDialog();
        dialog->OnUpdate();
        EXPECT_EQ(readFile(local(QStringLiteral("QV400ENG.DLL"))), QByteArray("OLD LIBRARY"));
        EXPECT_EQ(readFile(local(QStringLiteral("QV400ENG.DLL.ver"))), QByteArray("5.0.0.1"));
        EXPECT_EQ(QDir(install).entryList({QStringLiteral("@QV*")}, QDir::Files), QStringList());
        // Transfer failures are not reported one by one.
        EXPECT_EQ(dialog->StatusText(), QStringLiteral("Aggiornamento Completato Correttamente"));
        // A failure that was not used up would otherwise still be waiting in the next case.
        sim.clearFault();
        QFile::remove(local(QStringLiteral("started.txt")));
    }
}

// Swaps in the applet folder: whatever the publisher signed under another
// name, an older signed version, numbers and hashes changed without the
// publisher's signature. Each leaves the installed library and its marker
// as they were and the status line says why; the genuine newer package
// still installs.
TEST_F(RenuvoRunTest, SwappedFilesAreRefusedAndSayWhy)
{
    const QString library = QStringLiteral("QV400ENG.DLL");
    const QString shipped = qv::test::fixturePath(QStringLiteral("../../tools/gateway-sim/data/applet/"));
    struct Case {
        const char* name;
        std::function<void()> swap;
        const char* why; // in the status line; null: installed
    };
    const Case cases[] = {
        {"another component's signed bytes under this name",
         [&] {
             // QFile::copy does not overwrite, so the genuine library has to go first.
             QFile::remove(applet(library));
             QFile::copy(applet(QStringLiteral("QVNOTES.DAT")), applet(library));
         },
         "non è il file firmato dall'editore con questo nome"},
        {"an older signed copy",
         [&] { setPacketKey(QStringLiteral("QV400ENG"), QStringLiteral("FileVersion"), QStringLiteral("5.0.0.0")); },
         "versione più vecchia di quella installata"},
        {"a version raised to 99 without the publisher's signature",
         [&] {
             // The final false leaves the signature as it was, and it no longer fits the changed
             // text. The version files raised to 99 after it carry no weight against that.
             setPacketKey(QStringLiteral("QVDEMO.pkt"), QStringLiteral("QV400ENG"), QStringLiteral("FileVersion"),
                          QStringLiteral("99.0.0.0"), false);
             writeFile(applet(QStringLiteral("RV.VER")), "[CHECK_VERSION]\nVersione=99\n");
             writeFile(applet(QStringLiteral("quovane400.ver")), "[CHECK_VERSION]\nQVDEMO=99\n");
         },
         "descrizione del pacchetto non firmata dall'editore"},
        {"a signed description whose hash is not the file's",
         [&] {
             setPacketKey(QStringLiteral("QV400ENG"), QStringLiteral("SHA256"),
                          sha256Of(applet(QStringLiteral("QVNOTES.DAT"))));
         },
         "non è il file firmato dall'editore con questo nome"},
        {"a signed description with another size",
         [&] { setPacketKey(QStringLiteral("QV400ENG"), QStringLiteral("DimensioneFile"), QStringLiteral("54")); },
         "non è il file firmato dall'editore con questo nome"},
        {"a component section without a hash",
         [&] { setPacketKey(QStringLiteral("QV400ENG"), QStringLiteral("SHA256"), QString()); },
         "non è nella descrizione firmata del pacchetto"},
        {"the genuine newer package", [] {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shipped applet folder, then the swap.
        for (const QString& name : QDir(shipped).entryList(QDir::Files)) {
            // Swaps alter the applet folder itself; without restoring each shipped file first, the
            // changes of one case would add up with those of the next.
            QFile::remove(applet(name));
            QFile::copy(shipped + name, applet(name));
            // QFile::copy takes over the permissions of its source. If the shipped files are
            // read-only, the swaps could not write to the copies.
            QFile::setPermissions(applet(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        c.swap();
        writeFile(local(library), "OLD LIBRARY");
        writeFile(local(library + QStringLiteral(".ver")), "5.0.0.1");
        // restartedWith() returns as soon as this file exists, so one left by the case before
        // would pass for a restart of this run.
        QFile::remove(local(QStringLiteral("started.txt")));
        sim.stop();
        startSim();
        openDialog();
        dialog->OnUpdate();
        if (c.why) {
            EXPECT_EQ(readFile(local(library)), QByteArray("OLD LIBRARY"));
            EXPECT_EQ(readFile(local(library + QStringLiteral(".ver"))), QByteArray("5.0.0.1"));
            EXPECT_TRUE(dialog->StatusText().startsWith(QStringLiteral("Aggiornamento incompleto")))
                << dialog->StatusText().toStdString();
            // The expected texts hold accented letters in UTF-8; read as Latin-1 they would not
            // match the status line.
            EXPECT_TRUE(dialog->StatusText().contains(QString::fromUtf8(c.why))) << dialog->StatusText().toStdString();
        } else {
            EXPECT_EQ(readFile(local(library)), readFile(shipped + library));
            EXPECT_EQ(readFile(local(library + QStringLiteral(".ver"))), QByteArray("5.0.0.8"));
            EXPECT_EQ(dialog->StatusText(), QStringLiteral("Aggiornamento Completato Correttamente"));
        }
        EXPECT_EQ(QDir(install).entryList({QStringLiteral("@QV*")}, QDir::Files), QStringList());
        // The client is started again either way.
        EXPECT_FALSE(restartedWith().isEmpty());
    }
}

TEST_F(RenuvoRunTest, LibraryThatIsNoIbmiNameBecomesNoFolder)
{
    startSim();
    // A step up out of the folder, a slash, a blank and a leading digit: each breaks the naming
    // rule in its own way, and the first two would also change the path built from the name.
    for (const char* bad : {"../X", "A/B", "LIB 1", "1LIB"}) {
        SCOPED_TRACE(bad);
        QFile::remove(log);
        dialog = std::make_unique<CRenuvoDlg>();
        dialog->ParseCommandLine(commandLine().replace(QLatin1String("/LQUOVANE400"), QLatin1String("/L") + QLatin1String(bad)));
        EXPECT_TRUE(dialog->InstallFolder().isEmpty());
        // In capitals, as the dialog itself turns the library name before it uses it.
        EXPECT_TRUE(xfUpdateAppletFolder(QString::fromLatin1(bad).toUpper()).isEmpty());
        dialog->SetPassword(QStringLiteral("Pa55-w0rd!"));
        dialog->OnUpdate();
        // The name is refused before the first request: not even the package description is asked
        // for.
        EXPECT_TRUE(appletRequests().isEmpty());
        EXPECT_TRUE(dialog->StatusText().contains(QStringLiteral("non è un nome di libreria")))
            << dialog->StatusText().toStdString();
    }
    // A valid name other than the standard library gets its own folder below the applet folder.
    EXPECT_EQ(xfUpdateAppletFolder(QStringLiteral("QUOV4R0450")), QStringLiteral("/quovane400/applet/QUOV4R0450"));
}

// Over HTTPS the files come only from the verified gateway: an answer that
// sends a file to a plain HTTP address fetches nothing, there or anywhere.
TEST_F(RenuvoRunTest, RedirectFromHttpsToHttpFetchesNothing)
{
    const QString caDir = qv::test::freshFolder(QStringLiteral("ca"));
    QProcess make;
    make.start(simtest::simulatorPath(), {QStringLiteral("--make-test-ca"), caDir});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0);
    // The same files over plain HTTP, where the redirect points.
    const QString plainLog = qv::test::freshFolder(QStringLiteral("plainlog")) + QStringLiteral("/requests.log");
    // A second simulator serves the same data over plain HTTP with a log of its own. Following the
    // redirect would therefore succeed, and would show in that log.
    simtest::SimProcess plain;
    QString error;
    ASSERT_TRUE(plain.start({QStringLiteral("--data"), data, QStringLiteral("--log"), plainLog}, &error))
        << error.toStdString();
    const QString library = QStringLiteral("QV400ENG.DLL");
    const QString target = QStringLiteral("http://127.0.0.1:%1/quovane400/applet/%2").arg(plain.port()).arg(library);
    struct Case {
        const char* name;
        bool redirected;
    };
    // The first case has to install the library over HTTPS. Without it, a certificate that is not
    // accepted would also leave the old library, and the redirected case would pass for the wrong
    // reason.
    for (const Case& c : {Case{"served over HTTPS", false}, Case{"sent to HTTP", true}}) {
        SCOPED_TRACE(c.name);
        QStringList tls{QStringLiteral("--tls-cert"), caDir + QStringLiteral("/server.pem"), QStringLiteral("--tls-key"),
                        caDir + QStringLiteral("/server.key")};
        // The settings are joined by & and =, so the target address is percent-encoded to stay one
        // value. The count of 10 covers repeated requests for the file.
        if (c.redirected)
            tls << QStringLiteral("--fault")
                << QStringLiteral("status=302&count=10&path=/quovane400/applet/%1&location=%2")
                       .arg(library, QString::fromLatin1(QUrl::toPercentEncoding(target)));
        sim.stop();
        startSim(tls);
        // The path depends on host and port, so it can only be asked for once the simulator runs.
        // An older pin is removed because QFile::copy would not replace it.
        const QString pin = xfPinnedCaPath(QStringLiteral("127.0.0.1"), sim.port());
        QDir().mkpath(QFileInfo(pin).path());
        QFile::remove(pin);
        ASSERT_TRUE(QFile::copy(caDir + QStringLiteral("/ca.pem"), pin));
        writeFile(local(library), "OLD LIBRARY");
        writeFile(local(library + QStringLiteral(".ver")), "5.0.0.1");
        QFile::remove(local(QStringLiteral("started.txt")));
        dialog = std::make_unique<CRenuvoDlg>();
        dialog->ParseCommandLine(commandLine().replace(QLatin1String("/SN"), QLatin1String("/SY")));
        dialog->SetPassword(QStringLiteral("Pa55-w0rd!"));
        dialog->OnUpdate();
        // Two comparisons, because a partly written library would be neither the new file nor the
        // old one.
        EXPECT_EQ(readFile(local(library)) == readFile(applet(library)), !c.redirected);
        EXPECT_EQ(readFile(local(library)) == QByteArray("OLD LIBRARY"), c.redirected);
        EXPECT_TRUE(QDir(install).entryList({QStringLiteral("@QV*")}, QDir::Files).isEmpty());
    }
    // The redirect was answered, and the plain gateway never asked.
    bool answered302 = false;
    // An empty plain log proves something only if the redirect was really sent, so a 302 has to
    // appear in the HTTPS gateway's log.
    for (const QJsonObject& o : simtest::readRequestLog(log))
        answered302 = answered302 || (o.value(QStringLiteral("status")).toInt() == 302);
    EXPECT_TRUE(answered302);
    EXPECT_TRUE(simtest::readRequestLog(plainLog).isEmpty());
}

TEST_F(RenuvoRunTest, TextControlPackageGoesByItsDate)
{
    struct Case {
        const char* stamp;
        bool fetched;
    };
    startSim();
    // The gateway's package is stamped 20261201120000. One second less is older and is fetched;
    // the same stamp is not.
    for (const Case& c : {Case{"20261201115959", true}, Case{"20261201120000", false}}) {
        SCOPED_TRACE(c.stamp);
        writeFile(local(QStringLiteral("TX16RES.PKG")), "OLD PACKAGE");
        ASSERT_TRUE(xfSetFileStamp(local(QStringLiteral("TX16RES.PKG")), QString::fromLatin1(c.stamp)));
        // The unpacked folder is removed so that version.txt, checked below, can only come from
        // this run.
        QDir(local(QStringLiteral("TX16"))).removeRecursively();
        QFile::remove(log);
        sim.stop();
        startSim();
        openDialog();
        dialog->OnUpdate();
        EXPECT_EQ(fetched().contains(QStringLiteral("TX16RES.PKG")), c.fetched);
        EXPECT_EQ(xfGetFileStamp(local(QStringLiteral("TX16RES.PKG"))),
                  c.fetched ? QStringLiteral("20261201120000") : QString::fromLatin1(c.stamp));
        EXPECT_EQ(QFileInfo::exists(local(QStringLiteral("TX16/version.txt"))), c.fetched);
        QFile::remove(local(QStringLiteral("started.txt")));
    }
}

TEST_F(RenuvoRunTest, StopFinishesTheFileBeingCopiedAndSkipsTheRest)
{
    startSim();
    // The library comes slowly (about three seconds).
    ASSERT_TRUE(sim.setFault("rate=20&count=1&path=/quovane400/applet/QV400ENG.DLL"));
    openDialog();
    auto* stop = dialog->findChild<CButtonText*>(QStringLiteral("stop"));
    auto* update = dialog->findChild<CButtonText*>(QStringLiteral("update"));
    bool stopWasEnabled = false;
    // The timer fires while OnUpdate is still running, which works only because the run keeps
    // handling events. 800 ms falls well inside the slowed transfer of about three seconds, so the
    // click meets a file half copied.
    QTimer::singleShot(800, dialog.get(), [&] {
        stopWasEnabled = stop->isEnabled() && !update->isEnabled();
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    dialog->OnUpdate();
    // Stays false if the timer never fired or the run was already over, so the test cannot pass
    // without a real interruption.
    EXPECT_TRUE(stopWasEnabled);
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("Aggiornamento Interrotto dall'Utente"));
    // The library is complete although Stop came in the middle of it. The text control's package
    // is next in the order of a full run, and its absence from the log shows where the run ended.
    EXPECT_EQ(readFile(local(QStringLiteral("QV400ENG.DLL"))), readFile(applet(QStringLiteral("QV400ENG.DLL"))));
    EXPECT_FALSE(fetched().contains(QStringLiteral("TX16RES.PKG")));
    // A stopped run restarts the client too.
    EXPECT_FALSE(restartedWith().isEmpty());
    EXPECT_TRUE(update->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
}

TEST_F(RenuvoRunTest, ExitForgetsTheClientVersionAndEnterStartsTheRun)
{
    startSim();
    openDialog();
    dialog->show();
    // Without an active window QApplication::focusWidget() is null, and the key would have no
    // receiver.
    QApplication::setActiveWindow(dialog.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("quovane400.ver"))));
    EXPECT_TRUE(appletRequests().isEmpty());

    // Escape removed the version file, so it is written again; the check at the end then shows
    // that a completed run keeps it.
    writeFile(install + QStringLiteral("/quovane400.ver"), "[CHECK_VERSION]\nQVDEMO=2\n");
    openDialog();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    // Enter carries out the whole run before keyClick returns, so the status can be read at once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("Aggiornamento Completato Correttamente"));
    EXPECT_FALSE(restartedWith().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("quovane400.ver"))));
}

TEST_F(RenuvoRunTest, DescriptionNamingAnotherProgramStartsNothing)
{
    // The program to restart is taken from the description. Here the description is validly signed
    // but names a shell instead of the client, and the name alone has to stop the restart.
    setPacketKey(QStringLiteral("SezioneSetup"), QStringLiteral("NomeFile"), QStringLiteral("/bin/sh"));
    startSim();
    openDialog();
    dialog->OnUpdate();
    EXPECT_TRUE(dialog->StatusText().contains(QLatin1String("nothing is started"))) << dialog->StatusText().toStdString();
    EXPECT_EQ(dialog->RestartedClient(), -1);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // A client started by mistake would need a moment to write its file; checking at once could
    // miss it. -1 above means that none was started.
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("started.txt"))));
}

TEST_F(RenuvoRunTest, UnknownInstallFolderFetchesNoComponent)
{
    // Empties the entry written by SetUp, so the dialog has no folder to examine or to write to.
    xfWriteProfileString(QStringLiteral("QVDEMO"), QStringLiteral("DirectoryInstallazione"), QString());
    startSim();
    openDialog();
    EXPECT_TRUE(dialog->InstallFolder().isEmpty());
    dialog->OnUpdate();
    // The description is still fetched, as it does not go by the installed files; the run ends
    // there and no client is started.
    EXPECT_EQ(fetched(), QStringList{QStringLiteral("QVDEMO.pkt")});
    EXPECT_EQ(dialog->RestartedClient(), -1);
    // A bare name refers to the working directory, where a file could land if the missing folder
    // were ignored.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("QV400ENG.DLL")));
}

TEST_F(RenuvoRunTest, UnsignedDescriptionFetchesNothing)
{
    // Only the signature is replaced and the description stays genuine, so the refusal rests on
    // the signature alone.
    writeFile(applet(QStringLiteral("QVDEMO.pkt.sig")), "forged");
    startSim();
    openDialog();
    dialog->OnUpdate();
    EXPECT_EQ(fetched(), QStringList{QStringLiteral("QVDEMO.pkt")});
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("QV400ENG.DLL"))));
    // The client is started again all the same.
    EXPECT_FALSE(restartedWith().isEmpty());
}

} // namespace
