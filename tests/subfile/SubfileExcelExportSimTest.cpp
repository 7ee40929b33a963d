// The list's Excel commands against the simulator's demo customer list:
// which road the selection takes for each installed spreadsheet version,
// what reaches the sheet in which cell, and the host's own export. Written
// files are read back by LibreOffice as the desktop would read them.
#include "SubfileGridDemoSupport.h"

#include "../queries/ExportTestSupport.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "model/xfSubfileRow.h"
#include "platform/RegistryHive.h"
#include "queries/core/xfWorkbookOpener.h"
#include "subfile/xfSplitterControl.h"
#include "subfile/xfSubfileControlEx.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

namespace qv::test {
namespace {

const QString kCurVerKey = QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer");

class SubfileExcelExportSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        m_simArguments << QStringLiteral("--demo-customers") << QStringLiteral("12");
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        xfSetWorkbookOpener([this](const QString& path, const QString& type) {
            opened.push_back({path, type});
            return true;
        });
        m_env->m_pivoraModeOverride = 0;
        setExcelVersion(0);
    }
    void TearDown() override
    {
        xfSetWorkbookOpener({});
        setExcelVersion(0);
        CustomerListGridTest::TearDown();
    }

    // The spreadsheet program the machine registers ("Excel.Application.N";
    // 0: none).
    static void setExcelVersion(int version)
    {
        qv::platform::RegistryHive hive(qv::platform::Hive::Machine);
        if (version == 0) {
            hive.deleteKey(kCurVerKey);
            return;
        }
        ASSERT_TRUE(hive.createKey(kCurVerKey));
        ASSERT_TRUE(hive.writeString(kCurVerKey, QString(), QStringLiteral("Excel.Application.%1").arg(version)));
    }

    // Whole grid rows of these records (0-based), as clicks on their row
    // headers select them.
    void selectRecords(std::initializer_list<int> records)
    {
        grid->clearSelection();
        for (int record : records)
            grid->selectionModel()->select(grid->Model().index(grid->GetFirstRowOfRecord(record), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The cells of these grid columns in these records only.
    void selectCells(std::initializer_list<int> records, int firstColumn, int lastColumn)
    {
        grid->clearSelection();
        for (int record : records) {
            const int row = grid->GetFirstRowOfRecord(record);
            grid->selectionModel()->select(
                QItemSelection(grid->Model().index(row, firstColumn), grid->Model().index(row, lastColumn)),
                QItemSelectionModel::Select);
        }
    }

    QString cellText(int record, const char* field)
    {
        xfFieldModel* cell = model->GetCellField(record, columnOf(field) - 1);
        return cell ? cell->GetValue().trimmed() : QString();
    }

    // The sheet as LibreOffice reads it; numbers as plain numbers.
    QList<QStringList> sheetOf(const QString& path)
    {
        QList<QStringList> rows;
        for (const QString& line : exporttest::convertToCsv(path, QString(), false))
            rows << exporttest::csvFields(line);
        return rows;
    }

    QStringList actions() const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            out << o.value(QStringLiteral("action")).toString();
        return out;
    }

    struct Opened
    {
        QString path;
        QString type;
    };
    std::vector<Opened> opened;
};

TEST_F(SubfileExcelExportSim, TheRoadFollowsTheInstalledVersion)
{
    struct Case
    {
        int version;
        int pivora;
        bool whole;
        const char* file; // the written file's name
        const char* type;
    } cases[] = {
        // No spreadsheet program registered: the program's own small file.
        {0, 0, false, "^qvl[a-z0-9]+\\.xls$", kSpreadsheetMLMimeType},
        {0, 1, true, "^qvl[a-z0-9]+\\.xls$", kSpreadsheetMLMimeType},
        // 9 and 10 write the workbook themselves even with the whole list
        // selected; so does 12 while lists do not read their own pages.
        {9, 1, true, "\\.xlsx$", kXlsxMimeType},
        {10, 1, true, "\\.xlsx$", kXlsxMimeType},
        {12, 0, true, "\\.xlsx$", kXlsxMimeType},
        {12, 0, false, "\\.xlsx$", kXlsxMimeType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " pivora " << c.pivora << " whole " << c.whole);
        setExcelVersion(c.version);
        m_env->m_pivoraModeOverride = c.pivora;
        if (c.whole)
            grid->selectAll();
        else
            selectRecords({2, 3, 4});
        const int before = int(actions().size());
        opened.clear();
        const QString path = grid->OnExportToExcel();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.file)).match(QFileInfo(path).fileName()).hasMatch())
            << path.toStdString();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].path, path);
        EXPECT_EQ(opened[0].type, QLatin1String(c.type));
        // Owner-only, in an owner-only folder.
        EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0) << path.toStdString();
        EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & 0x0077, 0);
        // The local roads ask the gateway nothing.
        EXPECT_EQ(actions().mid(before), QStringList());
    }
}

