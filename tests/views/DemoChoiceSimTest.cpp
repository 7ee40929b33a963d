// The demo program's screen of buttons and choices against the gateway
// simulator: option 3 of the menu opens it, its widgets are those of its
// golden dump, and what the user picks reaches the program (its request log
// notes the values) and comes back in the screen's message line.
#include "DemoSimSupport.h"

#include "common/KeyboardSupport.h"
#include "common/SimHarness.h"
#include "common/UiTestSupport.h"
#include "controls/xfButtonControl.h"
#include "controls/xfCheckBoxControl.h"
#include "controls/xfExtendedComboBox.h"
#include "controls/xfExtendedComboEdit.h"
#include "controls/xfGroupboxControl.h"
#include "controls/xfStaticTextControl.h"
#include "views/xfFormatViewport.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTest>

using namespace qv::test;

namespace {

class DemoChoiceSim : public DemoViewSimTest
{
protected:
    void openChoices()
    {
        ASSERT_TRUE(openDemoMenu(job));
        viewport = std::make_unique<xfFormatViewport>();
        showInHost(host, *viewport, job->GetRootFormat());
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        ASSERT_TRUE(typeKeys(host.get(), QStringLiteral("3")));
        ASSERT_TRUE(pressKey(host.get(), Qt::Key_Return));
        ASSERT_EQ(count("PROCEED"), 1);
    }
    template <class T>
    T* widget(const char* name) const
    {
        return host->findChild<T*>(QLatin1String(name));
    }
    // The notes of the PROCEED requests, in order.
    QStringList notes() const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("action")).toString() == QLatin1String("PROCEED"))
                out << o.value(QStringLiteral("note")).toString();
        return out;
    }
    // A click posts its key to the controller: the request runs when the
    // posted messages are delivered.
    void waitForProceed(int n)
    {
        for (int i = 0; i < 100 && count("PROCEED") < n; ++i) {
            QCoreApplication::sendPostedEvents();
            QTest::qWait(20);
        }
        QCoreApplication::sendPostedEvents();
    }
    QString message() const
    {
        auto* line = widget<xfStaticTextControl>("QVCHOICEMSG");
        return line ? line->text() : QString();
    }
};

