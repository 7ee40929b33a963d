// The export folder of the demo customer list written from a live job over
// loopback against the gateway simulator, reloaded into fresh export models
// and written as a SpreadsheetML workbook and as the report document.
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfAttribute.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "queries/ExportTestSupport.h"
#include "queries/core/xfExcelExportDataModel.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfSnaprepExportDataModel.h"
#include "queries/core/xfWorkbookOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <tuple>

#include <libxml/parser.h>
#include <libxml/tree.h>

using namespace qv::test;

namespace {

// Runs the export against a live job: the fixture starts the gateway simulator, opens the demo job
// and walks through its menu to the customer list. Tests then write that job's export folder with
// one model, reload it into a second one, and let that produce the workbook or the report
// document. The results are checked as files, as parsed XML, through LibreOffice and against a
// stored report. The simulator's request log shows what was asked of the host, so a test notes its
// length before an action and looks at the tail afterwards. The fixture's job must stay open while
// models use its session.
constexpr int kAidEnter = 0xF1;

struct Opened {
    QString path;
    QString type;
};

class FormatExportSim : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // The skip leaves SetUp at once, but TearDown still runs, so it must cope with a job and a
        // simulator that were never started.
        if (simtest::simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        xfSetXmlUtf8Mode(1);
        xfInstallSubfileModel();
        // Starts from a default configuration, so settings left by another test can't change the
        // result; TearDown resets it again.
        xfCurrentSessionConfig() = xfSessionConfig();
        m_env->m_hostTextMode = 1;
        m_log = m_root + QStringLiteral("/requests.log");
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log}, &error)) << error.toStdString();
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        // The port is taken from the running simulator, so this has to follow the start.
        m_env->SetPort(m_sim.port());
        m_env->SetUser(QStringLiteral("QVDEMO"));
        m_env->SetPassword(QStringLiteral("demo"));
        m_env->SetJobName(QStringLiteral("QPADEV0001"));
        xfSetMessageBoxHook([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        xfSetWorkbookOpener([this](const QString& path, const QString& type) {
            m_opened.push_back({path, type});
            return true;
        });
        // Comes last: the job needs the host, the credentials and the hooks set above.
        openCustomerList();
    }
    void TearDown() override
    {
        // The job goes first, while the simulator still runs and the environment it was opened
        // with still exists.
        m_job.reset();
        xfSetWorkbookOpener({});
        xfSetMessageBoxHook({});
        xfCurrentSessionConfig() = xfSessionConfig();
        xfSetXmlUtf8Mode(0);
        m_sim.stop();
        EnvironmentTest::TearDown();
    }

    xfFormatModel* root() const { return m_job->GetRootFormat(); }

    // Brings an answer into the job's root format. When the answer belongs to another display
    // file, the old formats are deleted and the new definition is fetched first, because the data
    // can only be loaded into formats that exist. Pointers to formats under the root are invalid
    // after such a change.
    void loadAnswer(xfQuovane400ResponseEx& answer)
    {
        xfFormatModel* top = root();
        // An answer for the display file already loaded only refreshes the data, which saves
        // fetching its definition again.
        if (top->m_Name != answer.m_displayFileName) {
            top->DeleteContents();
            xfDisplayFile file;
            ASSERT_EQ(file.Load(m_job->GetSession(), answer.m_displayFileLibrary, answer.m_displayFileName,
                                answer.m_displayFileCcsid, top),
                      1);
        }
        top->Load(&answer);
    }

    // The demo job started, choice 1 of its menu: the customer list, its
    // subfile the job's current format, grouped by city with totals on the
    // balance as a user arranges the grid.
    void openCustomerList()
    {
        m_job = std::make_unique<xfJobModel>();
        ASSERT_EQ(m_job->OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMO)")), 1);
        root()->SetSession(m_job->GetSession(), false);
        loadAnswer(m_job->GetDecoder());
        // A failed assertion in a helper ends only that helper; without this test the function
        // would go on with a half-loaded screen.
        ASSERT_FALSE(HasFatalFailure());
        // The cast gives null when the menu format or its field isn't there, which the next
        // assertion catches.
        auto* choice = dynamic_cast<xfFieldModel*>(root()->FindFieldInFormat(QStringLiteral("QVMENUFMT"),
                                                                               QStringLiteral("CHOICE")));
        ASSERT_NE(choice, nullptr);
        // Puts the models in the state that typing 1 and pressing Enter leaves: the value, the
        // changed mark and the pending key code. The request is built from them.
        choice->SetValue(QStringLiteral("1"), true);
        choice->SetChanged(1);
        root()->m_pendingAidCode = kAidEnter;
        xfQuovane400Request request;
        QByteArray body;
        int length = 0;
        ASSERT_GT(request.BuildDisplayRequest(body, length, root(), "PROCEED"), 0);
        // The buffer may be longer than the request, so it is cut to the length the builder
        // reported before it is posted.
        body.truncate(length);
        ASSERT_GT(m_job->GetSession()->Post(body), 0);
        xfQuovane400ResponseEx list;
        ASSERT_GT(list.DecodeHostResponseBuffer(m_job->GetSession()->GetBuffer(),
                                                m_job->GetSession()->GetBodyLength()),
                  0);
        // Makes sure that choice 1 really led to the customer list; anything else would make the
        // later checks meaningless.
        ASSERT_EQ(list.m_displayFileName, QStringLiteral("CUSTLIST"));
        loadAnswer(list);
        ASSERT_FALSE(HasFatalFailure());
        // Points into the job's own format tree, so it is valid only while the job lives and its
        // display file isn't replaced.
        m_subfile = dynamic_cast<xfSubfileModelEx*>(root()->FindFormatByName(QStringLiteral("QVCUSTSFL")));
        ASSERT_NE(m_subfile, nullptr);
        m_job->m_currentFormat = m_subfile;
    }

    // Groups by city and asks for a sum on the balance, which the header later shows as
    // 603=R(CITY;) and 607=R(BAL<SUM>;). SetUp doesn't call it, so a test that leaves it out works
    // on a list without group rows.
    void arrangeGrid()
    {
        m_subfile->m_groupFieldNames = QStringList{QStringLiteral("CITY")};
        m_subfile->SetFolderMode(0);
        auto total = std::make_unique<xfSubfileSummaryField>();
        total->m_fieldName = QStringLiteral("BAL");
        total->m_kinds = xfSummarySum;
        m_subfile->m_summaryFields.Add(std::move(total));
    }

    // The actions in the order the simulator logged them. The log runs from the simulator's start,
    // so callers cut off the part before their own step with mid(before).
    QStringList actions() const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            out << o.value(QStringLiteral("action")).toString();
        return out;
    }

    // Writes the export folder from the live job.
    QString writeFolder()
    {
        // The folder is made before the export, so it exists even when nothing can be written into
        // it.
        const QString folder = xfFormatExportDataModel::MakeExportFolder();
        xfFormatExportDataModel writer;
        writer.SetSession(m_job->GetSession(), false);
        // Both texts go into header.xml and therefore have to be set before the files are written.
        writer.GetHeader().m_componentText = QStringLiteral("QVDEMO");
        writer.GetHeader().m_printFileLibrary = QStringLiteral("QGPL");
        writer.WriteExportFiles(folder, m_job.get());
        // Takes the session away from the writer before it is destroyed; the job still owns it and
        // later steps use it.
        writer.SetSession(nullptr, false);
        return folder;
    }

    // Builds a fresh model of the wanted kind from the folder alone. A failed load is reported
    // here but the model is still returned, so callers check the formats they look up.
    template <class Model>
    std::unique_ptr<Model> reload(const QString& folder)
    {
        auto model = std::make_unique<Model>();
        model->SetSession(m_job->GetSession(), false);
        EXPECT_EQ(model->LoadHostData(folder), 1);
        return model;
    }

    // The export folder written and reloaded into a workbook model of the
    // list's subfile; `subfile` is that model's copy of it.
    std::unique_ptr<xfExcelExportDataModel> reloadWorkbook(xfSubfileModelEx*& subfile)
    {
        auto excel = reload<xfExcelExportDataModel>(writeFolder());
        excel->SetSubfileName(QStringLiteral("QVCUSTSFL"));
        // May be null when the subfile isn't found, so callers assert it. It points into the
        // returned model and dies with it.
        subfile = dynamic_cast<xfSubfileModelEx*>(excel->FindFormat(QStringLiteral("QVCUSTSFL")));
        return excel;
    }

    QString m_log;
    simtest::SimProcess m_sim;
    std::unique_ptr<xfJobModel> m_job;
    xfSubfileModelEx* m_subfile = nullptr;
    std::vector<Opened> m_opened;
};

