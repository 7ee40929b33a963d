// The popup calculator on its own, offscreen: the keys it takes, the
// decimal separator, what closing it writes.
#include "common/UiTestSupport.h"
#include "controls/xfCalcolatrice.h"
#include "environment/EnvTestSupport.h"
#include "environment/xf400EnvironmentControl.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::test;

namespace {

// Each test opens a calculator over an active host window, sends it keys or clicks, and compares
// the texts collected in `written`. That list grows for the whole test, so a test that opens two
// calculators sees the results of both in it.
class CalculatorTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        host = std::make_unique<QWidget>();
        host->setGeometry(100, 100, 300, 200);
        host->show();
        host->activateWindow();
        // The keyboard and popup checks need an active window, so a host that never becomes active
        // stops the test here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    void TearDown() override
    {
        // The separators live in the shared environment. Loading the C locale again, before the
        // base class tears down, keeps the comma of one test from reaching the next.
        const QLocale c(QLocale::C);
        xfGetEnvironment()->LoadLocaleSeparators(&c);
        host.reset();
        EnvironmentTest::TearDown();
    }

    // A calculator for a field of `length` and `decimals`, started at
    // `value`; every result it writes lands in `written`.
    xfCalcolatrice* open(int length, int decimals, double value)
    {
        auto* calculator = new xfCalcolatrice(host.get());
        calculator->SetTarget([this](const QString& text) { written << text; }, length, decimals);
        // The anchor is in global coordinates; the popup's top left corner lands on that of this
        // rectangle, the host's point (10, 20).
        calculator->Popup(QRect(host->mapToGlobal(QPoint(10, 20)), QSize(50, 16)), value);
        return calculator;
    }

    std::unique_ptr<QWidget> host;
    QStringList written;
};

// 10 / 4 is 2.5, and a field without decimals gets 2, not 3. The text is padded on the left to the
// field's length: four spaces and one digit make 5.
TEST_F(CalculatorTest, TenDividedByFourInAFieldWithoutDecimalsWritesTwoRightAligned)
{
    // The calculator goes away by itself after closing. A QPointer turns null then, where a plain
    // pointer would dangle.
    QPointer<xfCalcolatrice> calculator = open(5, 0, 10);
    EXPECT_EQ(calculator->pos(), host->mapToGlobal(QPoint(10, 20)));
    EXPECT_EQ(QApplication::activePopupWidget(), calculator.data());
    EXPECT_EQ(calculator->GetDisplayText(), QStringLiteral("10"));
    QTest::keyClicks(calculator, QStringLiteral("/4"));
    auto* equals = calculator->findChild<QToolButton*>(QStringLiteral("calc ="));
    ASSERT_NE(equals, nullptr);
    equals->click();
    QApplication::processEvents();
    EXPECT_TRUE(calculator.isNull());
    EXPECT_EQ(written, QStringList{QStringLiteral("    2")});
}

TEST_F(CalculatorTest, ThePopupShowsItsDisplayAndItsButtonsEqualsLast)
{
    xfCalcolatrice* calculator = open(5, 0, 12.5);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("calculator_popup"), dumpWidgetTree(calculator)));
    calculator->close();
}

// 2.5 * 3 is 7.5, written with both decimals as 7.50 and three spaces in front to fill 7
// characters.
TEST_F(CalculatorTest, DecimalsAreKeptAndRoundedToTheField)
{
    QPointer<xfCalcolatrice> calculator = open(7, 2, 0);
    QTest::keyClicks(calculator, QStringLiteral("2.5*3"));
    QTest::keyClick(calculator, Qt::Key_Enter);
    EXPECT_EQ(written, QStringList{QStringLiteral("   7.50")});
}

// The display uses the locale's comma, but the written text keeps the point: 1,5 + 1,2 gives "
// 2.70".
TEST_F(CalculatorTest, WithACommaSeparatorThePointKeyTypesACommaOncePerNumber)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    xfGetEnvironment()->LoadLocaleSeparators(&italian);
    ASSERT_EQ(xfCalcolatrice::DecimalSeparator(), QLatin1Char(','));
    QPointer<xfCalcolatrice> calculator = open(7, 2, 0);
    QTest::keyClicks(calculator, QStringLiteral("1.5"));
    EXPECT_EQ(calculator->GetDisplayText(), QStringLiteral("1,5"));
    // A second separator and any other character are refused.
    QTest::keyClicks(calculator, QStringLiteral(".a="));
    EXPECT_EQ(calculator->GetDisplayText(), QStringLiteral("1,5"));
    // The operator starts a new number, so a separator is accepted again; Backspace then turns
    // 1,25 into 1,2.
    QTest::keyClicks(calculator, QStringLiteral("+1.25"));
    EXPECT_EQ(calculator->GetDisplayText(), QStringLiteral("1,25"));
    QTest::keyClick(calculator, Qt::Key_Backspace);
    EXPECT_EQ(calculator->GetDisplayText(), QStringLiteral("1,2"));
    QTest::keyClick(calculator, Qt::Key_Return);
    EXPECT_EQ(written, QStringList{QStringLiteral("   2.70")});
}

TEST_F(CalculatorTest, EscWritesNothingAClickOutsideComputesAsEqualsDoes)
{
    QPointer<xfCalcolatrice> calculator = open(5, 0, 3);
    QTest::keyClicks(calculator, QStringLiteral("+4"));
    QTest::keyClick(calculator, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(calculator.isNull());
    EXPECT_TRUE(written.isEmpty());

    // `written` is still empty here, so the single entry expected below can come only from this
    // second calculator.
    calculator = open(5, 0, 3);
    QTest::keyClicks(calculator, QStringLiteral("+4"));
    // The point is relative to the calculator, so (-20, -20) lies above and to the left of it.
    QTest::mouseClick(calculator, Qt::LeftButton, {}, QPoint(-20, -20));
    QApplication::processEvents();
    EXPECT_TRUE(calculator.isNull());
    EXPECT_EQ(written, QStringList{QStringLiteral("    7")});
}

TEST_F(CalculatorTest, AfterADivisionByZeroNothingIsWritten)
{
    QPointer<xfCalcolatrice> calculator = open(5, 0, 8);
    QTest::keyClicks(calculator, QStringLiteral("/0"));
    QTest::keyClick(calculator, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(calculator.isNull());
    EXPECT_TRUE(written.isEmpty());
    // The result is written at most once.
    calculator = open(5, 0, 8);
    // With no key typed the start value 8 is itself the result. The second ApplyResult and the
    // close add no further entry.
    calculator->ApplyResult();
    calculator->ApplyResult();
    calculator->close();
    EXPECT_EQ(written, QStringList{QStringLiteral("    8")});
}

} // namespace
