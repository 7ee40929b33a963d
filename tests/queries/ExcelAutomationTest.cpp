// The xlsx writer: cell addresses, widths and number formats, the package
// read back with libzip and LibreOffice, and the hand-over to the desktop.
#include "environment/EnvTestSupport.h"
#include "foundation/xfMessageBoxHook.h"
#include "queries/ExportTestSupport.h"
#include "queries/core/xfExcelAutomation.h"
#include "queries/core/xfWorkbookOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <libxml/parser.h>

using namespace qv::test;

namespace {

// Drives xfExcelAutomation through a fixture that puts recorders in place of the desktop opener
// and the message box, so a test can tell what was handed over and what the user was told. A test
// builds a writer for a number of rows and columns and a visible flag, fills cells, and saves by
// name or lets the object go out of scope. It then looks at the written package, at m_opened and
// at m_boxes. The inner scopes matter: the hand-over is checked after the object is gone. The last
// test starts this same program again as a child process with a spoiled library path.
struct Opened {
    QString path;
    QString type;
};

class ExcelAutomation : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // The answer true stands for a desktop that accepted the file. The lambda holds the
        // fixture's pointer, so the hook must not outlive the fixture.
        xfSetWorkbookOpener([this](const QString& path, const QString& type) {
            m_opened.push_back({path, type});
            return true;
        });
        // The text is kept and the answer comes from the headless helper, so a test that raises a
        // box doesn't wait for a user.
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            m_boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void TearDown() override
    {
        // Both hooks captured this fixture. They are emptied before the base class tears down, so
        // a later call can't reach a destroyed object.
        xfSetMessageBoxHook({});
        xfSetWorkbookOpener({});
        EnvironmentTest::TearDown();
    }

    std::vector<Opened> m_opened;
    QStringList m_boxes;
};

// Answers whether libxml2 can parse the bytes, without network access. An empty array, which
// zipEntry gives for an entry it can't find, is no document and answers false.
bool wellFormed(const QByteArray& xml)
{
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "x.xml", nullptr, XML_PARSE_NONET);
    if (!doc)
        return false;
    xmlFreeDoc(doc);
    return true;
}

} // namespace

TEST_F(ExcelAutomation, CellAddressesWidthsAndNumberFormats)
{
    // Rows and columns count from 1 and the row is passed first, the reverse of the order in the
    // address text.
    struct Address {
        int row, column;
        const char* text;
    };
    // The letters count in 26s without a zero: 52 is 1 * 26 + 26, so AZ, and 703 is 26 * 26 + 26 +
    // 1, so AAA. The columns 26, 27 and 702, 703 are where a letter is gained.
    for (const Address a : {Address{10, 3, "C10"}, Address{1, 27, "AA1"}, Address{5, 28, "AB5"},
                            Address{1, 1, "A1"}, Address{7, 52, "AZ7"}, Address{2, 703, "AAA2"}})
        EXPECT_EQ(xfExcelAutomation::GetCellAddress(a.row, a.column), QLatin1String(a.text));

    xfExcelAutomation excel(3, 3, 0);
    ASSERT_TRUE(excel.IsStarted());
    // The last argument is the column. The width read back is not the one given: 200 comes back as
    // 138 and 9 as 10.
    excel.SetColumnWidth(200, 1, 1);
    excel.SetColumnWidth(9, 1, 2);
    EXPECT_EQ(excel.GetColumnWidth(1), 138);
    EXPECT_EQ(excel.GetColumnWidth(2), 10);

    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // The Italian locale is passed in, so the separators don't depend on the machine's settings.
    // They are asserted because the format texts below are built from them.
    m_env->LoadLocaleSeparators(&italian);
    ASSERT_EQ(m_env->GetThousandsSeparator(), QLatin1Char('.'));
    ASSERT_EQ(m_env->GetDecimalSeparator(), QLatin1Char(','));
    // GetNumberFormat follows the user's separators, while FileNumberFormat keeps comma and point
    // whatever the locale. The argument is the number of decimals; with 0 the decimal separator
    // goes too.
    EXPECT_EQ(xfExcelAutomation::GetNumberFormat(3), QStringLiteral("#.##0,000"));
    EXPECT_EQ(xfExcelAutomation::GetNumberFormat(0), QStringLiteral("#.##0"));
    EXPECT_EQ(xfExcelAutomation::FileNumberFormat(3), QStringLiteral("#,##0.000"));
}

