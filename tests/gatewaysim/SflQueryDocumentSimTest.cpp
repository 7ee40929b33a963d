// Query documents written by the client from typed filters select and sort
// the demo's customer subfile on the simulator as the filters say.
#include "DemoCustomers.h"
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfRequestConfig.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFiltersGridField.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfSubfileModelEx.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <QHash>

#include <functional>

using namespace simtest;

namespace {

using Row = QHash<QString, QString>;

// Gives the format model a job to link to without a real one behind it: a base model of the job
// kind that also carries the link interface SetJobModelLink takes.
class AnyJob : public xfBaseModel, public xfJobModelLink
{
public:
    AnyJob() : xfBaseModel(JobModel) {}
};

// The O attribute wins over the tag, and the tag serves when O is absent or empty. An element
// <QVMENUFMT O="QVMENUFMT"> gives the same name either way.
QString nameOf(const xmlNode* n)
{
    const QString o = xfXmlGetPropW(n, "O");
    return o.isEmpty() ? QString::fromUtf8(reinterpret_cast<const char*>(n->name)) : o;
}

// The rows of the customer subfile in an answer.
QList<Row> rowsOf(const xfQuovane400Response& r)
{
    QList<Row> out;
    // An answer without a formats element yields an empty list instead of a null dereference.
    for (xmlNode* f = r.m_formatsElement ? r.m_formatsElement->children : nullptr; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE || nameOf(f) != QLatin1String("QVCUSTSFL"))
            continue;
        for (xmlNode* e = f->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE || xmlStrcmp(e->name, reinterpret_cast<const xmlChar*>("QVROW")) != 0)
                continue;
            Row row;
            // Cells are keyed by their tag, which is how the tests look them up, for example
            // QVCUSTSFLCITY. Text nodes between the cells are skipped.
            for (xmlNode* cell = e->children; cell; cell = cell->next)
                if (cell->type == XML_ELEMENT_NODE)
                    row.insert(QString::fromLatin1(reinterpret_cast<const char*>(cell->name)), xfXmlNodeGetContentW(cell));
            out << row;
        }
    }
    return out;
}

// Each test gets its own simulator, session and started job. A test types into the subfile model's
// filter rows, and select() turns them into a query document, sends it and returns the rows of the
// answer. Expected results come from filtering rows in plain C++, so the query language is not
// checked against itself.
class SflQueryDocumentSim : public ::testing::Test
{
protected:
    void SetUp() override { startWith({}); }