TEST_F(SubfileExcelExportSim, TheSheetHoldsTheHeadingsAndTheSelectedValuesOnEitherRoad)
{
    if (exporttest::sofficePath().isEmpty())
        GTEST_SKIP() << "no LibreOffice";
    for (int version : {0, 12}) {
        SCOPED_TRACE(version);
        setExcelVersion(version);
        selectRecords({2, 3, 4});
        const QString path = grid->OnExportToExcel();
        ASSERT_FALSE(path.isEmpty());
        const QList<QStringList> sheet = sheetOf(path);
        ASSERT_EQ(sheet.size(), 4);
        EXPECT_EQ(sheet[0].mid(0, 4), (QStringList{QStringLiteral("Opz"), QStringLiteral("Codice"),
                                                   QStringLiteral("Ragione sociale"), QStringLiteral("Città")}));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sheet[i + 1].value(1), cellText(i + 2, "CODE"));
            EXPECT_EQ(sheet[i + 1].value(2), cellText(i + 2, "NAME"));
        }
    }
}

TEST_F(SubfileExcelExportSim, RowsAndColumnsOfASplitSelectionBecomeNeighbours)
{
    if (exporttest::sofficePath().isEmpty())
        GTEST_SKIP() << "no LibreOffice";
    // Records 3-5 and 8 (grid rows of the list), grid columns 2-3.
    const int code = columnOf("CODE");
    ASSERT_EQ(columnOf("NAME"), code + 1);
    for (int version : {0, 12}) {
        SCOPED_TRACE(version);
        setExcelVersion(version);
        selectCells({2, 3, 4, 7}, code, code + 1);
        const QList<QStringList> sheet = sheetOf(grid->OnExportToExcel());
        ASSERT_EQ(sheet.size(), 5);
        EXPECT_EQ(sheet[0], (QStringList{QStringLiteral("Codice"), QStringLiteral("Ragione sociale")}));
        int line = 1;
        for (int record : {2, 3, 4, 7}) {
            EXPECT_EQ(sheet[line], (QStringList{cellText(record, "CODE"), cellText(record, "NAME")}));
            ++line;
        }
    }
}

TEST_F(SubfileExcelExportSim, AColumnWithNoCellLeavesAnEmptySheetColumn)
{
    if (exporttest::sofficePath().isEmpty())
        GTEST_SKIP() << "no LibreOffice";
    const int code = columnOf("CODE");
    // The name column hidden: no selected row has a cell in it.
    grid->HideCols(code + 1, code + 1, true);
    selectCells({0, 1}, code, code + 2);
    const QList<QStringList> sheet = sheetOf(grid->OnExportToExcel());
    ASSERT_EQ(sheet.size(), 3);
    EXPECT_EQ(sheet[0], (QStringList{QStringLiteral("Codice"), QString(), QStringLiteral("Città")}));
    EXPECT_EQ(sheet[1], (QStringList{cellText(0, "CODE"), QString(), cellText(0, "CITY")}));
}

