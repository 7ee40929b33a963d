// Screen synchronisation replayed on the demo menu of the gateway
// simulator: keys pressed before and after the values, and the data fields
// that are skipped.
#include "DemoSimSupport.h"

#include "environment/xfSyncInfo.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"

using namespace qv::test;

namespace {

xfSyncDataField data(const QString& record, const QString& field, const QStringList& parts)
{
    xfSyncDataField d;
    d.m_recordName = record;
    d.m_fieldName = field;
    d.m_valueParts = parts;
    return d;
}

class FormatSyncSim : public DemoViewSimTest
{
protected:
    void SetUp() override
    {
        DemoViewSimTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(openDemoMenu(job));
        viewport = std::make_unique<ClosingViewport>();
        showInHost(host, *viewport, job->GetRootFormat());
    }
    int closed() const { return static_cast<const ClosingViewport&>(*viewport).closed; }
    QString choice() const
    {
        auto* field = dynamic_cast<xfFieldModel*>(
            job->GetRootFormat()->FindFieldInFormat(QStringLiteral("QVMENUFMT"), QStringLiteral("CHOICE")));
        return field ? field->GetValue().trimmed() : QStringLiteral("<none>");
    }
};

TEST_F(FormatSyncSim, KeysBeforeAndAfterTheValues)
{
    struct Case {
        const char* name;
        int apply, before, after;
        std::vector<xfSyncDataField> fields;
        int proceeds;      // requests sent
        int closed;        // the program ended (F3)
        QString choice;    // the menu's choice afterwards
        int beforeAfter, afterAfter; // the record's keys afterwards
    };
    const QString menu = QStringLiteral("QVMENUFMT");
    const QString field = QStringLiteral("CHOICE");
    const std::vector<Case> cases = {
        // F3 goes first and ends the program; the value still lands in the
        // models afterwards, with no key after it.
        {"before key 3", 1, 3, -1, {data(menu, field, {QStringLiteral("7")})}, 1, 1, QStringLiteral("7"), 9003, -1},
        {"no keys", 1, -1, -1, {data(menu, field, {QStringLiteral("4"), QStringLiteral("2")})}, 0, 0,
         QStringLiteral("42"), -1, -1},
        // Enter after each of two values: the menu refuses choice 9 and 8
        // and stays.
        {"after key 0, two fields", 1, -1, 0,
         {data(menu, field, {QStringLiteral("9")}), data(menu, field, {QStringLiteral("8")})}, 2, 0,
         QStringLiteral("8"), -1, 9000},
        // The key before is pressed only for a record being applied.
        {"not applied", 0, 3, -1, {}, 0, 0, QString(), 3, -1},
        // Nothing was set, so nothing is pressed (and the key stays as it was).
        {"skipped fields", 1, -1, 0,
         {data(QStringLiteral("NOSUCHFMT"), field, {QStringLiteral("1")}),
          data(menu, QStringLiteral("NOSUCHFLD"), {QStringLiteral("1")}), data(menu, QString(), {QStringLiteral("1")})},
         0, 0, QString(), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!viewport) {
            ASSERT_TRUE(openDemoMenu(job));
            viewport = std::make_unique<ClosingViewport>();
            showInHost(host, *viewport, job->GetRootFormat());
        }
        const int before = count("PROCEED");
        xfSyncInfo record;
        record.m_apply = c.apply;
        record.m_beforeKey = c.before;
        record.m_afterKey = c.after;
        record.m_dataFields = c.fields;
        viewport->OnSynchronize(&record);
        EXPECT_EQ(count("PROCEED") - before, c.proceeds);
        EXPECT_EQ(closed(), c.closed);
        if (!c.closed) {
            EXPECT_EQ(choice(), c.choice);
        }
        EXPECT_EQ(record.m_beforeKey, c.beforeAfter);
        EXPECT_EQ(record.m_afterKey, c.afterAfter);
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(FormatSyncSim, ARecordAppliedTwiceKeepsItsCommandIds)
{
    xfSyncInfo record;
    record.m_apply = 1;
    record.m_beforeKey = 0;
    record.m_afterKey = 0;
    record.m_dataFields = {data(QStringLiteral("QVMENUFMT"), QStringLiteral("CHOICE"), {QStringLiteral("9")})};
    viewport->OnSynchronize(&record);
    viewport->OnSynchronize(&record);
    EXPECT_EQ(record.m_beforeKey, 9000);
    EXPECT_EQ(record.m_afterKey, 9000);
    // Enter before and after the value, twice.
    EXPECT_EQ(count("PROCEED"), 4);
    EXPECT_EQ(choice(), QStringLiteral("9"));
}

TEST_F(FormatSyncSim, ASubfileRecordIsSkippedWithoutTheKeyAfter)
{
    // Choice 1 shows the customer list with its subfile record.
    xfSyncInfo record;
    record.m_apply = 1;
    record.m_afterKey = 0;
    record.m_dataFields = {data(QStringLiteral("QVMENUFMT"), QStringLiteral("CHOICE"), {QStringLiteral("1")}),
                           data(QStringLiteral("QVCUSTSFL"), QStringLiteral("QVCUSTSFLOPT"), {QStringLiteral("2")})};
    viewport->OnSynchronize(&record);
    EXPECT_EQ(count("PROCEED"), 1);
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVCUSTFTRKEYS")), nullptr);
}

TEST_F(FormatSyncSim, FieldReferencesAreReplacedUnlessTheFieldTakesItsValueLiterally)
{
    auto* field = dynamic_cast<xfFieldModel*>(
        job->GetRootFormat()->FindFieldInFormat(QStringLiteral("QVMENUFMT"), QStringLiteral("CHOICE")));
    ASSERT_NE(field, nullptr);
    const QString reference = QStringLiteral("&MENUFMT.CHOICE");
    for (const bool literal : {false, true}) {
        SCOPED_TRACE(literal ? "literal" : "references replaced");
        field->SetValue(QStringLiteral("5"), true);
        field->m_literal = literal;
        xfSyncInfo record;
        record.m_apply = 1;
        record.m_dataFields = {data(QStringLiteral("QVMENUFMT"), QStringLiteral("CHOICE"), {reference})};
        viewport->OnSynchronize(&record);
        EXPECT_EQ(choice(), literal ? reference.left(choice().size()) : QStringLiteral("5"));
        EXPECT_EQ(choice().startsWith(QLatin1Char('&')), literal);
    }
    field->m_literal = 0;
    EXPECT_EQ(count("PROCEED"), 0);
}

TEST_F(FormatSyncSim, NoRecordDoesNothing)
{
    viewport->OnSynchronize(nullptr);
    EXPECT_EQ(count("PROCEED"), 0);
}

} // namespace
