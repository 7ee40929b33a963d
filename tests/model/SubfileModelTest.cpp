/*
 * Exercises the extended subfile model: its stored settings, host attributes, column layout, rows,
 * filtering and XML export. The fixture builds a root format that owns one subfile and gives it a
 * settings file and section, which many tests write through the model and then read back directly
 * from the file. Host attributes are added by number with a rule text, and the tests follow how
 * they combine with what the user has stored. Layout tests store an order or set grouping first
 * and call the layout afterwards, since the layout works from both.
 */
#include "SubfileTestSupport.h"

#include "common/TestSupport.h"
#include "environment/xfProfileSettings.h"
#include "foundation/ZXMLWriter.h"
#include "model/xfFormatModel.h"
#include "platform/Seams.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// A display file root holding one subfile with fields A (width 5) and B
// (width 10), in library QGPL.
class SubfileModelTest : public ::testing::Test
{
protected:
    // The settings path comes last because it is made from the library, the root's name and the
    // subfile's name, and the subfile reaches the first two through its parent.
    void SetUp() override
    {
        root = std::make_unique<xfFormatModel>();
        // A section of its own per test: the settings file outlives a test.
        static int serial = 0;
        root->m_Name = QStringLiteral("DSP%1").arg(++serial);
        root->m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QGPL");
        subfile = new xfSubfileModelEx;
        subfile->SetName(QStringLiteral("QVSFL01"));
        root->AddFormat(subfile);
        subfile->AddField(subfileField(QStringLiteral("A"), 'A', 5, 2, 5));
        subfile->AddField(subfileField(QStringLiteral("B"), 'A', 10, 10, 5));
        subfile->BuildSettingsPath();
    }
    // Reads the settings file without going through the model, so a value the model merely keeps
    // in memory does not pass for a stored one. A missing key yields the marker text, which
    // differs from an empty value.
    QString stored(const QString& key)
    {
        return xfGetProfileStringFromFile(subfile->GetSettingsFile(), subfile->GetSettingsSection(), key,
                                          QStringLiteral("<none>"));
    }

    std::unique_ptr<xfFormatModel> root;
    xfSubfileModelEx* subfile = nullptr; // owned by root
};

// The section is the two names joined with nothing between them, for example DSP1QVSFL01 for the
// first test to run.
TEST_F(SubfileModelTest, SettingsFileIsPerLibraryAndSectionPerSubfile)
{
    ASSERT_FALSE(subfile->GetSettingsFile().isEmpty());
    EXPECT_TRUE(subfile->GetSettingsFile().endsWith(QLatin1String("/QGPL/Settings/xf400GridSettings.ini")));
    EXPECT_EQ(subfile->GetSettingsSection(), root->m_Name + QStringLiteral("QVSFL01"));
}

// A library with dots and a slash would lead to another folder, so rebuilding the path leaves it
// empty. The getters still work without a file: zoom falls back to 100 and no order is found.
TEST_F(SubfileModelTest, LibraryThatIsNoHostNameGivesNoSettingsFile)
{
    root->m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("../ETC");
    subfile->BuildSettingsPath();
    EXPECT_TRUE(subfile->GetSettingsFile().isEmpty());
    EXPECT_EQ(subfile->GetZoomFactor(), 100);
    QString order;
    EXPECT_EQ(subfile->GetFieldsOrder(order), 0);
}

TEST_F(SubfileModelTest, BareNameOrderIsRewrittenWithWidths)
{
    // The names carry no widths, so the layout takes 5 and 10 from the fields and writes the
    // completed order back.
    subfile->SaveFieldsOrder(QStringLiteral("A;B;"));
    subfile->SetFlatColumnArrangement(1);
    subfile->ApplyColumnLayout();
    EXPECT_EQ(stored(QStringLiteral("FieldsOrder")), "A:W5;B:W10;");
    EXPECT_EQ(subfile->GetDisplayColumnCount(), 2);
    EXPECT_EQ(subfile->GetColumnCellField(0)->m_Name, "A");

    // The plain model's layout does the same.
    subfile->SaveFieldsOrder(QStringLiteral("B;X;A;"));
    // The qualified call bypasses the extended class's override. X names no field and is dropped,
    // while B and A keep the order they were given.
    subfile->xfSubfileModel::ApplyColumnLayout();
    EXPECT_EQ(stored(QStringLiteral("FieldsOrder")), "B:W10;A:W5;");
}