TEST_F(ExcelAutomation, TheWorkbookReadsBackWithItsFormats)
{
    const QString folder = freshFolder(QStringLiteral("xlsx"));
    // Declared outside the block because the file is examined after the writer object has been
    // destroyed.
    QString written;
    {
        xfExcelAutomation excel(3, 2, 0);
        excel.WriteStringCell(QStringLiteral("Codice"), 1, 1);
        excel.WriteStringCell(QStringLiteral("Saldo"), 1, 2);
        excel.SetCellBold(1, 1);
        // Cells in any order.
        excel.WriteDoubleCell(1234.5, 3, 2, 3);
        excel.WriteStringCell(QStringLiteral("00123"), 2, 1);
        // The arguments are value, row, column and decimals. Row 2 is filled after row 3 here, so
        // the result must not depend on the order of the calls.
        excel.WriteDoubleCell(-2, 2, 2, 3);
        // The accent, the ampersand and the angle brackets must survive both the UTF-8 encoding
        // and the XML escaping of the shared strings.
        excel.WriteStringCell(QStringLiteral("Città & <co>"), 3, 1);
        excel.SetColumnWidth(12, 1, 1);
        // ".xls" is written as ".xlsx".
        written = excel.SaveWorkbook(folder + QStringLiteral("/saldi.xls"));
        EXPECT_EQ(written, folder + QStringLiteral("/saldi.xlsx"));
    }
    // Not visible: nothing was handed to the desktop.
    EXPECT_TRUE(m_opened.empty());
    ASSERT_TRUE(QFileInfo::exists(written));
    // Masking with the group and other read bits must leave 0: only the owner may read exported
    // data.
    EXPECT_EQ(QFile::permissions(written) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // Only the workbook is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("saldi.xlsx")});

    for (const char* part : {"xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"})
        EXPECT_TRUE(wellFormed(exporttest::zipEntry(written, part))) << part;
    const QByteArray styles = exporttest::zipEntry(written, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.000\"")) << styles.constData();
    EXPECT_TRUE(styles.contains("<b/>")) << styles.constData();

    // The skip comes after the package checks, so those still run on a machine without
    // LibreOffice.
    if (exporttest::sofficePath().isEmpty())
        GTEST_SKIP() << "no LibreOffice";
    const QStringList lines = exporttest::convertToCsv(written);
    // Asserted, not just expected, because the lines are indexed next.
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Codice,Saldo"));
    // The text keeps its zeros; numbers show their three decimals.
    EXPECT_EQ(lines[1], QStringLiteral("00123,-2.000"));
    // The shown number has a comma as thousands separator, so the CSV puts it in quotes; the text
    // field has none and stays bare.
    EXPECT_EQ(lines[2], QStringLiteral("Città & <co>,\"1,234.500\""));
}

