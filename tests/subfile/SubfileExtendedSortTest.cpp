// Alt+O in the extended grid of the demo customer list: the sort field
// list of the subfile kept by the grid and the rows sorted here, or, in
// Pivora mode, the order asked of the host and the page it serves.
#include "SubfileGridDemoSupport.h"

#include "model/xfSflSetting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class SubfileExtendedSort : public CustomerListGridTest
{
protected:

    // The cell of the first record in the column takes the focus; Alt+O is
    // typed where the focus is.
    void altO(const char* field)
    {
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        grid->setFocus(Qt::OtherFocusReason);
        grid->SetCurrentCell(2, columnOf(field));
        QApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        QApplication::processEvents();
    }
    QString shown(int row, const char* field) const
    {
        return grid->Model().GetCellStyle(row, columnOf(field)).GetValue();
    }
    QStringList column(const char* field) const
    {
        QStringList values;
        for (int row = 2; row < 2 + model->GetRowCount(); ++row)
            values << shown(row, field);
        return values;
    }
    // The sort list, its direction and the first rows' names and cities.
    QString state() const
    {
        QString out = QStringLiteral("m_orderFieldNames [%1] %2\n")
                          .arg(model->m_orderFieldNames.join(QLatin1Char(',')))
                          .arg(model->GetRows().m_ascending ? QStringLiteral("ascending") : QStringLiteral("descending"));
        for (int row = 2; row < 6; ++row)
            out += QStringLiteral("  %1 | %2\n").arg(shown(row, "NAME"), shown(row, "CITY"));
        return out;
    }
};

TEST_F(SubfileExtendedSort, AltOSortsByTheColumnAndTurnsTheFirstSortFieldAround)
{
    m_env->m_pivoraModeOverride = 0;
    QString log = QStringLiteral("as served\n") + state();
    altO("NAME");
    log += QStringLiteral("Alt+O on Ragione sociale\n") + state();
    altO("NAME");
    log += QStringLiteral("again\n") + state();
    altO("NAME");
    log += QStringLiteral("again\n") + state();
    altO("CITY");
    log += QStringLiteral("Alt+O on Città\n") + state();
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_sort_local"), log));
    EXPECT_EQ(model->m_orderFieldNames, (QStringList{QStringLiteral("CITY"), QStringLiteral("NAME")}));
    QStringList cities = column("CITY");
    QStringList sorted = cities;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(cities, sorted);
}

// The grid's Alt keys reach the grid while a cell is being typed in: the
// list is sorted and no letter lands in the cell.
TEST_F(SubfileExtendedSort, AltOWhileACellIsTypedInSortsAndTypesNothing)
{
    m_env->m_pivoraModeOverride = 0;
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    grid->setFocus(Qt::OtherFocusReason);
    grid->SetCurrentCell(2, columnOf("OPT"));
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    QApplication::processEvents();
    // The option offers its values: the cell is typed into a combo box's
    // edit.
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    QPointer<QLineEdit> editor = combo->lineEdit();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    QApplication::processEvents();
    if (editor) {
        EXPECT_FALSE(editor->text().contains(QLatin1Char('o'), Qt::CaseInsensitive)) << editor->text().toStdString();
    }
    const QStringList options = column("OPT");
    for (const QString& option : options)
        EXPECT_FALSE(option.contains(QLatin1Char('o'), Qt::CaseInsensitive)) << option.toStdString();
    // The typed option stays with its record.
    EXPECT_EQ(options.count(QStringLiteral("1")), 1) << options.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(model->m_orderFieldNames, QStringList{QStringLiteral("OPT")});
}

TEST_F(SubfileExtendedSort, WithGroupingOrTotalsNothingIsSorted)
{
    m_env->m_pivoraModeOverride = 0;
    const QStringList names = column("NAME");
    model->SetFolderMode(0);
    altO("NAME");
    model->SetFolderMode(-1);
    EXPECT_TRUE(model->m_orderFieldNames.isEmpty());
    EXPECT_EQ(column("NAME"), names);

    model->ApplyAttributeText(QStringLiteral("607=BAL<SUM>;"));
    altO("NAME");
    EXPECT_TRUE(model->m_orderFieldNames.isEmpty());
    EXPECT_EQ(column("NAME"), names);
}

TEST_F(SubfileExtendedSort, InPivoraModeTheHostSortsAndServesThePageAgain)
{
    m_env->m_pivoraModeOverride = 1;
    const int reads = count("READSUBFILE");
    const QStringList before = column("NAME");
    altO("NAME");
    EXPECT_EQ(count("READSUBFILE"), reads + 1);
    EXPECT_EQ(model->GetSflSetting()->m_attribute.m_rule, QStringLiteral("602=NAME;"));
    // The served page, in the host's order; nothing is sorted here. The
    // sort list stays for the pages read later and for the next Alt+O.
    EXPECT_EQ(model->m_orderFieldNames, QStringList{QStringLiteral("NAME")});
    EXPECT_TRUE(model->m_queryOrdered);
    const QStringList after = column("NAME");
    ASSERT_FALSE(after.isEmpty());
    QStringList sorted = after;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(after, sorted);
    EXPECT_NE(after, before);
    EXPECT_EQ(grid->GetHeaderText(0, columnOf("NAME")), QStringLiteral("Ragione sociale"));

    // Alt+O on the same column again: the host serves the list turned
    // around.
    altO("NAME");
    EXPECT_EQ(count("READSUBFILE"), reads + 2);
    EXPECT_FALSE(model->GetRows().m_ascending);
    const QStringList reversed = column("NAME");
    ASSERT_FALSE(reversed.isEmpty());
    sorted = reversed;
    std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
    EXPECT_EQ(reversed, sorted);
    EXPECT_NE(reversed.first(), after.first());
}

} // namespace
