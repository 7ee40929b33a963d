// The file browse field offscreen: which of the file manager's widgets its
// options lay over the field, how that widget is set up, when a chosen path
// goes back into the field, the name an upload is sent under, and its menu
// with a filled value.
#include "bars/xfPopupMenu.h"
#include "common/TestSupport.h"
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfFieldController.h"
#include "controls/xfStaticFileBrowserControl.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfSessionConfig.h"
#include "filemanager/CxfQEditFileChooser.h"
#include "filemanager/CxfQLocalBrowserDlg.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test calls make(), which builds a screen with one file field inside the offscreen host,
// loads it and returns the browser control found there. The test then reads the control and its
// widget, or sets a path and calls DoDataExchange(1) to see what reaches the field.
// DoDataExchange(0) goes the other way, from model to widget. The fixture keeps the model in
// format and a plain pointer to its field, so field is valid just until the next make() replaces
// the format.
class FileBrowseFieldTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        qv::test::fixedTestFont();
        // The session configuration is shared by the whole process, so it is put back to its
        // defaults before the screen is built; a setting left by an earlier test would otherwise
        // decide how the controls behave.
        xfCurrentSessionConfig() = xfSessionConfig();
        xfInstallFieldController();
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        host->show();
    }
    void TearDown() override
    {
        // The viewport was created on the host and given a pointer to the format, so it goes
        // first, then the host. The format is a member and is destroyed later, with the fixture.
        viewport.reset();
        host.reset();
        EnvironmentTest::TearDown();
    }
    // A screen whose one field is a file field with these options and value.
    xfStaticFileBrowserControl* make(const QString& options, const QString& value = QString())
    {
        // The old viewport must go before the format is replaced: it was given a plain pointer to
        // that model. It must also be gone before the findChild below, which searches the whole
        // host and could otherwise meet the control of the previous screen.
        viewport.reset();
        format = std::make_unique<xfFormatModel>();
        qv::test::setUpScreenFormat(*format, QStringLiteral("FMT"));
        format->m_answerFormats << QStringLiteral("FMT");
        auto f = std::make_unique<xfFieldModel>(QStringLiteral("PATH"), QLatin1Char('A'));
        f->DefW().m_XPos = 2;
        f->DefW().m_YPos = 2;
        f->DefW().m_Width = 50;
        f->DefW().m_Height = 8;
        f->DefW().m_Length = 256;
        f->DefW().m_ControlType = 58;
        // With empty options the parse is skipped altogether, so such a field shows the behaviour
        // of one that was never given options.
        if (!options.isEmpty())
            f->ParseControlOptions(options);
        f->SetValue(value, false);
        // The plain pointer is taken before release() hands the field to the format; afterwards f
        // is empty.
        field = f.get();
        format->AddMember(f.release());
        viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(format.get());
        // The control is looked up after the model has been set and the initial update has run. A
        // call to findChild before these steps would have no control of this screen to find.
        viewport->OnInitialUpdate();
        auto* control = host->findChild<xfStaticFileBrowserControl*>();
        // Loads the field into the widget, so that the options and the path can be read at once.
        // The control may be null here; the tests check the returned pointer or what hangs on it.
        if (control)
            control->DoDataExchange(0);
        // The caller does not own the control. The pointer is good until the next make() or
        // TearDown, which reset the viewport.
        return control;
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatModel> format;
    xfFieldModel* field = nullptr;
    std::unique_ptr<xfFormatViewport> viewport;
};