// Counts the opening tags as plain text, which is enough because each record of an answer is one
// QVROW element.
int rowsIn(const QString& path)
{
    return int(readFile(path).count("<QVROW>"));
}

// QProcess answers a negative code when the program can't be started, so a machine without xmllint
// fails this check as well.
bool xmllintAccepts(const QString& path)
{
    return QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}) == 0;
}

// One cell of a written workbook as "index|style|type|text" (empty parts
// for what the cell lacks), rows in order, the header row first.
QList<QStringList> workbookRows(const QString& path)
{
    // Stays empty when the document can't be parsed, so a caller's size check fails instead of an
    // index.
    QList<QStringList> rows;
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        return rows;
    // Looks the attribute up by namespace, not by prefix. libxml2 returns a copy that has to be
    // freed, or null when the attribute is absent, which becomes an empty string.
    auto prop = [](xmlNodePtr node, const char* name) {
        xmlChar* v = xmlGetNsProp(node, BAD_CAST name, BAD_CAST "urn:schemas-microsoft-com:office:spreadsheet");
        const QString value = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
        xmlFree(v);
        return value;
    };
    // A std::function and not a plain lambda, since the walk calls itself to go down through
    // workbook, sheet and table.
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        for (xmlNodePtr n = node; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            // The row is added when its element is met and before its children are walked, so a
            // cell belongs to the last row in the list.
            if (xmlStrEqual(n->name, BAD_CAST "Row"))
                rows.append(QStringList());
            if (xmlStrEqual(n->name, BAD_CAST "Cell")) {
                QString type, text;
                for (xmlNodePtr d = n->children; d; d = d->next)
                    if (d->type == XML_ELEMENT_NODE && xmlStrEqual(d->name, BAD_CAST "Data")) {
                        type = prop(d, "Type");
                        xmlChar* v = xmlNodeGetContent(d);
                        text = QString::fromUtf8(reinterpret_cast<const char*>(v));
                        xmlFree(v);
                    }
                // A text cell in the first column reads, for example, 1|Dft|String|12a.
                rows.last().append(
                    QStringList{prop(n, "Index"), prop(n, "StyleID"), type, text}.join(QLatin1Char('|')));
                // The children of a cell have been read above, so the walk doesn't go down into
                // them.
                continue;
            }
            walk(n->children);
        }
    };
    walk(xmlDocGetRootElement(doc.get()));
    return rows;
}

} // namespace

