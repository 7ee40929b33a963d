// The command bar base: rows of buttons from the descriptions, paging
// buttons only while not all fit, paging from the last fully visible
// button, presses sent to the active job's format, and a floating bar
// without a close.
#include "bars/xfBarButton.h"
#include "bars/xfCmdSrvBar.h"
#include "bars/xfFKeysBar.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "environment/EnvTestSupport.h"
#include "queries/core/xfJobModel.h"
#include "subfile/SubfileGridTestSupport.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class CmdSrvBarTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        m_env->m_integratedLook = 0;
        // Two rows of three 100-pixel cells (25-pixel rows, 5 apart).
        bar = std::make_unique<xfCmdSrvBar>();
        bar->resize(310, 60);
        bar->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        bar.reset();
        EnvironmentTest::TearDown();
    }
    void setDescriptions(int count)
    {
        bar->RemoveAllButtonInfos();
        for (int i = 0; i < count; ++i) {
            auto info = std::make_unique<xfButtonInfo>();
            info->m_label = QStringLiteral("Cmd %1").arg(i);
            info->m_toolTip = info->m_label;
            info->m_command = 15000 + i;
            bar->AddButtonInfo(std::move(info));
        }
        bar->RebuildButtons();
    }
    // The indices of the buttons that show something, in order.
    std::vector<int> shown() const
    {
        std::vector<int> indices;
        for (int i = 0; i < bar->GetButtons().size(); ++i)
            if (!bar->GetButton(i)->geometry().isEmpty())
                indices.push_back(i);
        return indices;
    }

    std::unique_ptr<xfCmdSrvBar> bar;
};

TEST_F(CmdSrvBarTest, ThePoolIsMadeOnTheFirstSizeWithIdsFrom5000)
{
    ASSERT_TRUE(bar->AreButtonsCreated());
    ASSERT_EQ(bar->GetButtons().size(), 50);
    EXPECT_EQ(bar->GetButton(0)->objectName(), QStringLiteral("5000"));
    EXPECT_EQ(bar->GetButton(49)->objectName(), QStringLiteral("5049"));
    EXPECT_TRUE(bar->GetButton(0)->m_commandsMark);
    EXPECT_GE(bar->minimumSize().width(), 30);
}

TEST_F(CmdSrvBarTest, NoDescriptionsShowNoButtonsAndNoPaging)
{
    setDescriptions(0);
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(bar->HasPaging());
    EXPECT_EQ(bar->GetPageUpButton(), nullptr);
    EXPECT_EQ(bar->GetPageDownButton(), nullptr);
}

TEST_F(CmdSrvBarTest, DescriptionsThatFitExactlyLoseThePagingButtonsInTheSameLayout)
{
    setDescriptions(6);
    // The cell arithmetic asked for paging; the layout took it away again.
    EXPECT_EQ(bar->GetPagingNeeded(), 16);
    EXPECT_FALSE(bar->HasPaging());
    EXPECT_EQ(bar->GetPageDownButton(), nullptr);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Rows: the first cell is 1 pixel down; later buttons of a row are 2
    // pixels narrower; the next row starts at top + (cell bottom + 5).
    EXPECT_EQ(bar->GetButton(0)->geometry(), QRect(0, 1, 100, 25));
    EXPECT_EQ(bar->GetButton(1)->geometry(), QRect(102, 1, 98, 25));
    EXPECT_EQ(bar->GetButton(3)->geometry(), QRect(0, 32, 100, 25));
    EXPECT_EQ(bar->GetButton(4)->text(), QStringLiteral("Cmd 4"));
    EXPECT_EQ(bar->GetButton(4)->toolTip(), QStringLiteral("Cmd 4"));
}

TEST_F(CmdSrvBarTest, TheFirstCellMovesTwoPixelsRightAndDownUnderTheIntegratedLook)
{
    m_env->m_integratedLook = 1;
    setDescriptions(2);
    EXPECT_EQ(bar->GetButton(0)->geometry(), QRect(2, 2, 100, 25));
    EXPECT_EQ(bar->GetButton(1)->geometry(), QRect(104, 2, 98, 25));
}

