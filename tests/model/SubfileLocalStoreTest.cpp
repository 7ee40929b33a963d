// The rows a subfile holds ahead of its shown page: taken out in record
// order with their values, given back only where they follow on, and gone
// with any new load of the rows.
#include "SubfileTestSupport.h"

#include "model/xfFormatModel.h"
#include "model/xfSubfileLocalStore.h"

#include <gtest/gtest.h>

namespace {

class SubfileLocalStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.AddField(subfileField(QStringLiteral("CODE"), 'N', 6, 1, 1));
        model.AddField(subfileField(QStringLiteral("NAME"), 'A', 20, 8, 1));
        for (int n = 1; n <= 10; ++n)
            addRow(model, n, {QString::number(100 + n), QStringLiteral("Cliente %1").arg(n)});
        model.SetPagingValue(xfFormatModel::SflLastRecordSent, 10);
    }
    void TearDown() override { xfSubfileLocalStore::Forget(&model); }

    QList<int> recordNumbers()
    {
        QList<int> numbers;
        for (int i = 0; i < model.GetRowCount(); ++i)
            numbers << model.GetRow(i)->m_recordNumber;
        return numbers;
    }

    xfSubfileModelEx model;
};

TEST_F(SubfileLocalStoreTest, RowsAboveThePageWaitAndComeBackWithTheirValuesAPageAtATime)
{
    xfSubfileLocalStore& store = xfSubfileLocalStore::Of(&model);
    model.GetRow(7)->m_indicators.SetIndicator(12, true);
    model.GetRow(7)->m_status = QLatin1Char('C');
    EXPECT_EQ(store.Hold(model, 4), 6);
    EXPECT_EQ(recordNumbers(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(model.GetPagingValue(xfFormatModel::SflLastRecordSent), 4);
    EXPECT_EQ(xfSubfileLocalStore::HeldRowCount(&model), 6);

    EXPECT_EQ(store.Release(model, 4), 4);
    EXPECT_EQ(recordNumbers(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(model.GetPagingValue(xfFormatModel::SflLastRecordSent), 8);
    xfSubfileRow* eighth = model.GetRow(7);
    EXPECT_EQ(eighth->FindField(QStringLiteral("NAME"))->GetValue().trimmed(), QStringLiteral("Cliente 8"));
    EXPECT_TRUE(eighth->m_indicators.IsOn(12));
    EXPECT_EQ(eighth->m_status, QLatin1Char('C'));

    EXPECT_EQ(store.Release(model, 4), 2);
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(store.Release(model, 4), 0);
}

TEST_F(SubfileLocalStoreTest, HeldRowsThatDoNotFollowOnAreNeverAdded)
{
    xfSubfileLocalStore& store = xfSubfileLocalStore::Of(&model);
    ASSERT_EQ(store.Hold(model, 4), 6);
    // Rows 5 and 6 came in meanwhile: the held copies of them are dropped
    // and the rest follows on.
    addRow(model, 5, {QStringLiteral("205"), QStringLiteral("Nuovo 5")});
    addRow(model, 6, {QStringLiteral("206"), QStringLiteral("Nuovo 6")});
    model.SetPagingValue(xfFormatModel::SflLastRecordSent, 6);
    EXPECT_EQ(store.Release(model, 2), 2);
    EXPECT_EQ(recordNumbers(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(model.GetRow(4)->FindField(QStringLiteral("NAME"))->GetValue().trimmed(), QStringLiteral("Nuovo 5"));

    // A gap: the subfile is past the held rows' place; nothing is added
    // and the store empties.
    model.SetPagingValue(xfFormatModel::SflLastRecordSent, 9);
    addRow(model, 9, {QStringLiteral("209"), QStringLiteral("Nuovo 9")});
    EXPECT_EQ(store.Release(model, 5), 1); // only record 10 follows on
    store.Hold(model, 3);
    model.SetPagingValue(xfFormatModel::SflLastRecordSent, 1);
    addRow(model, 20, {});
    EXPECT_EQ(store.Release(model, 5), 0);
    EXPECT_EQ(store.GetCount(), 0);
}

TEST_F(SubfileLocalStoreTest, ANewLoadOfTheRowsDropsTheStore)
{
    ASSERT_EQ(xfSubfileLocalStore::Of(&model).Hold(model, 4), 6);
    model.DeleteAllRows();
    EXPECT_EQ(xfSubfileLocalStore::Find(&model), nullptr);
    EXPECT_EQ(xfSubfileLocalStore::HeldRowCount(&model), 0);
}

} // namespace
