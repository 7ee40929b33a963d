// The help editor opened from a help-document row against the gateway
// simulator over loopback: how the row's key becomes the editor's format,
// display file and field (the record-format table asked through the SQL
// program), what the editor receives, the document the row names opened
// in its viewer, and the names that keep anything from being asked.
#include "environment_ui/UISimTestSupport.h"
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment_ui/DesktopUrlSink.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "foundation/CQuovaneRegistry.h"
#include "help/xfHelpEditDialog.h"
#include "help/xfHelpServices.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFormatModel.h"
#include "platform/RegistryHive.h"
#include "queries/core/xfJobModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

using namespace qv::test;

namespace {

// What the help editor was given when it was run.
struct EditorSeen {
    int mode = 0;
    xfCustomKeys keys;
    QString title;
    QString key;
    QString customisation;
    QString documentPath;
    int number1 = 0;
    int number2 = 0;
    // Kept apart from modelKind, which stays at -1 when the dialog came without a model.
    bool hasModel = false;
    int modelKind = -1;
};

// Takes the place of the help services, so that running the editor shows no dialog and only notes
// what it was given. The values are copied into an EditorSeen because the dialog is only lent for
// the length of the call.
class EditorProbe : public xfHelpServices
{
public:
    QList<EditorSeen> seen;
    int RunEditor(xfHelpEditDialog& dialog) override
    {
        EditorSeen s;
        const xfHelpEditor& e = dialog.m_editor;
        s.mode = e.m_mode;
        s.keys = e.m_keys;
        s.title = e.m_document.m_title;
        s.key = e.m_document.m_key;
        s.customisation = e.m_document.m_customisationKey;
        s.documentPath = e.m_document.m_documentPath;
        s.number1 = e.m_document.m_number1;
        s.number2 = e.m_document.m_number2;
        s.hasModel = dialog.m_model != nullptr;
        s.modelKind = dialog.m_model ? dialog.m_model->GetKind() : -1;
        seen << s;
        // Ends the run as an editor with no result, so the tests see only what happens up to the
        // opening.
        return xfHelpEditDialog::ResultNone;
    }
};

// A 30-character key of three 10-character parts.
QString keyOf(const QString& format, const QString& displayFile = {}, const QString& field = {})
{
    // leftJustified pads but does not cut. keyOf("QVMENUFMT", "DEMOMENU") gives nine letters and
    // one blank, eight letters and two blanks, then ten blanks. A part longer than 10 characters
    // would push the following ones out of their columns.
    return format.leftJustified(10) + displayFile.leftJustified(10) + field.leftJustified(10);
}

// Adds an open job and the editor probe to the simulator environment. A test calls
// EditHelpDocument on m_ui, then compares what the probe saw with the requests the simulator
// logged. The log grows over a whole test, so the checks on a single call work with the difference
// from before it.
class EditHelpDocumentSimTest : public UIEnvironmentSimTest
{
protected:
    void SetUp() override
    {
        UIEnvironmentSimTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp only returns from that function, so it has
        // to be asked about here before m_ui is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        xfSetHelpServices(&m_probe);
        m_job = std::make_unique<xfJobModel>();
        // The job must be open before it becomes the active one, because EditHelpDocument works
        // through the active session job.
        ASSERT_EQ(m_job->OpenJob(QStringLiteral("DEMOX@@@P")), 1);
        m_ui->m_activeSessionJob = m_job.get();
    }
    void TearDown() override
    {
        // The probe is a member of the fixture, so the help services must stop pointing at it
        // before it is destroyed.
        xfSetHelpServices(nullptr);
        // m_ui holds a plain pointer to the job, which is cleared before m_job frees it. m_ui
        // itself can be null here when SetUp stopped early.
        if (m_ui)
            m_ui->m_activeSessionJob = nullptr;
        m_job.reset();
        UIEnvironmentSimTest::TearDown();
    }