TEST_F(FormatExportSim, TheExportFolderHoldsTheAnswerTheRecordsAndTheHeader)
{
    arrangeGrid();
    // The requests made while the job was opened come before this mark and don't count below.
    const int before = int(actions().size());
    const QString folder = writeFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    QStringList files = QDir(folder).entryList(QDir::Files);
    // The sort is case-sensitive, so the name in capitals comes before the two in small letters.
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("QVCUSTSFL.xml"), QStringLiteral("header.xml"),
                                  QStringLiteral("hostrsp.xml")}));
    for (const QString& f : files)
        EXPECT_EQ(QFile::permissions(QDir(folder).filePath(f)) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
            << f.toStdString();
    // The refresh, then one read of the whole subfile in one page.
    const QStringList sent = actions().mid(before);
    ASSERT_GE(sent.size(), 2) << sent.join(',').toStdString();
    EXPECT_EQ(sent.first(), QStringLiteral("REFRESH")) << sent.join(',').toStdString();
    // One request for all records shows that the export doesn't page through the list; the page
    // size in the answer's head confirms it.
    EXPECT_EQ(sent.count(QStringLiteral("READSUBFILE")), 1) << sent.join(',').toStdString();
    EXPECT_EQ(sent.count(QStringLiteral("QUIT")), 0);
    const simtest::Answer rows = simtest::parseAnswer(readFile(folder + QStringLiteral("/QVCUSTSFL.xml")));
    EXPECT_EQ(rows.head.value(QStringLiteral("QVSIMPAGESIZE")), QStringLiteral("9999"));
    EXPECT_GT(rowsIn(folder + QStringLiteral("/QVCUSTSFL.xml")), 12);

    // The header: the grid's arrangement, the component and print-file
    // library texts.
    const QByteArray header = readFile(folder + QStringLiteral("/header.xml"));
    EXPECT_TRUE(header.contains("<QVCOMP>QVDEMO</QVCOMP>")) << header.constData();
    EXPECT_TRUE(header.contains("<PRTFILIB>QGPL</PRTFILIB>")) << header.constData();
    // Inside the attribute the angle brackets of BAL<SUM> must appear as entities.
    EXPECT_TRUE(header.contains("<QVFMT name=\"QVCUSTSFL\" hierarchy=\"603=R(CITY;)\" summary=\"607=R(BAL&lt;SUM&gt;;);\"/>"))
        << header.constData();
    EXPECT_TRUE(xmllintAccepts(folder + QStringLiteral("/header.xml")));

    // A second model reloads the folder: the header's settings reach the
    // subfile.
    auto excel = reload<xfExcelExportDataModel>(folder);
    EXPECT_EQ(excel->GetHeader().GetCount(), 1);
    EXPECT_EQ(excel->GetHeader().m_componentText, QStringLiteral("QVDEMO"));
    auto* subfile = dynamic_cast<xfSubfileModelEx*>(excel->FindFormat(QStringLiteral("QVCUSTSFL")));
    ASSERT_NE(subfile, nullptr);
    EXPECT_EQ(subfile->m_groupFieldNames, QStringList{QStringLiteral("CITY")});
    EXPECT_EQ(subfile->m_summaryFields.GetSize(), 1);
    EXPECT_EQ(subfile->GetFolderMode(), 0);
    // Grouping by city adds group rows to the model that aren't in the file, so they are left out
    // of the count before the two are compared.
    int records = 0;
    for (int i = 0; i < subfile->GetRows().GetSize(); ++i)
        records += xfSubfileModel::IsGroupRow(subfile->GetRows().GetAt(i)) ? 0 : 1;
    EXPECT_EQ(records, rowsIn(folder + QStringLiteral("/QVCUSTSFL.xml")));
    // Reloading asks the gateway nothing more of the job.
    EXPECT_EQ(actions().mid(before).count(QStringLiteral("READSUBFILE")), 1);
}