// Attribute 701 supplies the host's order and 708 with value 1 gives it precedence. Each pass
// stores a different user order at its end, so the next read has to replace it again; a model that
// applied the host's order only once would fail on the second pass.
TEST_F(SubfileModelTest, HostOrderWinsAtEveryReadWhenPreferred)
{
    subfile->AddAttribute(subfileAttribute(701, QStringLiteral("R(B:W3;A:W4)")));
    subfile->AddAttribute(subfileAttribute(708, QStringLiteral("R(1)")));
    subfile->SaveFieldsOrder(QStringLiteral("A:W5;B:W10;"));
    for (int read = 0; read < 3; ++read) {
        QString order;
        EXPECT_EQ(subfile->GetFieldsOrder(order), 1);
        EXPECT_EQ(order, "B:W3;A:W4;");
        EXPECT_EQ(stored(QStringLiteral("FieldsOrder")), "B:W3;A:W4;");
        subfile->SaveFieldsOrder(QStringLiteral("A:W5;")); // the user's change
    }
    EXPECT_TRUE(subfile->m_fieldsOrderFromHost);
}

// Without attribute 708 the stored order stays in force, though it is returned with the closing
// semicolon it lacked.
TEST_F(SubfileModelTest, UserOrderStaysWithoutPreference)
{
    subfile->AddAttribute(subfileAttribute(701, QStringLiteral("R(B:W3;A:W4)")));
    subfile->SaveFieldsOrder(QStringLiteral("A:W5;B:W10"));
    QString order;
    subfile->GetFieldsOrder(order);
    EXPECT_EQ(order, "A:W5;B:W10;");
}

TEST_F(SubfileModelTest, ZoomFrozenAndHiddenFollowTheHostOnlyWhenAsked)
{
    // The host's 80 applies while the user has stored nothing, and the user's 120 then takes over.
    // Once 708 asks for the host's values, 80 is back although 120 was stored.
    subfile->AddAttribute(subfileAttribute(703, QStringLiteral("R(80)")));
    EXPECT_EQ(subfile->GetZoomFactor(), 80);
    subfile->SetZoomFactor(120);
    EXPECT_EQ(subfile->GetZoomFactor(), 120);
    subfile->AddAttribute(subfileAttribute(708, QStringLiteral("R(1)")));
    EXPECT_EQ(subfile->GetZoomFactor(), 80);

    // Reading the hidden fields does more than return text: the host's B replaces the stored A, is
    // written to the file, and the column A that was marked hidden becomes visible again.
    subfile->SaveHiddenFields(QStringLiteral("A;"));
    subfile->FindColumnCell(QStringLiteral("A"))->DefW().m_Hidden = 1;
    subfile->AddAttribute(subfileAttribute(702, QStringLiteral("R(B)")));
    QString hidden;
    subfile->GetHiddenFields(hidden);
    EXPECT_EQ(hidden, "B;");
    EXPECT_FALSE(subfile->FindColumnCell(QStringLiteral("A"))->IsHidden());
    EXPECT_EQ(stored(QStringLiteral("HiddenFields")), "B;");
}

TEST_F(SubfileModelTest, MissingKeysAreWrittenWithTheirDefaults)
{
    // A getter that finds no key writes its default, so asking for the zoom is enough to put 100
    // in the file.
    EXPECT_EQ(subfile->GetFrozenCols(), -1);
    EXPECT_EQ(subfile->GetZoomFactor(), 100);
    EXPECT_EQ(stored(QStringLiteral("ZoomFactor")), "100");
    // Adding the same field twice must leave one entry, otherwise the list would grow with each
    // call.
    subfile->AddCustomHeightField(QStringLiteral("B"));
    subfile->AddCustomHeightField(QStringLiteral("B"));
    EXPECT_EQ(stored(QStringLiteral("CustomHieghtFields")), "B;");
    EXPECT_EQ(subfile->ParseCustomHeightFields(QStringLiteral("B")), 1);
    // An override of 2 reads back as 0, not as the number itself.
    subfile->m_easyReadingOverride = 2;
    EXPECT_EQ(subfile->GetEasyReading(), 0);
}

