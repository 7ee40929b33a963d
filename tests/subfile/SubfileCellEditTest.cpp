// Values shown in the cells of the extended grid and values written back
// from them: what marks a record changed, protected fields, dates without
// their separators, summary rows.
#include "SubfileGridTestSupport.h"

#include "common/TestSupport.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldServices.h"
#include "model/xfSubfileRow.h"
#include "platform/Seams.h"
#include "views/xfViewportEvents.h"
#include "subfile/grid/GridDelegate.h"
#include "subfile/grid/GridModel.h"

#include <QDir>
#include <QLineEdit>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Tests a value's way through a grid cell in both directions. Each test adds fields and records to
// the fixture's subfile, calls fx.create() to build the grid over them, then reads cell styles or
// writes through the grid's model. Writes are judged on the subfile, not on the grid: the cell
// field holds the value, and the record's m_status is a blank while untouched and 'C' once
// changed. Record i, counted from 0, sits in grid row i + 2 below two heading rows, and field f in
// column f + 1 beside the row header.
class SubfileCellEdits : public ::testing::Test
{
protected:
    // Control type 1 is what makes the column accept typing here; a field from addField alone
    // stays output and refuses writes.
    xfFieldModel* input(const QString& name, char type, int length, int x)
    {
        xfFieldModel* f = fx.addField(name, type, length, x);
        f->DefW().m_ControlType = 1;
        return f;
    }
    // Types `text` into the cell as the kit's editor hands it back.
    bool type(xfSubfileControlEx& grid, int row, int col, const QString& text)
    {
        // Goes straight to the model with no editor open, so the checks made while typing are not
        // exercised. The tests ignore the returned flag and look at the record instead.
        return grid.Model().setData(grid.Model().index(row, col), text, Qt::EditRole);
    }
    QString shown(xfSubfileControlEx& grid, int row, int col) { return grid.Model().GetCellStyle(row, col).GetValue(); }