TEST_F(CmdSrvBarTest, OneMoreThanFitsPagesFromTheLastFullyVisibleButton)
{
    setDescriptions(7);
    ASSERT_TRUE(bar->HasPaging());
    xfBarButton* down = bar->GetPageDownButton();
    xfBarButton* up = bar->GetPageUpButton();
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->geometry(), QRect(295, 0, 15, 15));
    EXPECT_EQ(down->geometry(), QRect(295, 43, 15, 15));
    EXPECT_EQ(bar->GetLastVisible(), 5);

    down->click();
    // The last fully visible button opens the next page.
    EXPECT_EQ(bar->GetFirstVisible(), 5);
    EXPECT_EQ(shown(), (std::vector<int>{5, 6}));
    EXPECT_EQ(bar->GetButton(5)->geometry().topLeft(), QPoint(0, 1));
    // Paging back is possible from there.
    ASSERT_TRUE(bar->HasPaging());
    bar->GetPageUpButton()->click();
    EXPECT_EQ(bar->GetFirstVisible(), 0);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(CmdSrvBarTest, AResetEmptiesTheBarAndTheCommandBarLockHoldsIt)
{
    setDescriptions(7);
    xfCmdSrvBar::SetCommandBarLock(true);
    bar->ResetBar();
    EXPECT_EQ(bar->GetButtonInfoCount(), 7);
    xfCmdSrvBar::SetCommandBarLock(false);
    bar->ResetBar();
    EXPECT_EQ(bar->GetButtonInfoCount(), 0);
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(bar->HasPaging());
}

TEST_F(CmdSrvBarTest, APressGoesToTheActiveJobsFormatAndIdsOutsideDoNothing)
{
    setDescriptions(3);
    xfJobModel job;
    m_env->m_activeSessionJob = &job;
    WindowMessageRecorder recorder;
    job.GetRootFormat()->AddObserver(&recorder);

    // Beyond the ids, the pool and the descriptions.
    for (int id : {5000 + 1000, 5000 + 50, 5000 + 3})
        bar->OnButtonCommand(id);
    EXPECT_TRUE(recorder.messages.empty());
    // While another action is outstanding the press is dropped.
    m_env->m_actionCounter = 1;
    bar->OnButtonCommand(5001);
    EXPECT_TRUE(recorder.messages.empty());
    m_env->m_actionCounter = 0;
    bar->OnButtonCommand(5001);
    EXPECT_EQ(recorder.messages, (std::vector<std::pair<unsigned, qintptr>>{{unsigned(xfWM_COMMAND), 15001}}));

    job.GetRootFormat()->RemoveObserver(&recorder);
    m_env->m_activeSessionJob = nullptr;
}

TEST_F(CmdSrvBarTest, AFloatingBarHasNoClose)
{
    QMainWindow window;
    auto* dock = new QDockWidget(&window);
    dock->setObjectName(QStringLiteral("59138"));
    auto* content = new xfCmdSrvBar(&window);
    dock->setWidget(content);
    window.addDockWidget(Qt::TopDockWidgetArea, dock);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetClosable);
    dock->setFloating(true);
    QApplication::processEvents();
    EXPECT_FALSE(dock->features() & QDockWidget::DockWidgetClosable);
    dock->setFloating(false);
    QApplication::processEvents();
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetClosable);
}

