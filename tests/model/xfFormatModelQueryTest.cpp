// The query document of a subfile, its filter rows and the stored filters.
#include "QStringPrinter.h"
#include "SubfileTestSupport.h"

#include "common/TestSupport.h"
#include "foundation/ZXMLWriter.h"
#include "model/xfFiltersGridField.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfSflFilterList.h"
#include "model/xfSflSettingsManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A job model that keeps the subfile filters of its session.
class FilterJob : public xfBaseModel, public xfJobModelLink, public xfSflFilterStore
{
public:
    FilterJob() : xfBaseModel(JobModel) {}
    // The three names joined by slashes form the key. A list pushed again under the same key
    // replaces the stored one and destroys it, so earlier raw pointers to it become invalid.
    void PushSflFilter(const QString& displayFile, const QString& ownerName, const QString& subfileName,
                       std::unique_ptr<xfSflFilterList> list) override
    {
        filters[displayFile + QLatin1Char('/') + ownerName + QLatin1Char('/') + subfileName] = std::move(list);
    }
    // Gives nullptr when nothing is stored. Otherwise the map keeps ownership, and the pointer
    // holds until that key is pushed again.
    xfSflFilterList* FindSflFilter(const QString& displayFile, const QString& ownerName,
                                   const QString& subfileName) const override
    {
        auto it = filters.find(displayFile + QLatin1Char('/') + ownerName + QLatin1Char('/') + subfileName);
        return it == filters.end() ? nullptr : it->second.get();
    }
    std::map<QString, std::unique_ptr<xfSflFilterList>> filters;
};

// A display file CUSTDSP with the subfile QVSFL01: a customer number, a
// name, and an order date stored as MM/DD/YYYY text.
class QueryDocumentTest : public ::testing::Test
{
protected:
    // Each test gets its own tree and a fresh folder, so a document from another test cannot be
    // read by mistake.
    void SetUp() override
    {
        root = std::make_unique<xfFormatModel>();
        root->SetName(QStringLiteral("CUSTDSP"));
        root->m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTDSP");
        root->m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QGPL");
        root->SetJobModelLink(&job);
        subfile = new xfSubfileModelEx;
        subfile->SetName(QStringLiteral("QVSFL01"));
        root->AddFormat(subfile);
        subfile->AddField(subfileField(QStringLiteral("CUSNBR"), 'N', 7, 2, 5));
        subfile->AddField(subfileField(QStringLiteral("CUSNAM"), 'A', 30, 10, 5));
        date = subfileField(QStringLiteral("ORDDAT"), 'A', 10, 42, 5);
        // This attribute is what makes a text column count as a date. Without it the sort writes
        // just the field name, as the last case of the date test shows.
        date->AddAttribute(std::make_unique<xfAttribute>(2197, QStringLiteral("O=*USA")));
        date->SettingsW().m_displayDateCode = 12;
        subfile->AddField(date);
        path = qv::test::freshFolder() + QStringLiteral("/query.xml");
    }

    QString document() const { return QString::fromUtf8(qv::test::readFile(path)); }
    xfSubfileRow* filterRow(int i) const { return subfile->m_filterRows.GetAt(i); }
    // Enters a condition the way a user would: the cell's advanced mark is set first, then the
    // value goes through the row, which thereby counts as changed. The mark is written on each
    // call, so typing without it resets it to 0.
    void type(int row, const char* field, const char* text, int advanced = 0)
    {
        xfSubfileRow* r = filterRow(row);
        xfFieldModel* cell = r->FindField(QString::fromLatin1(field));
        ASSERT_NE(cell, nullptr);
        // The cast holds because BuildFilterRows fills its rows with filter cells; it must run
        // before this helper.
        static_cast<xfFiltersGridField*>(cell)->m_advanced = advanced;
        r->SetFieldValue(cell, QString::fromUtf8(text), true);
    }

    // Declared before root, so it is destroyed after the tree that links to it.
    FilterJob job;
    std::unique_ptr<xfFormatModel> root;
    xfSubfileModelEx* subfile = nullptr; // owned by root
    xfFieldModel* date = nullptr;        // owned by subfile
    QString path;
};