    int count(const char* action) const { return simtest::countRequests(m_log, QString::fromLatin1(action)); }
    // The SQL statements the SQL program was asked, in order.
    QStringList queries() const
    {
        // Starts from the first request of the test each time. For the statements of one call,
        // take the size before it and use mid() from there.
        QStringList out;
        for (const QJsonObject& o : requests())
            if (o.value(QStringLiteral("action")).toString() == QLatin1String("QVSQLQRY"))
                out << o.value(QStringLiteral("note")).toString();
        return out;
    }
    // The object viewer (component 8) as a script that keeps the command-line
    // file it is handed in "<viewer>.cmd".
    QString installViewer()
    {
        const QString programs = freshFolder(QStringLiteral("programs"));
        const QString viewer = programs + QStringLiteral("/viewer");
        // For an argument such as /F/tmp/x the script copies /tmp/x to "<viewer>.cmd" and passes
        // over the other arguments. It copies the content instead of noting the path, so the test
        // can still read it if the client removes its own file.
        EXPECT_TRUE(writeFile(viewer, "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in /F*) cp \"${a#/F}\" \"$0.cmd\";; "
                                      "esac; done\n"));
        QFile::setPermissions(viewer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
        EXPECT_TRUE(machine.createKey(xfGetProductRootPath()));
        EXPECT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSOVIEW"), programs, QStringLiteral("viewer")));
        // The file does not exist yet: it appears when the viewer is started with a /F argument,
        // which makes its presence the sign of a start.
        return viewer + QStringLiteral(".cmd");
    }
    // Polls every 20 ms, for at most ms milliseconds, because the viewer runs as a process of its
    // own and may write after the call under test has returned.
    static QByteArray waitForFile(const QString& path, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(path) && clock.elapsed() < ms)
            QThread::msleep(20);
        // The file exists as soon as the copy begins, so a short pause lets its content arrive
        // before it is read.
        QThread::msleep(50);
        return readFile(path);
    }

