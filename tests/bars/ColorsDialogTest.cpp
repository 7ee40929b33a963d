// The colour management dialog offscreen, without a gateway: the level
// buttons' rules, the checks before anything is saved, the reset buttons,
// the colour wells and the style document's order.
#include "ColorsDialogSupport.h"

#include "common/UiTestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfDrawingStyles.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameCommands.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace qv::test;

namespace {

using ColorsDialogTest = ColorsDialogFixture;

TEST_F(ColorsDialogTest, AUserWithoutDesignRightKeepsTheUserLevel)
{
    // A blank design right is the restricted case. It is set before the dialog is created because
    // the starting levels and the enabled fields depend on it.
    xfCurrentSessionConfig().QVDESIGNChar = ' ';
    // The second argument is the host to send to; nullptr runs the dialog without a gateway.
    xfColorsDlg dialog(m_env->GetDrawingStyle(), nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gestione Colori"));
    EXPECT_FALSE(button(dialog, xfColorsDlg::IdDefault)->isEnabled());
    EXPECT_FALSE(button(dialog, xfColorsDlg::IdDefault)->isChecked());
    EXPECT_FALSE(edit(dialog, xfColorsDlg::IdUserEdit)->isEnabled());
    EXPECT_EQ(edit(dialog, xfColorsDlg::IdUserEdit)->text(), QStringLiteral("QVDEMO"));
    EXPECT_EQ(edit(dialog, xfColorsDlg::IdCompanyEdit)->text(), QStringLiteral("A"));
    // levels() has fixed positions for Default, Company and User, so "-CU" means that the last two
    // are selected.
    EXPECT_EQ(levels(dialog), QStringLiteral("-CU"));

    // "Utente" cannot be cleared; "Company" comes and goes, "Utente" stays.
    click(dialog, xfColorsDlg::IdUser);
    EXPECT_EQ(levels(dialog), QStringLiteral("-CU"));
    click(dialog, xfColorsDlg::IdCompany);
    EXPECT_EQ(levels(dialog), QStringLiteral("--U"));
    click(dialog, xfColorsDlg::IdUser);
    EXPECT_EQ(levels(dialog), QStringLiteral("--U"));
    click(dialog, xfColorsDlg::IdCompany);
    EXPECT_EQ(levels(dialog), QStringLiteral("-CU"));
}

TEST_F(ColorsDialogTest, ADesignerStartsOnDefaultAndTheLevelsExcludeIt)
{
    xfCurrentSessionConfig().QVDESIGNChar = 'Y';
    xfColorsDlg dialog(m_env->GetDrawingStyle(), nullptr);
    dialog.show();
    EXPECT_TRUE(button(dialog, xfColorsDlg::IdDefault)->isEnabled());
    EXPECT_TRUE(edit(dialog, xfColorsDlg::IdUserEdit)->isEnabled());
    EXPECT_EQ(levels(dialog), QStringLiteral("D--"));

    // For a designer, Default and the other two levels exclude each other, while Company and User
    // may stand together. The clicks below go through the changes in both directions.
    click(dialog, xfColorsDlg::IdCompany); // clears "Default"
    EXPECT_EQ(levels(dialog), QStringLiteral("-C-"));
    click(dialog, xfColorsDlg::IdUser);
    EXPECT_EQ(levels(dialog), QStringLiteral("-CU"));
    click(dialog, xfColorsDlg::IdDefault); // clears both others
    EXPECT_EQ(levels(dialog), QStringLiteral("D--"));
    click(dialog, xfColorsDlg::IdUser);
    EXPECT_EQ(levels(dialog), QStringLiteral("--U"));
    // Clearing a level touches no other.
    click(dialog, xfColorsDlg::IdUser);
    EXPECT_EQ(levels(dialog), QStringLiteral("---"));
}

TEST_F(ColorsDialogTest, AnyOtherDesignRightTogglesFreely)
{
    // With 'N' nothing is selected at the start and no button affects another, so even all three
    // levels can be on at once.
    xfCurrentSessionConfig().QVDESIGNChar = 'N';
    xfColorsDlg dialog(m_env->GetDrawingStyle(), nullptr);
    dialog.show();
    EXPECT_EQ(levels(dialog), QStringLiteral("---"));
    click(dialog, xfColorsDlg::IdDefault);
    click(dialog, xfColorsDlg::IdCompany);
    click(dialog, xfColorsDlg::IdUser);
    EXPECT_EQ(levels(dialog), QStringLiteral("DCU"));
    click(dialog, xfColorsDlg::IdCompany);
    EXPECT_EQ(levels(dialog), QStringLiteral("D-U"));
}

TEST_F(ColorsDialogTest, SavingWithoutALevelAsksForOneAndStaysOpen)
{
    xfCurrentSessionConfig().QVDESIGNChar = 'Y';
    xfColorsDlg dialog(m_env->GetDrawingStyle(), nullptr);
    dialog.show();
    // A designer starts with Default selected, so this one click leaves no level at all.
    click(dialog, xfColorsDlg::IdDefault);
    ASSERT_EQ(levels(dialog), QStringLiteral("---"));
    click(dialog, xfBaseDialog::IdOk);
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("Selezionare almeno un elemento di personalizzazione.")});
    // Unlike an unusable name, which closes the dialog, a missing level keeps it open so that the
    // user can still choose one.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(styleFiles().isEmpty());
}