TEST_F(FormatExportSim, ARefusedRefreshWritesNothing)
{
    // The fault applies to one request only, and the first one the export sends is the refresh.
    // Its failure must stop the export before any file is created.
    ASSERT_TRUE(m_sim.setFault("status=500&count=1"));
    const QString folder = writeFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    // Nothing to load either.
    xfExcelExportDataModel model;
    model.SetSession(m_job->GetSession(), false);
    // The folder exists but is empty, and loading it answers 0 even with a working session.
    EXPECT_EQ(model.LoadHostData(folder), 0);
    // Without a session nothing is asked at all.
    xfExcelExportDataModel alone;
    EXPECT_EQ(alone.LoadHostData(folder), 0);
}

TEST_F(FormatExportSim, TheWorkbookOfTheListReadsBackInLibreOffice)
{
    arrangeGrid();
    xfSubfileModelEx* subfile = nullptr;
    auto excel = reloadWorkbook(subfile);
    ASSERT_NE(subfile, nullptr);
    const QString folder = excel->GetExportFolder();
    const int columns = subfile->GetDisplayColumnCount();
    // Also guards the selection below, which needs several columns to mean anything.
    ASSERT_GT(columns, 3);
    // Grid column 0 (the row headers) is in the selection.
    excel->AddSelectedColumns(0, unsigned(columns));
    // The blank and the exclamation mark must vanish from the file name, which becomes Clienti2024
    // followed by date and time.
    excel->SetTitle(QStringLiteral("Clienti 2024!"));
    excel->WriteSpreadsheetML();
    const QString path = excel->GetWrittenFile();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Clienti2024-\\d{8}-\\d{6}\\.xml$")).match(path).hasMatch())
        << path.toStdString();
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].path, path);
    EXPECT_EQ(m_opened[0].type, QLatin1String(kSpreadsheetMLMimeType));
    EXPECT_TRUE(xmllintAccepts(path));
    const QByteArray xml = readFile(path);
    // One style per decimal count; the balance is a number.
    EXPECT_EQ(xml.count("ss:ID=\"sNumberCell2\""), 1) << xml.left(3000).constData();
    EXPECT_TRUE(xml.contains("#,##0.00")) << xml.left(3000).constData();

    if (exporttest::sofficePath().isEmpty())
        GTEST_SKIP() << "no LibreOffice";
    // The import filter is named because the extension .xml doesn't tell what the file holds.
    // Passing false asks for plain numbers instead of the text the cells show.
    const QStringList lines = exporttest::convertToCsv(path, QStringLiteral("MS Excel 2003 XML"), false);
    const int records = rowsIn(folder + QStringLiteral("/QVCUSTSFL.xml"));
    // One heading line plus the records. The group rows are absent because the grid's folder mode
    // is 0.
    ASSERT_EQ(lines.size(), records + 1) << lines.mid(0, 5).join('\n').toStdString();
    const QStringList headings = exporttest::csvFields(lines[0]);
    // The range 0 to `columns` has columns + 1 positions, but the row header column gives no cell,
    // so the headings equal the data columns.
    EXPECT_EQ(headings.size(), columns) << lines[0].toStdString();
    const int saldo = int(headings.indexOf(QStringLiteral("Saldo")));
    ASSERT_GE(saldo, 0) << lines[0].toStdString();
    EXPECT_TRUE(headings.contains(QStringLiteral("Città"))) << lines[0].toStdString();
    // Saldo came as numbers: LibreOffice writes them plain, without the
    // cells' thousands separators.
    // Code and balance are numeric columns.
    EXPECT_EQ(QString::fromUtf8(xml).count(QStringLiteral("ss:Type=\"Number\"")), 2 * records);
    int numbers = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = exporttest::csvFields(lines[i]);
        bool ok = false;
        if (saldo < cells.size())
            cells[saldo].toDouble(&ok);
        numbers += ok ? 1 : 0;
    }
    EXPECT_EQ(numbers, records) << lines.mid(1, 3).join('\n').toStdString();
}

