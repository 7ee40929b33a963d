/*
 * These tests follow a display file definition from the host through its packed container into a
 * tree of format models, and then cover the attribute manager and the ending of a host job. Tests
 * on the DisplayFileTest fixture talk to a simulator process and judge what was sent by counting
 * actions in its request log. The DisplayFileReader tests write their own XML documents, pack them
 * and parse them, so they need no host. The XML mode and the subfile format factory are shared by
 * the whole process, so they are put back when a test is done with them.
 */
#include "QStringPrinter.h"
#include "common/SimHarness.h"
#include "common/TestSupport.h"

#include "foundation/ZDFFile.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfAttributeManager.h"
#include "model/xfDisplayFile.h"
#include "model/xfField.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfSubfileModelEx.h"
#include "platform/Seams.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

using namespace simtest;

namespace {

// A definition document packed into a container the way the cache keeps it.
QString packContainer(const QString& document, const QString& container)
{
    // Failures are only reported here and the path is returned all the same, so the caller's parse
    // is what stops the test. The container is closed before the return because the caller opens
    // the same file next.
    ZDFFile zdf;
    EXPECT_TRUE(zdf.Open(container, ZDFFile::modeCreate | ZDFFile::modeWrite | ZDFFile::shareDenyWrite));
    EXPECT_EQ(zdf.StoreContent(document), 1);
    zdf.Close();
    return container;
}

const QString kUser = QStringLiteral("TESTER");
const QString kPassword = QStringLiteral("Pa55-w0rd!");

// Each test gets its own simulator, log and connected session. Counts taken from the log therefore
// start at 0 and can be compared as absolute numbers.
class DisplayFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping leaves the simulator and the session unset. TearDown still runs after a skip,
        // and it only resets the XML mode, so it needs neither of them.
        if (simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        logFile = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        // This mode is global, so TearDown sets it back to 0 for the tests that follow in the same
        // process.
        xfSetXmlUtf8Mode(1);
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), makeDataFolder(), QStringLiteral("--log"), logFile}, &error))
            << error.toStdString();
        // The session can only connect once the simulator has started, hence the ASSERT on the
        // start before it.
        session = simtest::connectSession(sim, kUser, kPassword);
        ASSERT_TRUE(session);
    }
    void TearDown() override { xfSetXmlUtf8Mode(0); }

    // A download leaves a GETDSPF line in the log and a load from the cache does not, which is how
    // the tests tell the two apart.
    int countAction(const QString& action) const { return simtest::countRequests(logFile, action); }

    // The definition document as the gateway serves it, packed into a
    // container the way the cache keeps it.
    QString containerOf(const QString& library, const QString& name)
    {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><QVDOC><QVHEAD><ACTION>GETDSPF</ACTION>"
                          "<DSPFNAME>" + name.toUtf8() + "</DSPFNAME><QVDSPFLIB>" + library.toUtf8()
            + "</QVDSPFLIB><DSPFCCSID>280</DSPFCCSID></QVHEAD></QVDOC>";
        // The answer body of this request is written to disk as it came and then packed, so the
        // parser gets the document that the gateway served.
        EXPECT_GT(session->Post(body), 0);
        const QString folder = qv::test::freshFolder(QStringLiteral("dspf"));
        const QString document = folder + QStringLiteral("/doc.xml");
        EXPECT_TRUE(qv::test::writeFile(document, session->GetBody()));
        return packContainer(document, folder + QLatin1Char('/') + name + QStringLiteral(".zdf"));
    }

    SimProcess sim;
    QString logFile;
    // Declared after sim, so it is destroyed first, while the simulator it is connected to is
    // still there.
    std::unique_ptr<xfQuovane400Session> session;
};

// Lists only the direct members that are formats, in member order, so a comparison also checks how
// the tree is ordered.
QStringList formatNames(const xfFormatModel& root)
{
    QStringList names;
    for (xfBaseModel* member : root.GetMembers())
        if (member->GetKind() == xfBaseModel::FormatModel)
            names << member->GetModelName();
    return names;
}

} // namespace