// Runs one screen per row. Without a V option, or with V:C, the field gets a chooser; V:E and V:S
// give an embedded browser. The letters are read without regard to case, as "k:l v:e" shows. O
// limits what is listed and R what can be picked: "O:D R:D" gives showFiles 0, showFolders 1,
// filesSelectable 0 and foldersSelectable 1.
TEST_F(FileBrowseFieldTest, TheOptionsChooseTheWidgetAndHowItLists)
{
    struct Case {
        const char* options;
        // True when GetChooser() must hold the widget and GetBrowser() be null, false for the
        // reverse. The two exclude each other in every row.
        bool chooser;
        int upload;
        // The four values from here on are compared just for rows with a chooser; the browser rows
        // leave the loop body before those checks.
        int showFiles;
        int showFolders;
        int filesSelectable;
        int foldersSelectable;
    } const cases[] = {
        {"", true, 0, 1, 1, 1, 0},
        {"K:L V:C O:F", true, 0, 1, 0, 1, 0},
        {"O:D R:D", true, 0, 0, 1, 0, 1},
        {"K:U", true, 1, 1, 1, 1, 0},
        {"k:l v:e", false, 0, 1, 1, 1, 0},
        {"K:L V:S", false, 0, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Each pass replaces the previous screen, so no widget of an earlier row takes part in the
        // checks.
        xfStaticFileBrowserControl* control = make(QLatin1String(c.options));
        ASSERT_NE(control, nullptr) << c.options;
        EXPECT_TRUE(control->IsCreated()) << c.options;
        EXPECT_EQ(control->IsUpload(), c.upload) << c.options;
        EXPECT_EQ(control->IsRemote(), 0) << c.options;
        EXPECT_TRUE(control->isVisible()) << c.options;
        if (!c.chooser) {
            // The cast also proves that the local kind of browser was made, not merely some
            // browser.
            ASSERT_NE(dynamic_cast<CxfQLocalBrowserDlg*>(control->GetBrowser()), nullptr) << c.options;
            EXPECT_EQ(control->GetChooser(), nullptr) << c.options;
            // The widget fills the control from edge to edge: its geometry, in the control's
            // coordinates, equals the control's own rectangle.
            EXPECT_EQ(control->GetBrowser()->geometry(), control->rect()) << c.options;
            EXPECT_EQ(control->GetBrowser()->m_embedded, 1) << c.options;
            continue;
        }
        auto* chooser = dynamic_cast<CxfQLocalEditFileChooser*>(control->GetChooser());
        ASSERT_NE(chooser, nullptr) << c.options;
        EXPECT_EQ(control->GetBrowser(), nullptr) << c.options;
        EXPECT_TRUE(chooser->isVisible()) << c.options;
        EXPECT_EQ(chooser->geometry(), control->rect()) << c.options;
        EXPECT_EQ(chooser->m_showFiles, c.showFiles) << c.options;
        EXPECT_EQ(chooser->m_showDirectories, c.showFolders) << c.options;
        EXPECT_EQ(chooser->m_filesSelectable, c.filesSelectable) << c.options;
        EXPECT_EQ(chooser->m_foldersSelectable, c.foldersSelectable) << c.options;
        EXPECT_EQ(chooser->Button()->text(), QStringLiteral("...")) << c.options;
    }
}

TEST_F(FileBrowseFieldTest, WhatIsSavedBackDependsOnTheWidgetThePathAndProtection)
{
    // A browser without pick mode answers an empty path: the field is
    // sent back empty.
    xfStaticFileBrowserControl* control = make(QStringLiteral("K:L V:E"), QStringLiteral("/tmp/a.txt"));
    ASSERT_NE(control, nullptr);
    // The changed flag is cleared before each save, so that IsChanged() afterwards tells what this
    // save did and nothing earlier.
    field->SetChanged(0);
    control->DoDataExchange(1);
    EXPECT_TRUE(field->GetValue().isEmpty());
    EXPECT_TRUE(field->IsChanged());

    // The same path again, in the same case: nothing happens.
    control = make(QString(), QStringLiteral("/tmp/a.txt"));
    // The second make() has destroyed the first control and its model; control and field now
    // belong to the new screen.
    ASSERT_NE(control->GetChooser(), nullptr);
    EXPECT_EQ(control->GetChooser()->GetPath(), QStringLiteral("/tmp/a.txt"));
    field->SetChanged(0);
    control->DoDataExchange(1);
    EXPECT_FALSE(field->IsChanged());
    EXPECT_EQ(field->GetValue(), QStringLiteral("/tmp/a.txt"));
    // Another case is another path.
    control->GetChooser()->SetPath(QStringLiteral("/tmp/A.txt"));
    control->DoDataExchange(1);
    EXPECT_TRUE(field->IsChanged());
    EXPECT_EQ(field->GetValue(), QStringLiteral("/tmp/A.txt"));

    // A protected field is never saved back, and its path is read-only.
    control = make(QString(), QStringLiteral("/tmp/a.txt"));
    field->SetDisplayFlag(xfBaseModel::DspPR, true);
    // The flag was set after the control had been created and loaded. ShowViewport brings it to
    // the chooser, which the next line reads.
    control->ShowViewport();
    EXPECT_EQ(control->GetChooser()->IsReadOnly(), 1);
    // SetPath still works from code on a read-only chooser. The widget now holds b.txt and the
    // field a.txt, so it is the protection that stops the save, not two equal paths.
    control->GetChooser()->SetPath(QStringLiteral("/tmp/b.txt"));
    field->SetChanged(0);
    control->DoDataExchange(1);
    EXPECT_FALSE(field->IsChanged());
    EXPECT_EQ(field->GetValue(), QStringLiteral("/tmp/a.txt"));
}

// The chosen path differs from the field's value "x", so an ordinary save would store it. In an
// upload the file has to exist first: with none at that path the value and the changed flag both
// stay as they were.
TEST_F(FileBrowseFieldTest, AnUploadOfAMissingFileLeavesTheField)
{
    xfStaticFileBrowserControl* control = make(QStringLiteral("K:U"), QStringLiteral("x"));
    ASSERT_NE(control->GetChooser(), nullptr);
    control->GetChooser()->SetPath(QStringLiteral("/nowhere/at/all.pdf"));
    field->SetChanged(0);
    control->DoDataExchange(1);
    EXPECT_FALSE(field->IsChanged());
    EXPECT_EQ(field->GetValue(), QStringLiteral("x"));
}

TEST_F(FileBrowseFieldTest, OptionsNamedInAnotherFieldFollowItsValueButTheWidgetsKindStays)
{
    // The screen is built by hand because make() knows a single field. The order is the same: the
    // old viewport goes before the format it points to.
    viewport.reset();
    format = std::make_unique<xfFormatModel>();
    qv::test::setUpScreenFormat(*format, QStringLiteral("FMT"));
    format->m_answerFormats << QStringLiteral("FMT");
    auto o = std::make_unique<xfFieldModel>(QStringLiteral("OPT"), QLatin1Char('A'));
    o->DefW().m_XPos = 2;
    o->DefW().m_YPos = 12;
    o->DefW().m_Width = 20;
    o->DefW().m_Height = 1;
    o->DefW().m_Length = 40;
    o->DefW().m_ControlType = 2;
    o->SetValue(QStringLiteral("V:C O:F"), false);
    // Kept before release(), so that the test can change the options while the screen is up.
    xfFieldModel* options = o.get();
    format->AddMember(o.release());
    auto f = std::make_unique<xfFieldModel>(QStringLiteral("PATH"), QLatin1Char('A'));
    f->DefW().m_XPos = 2;
    f->DefW().m_YPos = 2;
    f->DefW().m_Width = 50;
    f->DefW().m_Height = 1;
    f->DefW().m_Length = 256;
    f->DefW().m_ControlType = 58;
    field = f.get();
    format->AddMember(f.release());
    // PATH has no options of its own. This attribute names OPT, and the value of that field is
    // read as the options each time PATH is loaded.
    field->AddAttribute(std::make_unique<xfAttribute>(2203, QStringLiteral("R(OPT)")));
    viewport = std::make_unique<xfFormatViewport>();
    viewport->Create(host.get(), nullptr);
    viewport->SetModel(format.get());
    viewport->OnInitialUpdate();
    auto* control = host->findChild<xfStaticFileBrowserControl*>();
    ASSERT_NE(control, nullptr);
    control->DoDataExchange(0);
    CxfQEditFileChooser* chooser = control->GetChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->m_showFiles, 1);
    EXPECT_EQ(chooser->m_showDirectories, 0);

    // The next screen's options: folders only, a folder to choose.
    options->SetValue(QStringLiteral("O:D R:D"), false);
    // Loading again reads OPT anew and changes the settings of the existing chooser in place: the
    // checks below go through the pointer taken before.
    control->DoDataExchange(0);
    EXPECT_EQ(chooser->m_showFiles, 0);
    EXPECT_EQ(chooser->m_showDirectories, 1);
    EXPECT_EQ(chooser->m_foldersSelectable, 1);
    EXPECT_EQ(chooser->m_filesSelectable, 0);

    // A browser of the host asked for later: the widget stays the chooser.
    options->SetValue(QStringLiteral("K:R V:E"), false);
    control->DoDataExchange(0);
    // The same pointer proves that the chooser was kept and not rebuilt. Its kind was fixed when
    // the control was created, so a later V:E brings no browser and K:R does not make the control
    // remote.
    EXPECT_EQ(control->GetChooser(), chooser);
    EXPECT_EQ(control->GetBrowser(), nullptr);
    EXPECT_EQ(control->IsRemote(), 0);
}