TEST_F(QueryDocumentTest, FiltersSortAndGroupMatchTheGoldenDocument)
{
    subfile->BuildFilterRows();
    // The values cover a quote inside a name, a comparison operator, alternatives with a wildcard
    // and, in row 2, a condition marked as advanced.
    type(0, "CUSNAM", "O'NEIL");
    type(1, "CUSNBR", ">100");
    type(1, "CUSNAM", "a or %son");
    type(2, "CUSNAM", "cusnam <> 'X'", 1);
    // A value in a row the user has not changed is not sent.
    filterRow(3)->GetField(1)->SetValue(QStringLiteral("IGNORED"), false);
    subfile->m_orderFieldNames = QStringList{QStringLiteral("ORDDAT"), QStringLiteral("CUSNAM")};
    subfile->GetRows().m_ascending = 0;
    // NOSUCH is not a field of the subfile, so the golden document also fixes how an unknown group
    // name is treated.
    subfile->m_groupFieldNames = QStringList{QStringLiteral("CUSNBR"), QStringLiteral("NOSUCH")};

    const qint64 size = root->WriteQueryDocument(subfile, path);
    const QByteArray golden = qv::test::readFile(qv::test::fixturePath(QStringLiteral("sflquery/filters-sort-group.xml")));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(document(), QString::fromUtf8(golden));
    // The return value is the length of the file in bytes, not a mere success mark.
    EXPECT_EQ(size, golden.size());
    EXPECT_EQ(subfile->m_queryOrdered, 1);
    // A field is listed once, however many rows filter on it: CUSNAM has conditions in three rows.
    EXPECT_EQ(subfile->m_filteredFieldNames, (QStringList{QStringLiteral("CUSNAM"), QStringLiteral("CUSNBR")}));
}

// Filter rows without values still produce a document, so the size is above zero even though the
// root element has no content.
TEST_F(QueryDocumentTest, NothingSetGivesAnEmptyRoot)
{
    subfile->BuildFilterRows();
    EXPECT_GT(root->WriteQueryDocument(subfile, path), 0);
    EXPECT_TRUE(document().endsWith(QLatin1String("<QVDOC>\n</QVDOC>\n"))) << document().toStdString();
    EXPECT_EQ(subfile->m_queryOrdered, 0);

    // Group fields alone also mark the query ordered.
    subfile->m_groupFieldNames = QStringList{QStringLiteral("CUSNAM")};
    EXPECT_GT(root->WriteQueryDocument(subfile, path), 0);
    EXPECT_TRUE(document().contains(QLatin1String("<GROUPBY>\n<FLD O=\"CUSNAM\"/>\n</GROUPBY>\n")));
    EXPECT_EQ(subfile->m_queryOrdered, 1);
}

// Covers a folder that does not exist, a format that is no subfile, a null subfile, and a subfile
// with neither parent nor job. Each gives 0, and the last check shows that the refused calls did
// not create a file.
TEST_F(QueryDocumentTest, NoDocumentWithoutJobModelSubfileOrWritableFile)
{
    EXPECT_EQ(root->WriteQueryDocument(subfile, qv::test::freshFolder() + QStringLiteral("/no/such/dir/q.xml")), 0);
    EXPECT_EQ(root->WriteQueryDocument(root.get(), path), 0); // not a subfile
    EXPECT_EQ(root->WriteQueryDocument(nullptr, path), 0);

    xfSubfileModelEx alone; // no parent format, no job model
    alone.SetName(QStringLiteral("QVSFL02"));
    EXPECT_EQ(root->WriteQueryDocument(&alone, path), 0);
    EXPECT_FALSE(QFile::exists(path));
}