    // The simulator with `options`, a job, and the customer list's models.
    void startWith(const QStringList& options)
    {
        // This mode and the request config below outlive the fixture object, so they are set
        // before any request is built and put back in TearDown.
        xfSetXmlUtf8Mode(1);
        xfCurrentRequestConfig() = xfRequestConfig();
        xfCurrentRequestConfig().QVUSRI = QStringLiteral("TESTER");
        QString error;
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--data"), makeDataFolder()} + options, &error))
            << error.toStdString();
        session = simtest::connectSession(sim, QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"));
        // A failed ASSERT leaves just this function, but gtest then skips the test body, so no
        // test runs with a null session.
        ASSERT_TRUE(session);
        startJob();

        root = std::make_unique<xfFormatModel>();
        root->SetName(QStringLiteral("CUSTLIST"));
        root->SetJobModelLink(&job);
        subfile = new xfSubfileModelEx;
        subfile->SetName(QStringLiteral("QVCUSTSFL"));
        root->AddFormat(subfile);
        subfile->AddField(new xfFieldModel(QStringLiteral("QVCUSTSFLNAME"), QLatin1Char('A')));
        subfile->AddField(new xfFieldModel(QStringLiteral("QVCUSTSFLCITY"), QLatin1Char('A')));
        subfile->AddField(new xfFieldModel(QStringLiteral("QVCUSTSFLBAL"), QLatin1Char('N')));
        // Comes after the fields are added, because type() looks its field up in these filter
        // rows.
        subfile->BuildFilterRows();
        path = qv::test::freshFolder() + QStringLiteral("/query.xml");
    }
    void TearDown() override
    {
        xfSetXmlUtf8Mode(0);
        xfCurrentRequestConfig() = xfRequestConfig();
    }

    // START, then the menu choice that shows the customer list.
    void startJob()
    {
        xfQuovane400Request request;
        QByteArray buffer;
        int length = 0;
        ASSERT_GT(request.BuildStartJobRequest(buffer, length, QStringLiteral("CALL PGM(QVDEMO/DEMO)"), QString(),
                                               QStringLiteral("QPADEV0001"), QStringLiteral("001"),
                                               QStringLiteral("START")),
                  0);
        ASSERT_GT(session->Post(buffer), 0);
        xfQuovane400Response started;
        ASSERT_EQ(started.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength()), xfActionProceed);
        // Both keys come from the START answer. They go into the menu document below and into each
        // ReadSubfile call, so this step must come first.
        jobKey = started.m_jobKey;
        programKey = started.m_programKey;
        // The menu answer is written by hand: it names the menu's format and puts 1 in CHOICE. The
        // keys are inserted as UTF-8 to match the declared encoding.
        QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><PRINTLOG>0</PRINTLOG>"
                       "<ACTION>PROCEED</ACTION><K18>"
            + jobKey.toUtf8() + "</K18><KPGM18>" + programKey.toUtf8()
            + "</KPGM18><DSPFNAME>DEMOMENU</DSPFNAME><QVDSPFLIB>QVDEMO</QVDSPFLIB><MSTFMTN>QVMENUFMT</MSTFMTN>"
              "<QVIND24>000000000000000000000000</QVIND24><CURPOSF>1</CURPOSF></QVHEAD><QVFMTS>"
              "<QVMENUFMT O=\"QVMENUFMT\"><FMTNAME>QVMENUFMT</FMTNAME><CHOICE O=\"CHOICE\">1</CHOICE></QVMENUFMT>"
              "</QVFMTS></QVDOC>\n";
        ASSERT_GT(session->Post(x), 0);
        xfQuovane400Response list;
        ASSERT_EQ(list.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength()), xfActionProceed);
        // Proves that the job has reached the customer list, the display file that select() names
        // when it reads the subfile.
        ASSERT_EQ(list.m_displayFileName, QStringLiteral("CUSTLIST"));
    }

    // Row counts from 0. Cells typed in the same row must all hold, while separate rows are
    // alternatives.
    void type(int row, const char* field, const char* text)
    {
        xfSubfileRow* r = subfile->m_filterRows.GetAt(row);
        r->SetFieldValue(r->FindField(QString::fromLatin1(field)), QString::fromUtf8(text), true);
    }

    // Every row the client's query document selects, in the host's order.
    QList<Row> select()
    {
        // The checks here are EXPECT, since gtest's ASSERT needs a function returning void. The
        // document goes through the file at path, which is rewritten on each call.
        EXPECT_GT(root->WriteQueryDocument(subfile, path), 0);
        const QByteArray query = qv::test::readFile(path);
        // The whole selection has to arrive in this one answer, because rowsOf reads nothing
        // further. The long list counts on 2000 rows here.
        EXPECT_GT(session->ReadSubfile(jobKey, programKey, QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"),
                                       QStringLiteral("QVCUSTCTL"), QStringLiteral("QVCUSTSFL"), query, 0, 0, 9999,
                                       QString()),
                  0);
        xfQuovane400Response r;
        EXPECT_EQ(r.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength()), xfActionProceed);
        // Without this check a rejected query could pass for an empty selection. The query text is
        // printed to show what was sent.
        EXPECT_TRUE(r.m_errorCodeText.isEmpty()) << r.m_errorCodeText.toStdString() << "\n" << query.constData();
        return rowsOf(r);
    }

    // Works out the expected rows with a C++ predicate, keeping the order of the input.
    static QList<Row> matching(const QList<Row>& rows, const std::function<bool(const Row&)>& keep)
    {
        QList<Row> out;
        for (const Row& r : rows)
            if (keep(r))
                out << r;
        return out;
    }

    // Members are destroyed in reverse order, so the models go before the job they link to, and
    // the session before its simulator.
    SimProcess sim;
    std::unique_ptr<xfQuovane400Session> session;
    QString jobKey;
    QString programKey;
    AnyJob job;
    std::unique_ptr<xfFormatModel> root;
    xfSubfileModelEx* subfile = nullptr; // owned by root
    QString path;
};