// Accented letters lose their accent, some punctuation passes, and a character without a
// replacement becomes one underscore. In the fourth row Æ gives the two letters AE, so seven
// characters become eight: AAEc_ByY. The user names refused at the end are an empty one, two with
// a slash, one of twelve characters and one that starts with a digit.
TEST(FileBrowseNames, ALocalNameBecomesAHostNameOfPlainLetters)
{
    struct Case {
        const char* in;
        const char* out;
    } const cases[] = {
        {"Relazione è finita.pdf", "Relazione_e_finita.pdf"},
        {"a%b(c)&<d>?+_-.TXT", "a%b(c)&<d>?+_-.TXT"},
        {"x/y\\z:*\"|", "x_y_z____"},
        {"ÀÆçÑßÿ¥", "AAEc_By" "Y"},
        {"ĀăĐėĲŁŉŒſı", "AaD__Ln_fi"},
        {"日本", "__"},
    };
    // The bytes are decoded before the call, so the underscores count characters: the two
    // ideographs give "__", not one underscore for each UTF-8 byte.
    for (const Case& c : cases)
        EXPECT_EQ(xfSanitizeFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // The local folders are dropped, the file name is cleaned as above and put into the temp
    // folder under the user's name.
    EXPECT_EQ(xfStaticFileBrowserControl::UploadPath(QStringLiteral("QVDEMO"),
                                                     QString::fromUtf8("/home/u/Relazione è finita.pdf")),
              QStringLiteral("/qvprivate/u/QVDEMO/temp/Relazione_e_finita.pdf"));
    // A user name that is no IBM i name makes no host path.
    for (const char* user : {"", "../x", "A/B", "TOOLONGNAME1", "1ABC"})
        EXPECT_TRUE(xfStaticFileBrowserControl::UploadPath(QLatin1String(user), QStringLiteral("/a/b.pdf")).isEmpty())
            << user;
}

TEST_F(FileBrowseFieldTest, AFilledFieldsMenuEndsWithTheFileCommands)
{
    xfStaticFileBrowserControl* control = make(QString(), QStringLiteral("/tmp/a.txt"));
    xfPopupMenu menu;
    control->BuildContextMenu(menu);
    // Separators are written as "-", so that one list comparison checks the order of the commands
    // and the place of the separator.
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // Stops the test when there are fewer than five entries; mid() below would otherwise be given
    // a negative start.
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts.mid(texts.size() - 5),
              (QStringList{QStringLiteral("Apri"), QStringLiteral("Modifica"), QStringLiteral("Apri con..."),
                           QStringLiteral("-"), QStringLiteral("Download")}));
    // The file commands are added to the field's usual menu: paste is still in it.
    EXPECT_TRUE(texts.contains(QStringLiteral("Incolla")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Salva con Nome")));

    // Empty, the field's menu is the shared one.
    control = make(QString());
    xfPopupMenu empty;
    control->BuildContextMenu(empty);
    for (QAction* action : empty.actions())
        EXPECT_NE(action->text(), QStringLiteral("Apri"));
}

} // namespace