// Frame mode (the session configuration's QVWRID): under the integrated look
// the bars are one flat colour instead of the gradient, and the function-key
// bar cannot be closed; the other bars close as ever.
TEST_F(CmdSrvBarTest, FrameModeFlattensTheBarsAndKeepsTheFunctionKeysOpen)
{
    m_env->m_integratedLook = 1;
    xfDrawingStyle* style = m_env->GetDrawingStyle();
    style->m_fkeyBar = 0x0000FF;     // red (the colours are BGR)
    style->m_ctrlBarGrd2 = 0xFF0000; // blue
    struct Case
    {
        int frameMode;
        bool flat;
        bool keysClose;
    };
    for (const Case& c : {Case {0, false, true}, Case {1, true, false}}) {
        SCOPED_TRACE(c.frameMode);
        xfCurrentSessionConfig().QVWRID = c.frameMode;
        QMainWindow window;
        auto* keysDock = new QDockWidget(&window);
        auto* keys = new xfFKeysBar(&window);
        keysDock->setWidget(keys);
        auto* servicesDock = new QDockWidget(&window);
        servicesDock->setWidget(new xfCmdSrvBar(&window));
        window.addDockWidget(Qt::TopDockWidgetArea, keysDock);
        window.addDockWidget(Qt::BottomDockWidgetArea, servicesDock);
        window.resize(400, 300);
        window.show();
        QApplication::processEvents();

        QImage image(keys->size(), QImage::Format_RGB32);
        keys->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const QColor top = image.pixelColor(image.width() - 1, 0);
        const QColor bottom = image.pixelColor(image.width() - 1, image.height() - 1);
        // The bar's own colour at the top (the gradient starts there).
        EXPECT_GT(top.red(), 240);
        EXPECT_LT(top.blue(), 16);
        EXPECT_EQ(top == bottom, c.flat) << bottom.name().toStdString();

        // A button of the bar fills plainly in frame mode too.
        xfBarButton button;
        button.setFlat(true);
        button.resize(100, 20);
        const QImage face = button.grab().toImage();
        EXPECT_EQ(face.pixelColor(50, 2) == face.pixelColor(50, 17), c.flat);

        EXPECT_EQ(keysDock->close(), c.keysClose);
        EXPECT_EQ(keysDock->isVisible(), !c.keysClose);
        EXPECT_TRUE(servicesDock->close());
    }
    xfCurrentSessionConfig().QVWRID = 0;
}

} // namespace

namespace {

// What the buttons paint by hand in the classic look.
TEST_F(CmdSrvBarTest, ButtonsPaintTheirAccentStripFrameAndPagingArrow)
{
    xfBarButton key;
    key.m_fkeyMark = true;
    key.m_flatMark = true;
    key.setFlat(true);
    key.resize(100, 20);
    key.SetLabel(QStringLiteral("F3  =Exit"));
    const QImage image = key.grab().toImage();
    // A 4-pixel strip in the function-key accent, a grey frame, the light face.
    EXPECT_EQ(image.pixelColor(2, 10), QColor(255, 186, 117));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 186, 117));
    EXPECT_EQ(image.pixelColor(99, 10), QColor(170, 170, 170));
    EXPECT_EQ(image.pixelColor(95, 3), QColor(240, 240, 240));

    xfBarButton options;
    options.m_optionsMark = true;
    options.setFlat(true);
    options.resize(100, 20);
    EXPECT_EQ(options.grab().toImage().pixelColor(2, 10), QColor(152, 172, 243));

    // A pressed raised button: the face-shadow is the midpoint of face and
    // shadow, for the derived style (kind 3) the face darkened by 51.
    const auto system = [](int index) {
        const quint32 bgr = xfGetStyleColourSource().SystemColour(index);
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    };
    const QColor face = system(xfColBtnFace);
    const QColor shadow = system(xfColBtnShadow);
    for (const auto& [kind, expected] :
         {std::pair {0, QColor((face.red() + shadow.red()) / 2, (face.green() + shadow.green()) / 2,
                               (face.blue() + shadow.blue()) / 2)},
          std::pair {3, QColor(std::max(face.red() - 51, 0), std::max(face.green() - 51, 0),
                               std::max(face.blue() - 51, 0))}}) {
        xfBarButton raised;
        raised.m_styleKind = kind;
        raised.resize(100, 20);
        raised.setDown(true);
        EXPECT_EQ(raised.grab().toImage().pixelColor(50, 10), expected) << kind;
    }

    // Without an icon the next-page button draws a dark arrow near its top right.
    xfBarButton down;
    down.m_pageDownMark = true;
    down.setFlat(true);
    down.resize(15, 15);
    const QImage arrow = down.grab().toImage();
    EXPECT_EQ(arrow.pixelColor(8, 5), QColor(Qt::black));
    EXPECT_NE(arrow.pixelColor(8, 12), QColor(Qt::black));
}

} // namespace