TEST_F(FormatExportSim, WorkbookCases)
{
    const QString folder = writeFolder();
    auto excel = reload<xfExcelExportDataModel>(folder);
    auto* subfile = dynamic_cast<xfSubfileModelEx*>(excel->FindFormat(QStringLiteral("QVCUSTSFL")));
    ASSERT_NE(subfile, nullptr);
    const int columns = subfile->GetDisplayColumnCount();

    // No subfile name: nothing is written or opened.
    excel->WriteSpreadsheetML();
    EXPECT_TRUE(excel->GetWrittenFile().isEmpty());
    EXPECT_TRUE(m_opened.empty());

    // Without a title the file is excexp.xml; a selection of grid column 0
    // only exports nothing of it.
    excel->SetSubfileName(QStringLiteral("QVCUSTSFL"));
    excel->AddSelectedColumns(0, 0);
    excel->WriteSpreadsheetML();
    EXPECT_EQ(QFileInfo(excel->GetWrittenFile()).fileName(), QStringLiteral("excexp.xml"));
    QByteArray xml = readFile(excel->GetWrittenFile());
    // The blank after the tag name keeps other elements that begin the same way out of the count.
    EXPECT_EQ(xml.count("<ss:Column "), 0) << xml.constData();
    EXPECT_EQ(xml.count("<ss:Cell"), 0) << xml.constData();

    // Every column: a numeric text with a letter stays a string in the
    // plain style; a heading missing everywhere is "-".
    int code = -1;
    // Finds the column by its field name, so the test doesn't depend on where CODE stands in the
    // subfile.
    for (int c = 0; c < columns; ++c)
        if (xfFieldModel* f = subfile->GetColumnCellField(c); f && f->m_Name == QLatin1String("CODE"))
            code = c;
    ASSERT_GE(code, 0);
    xfFieldModel* cell = subfile->GetCellField(0, code);
    ASSERT_NE(cell, nullptr);
    // The edit code is emptied first, so that no numeric editing applies to a text that isn't a
    // number.
    cell->EditW().m_editCode.clear();
    cell->SetValue(QStringLiteral("12a"), false);
    // Selections add up from call to call; without clearing, the earlier range would still be part
    // of this export.
    excel->m_selectedStarts.clear();
    excel->m_selectedEnds.clear();
    // Grid column 0 holds the row headers, so data column n is grid column n + 1.
    excel->AddSelectedColumns(unsigned(code + 1), unsigned(code + 1));
    excel->WriteSpreadsheetML();
    xml = readFile(excel->GetWrittenFile());
    EXPECT_TRUE(QString::fromUtf8(xml).contains(
        QRegularExpression(QStringLiteral("StyleID=\"Dft\">\\s*<ss:Data ss:Type=\"String\">12a<"))))
        << xml.constData();
}

TEST_F(FormatExportSim, TheReportDocumentOfTheList)
{
    const QString folder = writeFolder();
    auto report = reload<xfSnaprepExportDataModel>(folder);
    report->WriteReportData();
    const QString path = report->GetWrittenFile();
    ASSERT_EQ(path, folder + QStringLiteral("/export.xml"));
    EXPECT_TRUE(xmllintAccepts(path));
    QString text = QString::fromUtf8(readFile(path));
    // The screen's date is today's.
    text.replace(QRegularExpression(QStringLiteral("\\d{2}/\\d{2}/\\d{2,4}")), QStringLiteral("dd/mm/yy"));
    const QString golden = fixturePath(QStringLiteral("golden/report_export_demo_list.xml"));
    // With the variable set the stored document is replaced by the present output and the
    // comparison below then holds by itself, so a recorded file has to be read through before it
    // is kept.
    if (qEnvironmentVariableIsSet("QV_RECORD_GOLDEN"))
        writeFile(golden, text.toUtf8());
    EXPECT_EQ(text, QString::fromUtf8(readFile(golden)));
}

TEST_F(FormatExportSim, ReportDocumentCases)
{
    const QString folder = writeFolder();
    auto report = reload<xfSnaprepExportDataModel>(folder);
    auto* subfile = dynamic_cast<xfSubfileModelEx*>(report->FindFormat(QStringLiteral("QVCUSTSFL")));
    ASSERT_NE(subfile, nullptr);
    // No master format name: the head holds the names and the description
    // only; a subfile without rows is described from its columns.
    report->m_header[xfFormatModel::MasterFormatName].clear();
    // Removes the rows after loading, so the column descriptions can't be taken from a first row.
    subfile->DeleteAllRows();
    report->WriteReportData();
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadFile(QFile::encodeName(report->GetWrittenFile()).constData(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    ASSERT_TRUE(doc);
    // The names of the element children in document order. A null node gives an empty list, so a
    // missing parent shows up as a failed comparison, not a crash.
    auto children = [](xmlNodePtr node) {
        QStringList names;
        for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                names << QString::fromUtf8(reinterpret_cast<const char*>(c->name));
        return names;
    };
    // Finds the child with the given name after passing over `skip` earlier ones of that name. The
    // counter goes down only on a name match because it stands last in the condition. A null node
    // gives null, so calls can be nested.
    auto child = [](xmlNodePtr node, const char* name, int skip = 0) -> xmlNodePtr {
        for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST name) == 0 && skip-- == 0)
                return c;
        return nullptr;
    };
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    // Two different lists are called QVFMTS: the one inside QVHEAD describes the formats, and the
    // one directly under the root holds their data.
    EXPECT_EQ(children(root), (QStringList{QStringLiteral("QVHEAD"), QStringLiteral("QVFMTS")}));
    xmlNodePtr head = child(root, "QVHEAD");
    EXPECT_EQ(children(head), (QStringList{QStringLiteral("DSPFNAME"), QStringLiteral("QVDSPFLIB"),
                                           QStringLiteral("QVFMTS")}));
    // Window formats first, the last met first.
    const QStringList described = children(child(head, "QVFMTS"));
    // Guards the first two entries and makes sure that at least one more format is described.
    ASSERT_GE(described.size(), 3);
    EXPECT_EQ(described.mid(0, 2), (QStringList{QStringLiteral("QVCUSTWDT"), QStringLiteral("QVCUSTWIN")}));
    const QStringList columns = children(child(child(child(head, "QVFMTS"), "QVCUSTSFL"), "SFLFLDS"));
    EXPECT_EQ(columns, (QStringList{QStringLiteral("OPT"), QStringLiteral("CODE"), QStringLiteral("NAME"),
                                    QStringLiteral("CITY"), QStringLiteral("BAL"), QStringLiteral("DATE")}));
    // Records off the screen are described but have no data.
    const QStringList data = children(child(root, "QVFMTS"));
    EXPECT_FALSE(data.contains(QStringLiteral("QVCUSTWIN")));
    EXPECT_FALSE(data.contains(QStringLiteral("QVCUSTWDT")));
    EXPECT_TRUE(data.contains(QStringLiteral("QVCUSTSFL")));
}