TEST_F(DemoChoiceSim, OptionThreeOpensTheChoicesAndEnterSendsWhatWasPicked)
{
    openChoices();
    ASSERT_NE(widget<QRadioButton>("QVCHOICECOLORERadio1"), nullptr) << dumpWidgetTree(host.get()).toStdString();
    const auto inputLength = [](const QWidget* w) {
        const auto* edit = qobject_cast<const QLineEdit*>(w);
        return edit ? QStringLiteral("input length %1").arg(edit->maxLength()) : QString();
    };
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_choices"), dumpWidgetTree(host.get(), inputLength)));
    if (qEnvironmentVariableIsSet("QV_DEMO_CHOICES_PNG"))
        host->grab().save(qEnvironmentVariable("QV_DEMO_CHOICES_PNG"));

    QWidget* first = keyboardFocus(host.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("QVCHOICECONFERMA"));
    // Tab stops at the checked radio only.
    EXPECT_TRUE(widget<QRadioButton>("QVCHOICECOLORERadio0")->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(widget<QRadioButton>("QVCHOICECOLORERadio1")->focusPolicy() & Qt::TabFocus);
    // The screen starts on the program's values: radio 1, nothing ticked.
    EXPECT_TRUE(widget<QRadioButton>("QVCHOICECOLORERadio0")->isChecked());
    EXPECT_FALSE(widget<QCheckBox>("QVCHOICEEXTRAChek0")->isChecked());

    QTest::mouseClick(widget<QRadioButton>("QVCHOICECOLORERadio1"), Qt::LeftButton);
    QTest::mouseClick(widget<QCheckBox>("QVCHOICEEXTRAChek0"), Qt::LeftButton);
    QTest::mouseClick(widget<QCheckBox>("QVCHOICEEXTRAChek2"), Qt::LeftButton);
    ASSERT_TRUE(pressKey(host.get(), Qt::Key_Return));
    ASSERT_EQ(count("PROCEED"), 2);
    const QString expected = QStringLiteral("Colore 2, servizi 2 (1010), conferma N, azione 0, zone -, vettore -");
    EXPECT_EQ(notes().value(1), expected);
    EXPECT_EQ(message(), expected);
    // The answer shows the same picks again.
    ASSERT_NE(widget<QRadioButton>("QVCHOICECOLORERadio1"), nullptr);
    EXPECT_TRUE(widget<QRadioButton>("QVCHOICECOLORERadio1")->isChecked());
    EXPECT_TRUE(widget<QCheckBox>("QVCHOICEEXTRAChek2")->isChecked());

    // The push button with key 5 sends F5, which the screen offers.
    QTest::mouseClick(widget<xfButtonControl>("QVCHOICEAGGIORNA"), Qt::LeftButton);
    waitForProceed(3);
    ASSERT_EQ(count("PROCEED"), 3);
    EXPECT_EQ(notes().value(2), QStringLiteral("K05"));
    EXPECT_EQ(message(), QStringLiteral("Aggiornato con F5."));

    // A push choice: its number, the check box's S.
    QTest::mouseClick(widget<QCheckBox>("QVCHOICECONFERMA"), Qt::LeftButton);
    QTest::mouseClick(widget<xfButtonControl>("QVCHOICEAZIONEPush1"), Qt::LeftButton);
    waitForProceed(4);
    ASSERT_EQ(count("PROCEED"), 4);
    EXPECT_EQ(notes().value(3), QStringLiteral("Colore 2, servizi 2 (1010), conferma S, azione 2, zone -, vettore -"));

    // F12 goes back to the menu.
    ASSERT_TRUE(pressKey(host.get(), Qt::Key_F12));
    ASSERT_EQ(count("PROCEED"), 5);
    EXPECT_NE(widget<QWidget>("QVMENUFMTCHOICE"), nullptr);
}

TEST_F(DemoChoiceSim, TheValueListsSendTheTickedZonesAndThePickedCarrier)
{
    openChoices();
    auto* zones = widget<xfExtendedComboEdit>("QVCHOICEZONE");
    auto* carrier = widget<xfExtendedComboEdit>("QVCHOICEVETTORE");
    ASSERT_TRUE(zones && carrier) << dumpWidgetTree(host.get()).toStdString();
    ASSERT_EQ(zones->GetItems().size(), 4u);
    ASSERT_EQ(carrier->GetItems().size(), 4u);
    // Tab reaches the zones (as the walk types it).
    int tabs = 0;
    while (keyboardFocus(host.get()) != zones && tabs < 20) {
        ASSERT_TRUE(pressKey(host.get(), Qt::Key_Tab));
        ++tabs;
    }
    ASSERT_EQ(keyboardFocus(host.get()), zones);
    EXPECT_EQ(tabs, 10) << "the walk's Tab count";
    // The space bar opens the list, which stays open while two lines are
    // ticked with Down and space; Escape closes it.
    ASSERT_TRUE(pressKey(host.get(), Qt::Key_Space));
    xfExtendedComboBox* box = zones->GetDropDown();
    ASSERT_NE(box, nullptr);
    QListView* list = box->ListView();
    ASSERT_TRUE(list->isVisible());
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space})
        QTest::keyClick(list, key);
    EXPECT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(keyboardFocus(host.get()), zones);
    EXPECT_EQ(zones->text(), QStringLiteral("CE - Centro;IS - Isole;"));
    // Clicks tick as well: the arrow opens, the first line is ticked too.
    QTest::mouseClick(zones, Qt::LeftButton, {}, QPoint(zones->width() - 4, zones->height() / 2));
    box = zones->GetDropDown();
    ASSERT_NE(box, nullptr);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    list = box->ListView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(zones->text(), QStringLiteral("NO - Nord;CE - Centro;IS - Isole;"));
    // The carrier: Tab, then Down steps to the first value and the second.
    ASSERT_TRUE(pressKey(host.get(), Qt::Key_Tab));
    ASSERT_EQ(keyboardFocus(host.get()), carrier);
    ASSERT_TRUE(pressKey(host.get(), Qt::Key_Down));
    ASSERT_TRUE(pressKey(host.get(), Qt::Key_Down));
    EXPECT_EQ(carrier->text(), QStringLiteral("DHL - DHL Express"));
    ASSERT_TRUE(pressKey(host.get(), Qt::Key_Return));
    ASSERT_EQ(count("PROCEED"), 2);
    const QString expected = QStringLiteral("Colore 1, servizi 0 (0000), conferma N, azione 0, zone NOCEIS, vettore DHL");
    EXPECT_EQ(notes().value(1), expected);
    EXPECT_EQ(message(), expected);
    // The answer shows the picks again.
    zones = widget<xfExtendedComboEdit>("QVCHOICEZONE");
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(zones->text(), QStringLiteral("NO - Nord;CE - Centro;IS - Isole;"));
}

} // namespace