TEST_F(SubfileExcelExportSim, NumbersDatesAndLongTextsAsTheSheetTakesThem)
{
    if (exporttest::sofficePath().isEmpty())
        GTEST_SKIP() << "no LibreOffice";
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    m_env->LoadLocaleSeparators(&italian);
    ASSERT_EQ(m_env->GetDecimalSeparator(), QLatin1Char(','));
    const int balance = columnOf("BAL");
    const int code = columnOf("CODE");
    const int date = columnOf("DATE");
    const int name = columnOf("NAME");
    // The balance as the list shows it, 1.234,50; a code the host sends as
    // it is to be shown, 12/05; a six-digit date of kind 6; a name longer
    // than a BIFF text cell takes.
    model->GetCellField(0, balance - 1)->SetValue(QStringLiteral("1234.50"), false);
    model->GetColumnCellField(code - 1)->m_rawNumericText = 1;
    model->GetCellField(1, code - 1)->SetValue(QStringLiteral("12/05"), false);
    xfFieldModel* day = model->GetCellField(0, date - 1);
    day->DefW().m_ControlType = 6;
    day->SettingsW().m_dateType = 1;
    day->m_dateSeparator = QLatin1Char('/');
    day->SetValue(QStringLiteral("311299"), false);
    const QString longName = QString(300, QLatin1Char('x'));
    model->GetCellField(0, name - 1)->SetValue(longName, false);
    grid->Redraw();

    struct Case
    {
        int version;
        const char* balance;
        const char* date;
        int nameLength;
    } cases[] = {
        // The BIFF file: no date rearranged; texts cut at 255.
        {0, "1234.5", "311299", 255},
        {12, "1234.5", "31/12/99", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        setExcelVersion(c.version);
        selectRecords({0, 1});
        const QList<QStringList> sheet = sheetOf(grid->OnExportToExcel());
        ASSERT_EQ(sheet.size(), 3);
        const int b = int(sheet[0].indexOf(QStringLiteral("Saldo")));
        const int k = int(sheet[0].indexOf(QStringLiteral("Codice")));
        const int d = int(sheet[0].indexOf(QStringLiteral("Ultimo ordine")));
        const int n = int(sheet[0].indexOf(QStringLiteral("Ragione sociale")));
        ASSERT_GE(b, 0);
        ASSERT_GE(d, 0);
        ASSERT_GE(n, 0);
        EXPECT_EQ(sheet[1].value(b), QLatin1String(c.balance));
        // A number goes as its value, a text as it stands.
        EXPECT_EQ(sheet[1].value(k), cellText(0, "CODE"));
        EXPECT_EQ(sheet[2].value(k), QStringLiteral("12/05"));
        EXPECT_EQ(sheet[1].value(d), QLatin1String(c.date));
        EXPECT_EQ(sheet[1].value(n), longName.left(c.nameLength));
    }
}

TEST_F(SubfileExcelExportSim, TheHostExportsTheWholeListWhenItCan)
{
    setExcelVersion(12);
    m_env->m_pivoraModeOverride = 1;
    grid->selectAll();
    const int before = int(actions().size());
    const QString path = grid->OnExportToExcel();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QLatin1String(".xml"))) << path.toStdString();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].type, QLatin1String(kSpreadsheetMLMimeType));
    EXPECT_TRUE(actions().mid(before).contains(QStringLiteral("READSUBFILE"))) << actions().mid(before).join(' ').toStdString();
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}), 0);
    if (exporttest::sofficePath().isEmpty())
        GTEST_SKIP() << "no LibreOffice";
    const QStringList lines = exporttest::convertToCsv(path, QStringLiteral("MS Excel 2003 XML"), false);
    // The headings and every customer of the list.
    ASSERT_EQ(lines.size(), 13) << lines.join('\n').toStdString();
    for (int record = 0; record < 12; ++record)
        EXPECT_TRUE(lines.join('\n').contains(cellText(record, "NAME"))) << record;
}

TEST_F(SubfileExcelExportSim, TheHostsExportOfSelectedColumnsNeedsVersion11AndSendsTheFormatOn)
{
    // A list the host lets download itself: the control record's display
    // and download conditions on the subfile, and the export form set.
    xfFormatModel* control = model->GetParentFormat()->FindFormatByName(QStringLiteral("QVCUSTCTL"));
    ASSERT_NE(control, nullptr);
    model->m_displayConditionIndicator = control->m_displayConditionIndicator;
    model->m_displayCondition = control->m_displayCondition;
    model->m_controlConditionIndicator = control->m_controlConditionIndicator;
    model->m_controlCondition = control->m_controlCondition;
    model->m_exportForm = 1;
    const int code = columnOf("CODE");
    grid->clearSelection();
    grid->selectionModel()->select(QItemSelection(grid->Model().index(0, code), grid->Model().index(grid->GetRowCount() - 1, code + 1)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Columns);
    setExcelVersion(10);
    int before = int(actions().size());
    EXPECT_EQ(grid->OnExportSubfileToExcel(), QString());
    EXPECT_EQ(actions().mid(before), QStringList());
    EXPECT_TRUE(opened.empty());

    setExcelVersion(12);
    before = int(actions().size());
    const QString path = grid->OnExportSubfileToExcel();
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}), 0);
    // Only the selected columns, under their headings.
    const QByteArray xml = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_TRUE(xml.contains("Codice")) << xml.left(2000).constData();
    EXPECT_TRUE(xml.contains("Ragione sociale"));
    EXPECT_FALSE(xml.contains("Saldo"));
    // The list lies in a pane of its format: the format goes on as after
    // Enter, once the export is written.
    ASSERT_TRUE(dynamic_cast<xfSplitterControl*>(grid->GetFormatViewport()) != nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions().mid(before).contains(QStringLiteral("PROCEED")); }, 10000));
    const QStringList sent = actions().mid(before);
    EXPECT_EQ(sent.first(), QStringLiteral("SFLDNLD")) << sent.join(' ').toStdString();
    EXPECT_EQ(sent.last(), QStringLiteral("PROCEED")) << sent.join(' ').toStdString();
}

} // namespace
} // namespace qv::test