TEST_F(SflQueryDocumentSim, TypedFiltersSelectWhatTheySay)
{
    // Taken before anything is typed, so it holds the unfiltered list that the expectations below
    // are computed from.
    const QList<Row> all = select();
    ASSERT_GT(all.size(), 100);
    const auto name = [](const Row& r) { return r.value(QStringLiteral("QVCUSTSFLNAME")); };
    const auto city = [](const Row& r) { return r.value(QStringLiteral("QVCUSTSFLCITY")).trimmed(); };

    // A name with an apostrophe, typed in lower case.
    type(0, "QVCUSTSFLNAME", "o'neil");
    const QList<Row> oneil = select();
    // Guards the next line, which would also pass with zero rows on both sides.
    EXPECT_FALSE(oneil.isEmpty());
    EXPECT_EQ(oneil.size(), matching(all, [&](const Row& r) { return name(r).contains(QLatin1String("O'NEIL")); }).size());

    // Two alternatives in one cell, and a second filter row OR-ed to the first.
    subfile->ClearFilterRows();
    // A customer in MILANO counts whatever the name, and one named SRL counts in any city. One
    // that meets both conditions is still a single row. The leading % alone makes the name filter
    // mean "ends with".
    type(0, "QVCUSTSFLCITY", "=roma or =milano");
    type(1, "QVCUSTSFLNAME", "%srl");
    const auto expected = matching(all, [&](const Row& r) {
        return city(r) == QLatin1String("ROMA") || city(r) == QLatin1String("MILANO")
            || name(r).trimmed().endsWith(QLatin1String("SRL"));
    });
    EXPECT_EQ(select().size(), expected.size());

    // NOT, and a numeric bound without quotes.
    subfile->ClearFilterRows();
    // Both cells are in row 0, so both must hold: a balance of -5 in MILANO is selected, -5 in
    // ROMA is not, and neither is 0 in MILANO.
    type(0, "QVCUSTSFLCITY", "not = roma");
    type(0, "QVCUSTSFLBAL", "<0");
    EXPECT_EQ(select().size(), matching(all, [&](const Row& r) {
                                   return city(r) != QLatin1String("ROMA")
                                       && r.value(QStringLiteral("QVCUSTSFLBAL")).toDouble() < 0;
                               }).size());
}

TEST_F(SflQueryDocumentSim, SortFieldsOrderTheRows)
{
    subfile->m_orderFieldNames = QStringList{QStringLiteral("QVCUSTSFLBAL")};
    // Zero asks for descending order, so each balance must be at least as large as the next; equal
    // neighbours are allowed.
    subfile->GetRows().m_ascending = 0;
    const QList<Row> rows = select();
    // With fewer than two rows the loop would compare nothing and the test would pass.
    ASSERT_GT(rows.size(), 1);
    // Balances are compared as numbers, since as text "9" would rank above "10".
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i - 1].value(QStringLiteral("QVCUSTSFLBAL")).toDouble(),
                  rows[i].value(QStringLiteral("QVCUSTSFLBAL")).toDouble());
}

// A longer list: city filters typed as a user types them select exactly
// the customers of the generator's sequence that live there.
class SflQueryDocumentSimLongList : public SflQueryDocumentSim
{
protected:
    // Replaces the base SetUp instead of calling it, so the simulator is started once, with the
    // longer list.
    void SetUp() override { startWith({QStringLiteral("--demo-customers"), QString::number(kCount)}); }

    // Codes are trimmed to line up with the plain decimal text the other overload makes from the
    // generator's numbers.
    static QStringList codesOf(const QList<Row>& rows)
    {
        QStringList out;
        for (const Row& r : rows)
            out << r.value(QStringLiteral("QVCUSTSFLCODE")).trimmed();
        return out;
    }
    static QStringList codesOf(const QList<qvsim::DemoCustomer>& customers)
    {
        QStringList out;
        for (const qvsim::DemoCustomer& c : customers)
            out << QString::number(c.code);
        return out;
    }

    // Passed to the simulator and to demoCustomersOfCities alike; the two lists agree only while
    // both use the same count.
    static constexpr int kCount = 2000;
};

TEST_F(SflQueryDocumentSimLongList, CityFiltersSelectTheCustomersOfThoseCities)
{
    // Shows that the longer list is really being served before any filter is judged against it.
    EXPECT_EQ(select().size(), kCount);

    // The cities are typed here as bare words, without the = used in the test above.
    const struct {
        const char* typed;
        QStringList cities;
    } cases[] = {
        {"ROMA", {QStringLiteral("ROMA")}},
        {"ROMA OR MILANO", {QStringLiteral("ROMA"), QStringLiteral("MILANO")}},
    };
    for (const auto& c : cases) {
        // Drops the previous case's text, so that each case is judged on its own filter.
        subfile->ClearFilterRows();
        type(0, "QVCUSTSFLCITY", c.typed);
        const QList<Row> rows = select();
        const QList<qvsim::DemoCustomer> expected = qvsim::demoCustomersOfCities(kCount, c.cities);
        ASSERT_GT(expected.size(), 100) << c.typed;
        // Compares the lists element by element, so order counts as well as membership: the rows
        // must come in the generator's sequence.
        EXPECT_EQ(codesOf(rows), codesOf(expected)) << c.typed;
        for (const Row& r : rows)
            EXPECT_TRUE(c.cities.contains(r.value(QStringLiteral("QVCUSTSFLCITY")).trimmed())) << c.typed;
    }
}

} // namespace