// Names that cannot be had end in 59197 and no file: an empty information
// system for "Company" alone, and codes that are no host names (they would
// shape the local path and the host path).
TEST_F(ColorsDialogTest, LevelsWithoutAUsableNameShow59197AndWriteNothing)
{
    // Each case spoils a name that its selected levels need. In "../QV" with "U" only the user
    // code is wrong; in "QVDEMO" with "A/B" and "CU" only the company is.
    const struct {
        const char* user;
        const char* company;
        const char* levels; // buttons to select: C, U
    } cases[] = {
        {"QVDEMO", "", "C"},
        {"", "", "CU"},
        {"../QV", "A", "U"},
        {"QVDEMO", "A/B", "CU"},
        {"QVDEMO", "..", "C"},
        {"qv demo", "", "U"},
        {"QVDEMO", "00 1", "CU"},
        {"QVDEMO", "012345678/", "CU"}, // a number's tenth character is checked too
        {"QVDEMO", "01234567890", "C"},  // too long
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.company + " / " + c.levels);
        m_boxes.clear();
        // With 'N' the dialog opens with no level selected and the buttons are independent, so the
        // clicks below select exactly the levels of the case. Every case needs its own dialog
        // because OK closes it.
        xfCurrentSessionConfig().QVDESIGNChar = 'N';
        xfColorsDlg dialog(m_env->GetDrawingStyle(), nullptr);
        dialog.show();
        // The names are typed over what the dialog filled in, so the check has to work on the
        // fields' present text.
        edit(dialog, xfColorsDlg::IdUserEdit)->setText(QString::fromLatin1(c.user));
        edit(dialog, xfColorsDlg::IdCompanyEdit)->setText(QString::fromLatin1(c.company));
        for (const char* l = c.levels; *l; ++l)
            click(dialog, *l == 'C' ? xfColorsDlg::IdCompany : xfColorsDlg::IdUser);
        click(dialog, xfBaseDialog::IdOk);
        EXPECT_EQ(m_boxes, QStringList{QStringLiteral("Verificare le chiavi di personalizzazione selezionate")});
        EXPECT_FALSE(dialog.isVisible()); // the dialog closes all the same
        EXPECT_TRUE(styleFiles().isEmpty());
    }
}

TEST(StyleNamePartTest, CodesThatMayNameAStyleFile)
{
    // The limit is ten characters: "0123456789" has ten and passes, while "01234567890" and
    // "ABCDEFGHIJK" have eleven and fail.
    for (const char* good : {"A", "001", "0123456789", "QVDEMO", "SYS_1", "$#@"})
        EXPECT_TRUE(xfDrawingStyles::IsStyleNamePart(QString::fromLatin1(good))) << good;
    // Lower case letters, blanks, dots and slashes are refused wherever they stand, even after
    // valid digits as in "012345678/".
    for (const char* bad : {"", ".", "..", "A.B", "a", "01234567890", "012345678/", "0/", "A B", "ABCDEFGHIJK"})
        EXPECT_FALSE(xfDrawingStyles::IsStyleNamePart(QString::fromLatin1(bad))) << bad;
    // U+0663 is an Arabic-Indic digit, which QChar::isDigit() accepts. The name check must
    // therefore compare with the plain ASCII ranges.
    EXPECT_FALSE(xfDrawingStyles::IsStyleNamePart(QStringLiteral("\u0663AB")));
}