// The parts are rearranged so that text order equals date order. For MM/DD/YYYY the year is at 7,
// the month at 1 and the day at 4. Numbers have no slashes, so after DIGITS the year is at 5 and
// the second part at 3. Code 13 swaps month and day.
TEST_F(QueryDocumentTest, DateColumnsAreSortedAsYearMonthDay)
{
    const struct
    {
        bool withAttribute;
        char type;
        int code;
        const char* expected;
    } cases[] = {
        {true, 'A', 12, " CONCAT ((SUBSTR (ORDDAT, 7, 4)), CONCAT((SUBSTR (ORDDAT, 1, 2)), (SUBSTR (ORDDAT, 4, 2)))) "},
        {true, 'A', 13, " CONCAT ((SUBSTR (ORDDAT, 7, 4)),  CONCAT((SUBSTR (ORDDAT, 4, 2)), (SUBSTR (ORDDAT, 1, 2)))) "},
        {false, 'N', 12,
         " CONCAT ((SUBSTR ((DIGITS (ORDDAT)), 5, 4)),  CONCAT((SUBSTR ((DIGITS (ORDDAT)), 1, 2)), (SUBSTR ((DIGITS "
         "(ORDDAT)), 3, 2)))) "},
        {false, 'N', 13,
         " CONCAT ((SUBSTR ((DIGITS (ORDDAT)), 5, 4)),  CONCAT((SUBSTR ((DIGITS (ORDDAT)), 3, 2)), (SUBSTR ((DIGITS "
         "(ORDDAT)), 1, 2)))) "},
        {true, 'A', 17, " QVCVTDATE(ORDDAT, 'EYMD') "},
        {true, 'A', 11, "ORDDAT"},
        {false, 'A', 12, "ORDDAT"}, // no date: plain name
    };
    for (const auto& c : cases) {
        xfSubfileModelEx sfl;
        sfl.SetName(QStringLiteral("QVSFL09"));
        xfFieldModel* f = subfileField(QStringLiteral("ORDDAT"), c.type, 8, 2, 5);
        if (c.withAttribute)
            f->AddAttribute(std::make_unique<xfAttribute>(2197, QStringLiteral("O=*USA")));
        f->SettingsW().m_displayDateCode = c.code;
        sfl.AddField(f);
        ZXMLWriter writer;
        ASSERT_TRUE(writer.Open(path, "UTF-8"));
        root->WriteOrderBy(&sfl, QStringList{QStringLiteral("ORDDAT")}, writer);
        // Closed before the document is read, so that buffered output has reached the file; 0
        // means no write error.
        ASSERT_EQ(writer.Close(), 0);
        EXPECT_TRUE(document().contains(QStringLiteral("<ORDERBY O=\"1\">\n<FLD O=\"%1\"/>\n</ORDERBY>")
                                            .arg(QString::fromLatin1(c.expected))))
            << c.expected << "\n" << document().toStdString();
    }
}

// Fifty rows with one cell per subfile field are made on the first call. Later calls keep the same
// objects, so pointers and typed values survive, and clearing empties the rows in place.
TEST_F(QueryDocumentTest, FilterRowsAreBuiltOnceAndCleared)
{
    subfile->BuildFilterRows();
    ASSERT_EQ(subfile->m_filterRows.GetSize(), 50);
    xfSubfileRow* first = filterRow(0);
    ASSERT_EQ(first->GetFieldCount(), 3);
    EXPECT_TRUE(first->GetField(0)->IsFiltersGridField());
    EXPECT_NE(first->GetField(2)->FindAttribute(2197), nullptr); // the date cell keeps its date format
    type(0, "CUSNAM", "X", 1);

    subfile->BuildFilterRows(); // already there: nothing changes
    EXPECT_EQ(subfile->m_filterRows.GetSize(), 50);
    EXPECT_EQ(filterRow(0), first);
    EXPECT_EQ(first->FindField(QStringLiteral("CUSNAM"))->GetValueText(), "X");

    subfile->ClearFilterRows();
    EXPECT_EQ(first->m_status, QLatin1Char(' '));
    auto* cell = static_cast<xfFiltersGridField*>(first->FindField(QStringLiteral("CUSNAM")));
    EXPECT_TRUE(cell->GetValueText().isEmpty());
    EXPECT_EQ(cell->m_advanced, 0);
}

// Conditions in rows 0 and 2 become list rows 0 and 1, so the second one comes back in row 1. A
// round trip keeps the conditions but closes up the gaps.
TEST_F(QueryDocumentTest, FilterListGoesToTheJobAndComesBack)
{
    subfile->BuildFilterRows();
    subfile->GetSflSetting()->m_name = QStringLiteral("MINE");
    type(0, "CUSNAM", "O'NEIL");
    type(2, "CUSNBR", "=5", 1);
    subfile->BuildFilterList();
    // The display file and the owning format are both called CUSTDSP here, which is why the name
    // appears twice.
    const QString key = QStringLiteral("CUSTDSP/CUSTDSP/QVSFL01");
    ASSERT_EQ(job.filters.count(key), 1u);
    xfSflFilterList* list = job.filters[key].get();
    ASSERT_EQ(list->m_rows.size(), 2u); // the empty row between is dropped
    EXPECT_EQ(list->m_rows[1]->m_fields[0]->m_condition, "=5");
    EXPECT_EQ(list->m_rows[1]->m_fields[0]->m_advanced, 1);
    EXPECT_EQ(list->m_setting.m_name, "MINE");

    // Applied to fresh rows, the list fills row by row.
    subfile->ClearFilterRows();
    subfile->ApplyFilterSettings(list);
    EXPECT_EQ(filterRow(0)->FindField(QStringLiteral("CUSNAM"))->GetValueText(), "O'NEIL");
    EXPECT_EQ(filterRow(1)->FindField(QStringLiteral("CUSNBR"))->GetValueText(), "=5");
    EXPECT_EQ(static_cast<xfFiltersGridField*>(filterRow(1)->FindField(QStringLiteral("CUSNBR")))->m_advanced, 1);
    EXPECT_EQ(filterRow(1)->m_status, QLatin1Char('C'));

    subfile->ClearSflFilter();
    // Clearing marks the stored list and leaves it in the job; the entry is not removed.
    EXPECT_EQ(job.filters[key]->m_cleared, 1);
    EXPECT_TRUE(subfile->GetSflSetting()->m_name.isEmpty());
}