TEST_F(SubfileModelTest, SettingsTextSetsGroupSortAndTotals)
{
    // Semicolons separate both the attributes and the names inside a rule, so those within
    // parentheses must not end an attribute. The text gives three: group by A, order by B then C,
    // and an empty list of totals. The settings object keeps the whole text unchanged.
    subfile->ApplyAttributeText(QStringLiteral("603=R(A;);602=R(B;C;);607=R()"));
    EXPECT_EQ(subfile->m_groupFieldNames, QStringList{"A"});
    EXPECT_EQ(subfile->m_orderFieldNames, (QStringList{"B", "C"}));
    EXPECT_TRUE(subfile->m_summaryFields.IsEmpty());
    EXPECT_EQ(subfile->m_settingsChanged, 1);
    EXPECT_EQ(subfile->GetSflSetting()->m_attribute.m_rule, "603=R(A;);602=R(B;C;);607=R()");
    EXPECT_EQ(subfile->GetSflSetting()->m_spare, 1);
}

TEST_F(SubfileModelTest, SubfileAttributes)
{
    // C: followed by a number sets the open level, here 2. C:X has no number, so it is kept as a
    // field name, and the quotes around CODE are removed.
    subfile->AddAttribute(subfileAttribute(603, QStringLiteral("R(C:2;\"CODE\";DESC;C:X;)")));
    EXPECT_EQ(subfile->m_openLevel, 2);
    EXPECT_EQ(subfile->m_groupFieldNames, (QStringList{"CODE", "DESC", "C:X"}));

    // While this flag is set, attribute 602 is refused altogether: it changes no order and cannot
    // be found afterwards.
    subfile->m_settingsBarInForce = 1;
    subfile->AddAttribute(subfileAttribute(602, QStringLiteral("R(X;)")));
    EXPECT_TRUE(subfile->m_orderFieldNames.isEmpty());
    EXPECT_EQ(subfile->FindAttribute(602), nullptr);
    subfile->m_settingsBarInForce = 0;

    // The first value sets the flat headings and the rest fill the header rows, so the fifth
    // value, 5, lands at index 3.
    subfile->AddAttribute(subfileAttribute(2317, QStringLiteral("R(1;2;3;4;5;6;7)")));
    EXPECT_EQ(subfile->m_flatHeadings, 1);
    EXPECT_EQ(subfile->m_headerRows[3], 5);
    subfile->AddAttribute(subfileAttribute(2260, QStringLiteral("R(-3)")));
    EXPECT_EQ(subfile->m_viewMode, 1);

    // Each band is a row count, a colon and three colour parts. The parts are packed one byte
    // each, so 230,230,230 becomes 230 + 58880 + 15073280 = 15132390.
    subfile->AddAttribute(subfileAttribute(640, QStringLiteral("R(2:255,255,255;1:230,230,230)")));
    EXPECT_EQ(subfile->m_firstBandRows, 2);
    EXPECT_EQ(subfile->m_firstBandColour, 0xFFFFFFu);
    EXPECT_EQ(subfile->m_secondBandRows, 1);
    EXPECT_EQ(subfile->m_secondBandColour, 230u + 230u * 256u + 230u * 65536u);
    // Black packs to 0, which must count as a real colour and replace the earlier white.
    subfile->AddAttribute(subfileAttribute(640, QStringLiteral("R(2:0,0,0;1:0,0,0)")));
    EXPECT_EQ(subfile->m_firstBandColour, 0u);
    EXPECT_EQ(subfile->m_secondBandRows, 1);

    // The plain name is the level field and S: marks the state field. C:1 replaces the open level
    // 2 that attribute 603 set above.
    subfile->AddAttribute(subfileAttribute(604, QStringLiteral("R(LVL;S:STATE;C:1;)")));
    EXPECT_EQ(subfile->m_treeLevelField, "LVL");
    EXPECT_EQ(subfile->m_treeStateField, "STATE");
    EXPECT_EQ(subfile->m_openLevel, 1);
}