TEST_F(FormatExportSim, WorkbookStylesHeadingsAndHiddenCells)
{
    xfSubfileModelEx* subfile = nullptr;
    auto excel = reloadWorkbook(subfile);
    ASSERT_NE(subfile, nullptr);
    // Grid column (display position + 1) and column index of a field.
    auto find = [&](const char* name, int& gridColumn, int& column) {
        // The table turns a display position into a column index. With the flat arrangement the
        // two are the same and the table isn't consulted.
        const int* table = subfile->GetDisplayColumnTable();
        const bool flat = subfile->GetFlatColumnArrangement() != 0;
        for (int p = 0; p < subfile->GetDisplayColumnCount(); ++p) {
            const int c = flat ? p : table[p];
            if (xfFieldModel* f = subfile->GetColumnCellField(c); f && f->m_Name == QLatin1String(name)) {
                gridColumn = p + 1;
                column = c;
                return;
            }
        }
        // Ends only the lambda, so the caller has to test for a fatal failure after the lookups.
        FAIL() << name;
    };
    int codeAt = 0, nameAt = 0, cityAt = 0, balAt = 0, code = 0, name = 0, city = 0, bal = 0;
    find("CODE", codeAt, code);
    find("NAME", nameAt, name);
    find("CITY", cityAt, city);
    find("BAL", balAt, bal);
    ASSERT_FALSE(HasFatalFailure());
    // The cells below are read by export position, which follows the display order; these two
    // assertions fix which field comes first.
    ASSERT_LT(codeAt, balAt);
    ASSERT_LT(nameAt, cityAt);
    // The grid wasn't arranged here, so each row is a record and the workbook has one row more,
    // for the headings.
    const int records = subfile->GetRows().GetSize();
    ASSERT_GT(records, 2);
    // Replaces the whole selection by single columns, so each export below starts from its own
    // set.
    auto select = [&](std::initializer_list<int> gridColumns) {
        excel->m_selectedStarts.clear();
        excel->m_selectedEnds.clear();
        for (int g : gridColumns)
            excel->AddSelectedColumns(unsigned(g), unsigned(g));
    };

    // Two columns of two decimals share one style, and both columns' cells
    // name it.
    subfile->GetColumnCellField(code)->DefW().m_Decimals = 2;
    select({codeAt, balAt});
    excel->WriteSpreadsheetML();
    QByteArray xml = readFile(excel->GetWrittenFile());
    EXPECT_EQ(xml.count("<ss:Style ss:ID=\"sNumberCell2\">"), 1) << xml.left(2000).constData();
    EXPECT_TRUE(xml.contains("<ss:Style ss:ID=\"sNumberCell2\">\n<ss:Font ss:FontName=\"Arial\" ss:Size=\"9\"/>\n"
                             "<ss:NumberFormat ss:Format=\"#,##0.00\"/>\n</ss:Style>"))
        << xml.left(2000).constData();
    QList<QStringList> rows = workbookRows(excel->GetWrittenFile());
    ASSERT_EQ(rows.size(), records + 1);
    // Starts at 1 to pass over the heading row. The index in a cell is its export position, 1 or
    // 2, not its grid column.
    for (int r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 2) << r;
        EXPECT_TRUE(rows[r][0].startsWith(QStringLiteral("1|sNumberCell2|Number|"))) << rows[r][0].toStdString();
        EXPECT_TRUE(rows[r][1].startsWith(QStringLiteral("2|sNumberCell2|Number|"))) << rows[r][1].toStdString();
    }
    // Put back so that the later exports see CODE with its own number of decimals.
    subfile->GetColumnCellField(code)->DefW().m_Decimals = 0;

    // Headings: a column without heading text takes the fallback of its
    // export position, and "-" when that is empty too.
    xfFieldModel blank;
    xfFieldModel* nameField = subfile->GetColumnCellField(name);
    xfFieldModel* cityField = subfile->GetColumnCellField(city);
    // The links are kept because the blank field is a local: the model lives longer than it does
    // and must not be left pointing at it.
    xfFieldModel* nameLink = nameField->GetLinkedField();
    xfFieldModel* cityLink = cityField->GetLinkedField();
    ASSERT_TRUE(blank.GetColumnTitle().isEmpty());
    nameField->SetLinkedField(&blank);
    cityField->SetLinkedField(&blank);
    // The fallback list goes by export position: NAME, the first, finds an empty text and gets
    // "-", and CITY, the second, gets its entry.
    excel->SetFallbackHeadings({QString(), QStringLiteral("Localit\u00e0")});
    select({nameAt, cityAt});
    excel->WriteSpreadsheetML();
    nameField->SetLinkedField(nameLink);
    cityField->SetLinkedField(cityLink);
    excel->SetFallbackHeadings({});
    rows = workbookRows(excel->GetWrittenFile());
    ASSERT_FALSE(rows.isEmpty());
    // Heading cells carry neither index nor style, so the first two parts are empty.
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("||String|-"), QStringLiteral("||String|Localit\u00e0")}));

    // Non-display cells: where the condition holds for the row's indicators
    // the cell is written empty, as text, the number it hides included;
    // where it does not, the value is written.
    for (int r : {0, 1})
        for (int c : {name, bal})
            subfile->GetCellField(r, c)->AddReferenceAttribute(
                std::make_unique<xfAttribute>(2041, QStringLiteral("T(50);R(ND)")), false);
    // The attribute is conditioned on indicator 50 and the indicators belong to the row, so the
    // same attribute hides the cells of row 0 and leaves those of row 1 alone.
    subfile->GetRows().GetAt(0)->m_indicators.SetIndicator(50, true);
    subfile->GetRows().GetAt(1)->m_indicators.SetIndicator(50, false);
    // If the name were blank to begin with, an empty cell in the workbook would prove nothing.
    ASSERT_FALSE(subfile->GetCellField(0, name)->GetValue().trimmed().isEmpty());
    select({nameAt, balAt});
    excel->WriteSpreadsheetML();
    rows = workbookRows(excel->GetWrittenFile());
    ASSERT_GE(rows.size(), 3);
    // The hidden balance loses its number style and type as well; an empty Number cell would not
    // be a valid value.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("1|Dft|String|"), QStringLiteral("2|Dft|String|")}));
    ASSERT_EQ(rows[2].size(), 2);
    EXPECT_TRUE(rows[2][0].startsWith(QStringLiteral("1|Dft|String|"))) << rows[2][0].toStdString();
    // Longer than the bare prefix, so there is a text behind it.
    EXPECT_GT(rows[2][0].size(), QStringLiteral("1|Dft|String|").size());
    EXPECT_TRUE(rows[2][1].startsWith(QStringLiteral("2|sNumberCell2|Number|"))) << rows[2][1].toStdString();
}