    void SetUp() override
    {
        // Each box is answered at once with the headless default, so none waits for a user, and
        // its text is kept for the test. The lambda captures this, which ties it to the fixture's
        // lifetime.
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes.push_back(text);
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void TearDown() override
    {
        // The answerer outlives the test, so the one holding this must be replaced before the
        // fixture is destroyed; a later box would otherwise write to a dead vector.
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
    }

    // The texts of the message boxes shown.
    std::vector<QString> boxes;

    // Declared ahead of fx, hence constructed before it and destroyed after it.
    GridSwitches switches;
    SubfileGridFixture fx;
};

TEST_F(SubfileCellEdits, OneBlankInAnEmptyCellChangesNothingALetterMarksTheRecord)
{
    input(QStringLiteral("NOTE"), 'A', 10, 2);
    xfSubfileRow* record = addRow(*fx.subfile, 1, {QString()});
    xfSubfileControlEx& grid = fx.create();
    // Shows the cell is writable first, so that the unchanged status below comes from the blank
    // itself and not from protection.
    EXPECT_FALSE(grid.Model().GetCellStyle(2, 1).GetReadOnly());

    type(grid, 2, 1, QStringLiteral(" "));
    EXPECT_EQ(record->m_status, QLatin1Char(' '));
    // The field stays truly empty; the typed blank is not stored as a one-character value.
    EXPECT_TRUE(fx.subfile->GetCellField(0, 0)->GetValue().isEmpty());
    EXPECT_FALSE(fx.subfile->GetCellField(0, 0)->IsChanged());

    type(grid, 2, 1, QStringLiteral("X"));
    EXPECT_EQ(record->m_status, QLatin1Char('C'));
    EXPECT_EQ(fx.subfile->GetCellField(0, 0)->GetValue(), QStringLiteral("X"));
    EXPECT_TRUE(fx.subfile->GetCellField(0, 0)->IsChanged());
    EXPECT_EQ(shown(grid, 2, 1), QStringLiteral("X"));
}

TEST_F(SubfileCellEdits, OutputFieldsAndHeaderRowsAreNeverWritten)
{
    fx.addField(QStringLiteral("NAME"), 'A', 10, 2);
    xfSubfileRow* record = addRow(*fx.subfile, 1, {QStringLiteral("ROSSI")});
    xfSubfileControlEx& grid = fx.create();
    // Row 2 is the record, whose field is output only; row 1, tried next, is the second heading
    // row and has no record behind it.
    type(grid, 2, 1, QStringLiteral("BIANCHI"));
    type(grid, 1, 1, QStringLiteral("BIANCHI"));
    EXPECT_EQ(record->m_status, QLatin1Char(' '));
    EXPECT_EQ(fx.subfile->GetCellField(0, 0)->GetValue(), QStringLiteral("ROSSI"));
    EXPECT_EQ(shown(grid, 2, 1), QStringLiteral("ROSSI"));
}

TEST_F(SubfileCellEdits, AProtectedFieldIsWritableWhereItsConditionDoesNotHold)
{
    xfFieldModel* qty = input(QStringLiteral("QTY"), 'A', 4, 2);
    // Protected under indicator 31, which only record 5 has on.
    qty->AddAttribute(subfileAttribute(2041, QStringLiteral("T(31);R(PR)")));
    std::vector<xfSubfileRow*> records;
    for (int i = 1; i <= 6; ++i)
        records.push_back(addRow(*fx.subfile, i, {QStringLiteral("%1").arg(i)}));
    // Index 4 is record 5, shown in grid row 6. The indicator belongs to the record, so the same
    // column is protected in one row and open in the other five.
    records[4]->m_indicators.SetIndicator(31, true);
    xfSubfileControlEx& grid = fx.create();
    for (int i = 0; i < 6; ++i)
        type(grid, i + 2, 1, QStringLiteral("9"));
    for (int i = 0; i < 6; ++i) {
        const bool protectedHere = i == 4;
        EXPECT_EQ(records[size_t(i)]->m_status, protectedHere ? QLatin1Char(' ') : QLatin1Char('C')) << "record " << i + 1;
        EXPECT_EQ(fx.subfile->GetCellField(i, 0)->GetValue(), protectedHere ? QStringLiteral("5") : QStringLiteral("9"))
            << "record " << i + 1;
    }
}

TEST_F(SubfileCellEdits, ADateCellShowsItsDateWithoutSeparatorsAndAZeroDateEmpty)
{
    xfFieldModel* day = input(QStringLiteral("DAY"), 'L', 8, 2);
    // Both attributes are set before the grid exists: the first gives the day-month-year form, the
    // second names the value that is to appear as an empty cell.
    day->AddAttribute(subfileAttribute(2197, QStringLiteral("R(*DMY)")));
    day->AddAttribute(subfileAttribute(2199, QStringLiteral("R(*BLANK '00/00/00')")));
    xfSubfileRow* record = addRow(*fx.subfile, 1, {QStringLiteral("15/03/24")});
    addRow(*fx.subfile, 2, {QStringLiteral("00/00/00")});
    xfSubfileControlEx& grid = fx.create();
    const CellStyle style = grid.Model().GetCellStyle(2, 1);
    // The stored "15/03/24" loses its slashes because the mask supplies them: "150324" laid into
    // "##/##/##" reads 15/03/24 again.
    EXPECT_EQ(style.GetValue(), QStringLiteral("150324"));
    EXPECT_EQ(style.GetControl(), int(xfSubfileControl::DateMaskControlId));
    EXPECT_EQ(style.GetMask(), QStringLiteral("##/##/##"));
    EXPECT_TRUE(shown(grid, 3, 1).isEmpty());

    // What the mask gives back carries the separators again.
    type(grid, 2, 1, QStringLiteral("16/03/24"));
    EXPECT_EQ(fx.subfile->GetCellField(0, 0)->GetValue(), QStringLiteral("16/03/24"));
    EXPECT_EQ(record->m_status, QLatin1Char('C'));
}

TEST_F(SubfileCellEdits, ASummaryRowShowsValuesOnlyInItsSummaryColumns)
{
    fx.addField(QStringLiteral("NAME"), 'A', 10, 2);
    fx.addField(QStringLiteral("AMT"), 'N', 7, 14)->DefW().m_Decimals = 2;
    fx.addField(QStringLiteral("QTY"), 'N', 3, 24);
    addRow(*fx.subfile, 1, {QStringLiteral("ROSSI"), QStringLiteral("10.00"), QStringLiteral("2")});
    addRow(*fx.subfile, 2, {QStringLiteral("VERDI"), QStringLiteral("20.50"), QStringLiteral("4")});
    // Over the two records the sum of AMT is 10.00 + 20.50 = 30.50 and the average of QTY is (2 +
    // 4) / 2 = 3.
    fx.subfile->ApplyAttributeText(QStringLiteral("607=AMT<SUM>;QTY<AVG>;"));
    xfSubfileControlEx& grid = fx.create();
    // The rows of the records, then one summary row a function.
    QString dump;
    // Starts below the two heading rows and stops before the grid's last row, which holds neither
    // a record nor a summary.
    for (int row = 2; row < grid.GetRowCount() - 1; ++row) {
        xfSubfileRow* entry = fx.subfile->GetRow(row - 2);
        dump += QStringLiteral("%1%2:").arg(row).arg(entry && entry->m_summary ? QStringLiteral(" summary") : QString());
        for (int col = 1; col < grid.GetColCount(); ++col) {
            // Column 0 is the row header, so grid column 1 belongs to column field 0.
            xfFieldModel* column = fx.subfile->GetColumnCellField(col - 1);
            dump += QStringLiteral(" %1=\"%2\"").arg(column ? column->m_Name : QString(), shown(grid, row, col));
        }
        dump += QLatin1Char('\n');
    }
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_summary_rows"), dump));
}

TEST_F(SubfileCellEdits, AMarksFileMarksTheRecordsWithAttachments)
{
    fx.addField(QStringLiteral("NAME"), 'A', 10, 2);
    std::vector<xfSubfileRow*> records;
    for (int i = 1; i <= 5; ++i)
        records.push_back(addRow(*fx.subfile, i, {QStringLiteral("R%1").arg(i)}));
    // The third record starts with a mark of its own, to show what it holds after a file with an X
    // in its place is loaded.
    records[2]->m_attachmentMark = 2;
    // The host program writes the marks in the code page of the session.
    auto* session = new xfQuovane400Session;
    fx.root->SetSession(session, true);
    QByteArray marks("SNXS\n");
    auto* bytes = reinterpret_cast<unsigned char*>(marks.data());
    // Translated in place: source and target are the same buffer, and the length covers the line
    // end as well as the four letters.
    session->TranslateToHost(bytes, bytes, int(marks.size()));
    xfSubfileControlEx& grid = fx.create();
    // A marks file elsewhere is read but never deleted; the client's own
    // scratch file (in its private temporary folder) is deleted once read.
    const QString elsewhere = QDir(freshFolder()).filePath(QStringLiteral("marks.txt"));
    writeFile(elsewhere, marks);
    EXPECT_EQ(grid.LoadRowMarksFromFile(elsewhere), 1);
    EXPECT_TRUE(QFile::exists(elsewhere));
    const QString path = QDir(qv::platform::clientTempFolder()).filePath(QStringLiteral("@marks.txt"));
    writeFile(path, marks);
    // The same marks are loaded a second time, so the values checked below hold after both loads.
    // This load also removes the file that the last step tries to read.
    EXPECT_EQ(grid.LoadRowMarksFromFile(path), 1);
    EXPECT_FALSE(QFile::exists(path));
    // One letter a record, in order: S gives 1, N gives 2, the X leaves the third record at its 2,
    // the second S gives 1, and the fifth record, with no letter, stays at 0.
    const int expected[] = {1, 2, 2, 1, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(records[size_t(i)]->m_attachmentMark, expected[i]) << "record " << i;
    // The row header of a record with attachments is marked.
    const CellStyle header = grid.Model().GetCellStyle(2, 0);
    // Row 2 is the first record, marked 1. Row 3 is marked 2 and must not get the same ground, so
    // a mark other than zero is not enough for the colour.
    EXPECT_EQ(header.GetTextColor(), QColor(255, 0, 0));
    EXPECT_EQ(header.GetInterior(), QColor(255, 207, 159));
    EXPECT_NE(grid.Model().GetCellStyle(3, 0).GetInterior(), QColor(255, 207, 159));

    // A file that cannot be read: the request cannot be carried out.
    EXPECT_EQ(grid.LoadRowMarksFromFile(path), 0);
    // Exactly one box also proves that the two successful loads showed none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front(), QStringLiteral("Richiesta non eseguibile."));
}

TEST_F(SubfileCellEdits, ALargeObjectCellShowsOnlyAFileBelowTheTemporaryFolder)
{
    xfFieldModel* text = fx.addField(QStringLiteral("TEXT"), 'A', 60, 2);
    text->DefW().m_ControlType = 54;
    const QString inside = QDir(qv::platform::clientTempFolder()).filePath(QStringLiteral("object.txt"));
    // The folder may not exist yet, and the file cannot be written without it.
    QDir().mkpath(qv::platform::clientTempFolder());
    writeFile(inside, "testo dell'oggetto");
    const QString outside = QDir(freshFolder()).filePath(QStringLiteral("object.txt"));
    writeFile(outside, "fuori");
    addRow(*fx.subfile, 1, {inside});
    addRow(*fx.subfile, 2, {outside});
    // This path begins with the temporary folder's name but climbs out of it, so a comparison of
    // the leading text alone would take it for a file inside.
    addRow(*fx.subfile, 3, {QDir(qv::platform::clientTempFolder()).filePath(QStringLiteral("../object.txt"))});
    xfSubfileControlEx& grid = fx.create();
    EXPECT_EQ(shown(grid, 2, 1), QStringLiteral("testo dell'oggetto"));
    EXPECT_EQ(grid.Model().GetCellStyle(2, 1).GetControl(), GridControlId::EditWithScroll);
    EXPECT_TRUE(shown(grid, 3, 1).isEmpty());
    EXPECT_TRUE(shown(grid, 4, 1).isEmpty());
}

TEST_F(SubfileCellEdits, ACommandRuleAppliesToACellWhoseFieldFillsOneOfItsParameters)
{
    fx.addField(QStringLiteral("CODE"), 'N', 6, 2);
    fx.addField(QStringLiteral("NAME"), 'A', 20, 10);
    addRow(*fx.subfile, 1, {QStringLiteral("1000"), QStringLiteral("ROSSI SRL")});
    xfSubfileControlEx& grid = fx.create();
    xfCommandParameter name;
    // The pattern matches the field name NAME and not CODE, so only column 2 can fill the
    // parameter by itself.
    name.patterns = QStringLiteral("NAM*");
    const std::vector<xfCommandParameter> rule{name};
    QStringList values;
    // Besides returning 1 and the cell's value, the call leaves the record and field it found in
    // the grid, both counted from 0: row 2, column 2 becomes record 0, field 1.
    EXPECT_EQ(grid.GetCellFieldModel(rule, 2, 2, values, nullptr, 1, 0), 1);
    EXPECT_EQ(values, QStringList{QStringLiteral("ROSSI SRL")});
    EXPECT_EQ(grid.m_currentRecord, 0);
    EXPECT_EQ(grid.m_currentField, 1);
    // The code's cell does not fill it; a named field of the same record
    // does; the header band has no record.
    values.clear();
    EXPECT_EQ(grid.GetCellFieldModel(rule, 2, 1, values, nullptr, 1, 0), 0);
    const QString field = QStringLiteral("NAME");
    // With a field named, the column no longer decides: the cell is CODE's, but the value is
    // looked for in the NAME of the same row's record.
    EXPECT_EQ(grid.GetCellFieldModel(rule, 2, 1, values, &field, 1, 0), 1);
    EXPECT_EQ(grid.GetCellFieldModel(rule, 1, 2, values, nullptr, 1, 0), 0);
}

TEST_F(SubfileCellEdits, WithColumnSeparatorEntryACsFieldTakesItsDigitsWithoutThePrompts)
{
    xfFieldModel* qty = input(QStringLiteral("QTY"), 'N', 5, 2);
    qty->AddAttribute(subfileAttribute(2041, QStringLiteral("R(CS)")));
    xfSubfileRow* record = addRow(*fx.subfile, 1, {QString()});
    // This setting lives in the shared environment, not in the fixture, so it has to be put back
    // to 0 before the test ends.
    xfGetEnvironment()->m_columnSeparatorEntry = 1;
    xfSubfileControlEx& grid = fx.create();
    const CellStyle style = grid.Model().GetCellStyle(2, 1);
    EXPECT_EQ(style.GetControl(), int(xfSubfileControl::DateMaskControlId));
    EXPECT_EQ(style.GetMask(), QStringLiteral("#####;_"));
    // The underscore after the semicolon in the mask is the prompt for places not filled. Two
    // digits in five places come back as "12___" and are stored as "12".
    type(grid, 2, 1, QStringLiteral("12___"));
    EXPECT_EQ(fx.subfile->GetCellField(0, 0)->GetValue(), QStringLiteral("12"));
    EXPECT_EQ(record->m_status, QLatin1Char('C'));
    xfGetEnvironment()->m_columnSeparatorEntry = 0;
    // The grid is not rebuilt, yet the same cell is a plain edit again: the setting is consulted
    // when the style is asked for.
    EXPECT_EQ(grid.Model().GetCellStyle(2, 1).GetControl(), int(xfSubfileControl::EditControlId));
}

TEST_F(SubfileCellEdits, AnInputFieldWithAValueListBecomesAComboForGood)
{
    xfFieldModel* option = input(QStringLiteral("OPT"), 'A', 1, 2);
    option->AddAttribute(subfileAttribute(2169, QStringLiteral("R(1;2;4)")));
    xfSubfileRow* record = addRow(*fx.subfile, 1, {QString()});
    xfSubfileControlEx& grid = fx.create();
    // Without this guard the comparison of the choices below would also pass with two empty lists.
    ASSERT_FALSE(option->GetValueList().isEmpty());
    const CellStyle style = grid.Model().GetCellStyle(2, 1);
    EXPECT_EQ(style.GetControl(), int(xfSubfileControl::ComboControlId));
    EXPECT_EQ(style.GetChoices(), option->GetValueList());
    // The change is made on the field itself, from the 1 given by input() to 37, and not just in
    // the style of this cell.
    EXPECT_EQ(option->GetControlType(), 37);
    // An empty value shows as one blank; a choice is written back.
    EXPECT_EQ(style.GetValue(), QStringLiteral(" "));
    type(grid, 2, 1, QStringLiteral("2"));
    EXPECT_EQ(fx.subfile->GetCellField(0, 0)->GetValue(), QStringLiteral("2"));
    EXPECT_EQ(record->m_status, QLatin1Char('C'));
}

TEST_F(SubfileCellEdits, AFieldTypedFullIsCheckedAndTakenOrEmptied)
{
    xfFieldModel* day = input(QStringLiteral("DAY"), 'L', 8, 2);
    day->AddAttribute(subfileAttribute(2197, QStringLiteral("R(*DMY)")));
    xfSubfileRow* record = addRow(*fx.subfile, 1, {QStringLiteral("01/01/24")});
    xfSubfileControlEx& grid = fx.create();
    const QModelIndex index = grid.Model().index(2, 1);
    grid.setCurrentIndex(index);
    grid.edit(index);
    auto* editor = qobject_cast<QLineEdit*>(grid.Delegate().GetOpenEditor());
    // The cast gives null when no editor is open or it is not a line edit; the test must stop
    // there, as the editor is used directly from here on.
    ASSERT_NE(editor, nullptr);

    // Not full yet: nothing is checked.
    editor->setText(QStringLiteral("31/02"));
    // Called by hand in place of the grid's own notice that the text changed. "31/02" fills five
    // of the eight places.
    grid.OnModifyCell(2, 1);
    EXPECT_TRUE(boxes.empty());
    // Full and no date: the field's message, the editor emptied, the
    // record as it was.
    editor->setText(QStringLiteral("31/02/24"));
    grid.OnModifyCell(2, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes.front().isEmpty());
    // The emptied editor may still show the mask's slashes, so they are removed before looking for
    // leftover text.
    EXPECT_TRUE(editor->text().remove(QLatin1Char('/')).trimmed().isEmpty()) << editor->text().toStdString();
    EXPECT_EQ(record->m_status, QLatin1Char(' '));
    // Full and a date: taken, and the cursor moves on.
    editor->setText(QStringLiteral("28/02/24"));
    grid.OnModifyCell(2, 1);
    // Still the one box from the refused date: the valid one raises no message.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(fx.subfile->GetCellField(0, 0)->GetValue(), QStringLiteral("28/02/24"));
    EXPECT_EQ(record->m_status, QLatin1Char('C'));
    EXPECT_FALSE(grid.IsEditing());
}

TEST_F(SubfileCellEdits, AFullFieldWithEndOfRecordSendsEnterWhereItsConditionHolds)
{
    xfFieldModel* option = input(QStringLiteral("OPT"), 'A', 1, 2);
    option->AddAttribute(subfileAttribute(2022, QStringLiteral("T(40);R(ER);E()")));
    xfSubfileRow* first = addRow(*fx.subfile, 1, {QString()});
    addRow(*fx.subfile, 2, {QString()});
    // Only the first record, in grid row 2, meets the condition on indicator 40; the second, in
    // row 3, does not.
    first->m_indicators.SetIndicator(40, true);
    xfSubfileControlEx& grid = fx.create();
    WindowMessageRecorder recorder;
    // The recorder listens to both the root and the subfile, so Enter is counted whichever of them
    // sends it.
    fx.root->AddObserver(&recorder);
    fx.subfile->AddObserver(&recorder);
    const auto typeFull = [&](int row) {
        const QModelIndex index = grid.Model().index(row, 1);
        grid.setCurrentIndex(index);
        grid.edit(index);
        auto* editor = qobject_cast<QLineEdit*>(grid.Delegate().GetOpenEditor());
        // A failed ASSERT leaves only this lambda, not the test, so the checks that follow it
        // still run.
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("2"));
        grid.OnModifyCell(row, 1);
    };
    // Counts over everything recorded so far, not since the last call. That is why row 3, which
    // must send nothing, is typed first: 0, then 1 after row 2.
    const auto enters = [&] {
        int count = 0;
        for (const auto& [message, key] : recorder.messages)
            count += message == xfWM_KEYDOWN && key == xfVK_RETURN ? 1 : 0;
        return count;
    };
    typeFull(3);
    EXPECT_EQ(enters(), 0);
    typeFull(2);
    EXPECT_EQ(enters(), 1);
    // Enter does not replace the write: the typed value has reached the record as well.
    EXPECT_EQ(fx.subfile->GetCellField(0, 0)->GetValue(), QStringLiteral("2"));
    // The recorder is a local and is destroyed before fx, so both must let go of it here.
    fx.root->RemoveObserver(&recorder);
    fx.subfile->RemoveObserver(&recorder);
}

} // namespace
