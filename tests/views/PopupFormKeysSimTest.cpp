// The popup of a window record as the form of its fields (focus moves,
// the keypad's Field Exit), its background colour, the screen
// synchronisation posted to it and a window without input fields.
#include "DemoSimSupport.h"

#include "controls/xfEditControl.h"
#include "controls/xfFieldViewport.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfSyncInfo.h"
#include "model/xfFieldModel.h"
#include "views/xfPopupForm.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv::test;

namespace {

class PopupFormKeysSim : public DemoListSimTest
{
protected:
    // The window record `name` over the list, its record `record` written.
    xfPopupForm* openWindow(const char* name, const char* record)
    {
        xfFormatModel* w = window(name, record);
        if (!w)
            return nullptr;
        auto* popup = dynamic_cast<xfPopupForm*>(viewport->CreateMovableComponent(w, 0, 1));
        QApplication::processEvents();
        return popup;
    }
    void TearDown() override
    {
        xfCurrentSessionConfig().QVENPFE = 0;
        DemoListSimTest::TearDown();
    }
};

TEST_F(PopupFormKeysSim, ThePopupIsTheFormOfItsFieldsAndTheirFocusStaysInIt)
{
    openList();
    xfPopupForm* popup = openWindow("QVCUSTWIN", "QVCUSTCNF");
    ASSERT_NE(popup, nullptr);
    auto* code = popup->findChild<xfEditControl*>(QStringLiteral("QVCUSTCNFCODE"));
    ASSERT_NE(code, nullptr);
    // The field sits in a record inside the window: its form is still the
    // popup, not the viewport under it.
    EXPECT_EQ(code->GetFormInterface(), static_cast<xfFormInterface*>(popup));
    EXPECT_EQ(popup->GetFormWindow(), popup);
    // A field of the list keeps the list's (here none).
    auto* position = host->findChild<xfEditControl*>(QStringLiteral("QVCUSTCTLPOS"));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetFormInterface(), nullptr);

    // Moving on from the last input field comes round inside the popup.
    code->SetControlFocus();
    popup->MoveToNextControl();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(popup->isAncestorOf(QApplication::focusWidget()));
    popup->MoveToPreviousControl();
    EXPECT_TRUE(popup->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(PopupFormKeysSim, WithFieldExitOnTheKeypadPlusMovesOnInsideThePopup)
{
    openList();
    xfPopupForm* popup = openWindow("QVCUSTWIN", "QVCUSTCNF");
    ASSERT_NE(popup, nullptr);
    auto* code = popup->findChild<xfEditControl*>(QStringLiteral("QVCUSTCNFCODE"));
    ASSERT_NE(code, nullptr);
    // A control that is not an edit field: the key is Tab.
    auto* button = new QPushButton(QStringLiteral("Ok"), popup);
    button->setFocusPolicy(Qt::StrongFocus);
    button->show();
    xfCurrentSessionConfig().QVENPFE = 1;
    button->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Plus, Qt::KeypadModifier);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), button);
    EXPECT_TRUE(popup->isAncestorOf(QApplication::focusWidget()));

    // In the edit field it is the field's own Field Exit: nothing typed,
    // the cursor stays in the popup.
    code->SetControlFocus();
    code->setText(QStringLiteral("12"));
    QTest::keyClick(code, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FALSE(code->text().contains(QLatin1Char('+')));
    EXPECT_TRUE(popup->isAncestorOf(QApplication::focusWidget()));

    // Without the switch the key is an ordinary key of the button.
    xfCurrentSessionConfig().QVENPFE = 0;
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), button);
}