TEST_F(ExcelAutomation, AVisibleWorkbookIsHandedToTheDesktop)
{
    QString saved;
    {
        // The third argument 1 makes the workbook visible. SaveWorkbook is not called here, so
        // leaving the block is what must produce the file and hand it over.
        xfExcelAutomation excel(1, 1, 1);
        excel.WriteStringCell(QStringLiteral("x"), 1, 1);
    }
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_TRUE(m_opened[0].path.endsWith(QLatin1String(".xlsx")));
    EXPECT_EQ(m_opened[0].type, QLatin1String(kXlsxMimeType));
    // The file must outlive the writer object, since the desktop program reads it after that.
    EXPECT_TRUE(QFileInfo::exists(m_opened[0].path));
    // An unsaved workbook waits in an owner-only folder.
    EXPECT_EQ(QFileInfo(QFileInfo(m_opened[0].path).absolutePath()).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              0);

    // A saved one is opened under its own name.
    m_opened.clear();
    {
        xfExcelAutomation excel(1, 1, 1);
        excel.WriteDoubleCell(1, 1, 1, 0);
        // The name has no extension; the path that SaveWorkbook answers is the one the opener must
        // receive.
        saved = excel.SaveWorkbook(freshFolder(QStringLiteral("vis")) + QStringLiteral("/libro"));
    }
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].path, saved);

    // No rows: an inert object.
    m_opened.clear();
    {
        // Zero rows with the visible flag set: even so the object doesn't start, a save answers an
        // empty path, and leaving the block opens nothing and shows no box.
        xfExcelAutomation excel(0, 3, 1);
        EXPECT_FALSE(excel.IsStarted());
        EXPECT_TRUE(excel.SaveWorkbook(freshFolder(QStringLiteral("none")) + QStringLiteral("/x.xlsx")).isEmpty());
    }
    EXPECT_TRUE(m_opened.empty());
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(ExcelAutomation, AWorkbookThatCannotBeWrittenIsReported)
{
    xfExcelAutomation excel(1, 1, 0);
    excel.WriteStringCell(QStringLiteral("x"), 1, 1);
    // The failure shows in the empty path; the caller gets no exception and has to test the
    // answer.
    EXPECT_TRUE(excel.SaveWorkbook(QStringLiteral("/nonexistent-folder/x.xlsx")).isEmpty());
    EXPECT_TRUE(m_opened.empty());
}

// The writer's library is loaded when a workbook is first written. Without
// it no workbook is written and the user is told, as for any workbook that
// cannot be made; nothing is handed to the desktop and no temporary file is
// left. The library is loaded once a process, so the case runs in a child
// run of this test that finds a file that is no library in its place.
TEST_F(ExcelAutomation, WithoutTheWriterLibraryTheUserIsTold)
{
    // Must stay equal to this test's suite and name. Otherwise the child's filter selects no test
    // and the check for one passed test fails.
    const QString kOnlyThis = QStringLiteral("ExcelAutomation.WithoutTheWriterLibraryTheUserIsTold");
    // The variable is set only in the child's environment below, so it tells the child's role from
    // the parent's.
    if (qEnvironmentVariableIsSet("QV_TEST_NO_XLSXWRITER")) {
        const QString folder = freshFolder(QStringLiteral("nolib"));
        {
            xfExcelAutomation excel(1, 1, 0);
            excel.WriteStringCell(QStringLiteral("x"), 1, 1);
            EXPECT_TRUE(excel.SaveWorkbook(folder + QStringLiteral("/x.xlsx")).isEmpty());
        }
        {
            // The second way to fail: no save is called, the visible workbook is due when the
            // block ends.
            xfExcelAutomation excel(1, 1, 1);
            excel.WriteStringCell(QStringLiteral("x"), 1, 1);
        }
        EXPECT_TRUE(m_opened.empty());
        // Two boxes, one for the explicit save and one for the visible workbook.
        EXPECT_EQ(m_boxes, QStringList(2, QStringLiteral("Couldn't CreateDispatch() for Excel")));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // seen.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The child must stop here; going on would start a further child, and so on without end.
        return;
    }
    const QString fake = freshFolder(QStringLiteral("nolib-path"));
    // An empty file under the library's own file name, so the loader finds it but can't load it.
    QFile notALibrary(fake + QStringLiteral("/") + QStringLiteral(QV_XLSXWRITER_LIBRARY));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString path = env.value(QStringLiteral("LD_LIBRARY_PATH"));
    // The folder goes in front of the existing path, so the empty file is met before the real
    // library while other libraries are still found.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), path.isEmpty() ? fake : fake + QLatin1Char(':') + path);
    env.insert(QStringLiteral("QV_TEST_NO_XLSXWRITER"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    // Standard error is joined to the output, so a failing child's messages appear in the parent's
    // report.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + kOnlyThis});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // An exit code of 0 alone would not prove that the case ran; the summary line shows that
    // exactly one test passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}