// Parses a whole served definition and checks one example of each thing the reader does: ordering
// formats by their row and not by their place in the document, shortening field names, telling
// command fields from plain ones, and filling the definition and edit data.
TEST_F(DisplayFileTest, CustomerListParsesIntoATree)
{
    const QString container = containerOf(QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"));
    xfFormatModel root;
    xfDisplayFile file;
    ASSERT_EQ(file.ParseFile(container, &root), 1);
    EXPECT_EQ(root.m_Name, QStringLiteral("CUSTLIST"));
    EXPECT_EQ(root.GetTextProperty1(), QStringLiteral("Elenco clienti"));
    // The document lists the formats at rows 22, 6, 1, 3, its two windows
    // at rows 8 and 12 and the hidden subfile-size format at row 24.
    EXPECT_EQ(formatNames(root), (QStringList{QStringLiteral("QVCUSTHDR"), QStringLiteral("QVCUSTCTL"),
                                              QStringLiteral("QVCUSTSFL"), QStringLiteral("QVCUSTWIN"),
                                              QStringLiteral("QVCUSTWDT"), QStringLiteral("QVCUSTSEG"),
                                              QStringLiteral("QVCUSTFTR"), QStringLiteral("QVVVSFS")}));
    xfFormatModel* subfile = root.FindFormatByName(QStringLiteral("QVCUSTSFL"));
    ASSERT_NE(subfile, nullptr);
    EXPECT_TRUE(subfile->IsSubfile());
    // A field named after its format loses the prefix; others keep theirs.
    EXPECT_NE(subfile->FindField(QStringLiteral("CODE"), false), nullptr);
    // The full name must not be found any more: the prefix is removed from the stored name, so the
    // field is not known under both.
    EXPECT_EQ(subfile->FindField(QStringLiteral("QVCUSTSFLCODE"), false), nullptr);
    // The option column is a plain input field of the rows; the legend of
    // the control record is the option list (attribute 2322) that serves it.
    EXPECT_NE(subfile->FindField(QStringLiteral("OPT"), false), nullptr);
    // The same field is found by FindField and not by FindCommandField, which shows that OPT was
    // read as plain input and not as a command list.
    EXPECT_EQ(subfile->FindCommandField(QStringLiteral("OPT")), nullptr);
    xfFormatModel* controlRecord = root.FindFormatByName(QStringLiteral("QVCUSTCTL"));
    ASSERT_NE(controlRecord, nullptr);
    EXPECT_NE(controlRecord->FindCommandField(QStringLiteral("LEGEND")), nullptr);
    // FindField gives a more general type, so the cast also checks that the balance is a real
    // field model before its definition is read.
    auto* balance = dynamic_cast<xfFieldModel*>(subfile->FindField(QStringLiteral("BAL"), false));
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->Def().m_DataType, QLatin1Char('N'));
    EXPECT_EQ(balance->Def().m_Length, 11);
    EXPECT_EQ(balance->Def().m_Decimals, 2);
    EXPECT_EQ(balance->Edit().m_editCode, QStringLiteral("J"));
    auto* header = root.FindFormatByName(QStringLiteral("QVCUSTHDR"));
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header->FindField(QStringLiteral("SYSDATE"), false), nullptr);
    EXPECT_NE(header->FindField(QStringLiteral("TITLE"), false), nullptr);
    // Format attributes landed in members.
    auto* control = root.FindFormatByName(QStringLiteral("QVCUSTCTL"));
    ASSERT_NE(control, nullptr);
    // The condition is kept in two forms: the indicator number 90 by itself, and the text "N90",
    // where the leading N is still present.
    EXPECT_EQ(control->m_displayConditionIndicator, 90);
    EXPECT_EQ(control->m_displayCondition, QStringLiteral("N90"));
}

TEST_F(DisplayFileTest, BadContainersParseNothing)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("bad"));
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/junk.zdf"), "not a container"));
    for (const QString& path : {folder + QStringLiteral("/junk.zdf"), folder + QStringLiteral("/missing.zdf")}) {
        // A new root for each path, so members left by one parse could not hide in the count of
        // the other.
        xfFormatModel root;
        xfDisplayFile file;
        EXPECT_EQ(file.ParseFile(path, &root), 0);
        EXPECT_EQ(root.GetMembers().GetCount(), 0);
    }
}