TEST_F(PopupFormKeysSim, ThePopupPaintsTheWindowFormatsBackgroundUnlessItIsTheButtonFace)
{
    openList();
    xfFormatModel* window = root()->FindFormatByName(QStringLiteral("QVCUSTWIN"));
    ASSERT_NE(window, nullptr);
    xfDrawingStyle* style = xfGetEnvironment()->GetDrawingStyle(window->GetTopFormat()->m_header[xfFormatModel::DisplayFileLibrary]);
    ASSERT_NE(style, nullptr);
    const quint32 face = style->m_face2;
    // The window colour of the default style is the button face: the
    // dialog keeps its own background.
    style->m_face2 = xfGetStyleColourSource().SystemColour(xfColBtnFace);
    EXPECT_FALSE(xfPopupBackground(window).isValid());

    style->m_face2 = 0x00336699; // blue 0x33, green 0x66, red 0x99
    const QColor expected(0x99, 0x66, 0x33);
    EXPECT_EQ(xfPopupBackground(window), expected);
    xfPopupForm* popup = openWindow("QVCUSTWIN", "QVCUSTCNF");
    ASSERT_NE(popup, nullptr);
    const QImage picture = popup->grab().toImage();
    style->m_face2 = face;
    ASSERT_FALSE(picture.isNull());
    // The corner is the form behind the fields.
    EXPECT_EQ(picture.pixelColor(1, 1), expected);
    EXPECT_EQ(picture.pixelColor(picture.width() - 2, picture.height() - 2), expected);
}

TEST_F(PopupFormKeysSim, ASynchronisationPostedToThePopupFillsItsFields)
{
    openList();
    xfPopupForm* popup = openWindow("QVCUSTWIN", "QVCUSTCNF");
    ASSERT_NE(popup, nullptr);
    const int proceeds = count("PROCEED");
    xfSyncInfo record;
    record.m_apply = 1;
    xfSyncDataField data;
    data.m_recordName = QStringLiteral("QVCUSTCNF");
    data.m_fieldName = QStringLiteral("CODE");
    data.m_valueParts = QStringList{QStringLiteral("7")};
    record.m_dataFields.push_back(data);
    QApplication::postEvent(popup, new xfWindowMessageEvent(xfPopupForm::kSynchronizeMessage, 0,
                                                            qintptr(&record), popup));
    // One without a record does nothing.
    QApplication::postEvent(popup, new xfWindowMessageEvent(xfPopupForm::kSynchronizeMessage, 0, 0, popup));
    QApplication::processEvents();
    auto* field = dynamic_cast<xfFieldModel*>(root()->FindFieldInFormat(QStringLiteral("QVCUSTCNF"), QStringLiteral("CODE")));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValueText().trimmed(), QStringLiteral("7"));
    // No key was recorded: nothing went to the host.
    EXPECT_EQ(count("PROCEED"), proceeds);
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(PopupFormKeysSim, AWindowWithoutInputFieldsHasNoCurrentControlAndTakesKeysSafely)
{
    openList();
    xfPopupForm* popup = openWindow("QVCUSTWDT", "QVCUSTDET");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetCurrentControl(), nullptr);
    popup->SetCurrentControl();
    popup->NextControl();
    popup->PrevControl();
    popup->GotoControl(nullptr);
    xfCurrentSessionConfig().QVENPFE = 1;
    QTest::keyClick(popup, Qt::Key_Tab);
    QTest::keyClick(popup, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(popup, Qt::Key_T, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(popup->GetCurrentControl(), nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(viewport->GetMovableComponentCount(), 1);
}

} // namespace

namespace {

TEST_F(PopupFormKeysSim, ThePopupTakesTheFontSizeOfItsWindowFormat)
{
    openList();
    xfFormatModel* window = root()->FindFormatByName(QStringLiteral("QVCUSTWIN"));
    ASSERT_NE(window, nullptr);
    window->SetUserSetting(16);
    xfPopupForm* popup = openWindow("QVCUSTWIN", "QVCUSTCNF");
    ASSERT_NE(popup, nullptr);
    EXPECT_GT(popup->GetCellWidth(), viewport->GetCellWidth());
    EXPECT_GT(popup->GetCellHeight(), viewport->GetCellHeight());
}

} // namespace