TEST_F(SubfileModelTest, OptionLegendAndOptionList)
{
    xfFieldModel* legend = subfileField(QStringLiteral("LEG"), 'A', 78, 2, 22);
    legend->SetValue(QStringLiteral("1=Seleziona  2=Modifica  4=Annulla"), false);
    // The legend is never added to the subfile, so the test has to own it.
    std::unique_ptr<xfFieldModel> owned(legend);
    EXPECT_EQ(subfile->ParseOptionLegend(legend, 0), 1);
    EXPECT_EQ(subfile->m_optionItems, (QStringList{"1=Seleziona", "2=Modifica", "4=Annulla"}));

    xfFieldModel* option = subfile->GetTemplateRow()->GetField(0);
    option->AddAttribute(subfileAttribute(2177, QStringLiteral("R(1:Scegli;2:Cambia;)")));
    // Emptied so that the items checked next can come only from the attribute, not from the legend
    // parsed above. A rule part such as 1:Scegli yields the code 1 and the item 1=Scegli.
    subfile->m_optionItems.clear();
    subfile->ApplyOptionList(option);
    EXPECT_EQ(subfile->m_optionCodes, (QStringList{"1", "2"}));
    EXPECT_EQ(subfile->m_optionItems, (QStringList{"1=Scegli", "2=Cambia"}));
    EXPECT_EQ(subfile->m_optionFieldName, "A");
}