    std::unique_ptr<xfJobModel> m_job;
    EditorProbe m_probe;
    // Catches whatever would go to the desktop. The viewer test expects it to stay empty, since
    // the document belongs to the registered viewer.
    DesktopUrlSink m_desktop{{QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")}};
};

// Follows the first part of the key to its meaning. When it stands without a field and is a plain
// name, the record-format table decides: a row makes it a format, no row makes it a field. A
// trailing * or a leading + marks a field at once, and a key that also names a field needs no
// question. A bad library or format name ends the call before any request.
TEST_F(EditHelpDocumentSimTest, TheKeyBecomesAFormatOrAFieldAsTheLibraryKnowsIt)
{
    struct Case {
        const char* name;
        QString library;
        QString key;
        // Compared as a whole list, so an extra question fails a case just as a missing one does.
        QStringList queries; // asked of the SQL program
        bool opened;         // the editor ran
        QString format;
        QString displayFile;
        QString field;
        // True exactly in the cases that end with a format: only then is the editor given a format
        // model.
        bool formatModel;
    };
    const QString menu = QStringLiteral("DEMOMENU");
    // QVMENUFMT is found in the table and reaches the editor as MENUFMT, while QVNOSUCH is not
    // found and stays whole as a field. The library " QVDEMO " has blanks around it, which must be
    // gone both from the statement and from the editor's keys. The refused names hold quotes or
    // lower-case letters, and the format name would otherwise end up between quotes in the
    // statement.
    const Case cases[] = {
        {"a format of the library, shown without QV", QStringLiteral("QVDEMO"), keyOf(QStringLiteral("QVMENUFMT"), menu),
         {QStringLiteral("SELECT XFFMTN FROM QVDEMO/QVFMT WHERE XFFMTN = 'QVMENUFMT'")}, true,
         QStringLiteral("MENUFMT"), menu, QString(), true},
        {"no such format: a field, which keeps its QV", QStringLiteral("QVDEMO"), keyOf(QStringLiteral("QVNOSUCH"), menu),
         {QStringLiteral("SELECT XFFMTN FROM QVDEMO/QVFMT WHERE XFFMTN = 'QVNOSUCH'")}, true, QString(), menu,
         QStringLiteral("QVNOSUCH"), false},
        {"a short key is blank on the right", QStringLiteral(" QVDEMO "), QStringLiteral("CHOICE"),
         {QStringLiteral("SELECT XFFMTN FROM QVDEMO/QVFMT WHERE XFFMTN = 'CHOICE'")}, true, QString(), QString(),
         QStringLiteral("CHOICE"), false},
        {"a generic field asks nothing", QStringLiteral("QVDEMO"), keyOf(QStringLiteral("CUST*")), {}, true, QString(),
         QString(), QStringLiteral("CUST*"), false},
        {"a menu function asks nothing", QStringLiteral("QVDEMO"), keyOf(QStringLiteral("+DEMOMENU"), menu), {}, true,
         QString(), menu, QStringLiteral("+DEMOMENU"), false},
        {"format and field given ask nothing", QStringLiteral("QVDEMO"),
         keyOf(QStringLiteral("QVMENUFMT"), menu, QStringLiteral("CHOICE")), {}, true, QStringLiteral("MENUFMT"), menu,
         QStringLiteral("CHOICE"), true},
        {"a library that is no IBM i name", QStringLiteral("QVDEMO' OR '1'='1"), keyOf(QStringLiteral("QVMENUFMT")), {},
         false, {}, {}, {}, false},
        {"a lower-case library", QStringLiteral("qvdemo"), keyOf(QStringLiteral("CUST*")), {}, false, {}, {}, {},
         false},
        {"a format that is no IBM i name", QStringLiteral("QVDEMO"), keyOf(QStringLiteral("A'B")), {}, false, {}, {},
         {}, false},
    };
    for (const Case& c : cases) {
        m_probe.seen.clear();
        // Three marks taken before the call: all requests, the SQL statements and the document
        // fetches. Requests of earlier cases are still in the log, so each check below counts from
        // these.
        const qsizetype before = requests().size();
        const QStringList asked = queries();
        const int documents = count("QVHDCGET");
        m_ui->EditHelpDocument(QStringLiteral("Titolo"), c.library, c.key, QStringLiteral("1"), QStringLiteral("2"),
                               QStringLiteral("HLP0000001"), QString());
        // Checked before the branch on opened, so the refused cases are also held to their empty
        // list of statements.
        EXPECT_EQ(queries().mid(asked.size()), c.queries) << c.name;
        // A refused name must leave no trace: no editor and not one request of any kind, which is
        // stricter than no SQL alone.
        if (!c.opened) {
            EXPECT_TRUE(m_probe.seen.isEmpty()) << c.name;
            EXPECT_EQ(requests().size(), before) << c.name << ": nothing is sent";
            continue;
        }
        ASSERT_EQ(m_probe.seen.size(), 1) << c.name;
        const EditorSeen& s = m_probe.seen.first();
        EXPECT_EQ(s.keys.m_recordFormat, c.format) << c.name;
        EXPECT_EQ(s.keys.m_displayFile, c.displayFile) << c.name;
        EXPECT_EQ(s.keys.m_field, c.field) << c.name;
        // Each of the three flags follows its text: 1 when the part is filled, 0 when it is empty.
        EXPECT_EQ(s.keys.m_recordFormatSelected, c.format.isEmpty() ? 0 : 1) << c.name;
        EXPECT_EQ(s.keys.m_displayFileSelected, c.displayFile.isEmpty() ? 0 : 1) << c.name;
        EXPECT_EQ(s.keys.m_fieldSelected, c.field.isEmpty() ? 0 : 1) << c.name;
        // The same name fits every case that gets this far, because the refused libraries have
        // left the loop and the one with blanks must arrive trimmed.
        EXPECT_EQ(s.keys.m_displayFileLibrary, QStringLiteral("QVDEMO")) << c.name;
        EXPECT_EQ(s.hasModel, c.formatModel) << c.name;
        if (c.formatModel) {
            EXPECT_EQ(s.modelKind, int(xfBaseModel::FormatModel)) << c.name;
        }
        // The row's document was asked for once.
        EXPECT_EQ(count("QVHDCGET"), documents + 1) << c.name;
    }
    // Every SQL answer file went with its question.
    EXPECT_TRUE(QDir(m_root + QStringLiteral("/tmp")).entryList({QStringLiteral("@SQ*")}, QDir::Files).isEmpty());
}

// The two numbers arrive as text and are read as decimals: " 12" loses its blank and becomes 12,
// and "034" becomes 34 in spite of its leading zero. The library is kept as typed, QV$DEMO, and
// also in a second form with the $ written as _d, QV_dDEMO. The apostrophe in the title must come
// through unchanged.
TEST_F(EditHelpDocumentSimTest, TheEditorGetsTheRowsRecordAndItsLibraryInBothForms)
{
    struct Case {
        const char* name;
        QString customisation;
        int mode;
        // Both cases pass HLP0000003, but without a customisation key the record's key must stay
        // empty, so that a new document does not take over the key of the row.
        QString key; // the record's key
    };
    const Case cases[] = {
        {"no customisation key: a new document", QString(), 1, QString()},
        {"a customisation key: the row's document is changed", QStringLiteral("C0001"), 2,
         QStringLiteral("HLP0000003")},
    };
    for (const Case& c : cases) {
        m_probe.seen.clear();
        m_ui->EditHelpDocument(QStringLiteral("L'ordine del giorno"), QStringLiteral("QV$DEMO"),
                               keyOf(QStringLiteral("ORD*")), QStringLiteral(" 12"), QStringLiteral("034"),
                               QStringLiteral("HLP0000003"), c.customisation);
        ASSERT_EQ(m_probe.seen.size(), 1) << c.name;
        const EditorSeen& s = m_probe.seen.first();
        EXPECT_EQ(s.mode, c.mode) << c.name;
        EXPECT_EQ(s.key, c.key) << c.name;
        EXPECT_EQ(s.customisation, c.customisation) << c.name;
        EXPECT_EQ(s.title, QStringLiteral("L'ordine del giorno")) << c.name;
        EXPECT_EQ(s.number1, 12) << c.name;
        EXPECT_EQ(s.number2, 34) << c.name;
        EXPECT_EQ(s.keys.m_displayFileLibrary, QStringLiteral("QV$DEMO")) << c.name;
        EXPECT_EQ(s.keys.m_library, QStringLiteral("QV_dDEMO")) << c.name;
        EXPECT_EQ(s.keys.m_field, QStringLiteral("ORD*")) << c.name;
    }
}

// The viewer has to be registered before EditHelpDocument runs, as the call itself opens the
// document. The test then follows the document from the gateway's answer to the fetch and on to
// the command file the viewer received.
TEST_F(EditHelpDocumentSimTest, TheRowsDocumentOpensInItsViewerWhenTheGatewayHasIt)
{
    const QString handed = installViewer();
    m_ui->EditHelpDocument(QStringLiteral("Ordini clienti"), QStringLiteral("QVDEMO"), keyOf(QStringLiteral("CUST*")),
                           QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("HLP0000001"),
                           QStringLiteral("C0001"));
    // The path the simulator gives for HLP0000001. The same text serves for the editor's document
    // path and for finding the fetch in the log.
    const QString stored = QStringLiteral("/QVHQVDEMO/1/OrdiniClienti-Id(20260105.0930).DOC");
    ASSERT_EQ(m_probe.seen.size(), 1);
    EXPECT_EQ(m_probe.seen.first().documentPath, stored);
    // Fetched from the IFS and handed to the viewer as a local file.
    int fetched = 0;
    // Matched on the action and the object together, so fetches of other IFS objects don't count.
    for (const QJsonObject& o : requests())
        if (o.value(QStringLiteral("action")).toString() == QLatin1String("GETIFSOBJ")
            && o.value(QStringLiteral("object")).toString() == stored)
            ++fetched;
    EXPECT_EQ(fetched, 1);
    // Up to 15 seconds, as a new process has to start. The wait ends as soon as the command file
    // is there.
    const QByteArray command = waitForFile(handed, 15000);
    // Only the file name is looked for, since the folder in the command is a local one and not the
    // IFS path.
    EXPECT_TRUE(command.contains("OrdiniClienti-Id(20260105.0930).DOC")) << command.constData();
    EXPECT_TRUE(m_desktop.urls.isEmpty());

    // A document the IFS does not have opens nothing; the editor still runs.
    QFile::remove(handed);
    // Emptied like the command file just above, so that whatever is found below can only come from
    // the second call.
    m_probe.seen.clear();
    m_ui->EditHelpDocument(QStringLiteral("Nuovo"), QStringLiteral("QVDEMO"), keyOf(QStringLiteral("CUST*")),
                           QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("HLP9999999"), QString());
    EXPECT_EQ(m_probe.seen.size(), 1);
    // Nothing can be waited for when no start is expected, so a viewer started by mistake gets 300
    // ms to show itself.
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(handed));
    EXPECT_TRUE(m_desktop.urls.isEmpty());
}

// Two ways of not knowing what the key means, and in both the editor must stay shut. A failed
// query is not the same as a query without rows: only the latter turns the name into a field.
TEST_F(EditHelpDocumentSimTest, WithoutAnAnswerOnTheFormatOrWithoutAJobNothingOpens)
{
    // The SQL program fails: a format is not taken for a field.
    ASSERT_TRUE(m_sim.setFault("count=1&status=500&action=QVSQLQRY"));
    // The fault holds for one QVSQLQRY request, which is the format question of this call, and
    // answers it with status 500.
    m_ui->EditHelpDocument(QStringLiteral("Menu"), QStringLiteral("QVDEMO"), keyOf(QStringLiteral("QVMENUFMT")),
                           QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("HLP0000001"), QString());
    EXPECT_TRUE(m_probe.seen.isEmpty());
    // The failure stops the call before the row's document is fetched, and not just before the
    // editor opens.
    EXPECT_EQ(count("QVHDCGET"), 0);
    m_sim.clearFault();

    // No active session job: nothing is asked.
    m_ui->m_activeSessionJob = nullptr;
    // Taken after the fault is cleared, so the count staying the same is due to the missing job
    // and not to a failing gateway.
    const qsizetype before = requests().size();
    m_ui->EditHelpDocument(QStringLiteral("Menu"), QStringLiteral("QVDEMO"), keyOf(QStringLiteral("QVMENUFMT")),
                           QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("HLP0000001"), QString());
    EXPECT_TRUE(m_probe.seen.isEmpty());
    EXPECT_EQ(requests().size(), before);
}

} // namespace