TEST_F(ColorsDialogTest, ResetToDefaultShowsTheBuiltInColoursWithoutSaving)
{
    // The dialog works on this local style instead of the environment's. The three keys are the
    // 6th, 25th and last of the 55, matching wells 59098 + 5 = 59103, 59122 and 59153.
    xfDrawingStyle style;
    style.ApplyValue(QStringLiteral("GRIDSTDCLR"), long(xfRGB(1, 2, 3)), true);
    style.ApplyValue(QStringLiteral("TRQBCLR"), long(xfRGB(4, 5, 6)), true);
    style.ApplyValue(QStringLiteral("FRGBLHIRIULCLR"), long(xfRGB(7, 8, 9)), true);
    xfColorsDlg dialog(&style, nullptr);
    dialog.show();
    EXPECT_EQ(picker(dialog, 59103)->GetColor(), xfRGB(1, 2, 3));
    EXPECT_EQ(picker(dialog, 59122)->GetColor(), xfRGB(4, 5, 6));
    EXPECT_EQ(picker(dialog, 59153)->GetColor(), xfRGB(7, 8, 9));

    click(dialog, xfColorsDlg::IdResetDefault);
    const xfDrawingStyle builtIn;
    EXPECT_EQ(wellColours(dialog), styleColours(builtIn));
    // Makes sure that the built-in colour differs from the one set above; otherwise the reset
    // could pass without having changed this well.
    EXPECT_NE(picker(dialog, 59103)->GetColor(), xfRGB(1, 2, 3));
    EXPECT_TRUE(styleFiles().isEmpty());
    EXPECT_TRUE(m_boxes.isEmpty());

    // "Reset" goes back to the style the dialog started from.
    click(dialog, xfColorsDlg::IdReset);
    EXPECT_EQ(wellColours(dialog), styleColours(style));
    EXPECT_TRUE(styleFiles().isEmpty());
}

TEST_F(ColorsDialogTest, EveryPageIsLoadedBeforeItsTabIsShown)
{
    xfColorsDlg dialog(m_env->GetDrawingStyle(), nullptr);
    dialog.show();
    ASSERT_EQ(dialog.Tabs()->count(), 3);
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
    EXPECT_EQ(dialog.Tabs()->tabText(0), QStringLiteral("Colori principali"));
    EXPECT_EQ(dialog.Tabs()->tabText(1), QStringLiteral("System Colors"));
    EXPECT_EQ(dialog.Tabs()->tabText(2), QStringLiteral("Display Attribute Colors"));
    // Only the first tab has been shown so far. Reading all 55 wells now proves that the other two
    // pages were filled without being opened.
    EXPECT_EQ(wellColours(dialog), styleColours(*m_env->GetDrawingStyle()));
}