TEST_F(SubfileModelTest, RowsAndAccessors)
{
    // Both rows share record number 7, and the search returns the first. The index starts at 5 to
    // show that it is overwritten in both cases, with -1 when nothing is found.
    addRow(*subfile, 7, {"x", "y"});
    addRow(*subfile, 7, {"z", "w"});
    int index = 5;
    EXPECT_EQ(subfile->FindRowByRecordNumber(7, &index), subfile->GetRow(0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(subfile->FindRowByRecordNumber(9, &index), nullptr);
    EXPECT_EQ(index, -1);
    // Fields 0 and 1 exist, so field 2 is one past the end; like a row that does not exist, it
    // gives null.
    EXPECT_EQ(subfile->GetRowField(0, 2), nullptr);
    EXPECT_EQ(subfile->GetRowField(0, 1)->GetValue(), "y");
    EXPECT_EQ(subfile->GetRowField(3, 0), nullptr);
    EXPECT_EQ(subfile->GetColumnCount(), 2);

    // Filtering: one alternative, A must be "z".
    xfSubfileFilter filter{{xfSubfileFilterCondition{QStringLiteral("A"), {QStringList{QStringLiteral("='z'")}}}}};
    // The result is 2 even with one row left, so it is not the number of rows that passed.
    // Filtering deletes nothing: an empty filter brings both rows back.
    EXPECT_EQ(subfile->ApplyFilter(filter), 2);
    EXPECT_EQ(subfile->GetRowCount(), 1);
    EXPECT_EQ(subfile->ApplyFilter({}), 2);
    EXPECT_EQ(subfile->GetRowCount(), 2);
}

TEST_F(SubfileModelTest, HiddenFieldsStillHaveModelsButNoColumn)
{
    xfFieldModel* hidden = subfileField(QStringLiteral("H"), 'A', 3, 30, 5);
    hidden->DefW().m_Hidden = 1;
    subfile->AddField(hidden);
    xfFieldModel* never = subfileField(QStringLiteral("N"), 'A', 3, 40, 5);
    never->DefW().m_ControlType = 805;
    subfile->AddField(never);
    // The new row has a field for A, B, H and N, but cells only for A and B. Code that walks cells
    // therefore cannot use field indexes, and the column table marks the hidden field at index 2
    // with -1.
    xfSubfileRow* row = subfile->AddRow(1);
    EXPECT_EQ(row->GetFieldCount(), 4);
    EXPECT_EQ(row->GetCellCount(), 2);
    subfile->xfSubfileModel::BuildColumnTable();
    EXPECT_EQ(subfile->GetDisplayColumnCount(), 2);
    EXPECT_EQ(subfile->GetDisplayColumnTable()[2], -1);
}

TEST_F(SubfileModelTest, LargeObjectTextIsWrittenOnlyBelowTheTemporaryFolder)
{
    xfFieldModel* lob = subfileField(QStringLiteral("LOB"), 'A', 10, 30, 5);
    // Control type 54 makes the field's value a file path: setting its text writes that file and
    // leaves the path in the field. Adding such a field also sets the subfile's large object flag.
    lob->DefW().m_ControlType = 54;
    subfile->AddField(lob);
    EXPECT_TRUE(subfile->m_largeObject);
    xfSubfileRow* row = subfile->AddRow(1);
    xfFieldModel* field = row->FindField(QStringLiteral("LOB"));
    const QString temp = qv::platform::clientTempFolder();
    ASSERT_TRUE(qv::platform::ensurePrivateFolder(temp));
    const QString inside = temp + QStringLiteral("/lob1.txt");
    field->SetValue(inside, false);
    EXPECT_TRUE(row->SetFieldValue(field, QStringLiteral("text"), true));
    EXPECT_EQ(field->GetValue(), inside);
    EXPECT_TRUE(QFile::exists(inside));
    EXPECT_EQ(row->m_status, QLatin1Char('C'));

    // A path outside the temporary folder is refused before a file is created.
    const QString outside = QDir::homePath() + QStringLiteral("/lob2.txt");
    field->SetValue(outside, false);
    EXPECT_FALSE(row->SetFieldValue(field, QStringLiteral("text"), false));
    EXPECT_FALSE(QFile::exists(outside));
    // This path begins with the temporary folder's name but resolves to its parent, so comparing
    // the start of the text alone would accept it.
    field->SetValue(temp + QStringLiteral("/../lob3.txt"), false);
    EXPECT_FALSE(row->SetFieldValue(field, QStringLiteral("text"), false));
}

TEST_F(SubfileModelTest, ExportWritesGroupsAndColumns)
{
    subfile->AddField(subfileField(QStringLiteral("AMT"), 'N', 5, 20, 5));
    subfile->SaveFieldsOrder(QStringLiteral("A:W5;AMT:W5;B"));
    // Values follow the field order A, B, AMT. Both rows have k1 in A and so fall into one group.
    addRow(*subfile, 1, {"k1", "", "5"});
    addRow(*subfile, 2, {"k1", "", "-3"});
    subfile->GetTemplateRow()->GetField(2)->EditW().m_editCode = QStringLiteral("J");
    subfile->ApplyAttributeText(QStringLiteral("603=R(A;);607=R(AMT<COUNT>;)"));
    subfile->SetFolderMode(0);
    // Grouping is rebuilt only after the rows, the group field, the totals and the folder mode are
    // in place, because the export writes the groups it finds.
    subfile->RefreshGrouping();

    const QString path = qv::test::freshFolder() + QStringLiteral("/out.xml");
    ZXMLWriter writer;
    ASSERT_TRUE(writer.Open(path, "UTF-8"));
    writer.WriteStartElement(QStringLiteral("ROOT"));
    subfile->WriteFormatValues(writer);
    writer.WriteEndElement(QStringLiteral("ROOT"));
    // The writer is closed before the file is read back, so that all the text has reached the
    // disk.
    ASSERT_EQ(writer.Close(), 0);
    const QString xml = QString::fromUtf8(qv::test::readFile(path));
    EXPECT_TRUE(xml.contains(QLatin1String("<QVSFL01 O=\"QVSFL01\">"))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QLatin1String("<QVROWS XFFOLDER=\"k1\" XFFIELDNAME=\"A\">"))) << qPrintable(xml);
    // A positive value of an edit code from "J" on gets one blank in front;
    // a value with its minus sign is written as formatted.
    xfFieldModel* amount = subfile->GetTemplateRow()->GetField(2);
    // The expected amounts come from the same formatting call as the export, which keeps the test
    // free of assumptions about separators and padding. It checks only what the export adds around
    // them.
    QString five, minusThree;
    amount->FormatValue(five, QStringLiteral("5"), -1);
    amount->FormatValue(minusThree, QStringLiteral("-3"), -1);
    ASSERT_TRUE(minusThree.contains(QLatin1Char('-')));
    EXPECT_TRUE(xml.contains(QStringLiteral("<AMT O=\"AMT\"> %1</AMT>").arg(five))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<AMT O=\"AMT\">%1</AMT>").arg(minusThree))) << qPrintable(xml);
    // The grand total counts the rows of every group.
    EXPECT_TRUE(xml.contains(QLatin1String("<AMT>2</AMT>\n</QVROW>\n</QVSFL01>"))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QLatin1String("XFSUMTYPE=\"10\""))) << qPrintable(xml);
    EXPECT_FALSE(xml.contains(QLatin1String("<B "))) << qPrintable(xml);
    // Equal numbers of opening and closing tags show that each group was closed.
    EXPECT_EQ(xml.count(QLatin1String("<QVROWS ")), xml.count(QLatin1String("</QVROWS>"))) << qPrintable(xml);
}

