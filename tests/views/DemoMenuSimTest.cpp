// The demo menu as the client shows it: its format models built from the
// gateway simulator's START answer and the GETDSPF definition, shown by a
// format viewport in a plain host widget on the fixed screen and font.
#include "ControllerTestSupport.h"
#include "DemoSimSupport.h"

#include "common/SimHarness.h"
#include "common/UiTestSupport.h"
#include "controls/xfEditControl.h"
#include "controls/xfStaticTextControl.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfSessionConfig.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatViewport.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

using namespace qv::test;

namespace {

class DemoMenuSim : public DemoViewSimTest
{
protected:
    // Starts the demo program and shows its first screen (in `made` when
    // given).
    void showMenu(std::unique_ptr<xfFormatViewport> made = {})
    {
        ASSERT_TRUE(openDemoMenu(job));
        viewport = made ? std::move(made) : std::make_unique<xfFormatViewport>();
        showInHost(host, *viewport, job->GetRootFormat());
    }
};

TEST_F(DemoMenuSim, TheMenuShowsItsOutputFieldsAsStaticTextsAndTheChoiceAsAnEdit)
{
    showMenu();
    const double cellWidth = viewport->GetCellWidth();
    const double cellHeight = viewport->GetCellHeight();
    ASSERT_GT(cellWidth, 0);
    ASSERT_GT(cellHeight, 0);
    struct Expected {
        const char* name;
        int x, y, width;
        const char* text;
    };
    const Expected fields[] = {
        {"QVMENUFMTTITLE", 25, 1, 30, "Menu dimostrativo"},
        {"QVMENUFMTOPT1", 5, 4, 20, "1. Elenco clienti"},
        {"QVMENUFMTOPTDEMOINFO", 5, 5, 21, "2. Immagini e grafici"},
        {"QVMENUFMTOPTDEMOCHOICE", 5, 6, 22, "3. Pulsanti e scelte"},
        {"QVMENUFMTOPTCUSTCARD", 5, 7, 19, "4. Schede clienti"},
        {"QVMENUFMTOPTDEMODOCS", 5, 8, 28, "5. Documenti e collegamenti"},
        {"QVMENUFMTOPTDEMOSQL", 5, 9, 20, "6. Query dinamica"},
        {"QVMENUFMTOPTDEMONEWS", 5, 10, 22, "7. Novità software"},
        {"QVMENUFMTOPT2", 5, 12, 20, "90. Fine lavoro"},
        {"QVMENUFMTERRMSG", 2, 22, 60, nullptr},
        {"QVMENUFMTKEYS", 2, 23, 40, "F3=Fine F12=Annulla"},
    };
    for (const Expected& e : fields) {
        auto* label = host->findChild<xfStaticTextControl*>(QLatin1String(e.name));
        ASSERT_NE(label, nullptr) << e.name;
        // The sub-format starts at (1, 1): its origin is the 3-pixel margin.
        const int left = 3 + int(cellWidth * (e.x - 1));
        const int top = 3 + int(cellHeight * (e.y - 1));
        const int right = int(cellWidth * (e.x + e.width - 1)) + 3 - 1;
        const int bottom = int(cellHeight * e.y) + 3 - 1;
        // Trims of an output field: left 4, right 1, bottom 1.
        EXPECT_EQ(label->geometry(), QRect(left - 4, top, right - 1 - (left - 4), bottom - 1 - top)) << e.name;
        EXPECT_TRUE(label->isVisible()) << e.name;
        if (e.text) {
            EXPECT_EQ(label->text(), QString::fromUtf8(e.text)) << e.name;
        }
    }
    // The choice is an edit of input length 2 at its cells (trims of an
    // input field: left 4, right 1, bottom 1); nothing is a button.
    auto* choice = host->findChild<xfEditControl*>(QStringLiteral("QVMENUFMTCHOICE"));
    ASSERT_NE(choice, nullptr);
    {
        const int left = 3 + int(cellWidth * 19);
        const int top = 3 + int(cellHeight * 19);
        const int right = int(cellWidth * 21) + 3 - 1;
        const int bottom = int(cellHeight * 20) + 3 - 1;
        EXPECT_EQ(choice->geometry(), QRect(left - 4, top, right - 1 - (left - 4), bottom - 1 - top));
    }
    EXPECT_EQ(choice->maxLength(), 2);
    EXPECT_EQ(host->findChildren<QWidget*>().size(), 12);
    EXPECT_TRUE(host->findChildren<QAbstractButton*>().isEmpty());
    const auto inputLength = [](const QWidget* w) {
        const auto* edit = qobject_cast<const QLineEdit*>(w);
        return edit ? QStringLiteral("input length %1").arg(edit->maxLength()) : QString();
    };
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_menu"), dumpWidgetTree(host.get(), inputLength)));
    if (qEnvironmentVariableIsSet("QV_DEMO_MENU_PNG"))
        host->grab().save(qEnvironmentVariable("QV_DEMO_MENU_PNG"));
}

TEST_F(DemoMenuSim, F3AndF12SubmitTheirKeysAndAnUndefinedKeyIsLeftToTheViewport)
{
    RecordingControllers controllers;
    InputControlRegistration inputs;
    auto made = std::make_unique<RecordingViewport>();
    RecordingViewport* recording = made.get();
    showMenu(std::move(made));
    auto* choice = host->findChild<QLineEdit*>(QStringLiteral("QVMENUFMTCHOICE"));
    ASSERT_NE(choice, nullptr);
    QTest::keyClick(choice, Qt::Key_F3);
    // Command attention: the key value lets the request skip validation.
    EXPECT_EQ(controllers.submissions, (std::vector<Submission>{{5114, 0, 1}}));
    QTest::keyClick(choice, Qt::Key_F12);
    EXPECT_EQ(controllers.submissions, (std::vector<Submission>{{5114, 0, 1}, {5123, 0, 1}}));
    QTest::keyClick(choice, Qt::Key_F5);
    EXPECT_EQ(controllers.submissions.size(), 2u);
    ASSERT_EQ(recording->unhandled.size(), 1u);
    EXPECT_EQ(recording->unhandled[0].key, 116);
    EXPECT_EQ(recording->unhandled[0].modifiers, 0);
    // The choice is numeric only (shift 'Y'): once it holds the cursor,
    // letters are refused.
    auto* field = dynamic_cast<xfFieldViewport*>(choice);
    ASSERT_NE(field, nullptr);
    field->SetControlFocus();
    QTest::keyClicks(choice, QStringLiteral("x9a0"));
    EXPECT_EQ(choice->text(), QStringLiteral("90"));
}

TEST_F(DemoMenuSim, ATypedChoiceReachesTheFieldModel)
{
    showMenu();
    host->activateWindow();
    auto* choice = host->findChild<xfEditControl*>(QStringLiteral("QVMENUFMTCHOICE"));
    ASSERT_NE(choice, nullptr);
    choice->SetControlFocus();
    QTest::keyClick(choice, Qt::Key_1);
    EXPECT_EQ(choice->text(), QStringLiteral("1"));
    choice->DoDataExchange(1);
    auto* field = dynamic_cast<xfFieldModel*>(choice->GetModel());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue(), QStringLiteral("1"));
    EXPECT_TRUE(field->IsChanged());
}

} // namespace