TEST_F(FormatExportSim, WorkbookOutlineModes)
{
    // Grouped by city: outline mode 0 leaves the group rows out, the tree
    // (mode 1) writes every row.
    arrangeGrid();
    xfSubfileModelEx* subfile = nullptr;
    auto excel = reloadWorkbook(subfile);
    ASSERT_NE(subfile, nullptr);
    // Counts the group rows in the reloaded model, where the header's hierarchy was applied again.
    int groups = 0;
    for (int i = 0; i < subfile->GetRows().GetSize(); ++i)
        groups += xfSubfileModel::IsGroupRow(subfile->GetRows().GetAt(i)) ? 1 : 0;
    ASSERT_GT(groups, 0);
    const int all = subfile->GetRows().GetSize();
    excel->AddSelectedColumns(1, unsigned(subfile->GetDisplayColumnCount()));
    ASSERT_EQ(subfile->GetFolderMode(), 0);
    excel->WriteSpreadsheetML();
    // With 20 records and 5 groups, for example, `all` is 25: mode 0 writes 20 rows plus the
    // heading, 21, and mode 1 writes 26.
    EXPECT_EQ(workbookRows(excel->GetWrittenFile()).size(), all - groups + 1);
    // Changed on the reloaded model, which the next write reads; the files in the folder stay as
    // they are.
    subfile->SetFolderMode(1);
    excel->WriteSpreadsheetML();
    EXPECT_EQ(workbookRows(excel->GetWrittenFile()).size(), all + 1);
}