TEST_F(SubfileModelTest, DuplicateOrderIsClearedAndDefaultBuilt)
{
    // A appears twice with different widths. Neither entry is preferred: the whole order is
    // dropped and rebuilt from the fields with their own widths.
    subfile->SaveFieldsOrder(QStringLiteral("A:W5;A:W7;"));
    subfile->SetFlatColumnArrangement(1);
    subfile->ApplyColumnLayout();
    EXPECT_EQ(stored(QStringLiteral("FieldsOrder")), "A:W5;B:W10;");
}

TEST_F(SubfileModelTest, SummaryLabelColumnIsInsertedAfterTheGroupColumn)
{
    // Grouping by A with a sum of B needs a place for the total's label, so a column of width 12
    // that matches no field of the subfile is put right after A.
    subfile->ApplyAttributeText(QStringLiteral("603=R(A;);607=R(B<SUM>;)"));
    subfile->SetFlatColumnArrangement(1);
    subfile->ApplyColumnLayout();
    EXPECT_EQ(subfile->m_summaryFields.m_labelFieldName, "XFSUMLABEL");
    EXPECT_EQ(subfile->m_fieldsOrder, "A:W5;XFSUMLABEL:W12;B:W10;");
    EXPECT_EQ(subfile->GetFolderMode(), 0);
}

TEST_F(SubfileModelTest, TreeLevelColumnsComeAndGo)
{
    subfile->SetFlatColumnArrangement(1);
    subfile->AddAttribute(subfileAttribute(604, QStringLiteral("R(A;)")));
    subfile->ApplyColumnLayout();
    EXPECT_EQ(subfile->GetFolderMode(), 1);
    EXPECT_EQ(subfile->GetLevelColumnCount(), 10);
    // Ten level columns are added to the two fields, giving 12.
    EXPECT_EQ(subfile->GetColumnCount(), 12);
    subfile->m_treeLevelField.clear();
    // The order ends in a semicolon, and skipping empty parts keeps a nameless last column out of
    // the list.
    QStringList columns = subfile->m_fieldsOrder.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // With the level field cleared, this takes the level columns out of the model and also out of
    // the list passed in, which is left with A and B.
    subfile->AdjustColumnList(columns);
    EXPECT_EQ(subfile->GetLevelColumnCount(), 0);
    EXPECT_EQ(subfile->GetColumnCount(), 2);
    EXPECT_EQ(subfile->GetFolderMode(), -1);
    EXPECT_EQ(columns, (QStringList{"A:W5", "B:W10"}));
}

TEST(SubfileFactoryTest, SubfileFormatsAreBuiltAsTheExtendedModel)
{
    // The installation comes first because it decides which class the factory builds for format
    // type 2. Type 1 must not yield even the plain subfile model.
    xfInstallSubfileModel();
    std::unique_ptr<xfFormatModel> format = xfCreateFormatModel(2);
    EXPECT_NE(dynamic_cast<xfSubfileModelEx*>(format.get()), nullptr);
    std::unique_ptr<xfFormatModel> plain = xfCreateFormatModel(1);
    EXPECT_EQ(dynamic_cast<xfSubfileModel*>(plain.get()), nullptr);
    // The field services are global, so they are cleared to keep later tests from inheriting them.
    xfSetFieldServices(nullptr);
}

} // namespace