// ---------------------------------------------------------------------------
// The cache: stamps decide downloads

namespace {

qint64 mtimeOf(const QString& path)
{
    // A new QFileInfo is made on each call because an existing one may hold on to the file data it
    // has read. Whole seconds are enough, as the stamps are compared in seconds.
    return QFileInfo(path).lastModified().toSecsSinceEpoch();
}

} // namespace

// Load asks for the host's stamp with GETDSPD and compares it with the modification time of the
// cached container. Only when the two differ does it fetch the definition with GETDSPF.
TEST_F(DisplayFileTest, SameStampLoadsFromTheCacheOtherStampsDownload)
{
    // This must equal the stamp that the simulator gives for the file. QDateTime without a zone
    // means local time, so the host's stamp is taken as local time too.
    const qint64 hostStamp = QDateTime(QDate(2026, 12, 18), QTime(0, 30, 0)).toSecsSinceEpoch();
    QString container;
    {
        // Every load in this test uses a new root and a new file object, so the container on disk
        // is what carries over from one load to the next.
        xfFormatModel root;
        xfDisplayFile file;
        ASSERT_EQ(file.Load(session.get(), QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"), 280, &root), 1);
        container = file.GetContainerPath();
        EXPECT_EQ(formatNames(root).size(), 8);
    }
    EXPECT_EQ(countAction(QStringLiteral("GETDSPD")), 1);
    EXPECT_EQ(countAction(QStringLiteral("GETDSPF")), 1);
    // After a download the container takes the host's stamp as its file time. That is the value
    // the next load compares, so without it each load would download again.
    EXPECT_EQ(mtimeOf(container), hostStamp);
    // chopped(4) takes off ".zdf". The unpacked document of the same name must not stay beside the
    // container.
    EXPECT_FALSE(QFileInfo::exists(container.chopped(4) + QStringLiteral(".xml")));

    // The same stamp: parsed from the cache, no GETDSPF.
    {
        xfFormatModel root;
        xfDisplayFile file;
        ASSERT_EQ(file.Load(session.get(), QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"), 280, &root), 1);
        EXPECT_EQ(formatNames(root).size(), 8);
        // The stamp is kept in two 32-bit halves, the low one at index 0. Going through quint32
        // stops a low half with its top bit set from being extended as a negative number over the
        // high half.
        EXPECT_EQ(qint64(quint32(root.m_displayFileTime[0])) | (qint64(root.m_displayFileTime[1]) << 32), hostStamp);
    }
    EXPECT_EQ(countAction(QStringLiteral("GETDSPF")), 1);

    // A cached copy older or newer than the host's: downloaded again.
    int expected = 1;
    // One hour older, one hour newer and one second older all lead to a download: the test is for
    // equality, so a newer copy is no better than an older one.
    for (qint64 offset : {qint64(-3600), qint64(3600), qint64(-1)}) {
        xfSetFileTime(container, hostStamp + offset);
        xfFormatModel root;
        xfDisplayFile file;
        ASSERT_EQ(file.Load(session.get(), QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"), 280, &root), 1);
        // The count goes up by one in each pass, to 2, 3 and 4, and the file time is back at the
        // host's stamp afterwards.
        EXPECT_EQ(countAction(QStringLiteral("GETDSPF")), ++expected) << offset;
        EXPECT_EQ(mtimeOf(container), hostStamp);
    }

    // The host renews the stamp (the attribute manager's refresh): the next
    // load downloads once, the one after it does not.
    xfFormatModel bound;
    // The manager takes the library and the file from the header of the model it is bound to, so
    // both are filled in before SetModel.
    bound.m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QVDEMO");
    bound.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
    xfAttributeManager manager;
    manager.SetSession(session.get());
    manager.SetModel(&bound);
    EXPECT_EQ(manager.RefreshDisplayFile(), 1);
    // The first pass finds the renewed stamp and downloads; the second finds it on the container.
    // Two loads therefore add one request, 4 + 1 = 5.
    for (int i = 0; i < 2; ++i) {
        xfFormatModel root;
        xfDisplayFile file;
        ASSERT_EQ(file.Load(session.get(), QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"), 280, &root), 1);
    }
    EXPECT_EQ(countAction(QStringLiteral("GETDSPF")), expected + 1);
    EXPECT_NE(mtimeOf(container), hostStamp);
}

TEST_F(DisplayFileTest, NamesThatAreNotIbmiNamesAreRefused)
{
    // A path separator, dots, an empty name and a name longer than the ten characters of an IBM i
    // name. The library and the file name are both checked.
    const QString names[][2] = {{QStringLiteral("../QVDEMO"), QStringLiteral("CUSTLIST")},
                                {QStringLiteral("QVDEMO"), QStringLiteral("CUST/LIST")},
                                {QStringLiteral("QVDEMO"), QStringLiteral("..")},
                                {QString(), QStringLiteral("CUSTLIST")},
                                {QStringLiteral("QVDEMO"), QStringLiteral("CUSTLISTTOOLONG")}};
    for (const auto& n : names) {
        xfFormatModel root;
        xfDisplayFile file;
        EXPECT_EQ(file.Load(session.get(), n[0], n[1], 280, &root), 0) << n[0].toStdString() << "/" << n[1].toStdString();
        // The names are refused before a cache path is built from them and, as the count below
        // shows, before the host is asked.
        EXPECT_TRUE(file.GetContainerPath().isEmpty());
    }
    EXPECT_EQ(countAction(QStringLiteral("GETDSPD")), 0);
}

TEST_F(DisplayFileTest, AnErrorAnswerNeverBecomesTheCache)
{
    xfFormatModel root;
    xfDisplayFile file;
    EXPECT_EQ(file.Load(session.get(), QStringLiteral("QVDEMO"), QStringLiteral("NOSUCHFILE"), 280, &root), 0);
    // The name is well formed, so the host is asked and answers with an error. No file may be left
    // under the container path, or a later load could take the error text for a definition.
    EXPECT_FALSE(QFileInfo::exists(file.GetContainerPath()));
    EXPECT_EQ(root.GetMembers().GetCount(), 0);
}

// ---------------------------------------------------------------------------
// The attribute manager

TEST(AttributeManagerSql, CommandsDoubleQuotesAndCutWhole)
{
    const QString command = xfBuildSqlRunnerCommand(QStringLiteral("QVRUNSQLR"), QStringLiteral("SET X = 'N'"));
    EXPECT_TRUE(command.startsWith(QStringLiteral("CALL PGM(QVRUNSQLR) PARM('SET X = ''N''")));
    // The program parameter is filled up with blanks to 2048 characters. The 11 characters of the
    // statement become 13 with the apostrophes doubled, and the rest is padding.
    EXPECT_EQ(command.size(), QStringLiteral("CALL PGM(QVRUNSQLR) PARM('')").size() + 2048);
    // A cut that would fall inside a doubled apostrophe keeps the pair out.
    const QString longText = QString(2047, QLatin1Char('A')) + QStringLiteral("'B");
    const QString cut = xfBuildSqlRunnerCommand(QStringLiteral("P"), longText);
    // Cuts off the start of the command and the closing apostrophe and bracket, which leaves the
    // bare parameter.
    const QString parameter = cut.mid(QStringLiteral("CALL PGM(P) PARM('").size()).chopped(2);
    EXPECT_EQ(parameter.size(), 2048);
    EXPECT_EQ(parameter.right(1), QStringLiteral(" "));
    EXPECT_EQ(parameter.count(QLatin1Char('\'')), 0);
    // The width of ten is measured before the doubling: O'NEIL has 6 characters and gets 4 blanks,
    // so the result is 11 characters long. A longer name is cut at ten.
    EXPECT_EQ(xfSqlName(QStringLiteral("O'NEIL")), QStringLiteral("O''NEIL    "));
    EXPECT_EQ(xfSqlName(QStringLiteral("ABCDEFGHIJKL")), QStringLiteral("ABCDEFGHIJ"));
}

TEST_F(DisplayFileTest, AttributeManagerWritesAndDeletesRules)
{
    xfFormatModel root;
    root.m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QVDEMO");
    root.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
    root.m_answerFormats << QStringLiteral("QVCUSTCTL") << QStringLiteral("QVCUSTSFL");
    auto owned = std::make_unique<xfFormatModel>();
    // The plain pointer is kept because AddFormat takes over the object; it can be used for as
    // long as root exists.
    xfFormatModel* format = owned.get();
    format->SetName(QStringLiteral("QVCUSTCTL"));
    root.AddFormat(owned.release());

    xfAttributeManager manager;
    EXPECT_EQ(manager.WriteAttribute(3001, QStringLiteral("R(x)"), QStringLiteral("1")), 0); // nothing bound
    manager.SetSession(session.get());
    manager.SetModel(format);
    // The format's name is stored without its leading QV. The library was set only in the header
    // of root, so binding the child format has to look it up through its parent.
    EXPECT_EQ(manager.m_format, QStringLiteral("CUSTCTL"));
    EXPECT_EQ(manager.m_library, QStringLiteral("QVDEMO"));
    manager.m_field = QStringLiteral("POS");
    // The apostrophe in the text shows that a rule may hold one and still be accepted.
    EXPECT_EQ(manager.WriteAttribute(3001, QStringLiteral("R(Posizione d'arrivo)"), QStringLiteral("1")), 1);
    EXPECT_EQ(manager.DeleteAttribute(3001, QStringLiteral("1")), 1);
    EXPECT_EQ(manager.DeleteAttribute(3001, QStringLiteral("1")), 0); // no such record: not a success

    // Company rules are written for a company, language, user and group, so these members are set
    // before the two calls that follow.
    manager.m_company = QStringLiteral("01");
    manager.m_language = QStringLiteral("IT");
    manager.m_user = QStringLiteral("TESTER");
    manager.m_group = QStringLiteral("*ALL");
    EXPECT_EQ(manager.WriteCompanyAttribute(2322, QStringLiteral("R(1)"), QStringLiteral("2")), 1);
    EXPECT_EQ(manager.DeleteCompanyAttribute(2322, QStringLiteral("2")), 1);
    const QByteArray doc = manager.BuildRuleDocument(QStringLiteral("QVWRTCATR"), 2322, nullptr, QStringLiteral("2"));
    EXPECT_EQ(doc.count("<DSPFLIB>QVDEMO</DSPFLIB>"), 2);
    // The order of the elements counts as well as their presence: the group has to come before the
    // first of the two library elements.
    EXPECT_LT(doc.indexOf("<XFGRP>"), doc.indexOf("<DSPFLIB>"));

    EXPECT_EQ(manager.SetFormatPosition(5), 1);
    EXPECT_EQ(manager.ClearFieldCustomization(), 1);
    EXPECT_EQ(manager.DeleteTitleRules(), 1);
    EXPECT_EQ(manager.CallFormatProgram(), 1);
    // The sum follows the four calls above in their order: one command for the position, two for
    // the customization, two for the titles and one for the program.
    EXPECT_EQ(countAction(QStringLiteral("EXECR")), 1 + 2 + 2 + 1);

    // A library that is not an IBM i name is never written into a command.
    root.m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QV'DEMO");
    // The manager is bound again so that it takes up the changed library. An apostrophe there
    // would end a quoted text inside a command, so both calls below give 0 instead of sending
    // anything.
    manager.SetModel(format);
    EXPECT_EQ(manager.SetFormatPosition(5), 0);
    EXPECT_EQ(manager.WriteAttribute(3001, QStringLiteral("R(x)"), QStringLiteral("1")), 0);
}

// ---------------------------------------------------------------------------
// Ending the host job

namespace {

// Stands in for the job a format belongs to. It is a model of the job kind and also the link
// through which the format asks for the job's name.
class QuitJob : public xfBaseModel, public xfJobModelLink
{
public:
    QuitJob() : xfBaseModel(JobModel) {}
    QString GetJobName() const override { return QStringLiteral("123456/TESTER/QVSIM"); }
};

} // namespace

TEST_F(DisplayFileTest, EndJobQuitsOnlyWhenAllowed)
{
    QuitJob job;
    {
        // A borrowed session without force: nothing is sent.
        xfFormatModel format;
        format.SetJobModelLink(&job);
        // The false says that the format only borrows the session, which stays the property of the
        // fixture. For a borrowed session EndJob needs its force argument before it sends QUIT.
        format.SetSession(session.get(), false);
        format.m_header[xfFormatModel::JobKey] = QStringLiteral("K18KEY");
        format.m_controllerActive = 1;
        format.EndJob(0);
        EXPECT_EQ(countAction(QStringLiteral("QUIT")), 0);
        // Forced: QUIT with the job's keys.
        format.EndJob(1);
        EXPECT_EQ(countAction(QStringLiteral("QUIT")), 1);
        // The session is taken away before the format is destroyed, so its destructor has none
        // left to act on.
        format.SetSession(nullptr, false);
    }
    {
        // Without a job key nothing is sent, even forced.
        xfFormatModel format;
        format.SetJobModelLink(&job);
        format.SetSession(session.get(), false);
        format.m_controllerActive = 1;
        format.EndJob(1);
        // The log runs on through the test, so an unchanged 1 means that this second block has
        // sent nothing, although the force argument was given.
        EXPECT_EQ(countAction(QStringLiteral("QUIT")), 1);
        format.SetSession(nullptr, false);
    }
}

TEST_F(DisplayFileTest, CustomerListBuildsItsSubfileAsTheExtendedModel)
{
    // The subfile format comes from the format factory, which the subfile
    // model fills (the environment installs it at start-up).
    xfInstallSubfileModel();
    const QString container = containerOf(QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"));
    xfFormatModel root;
    xfDisplayFile file;
    // The format objects are made during the parse, so the factory has to be installed before this
    // call; a later installation would not change formats that already exist.
    ASSERT_EQ(file.ParseFile(container, &root), 1);
    xfFormatModel* subfile = root.FindFormatByName(QStringLiteral("QVCUSTSFL"));
    ASSERT_NE(subfile, nullptr);
    EXPECT_NE(dynamic_cast<xfSubfileModelEx*>(subfile), nullptr);
    // Formats that are no subfiles stay plain format models.
    EXPECT_EQ(dynamic_cast<xfSubfileModelEx*>(root.FindFormatByName(QStringLiteral("QVCUSTHDR"))), nullptr);
    // The factory is shared by the whole process. Clearing it gives later tests the plain subfile
    // format again.
    xfSetSubfileFormatFactory(nullptr);
}

// The reader counts the lines a subfile record lies on as soon as it has
// read the record's fields.
TEST(DisplayFileReader, SubfileRecordLinesAreCountedWhenRead)
{
    xfInstallSubfileModel();
    const QString folder = qv::test::freshFolder(QStringLiteral("dspf2"));
    const QString document = folder + QStringLiteral("/doc.xml");
    // A record of two fields, placed at rows 1 and 2 of the format through XFPOSY. Two different
    // rows are what makes the expected line count 2.
    ASSERT_TRUE(qv::test::writeFile(
        document,
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<DSPFILE XFFMTN=\"TWOLINES\" XFTYPE=\"1\" XFSIZX=\"80\" XFSIZY=\"24\"><CHILDREN>"
                   "<FORMAT XFSTYP=\"0\" XFFMTN=\"SFL\" XFTYPE=\"2\" XFSIZX=\"78\" XFSIZY=\"2\" XFPOSX=\"2\" "
                   "XFPOSY=\"6\"><CHILDREN>"
                   "<FIELD XFSTYP=\"1\" XFFLDN=\"SFLA\" XFFLDT=\"A\" XFLEN=\"5\" XFCTYP=\"2\" XFSIZX=\"5\" "
                   "XFSIZY=\"1\" XFPOSX=\"2\" XFPOSY=\"1\"/>"
                   "<FIELD XFSTYP=\"1\" XFFLDN=\"SFLB\" XFFLDT=\"A\" XFLEN=\"5\" XFCTYP=\"2\" XFSIZX=\"5\" "
                   "XFSIZY=\"1\" XFPOSX=\"2\" XFPOSY=\"2\"/>"
                   "</CHILDREN></FORMAT></CHILDREN></DSPFILE>")));
    const QString container = packContainer(document, folder + QStringLiteral("/TWOLINES.zdf"));
    xfFormatModel root;
    xfDisplayFile file;
    ASSERT_EQ(file.ParseFile(container, &root), 1);
    // The cast gives null unless the factory has made a subfile model, so the check below covers
    // the factory as well as the format's name.
    auto* subfile = dynamic_cast<xfSubfileModel*>(root.FindFormatByName(QStringLiteral("SFL")));
    ASSERT_NE(subfile, nullptr);
    EXPECT_EQ(subfile->m_lineChanges, 2);
    xfSetSubfileFormatFactory(nullptr);
}

TEST(DisplayFileReader, AButtonWithConditionedDisplayRulesIsMarkedConditionedOthersAreNot)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("dspf3"));
    const QString document = folder + QStringLiteral("/doc.xml");
    // A template for one field: %1 is its name, %2 its type and %3 its attribute elements. The
    // chained arg calls fill the lowest marker first, so they must keep this order.
    const QByteArray field = "<FIELD XFSTYP=\"1\" XFFLDN=\"%1\" XFFLDT=\"A\" XFLEN=\"5\" XFCTYP=\"%2\" XFSIZX=\"5\" "
                             "XFSIZY=\"1\" XFPOSX=\"2\" XFPOSY=\"1\"><ATTRS>%3</ATTRS></FIELD>";
    const auto make = [&](const char* name, int type, const char* attrs) {
        return QString::fromLatin1(field).arg(QLatin1String(name)).arg(type).arg(QLatin1String(attrs)).toLatin1();
    };
    // The three fields separate the two conditions for the mark. LAMP has type 59 and rules with a
    // T( ) part, PLAIN has the type but no such part, and EDIT has the part but type 1, so only
    // LAMP may be marked.
    ASSERT_TRUE(qv::test::writeFile(
        document,
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<DSPFILE XFFMTN=\"BUTTONS\" XFTYPE=\"1\" XFSIZX=\"80\" XFSIZY=\"24\"><CHILDREN>"
                   "<FORMAT XFSTYP=\"0\" XFFMTN=\"FMT\" XFTYPE=\"1\" XFSIZX=\"80\" XFSIZY=\"24\" XFPOSX=\"1\" "
                   "XFPOSY=\"1\"><CHILDREN>")
            + make("LAMP", 59, "<ATTR XFATYP=\"2041\" XFS=\"1\">T(40);R(RI)</ATTR><ATTR XFATYP=\"2041\" XFS=\"2\">T(N41 42);R(HI)</ATTR>")
            + make("PLAIN", 59, "<ATTR XFATYP=\"2041\" XFS=\"1\">R(RI)</ATTR>")
            + make("EDIT", 1, "<ATTR XFATYP=\"2041\" XFS=\"1\">T(40);R(RI)</ATTR>")
            + QByteArray("</CHILDREN></FORMAT></CHILDREN></DSPFILE>")));
    const QString container = packContainer(document, folder + QStringLiteral("/BUTTONS.zdf"));
    xfFormatModel root;
    xfDisplayFile file;
    ASSERT_EQ(file.ParseFile(container, &root), 1);
    xfFormatModel* format = root.FindFormatByName(QStringLiteral("FMT"));
    ASSERT_NE(format, nullptr);
    const auto fieldOf = [&](const char* name) {
        return dynamic_cast<xfFieldModel*>(format->FindField(QLatin1String(name), false));
    };
    // All three are checked before use, because a field that is not found or is no field model
    // comes back as null.
    ASSERT_TRUE(fieldOf("LAMP") && fieldOf("PLAIN") && fieldOf("EDIT"));
    EXPECT_TRUE(fieldOf("LAMP")->Settings().m_definitionFlags & xfFieldModel::kConditionedDefinition);
    // The texts are taken from inside T( ) in the order of the rules, with the leading N and the
    // blank between two indicators kept.
    EXPECT_EQ(fieldOf("LAMP")->Rare().m_conditionTexts, (QStringList{QStringLiteral("40"), QStringLiteral("N41 42")}));
    EXPECT_FALSE(fieldOf("PLAIN")->Settings().m_definitionFlags & xfFieldModel::kConditionedDefinition);
    EXPECT_FALSE(fieldOf("EDIT")->Settings().m_definitionFlags & xfFieldModel::kConditionedDefinition);
    // The condition of EDIT is not collected either, so the type decides about the texts as well
    // as about the mark.
    EXPECT_TRUE(fieldOf("EDIT")->Rare().m_conditionTexts.isEmpty());
}

// The unpacked definition is kept while its container stays as it is: a
// container packed again in place at once, removed, or mended after it could
// not be unpacked is read as it is now, and nothing unpacked stays on disk.
TEST(DisplayFileReader, EachParseReadsTheContainerAsItIsNow)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("dspf3"));
    // Writes the document to the same path each time. The format names used below all have six
    // letters, so the documents have equal length and differ only in the name.
    const auto definition = [&](const char* format) {
        const QString document = folder + QStringLiteral("/doc.xml");
        qv::test::writeFile(document, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                 "<DSPFILE XFFMTN=\"AGAIN\" XFTYPE=\"1\" XFSIZX=\"80\" XFSIZY=\"24\">"
                                                 "<CHILDREN><FORMAT XFSTYP=\"0\" XFFMTN=\"")
                                          + format
                                          + "\" XFTYPE=\"1\" XFSIZX=\"78\" XFSIZY=\"2\" XFPOSX=\"2\" XFPOSY=\"6\"/>"
                                            "</CHILDREN></DSPFILE>");
        return document;
    };
    // Parses into a new root and gives the names of its formats. A failed parse gives an empty
    // list, which the checks on a removed or broken container rely on.
    const auto formats = [](const QString& container) {
        xfFormatModel root;
        xfDisplayFile file;
        if (file.ParseFile(container, &root) != 1)
            return QStringList();
        return formatNames(root);
    };
    const QDir temp(qv::platform::clientTempFolder());
    // Taken before the first parse and compared at the end, so an unpacked document left behind in
    // the temporary folder would show up as an extra name.
    const QStringList before = temp.entryList(QDir::Files | QDir::NoDotAndDotDot);
    const QString container = folder + QStringLiteral("/AGAIN.zdf");
    packContainer(definition("FMTONE"), container);
    EXPECT_EQ(formats(container), QStringList{QStringLiteral("FMTONE")});
    // Parsing an unchanged container a second time must give the same tree, even if the document
    // kept from the first time is used.
    EXPECT_EQ(formats(container), QStringList{QStringLiteral("FMTONE")});
    packContainer(definition("FMTTWO"), container); // same size, in place
    // The container was replaced at once by one of the same size, so neither its size nor a coarse
    // file time is sure to show the change. The new name must be read all the same.
    EXPECT_EQ(formats(container), QStringList{QStringLiteral("FMTTWO")});

    ASSERT_TRUE(QFile::remove(container));
    EXPECT_TRUE(formats(container).isEmpty());
    ASSERT_TRUE(qv::test::writeFile(container, "not a container"));
    // Neither the definition read earlier nor anything else kept may be used for a file that
    // cannot be unpacked.
    EXPECT_TRUE(formats(container).isEmpty());
    packContainer(definition("FMTTRE"), container);
    // The failed attempt must not be remembered: once the container is whole again, it is unpacked
    // again and gives its formats.
    EXPECT_EQ(formats(container), QStringList{QStringLiteral("FMTTRE")});

    EXPECT_EQ(temp.entryList(QDir::Files | QDir::NoDotAndDotDot), before);
}