// The one-subfile download asks only when the subfile's download conditions
// are set and its display condition holds; the demo's subfile takes them
// from its control record (display condition N90, download indicator 90).
TEST_F(FormatExportSim, TheSubfileDownloadWritesTheAnswerAndAHeaderWithoutSummary)
{
    arrangeGrid();
    xfFormatModel* control = root()->FindFormatByName(QStringLiteral("QVCUSTCTL"));
    ASSERT_NE(control, nullptr);
    // The indicator number comes from the control record and is used as an index below, so 0 or
    // less would make the test useless.
    ASSERT_GT(control->m_displayConditionIndicator, 0);
    // Performs one download into a new folder and gives back the result, the requests it caused,
    // the files it left and the folder. Without a session the writer is given none, which is how
    // the second case shows that nothing is sent.
    auto download = [&](bool withSession) {
        // Each download starts with the download indicator off.
        for (xfFormatModel* f : {root(), static_cast<xfFormatModel*>(m_subfile)})
            f->GetIndicators()->SetIndicator(control->m_displayConditionIndicator, false);
        const QString folder = xfFormatExportDataModel::MakeExportFolder();
        xfFormatExportDataModel writer;
        if (withSession)
            writer.SetSession(m_job->GetSession(), false);
        // Noted just before the call, so only this download's requests are returned.
        const int before = int(actions().size());
        const int result = writer.WriteSubfileExportHeader(folder, m_job.get());
        writer.SetSession(nullptr, false);
        QStringList files = QDir(folder).entryList(QDir::Files);
        files.sort();
        return std::tuple{result, actions().mid(before), files, folder};
    };
    const QStringList none;

    // Nothing is asked or written without the conditions, without a
    // session, or when the display condition does not hold.
    {
        const auto [result, sent, files, folder] = download(true);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(sent, none);
        EXPECT_EQ(files, none);
    }
    // Copies the four condition members from the control record to the subfile, which is what the
    // first case lacked.
    m_subfile->m_displayConditionIndicator = control->m_displayConditionIndicator;
    m_subfile->m_displayCondition = control->m_displayCondition;
    m_subfile->m_controlConditionIndicator = control->m_controlConditionIndicator;
    m_subfile->m_controlCondition = control->m_controlCondition;
    {
        const auto [result, sent, files, folder] = download(false);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(sent, none);
        EXPECT_EQ(files, none);
    }
    // The plain condition 90 needs indicator 90 on. It is turned off, so the condition fails
    // although it is set and a session is there.
    m_subfile->m_displayCondition = QStringLiteral("90");
    m_subfile->GetIndicators()->SetIndicator(90, false);
    ASSERT_FALSE(m_subfile->TestDisplayCondition());
    {
        const auto [result, sent, files, folder] = download(true);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(sent, none);
    }
    // Back to the control record's N90, which holds while indicator 90 is off.
    m_subfile->m_displayCondition = control->m_displayCondition;
    ASSERT_TRUE(m_subfile->TestDisplayCondition());

    // A refused download writes no header.
    ASSERT_TRUE(m_sim.setFault("status=500&count=1"));
    {
        const auto [result, sent, files, folder] = download(true);
        EXPECT_EQ(result, 0);
        // Only the header is ruled out here; the test says nothing about other files that a
        // refused answer may leave.
        EXPECT_FALSE(files.contains(QStringLiteral("header.xml"))) << files.join(',').toStdString();
    }

    // The download's answer and the header; no record files.
    const auto [result, sent, files, folder] = download(true);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(files, (QStringList{QStringLiteral("header.xml"), QStringLiteral("hostrsp.xml")}));
    for (const QString& f : files)
        EXPECT_EQ(QFile::permissions(QDir(folder).filePath(f)) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
            << f.toStdString();
    // The download, then at most the display file's definition for the
    // writer's own models; no refresh and no subfile read.
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first(), QStringLiteral("SFLDNLD")) << sent.join(',').toStdString();
    // The pattern keeps any action that isn't exactly GETDSPD, so the filtered list has to be
    // empty.
    EXPECT_EQ(sent.mid(1).filter(QRegularExpression(QStringLiteral("^(?!GETDSPD$)"))), none)
        << sent.join(',').toStdString();
    // Every record of the list, not the first page.
    EXPECT_GT(rowsIn(folder + QStringLiteral("/hostrsp.xml")), 15);
    // The download indicator went with the request.
    EXPECT_TRUE(root()->GetIndicators()->IsOn(control->m_displayConditionIndicator));

    // The grid's hierarchy, but no summary.
    const QByteArray header = readFile(folder + QStringLiteral("/header.xml"));
    // The element closes right after the hierarchy, although the grid does have a sum on the
    // balance.
    EXPECT_TRUE(header.contains("<QVFMT name=\"QVCUSTSFL\" hierarchy=\"603=R(CITY;)\"/>")) << header.constData();
    EXPECT_FALSE(header.contains("summary")) << header.constData();
    EXPECT_TRUE(xmllintAccepts(folder + QStringLiteral("/header.xml")));
}