// With no value in the rows nothing is pushed, so the job does not collect empty lists.
TEST_F(QueryDocumentTest, NoFilterListWithoutConditions)
{
    subfile->BuildFilterRows();
    subfile->BuildFilterList();
    EXPECT_TRUE(job.filters.empty());
}

TEST_F(QueryDocumentTest, RowsWithoutConditionsLeaveTheStoredListAlone)
{
    subfile->BuildFilterRows();
    type(0, "CUSNAM", "ROSSI");
    subfile->BuildFilterList();
    const QString key = QStringLiteral("CUSTDSP/CUSTDSP/QVSFL01");
    ASSERT_EQ(job.filters.count(key), 1u);
    xfSflFilterList* stored = job.filters[key].get();

    // Emptied by typing (the row stays changed), and a value in a row that
    // was never changed: no condition, so nothing replaces the stored list.
    type(0, "CUSNAM", "", 1);
    filterRow(3)->FindField(QStringLiteral("CUSNAM"))->SetValue(QStringLiteral("BIANCHI"), false);
    subfile->BuildFilterList();
    // Compares the object itself, since a list with equal content could still have been a
    // replacement.
    EXPECT_EQ(job.filters[key].get(), stored);
    EXPECT_EQ(stored->m_rows[0]->m_fields[0]->m_condition, "ROSSI");
    // The emptied cell was typed with the advanced mark, which is gone by now: a cell without a
    // condition does not keep it.
    EXPECT_EQ(static_cast<xfFiltersGridField*>(filterRow(0)->FindField(QStringLiteral("CUSNAM")))->m_advanced, 0);
}

// Three entries carry the flag. Two of them match equally well on 01, and the later one, B, wins.
// C is less specific, and D names more but has no flag, so it does not take part.
TEST(FormatModelSflSettings, BestFlaggedSettingIsTheLaterOnATie)
{
    xfSubfileModelEx subfile;
    subfile.SetName(QStringLiteral("QVSFL01"));
    EXPECT_FALSE(subfile.HasFlaggedSflSetting());
    EXPECT_EQ(subfile.ApplyBestSflSetting(), 0);
    subfile.StoreSflSetting("01", "", "", "", 1, "A", "first", 1, true);
    subfile.StoreSflSetting("01", "", "", "", 2, "B", "second", 1, true);
    subfile.StoreSflSetting("", "", "", "", 3, "C", "weaker", 1, true);
    subfile.StoreSflSetting("01", "IT", "", "", 4, "D", "unflagged", 0, true);
    EXPECT_TRUE(subfile.HasFlaggedSflSetting());
    EXPECT_EQ(subfile.ApplyBestSflSetting(), 1);
    EXPECT_EQ(subfile.GetSflSetting()->m_name, "B");
    EXPECT_EQ(subfile.GetSflSetting()->m_value, "second");
}

// The last argument picks the list: true for the filter settings, false for the others. An entry
// is deleted only when name and owners agree, so F stays until the user is filled in as well.
TEST(FormatModelSflSettings, DeleteByKeyTakesTheFilterEntryOfTheSameOwners)
{
    xfFormatModel format;
    format.StoreSflSetting("01", "", "", "USR", 1, "F", "x", 1, true);
    format.StoreSflSetting("01", "", "", "", 2, "S", "y", 0, false);
    xfSflSetting like;
    like.m_name = QStringLiteral("F");
    like.m_attribute.m_company = QStringLiteral("01");
    EXPECT_EQ(format.DeleteFilterSetting(&like, true), 0); // user differs
    like.m_attribute.m_user = QStringLiteral("USR");
    EXPECT_EQ(format.DeleteFilterSetting(&like, true), 1);
    EXPECT_EQ(format.GetSettingsB().GetSize(), 0);
    // F was stored in the other list, and the one searched here holds just S, so nothing is
    // deleted.
    EXPECT_EQ(format.DeleteFilterSetting(&like, false), 0); // not in the first list
    EXPECT_EQ(format.DeleteFilterSetting(format.GetSettingsA().GetAt(0), false), 1);
    EXPECT_EQ(format.GetSettingsA().GetSize(), 0);
}

} // namespace