// Black and white wells open the chooser on red; others on their colour. An
// accepted choice becomes the well's colour, a cancelled one changes nothing.
TEST_F(ColorsDialogTest, BlackAndWhiteWellsOpenTheColourDialogOnRed)
{
    // The cases cover both replaced colours, an ordinary one and a cancelled choice. One of them
    // opens the chooser with the space bar, so the keyboard path is covered too.
    const struct {
        quint32 colour;
        quint32 opensOn;
        bool accept;
        bool keyboard;
    } cases[] = {
        {xfRGB(0, 0, 0), xfRGB(255, 0, 0), true, false},
        {xfRGB(255, 255, 255), xfRGB(255, 0, 0), true, true},
        {xfRGB(10, 20, 30), xfRGB(10, 20, 30), true, false},
        {xfRGB(0, 0, 0), xfRGB(255, 0, 0), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        xfColorPicker well;
        well.resize(100, 28);
        well.show();
        well.SetColor(c.colour);
        // The chooser belongs to the fixture and is shared by the cases. Without clearing the list
        // the second case would find two entries and fail the size check.
        m_chooser.asked.clear();
        m_chooser.accept = c.accept;
        m_chooser.answer = xfRGB(40, 50, 60);
        if (c.keyboard)
            QTest::keyClick(&well, Qt::Key_Space);
        else
            QTest::mouseClick(&well, Qt::LeftButton);
        ASSERT_EQ(m_chooser.asked.size(), 1);
        EXPECT_EQ(m_chooser.asked[0], c.opensOn);
        // After a cancel the well must keep its own black, not the red that was only offered to
        // the chooser as a starting colour.
        EXPECT_EQ(well.GetColor(), c.accept ? xfRGB(40, 50, 60) : c.colour);
    }
}

TEST_F(ColorsDialogTest, AWellPaintsItsColourInABlackFrameBesideThePalette)
{
    xfColorPicker well;
    well.resize(100, 28);
    well.SetColor(xfRGB(0, 128, 255));
    well.setFocusPolicy(Qt::NoFocus); // drawn as a well without the focus
    well.show();
    QImage image = well.grab().toImage();
    // Without the focus the area shrinks by one: the swatch runs from
    // (4, 3) to (100 - 1 - 32, 28 - 1 - 2), exclusive.
    EXPECT_EQ(image.pixelColor(4, 14), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 14), QColor(0, 128, 255));
    EXPECT_EQ(image.pixelColor(65, 14), QColor(0, 128, 255));
    EXPECT_EQ(image.pixelColor(66, 14), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(67, 14), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 3), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 24), QColor(Qt::black));
    // The palette icon sits at the right: something of it is painted.
    int iconPixels = 0;
    // The scan covers 24 by 24 pixels and counts exact matches of one icon colour. The limit of 50
    // leaves room for smoothed edges, yet a missing icon would still fail.
    for (int y = 2; y < 26; ++y)
        for (int x = 73; x < 97; ++x)
            iconPixels += image.pixelColor(x, y) == QColor(235, 205, 150);
    EXPECT_GT(iconPixels, 50);

    // A disabled well shows no swatch.
    well.setEnabled(false);
    // The earlier image is a snapshot, so the well has to be grabbed again to see the disabled
    // state.
    image = well.grab().toImage();
    EXPECT_NE(image.pixelColor(30, 14), QColor(0, 128, 255));
}

// The style file holds the 55 keys in the pages' order, each as a decimal
// number, and the styles loader reads back exactly the wells' colours.
TEST_F(ColorsDialogTest, TheStyleDocumentReadsBackAsTheWellsColours)
{
    xfColorsDlg dialog(m_env->GetDrawingStyle(), nullptr);
    dialog.show();
    // One well from the first page and the very last well are changed, so the round trip does not
    // rest on the starting colours alone.
    picker(dialog, 59103)->SetColor(xfRGB(200, 100, 50));
    picker(dialog, 59153)->SetColor(xfRGB(1, 0, 0));
    // SetColor() changes only the well. Each page then stores its wells, and this must come before
    // StyleDocument() for the new colours to be in the document.
    dialog.MainPage()->StoreColors();
    dialog.SystemPage()->StoreColors();
    dialog.AttributePage()->StoreColors();
    const QByteArray document = dialog.StyleDocument();
    const QString text = QString::fromUtf8(document);
    QStringList names;
    // The back reference \1 accepts an element only if its closing tag has the same name. The
    // enclosing XFGSTYLE element is not counted because its content is not a plain number.
    static const QRegularExpression element(QStringLiteral("<([A-Z]+)>(-?[0-9]+)</\\1>"));
    for (auto it = element.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    ASSERT_EQ(names.size(), 55) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<XFGSTYLE>")));
    // The indexes checked are the borders of the groups: 0 to 12, 13 to 24, then 15 backgrounds
    // from 25 to 39 and 15 foregrounds from 40 to 54. A key moved across a border shows up here.
    EXPECT_EQ(names[0], QStringLiteral("BTNFACECLR"));
    EXPECT_EQ(names[12], QStringLiteral("DFTEDTBKGCLR"));
    EXPECT_EQ(names[13], QStringLiteral("REDTCLR"));
    EXPECT_EQ(names[24], QStringLiteral("TRQBCLR"));
    EXPECT_EQ(names[25], QStringLiteral("BKGBLCLR"));
    EXPECT_EQ(names[39], QStringLiteral("BKGBLHIRIULCLR"));
    EXPECT_EQ(names[40], QStringLiteral("FRGBLCLR"));
    EXPECT_EQ(names[54], QStringLiteral("FRGBLHIRIULCLR"));
    EXPECT_TRUE(text.contains(QStringLiteral("<GRIDSTDCLR>%1</GRIDSTDCLR>").arg(xfRGB(200, 100, 50))));

    // The loader takes a path, so the document has to go through a real file.
    const QString path = QDir(m_root).filePath(QStringLiteral("roundtrip.xml"));
    ASSERT_TRUE(writeFile(path, document));
    xfDrawingStyle loaded;
    ASSERT_TRUE(m_env->GetDrawingStyles().LoadHostStyleFile(path, loaded));
    // A key the loader skipped would leave the built-in colour in `loaded`, which the two changed
    // wells would reveal.
    EXPECT_EQ(styleColours(loaded), wellColours(dialog));
}

TEST_F(ColorsDialogTest, TheDialogsWidgets)
{
    // The design right and the window size are fixed before the dialog is shown, because both
    // affect the dumped widget tree and the golden files expect the same result on every run.
    xfCurrentSessionConfig().QVDESIGNChar = ' ';
    xfColorsDlg dialog(m_env->GetDrawingStyle(), nullptr);
    dialog.resize(640, 720);
    dialog.show();
    EXPECT_TRUE(compareWithGolden(QStringLiteral("colors_dialog"), dumpWidgetTree(&dialog)));
    // The pages lie inside the tab window's own stack, so each is dumped
    // by itself.
    EXPECT_TRUE(compareWithGolden(QStringLiteral("colors_dialog_main_page"), dumpWidgetTree(dialog.MainPage())));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("colors_dialog_system_page"), dumpWidgetTree(dialog.SystemPage())));
    EXPECT_TRUE(
        compareWithGolden(QStringLiteral("colors_dialog_attribute_page"), dumpWidgetTree(dialog.AttributePage())));
}

} // namespace

namespace {

// Takes the dialog the frame's command opens: shows it and keeps what it
// started with, then closes it without a modal loop.
class RecordingRunner : public xfColorsDialogRunner
{
public:
    // Takes the place of the modal run, which would wait for a user. It has to close the dialog
    // itself before it returns.
    int Run(xfColorsDlg& dialog) override
    {
        // The caption is set in the course of showing the dialog, so show() has to come before the
        // title is read.
        dialog.show();
        ++runs;
        title = dialog.windowTitle();
        style = dialog.m_style;
        parent = dialog.parentWidget();
        dialog.reject();
        return 0;
    }
    int runs = 0;
    QString title;
    // Both pointers are kept only to compare addresses after the command returns. They are not
    // followed.
    const xfDrawingStyle* style = nullptr;
    const QWidget* parent = nullptr;
};

TEST(ColorsDialogCommandTest, TheMainFramesCommandOpensTheDialogOnTheCurrentStyle)
{
    // This test uses the application's UI environment instead of a fixture's, and makes it the
    // current one before the frame is created.
    xf400UIEnvironmentControl* env = xfGetUIEnvironment();
    xfSetEnvironment(env);
    env->SaveInformationSystem(QStringLiteral("001"), 1);
    RecordingRunner runner;
    // The runner has to be in place before the command is sent, since the command hands its dialog
    // to whichever runner is installed.
    xfSetColorsDialogRunner(&runner);
    {
        // The inner block destroys the frame while the runner and the environment it works with
        // are still set up.
        xfMainFrame frame;
        ASSERT_EQ(frame.Create(), 0);
        xfMainFrameCommands* commands = xfGetMainFrameCommands(frame);
        ASSERT_NE(commands, nullptr);
        EXPECT_TRUE(commands->OnCommand(9230));
        EXPECT_EQ(runner.runs, 1);
        EXPECT_EQ(runner.title, QStringLiteral("Gestione Colori"));
        EXPECT_EQ(runner.style, env->GetDrawingStyle());
        // The dialog must be a child of the frame that received the command. The address is
        // compared while the frame still exists.
        EXPECT_EQ(runner.parent, &frame);
    }
    // The runner is a local object, so the global pointer to it is cleared before the test
    // returns.
    xfSetColorsDialogRunner(nullptr);
    // The environment outlives this test. Its observers are removed and the session settings put
    // back to their defaults, so that later tests do not inherit them.
    env->RemoveAllObservers();
    xfCurrentSessionConfig() = xfSessionConfig();
}

} // namespace
