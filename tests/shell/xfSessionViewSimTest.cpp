// The session document and view around the demo program: the title and
// its notifications, the end of the last session, key translation and the
// document's debug commands.
#include "foundation/xfResourceStrings.h"
#include "ShellSimSupport.h"
#include "common/KeyboardSupport.h"

#include "controls/xfEditControl.h"
#include "model/xfModelMessage.h"
#include "model/xfModelObserver.h"
#include "foundation/xfProcessUtils.h"
#include "shell/xfChildFrame.h"
#include "shell/xfFormView.h"
#include "shell/xfSessionServices.h"
#include "subfile/xfActiveFormatsDlg.h"
#include "subfile/xfSubfileControlEx.h"
#include "model/xfFormatModel.h"
#include "views/xfPopupForm.h"

#include <QFile>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>

using namespace qv::test;

namespace {

class JobMessages : public xfModelObserver
{
public:
    void OnUpdate(xfObservedModel*, xfModelMessage* message) override
    {
        const auto* job = dynamic_cast<const xfJobMessage*>(message);
        if (job && job->m_code == 6)
            ++sixes;
    }
    int sixes = 0;
};

class EndServices : public xfSessionEndServices
{
public:
    bool ClosesWithLastSession() const override { return closes; }
    bool PasswordChangeStarted() const override { return passwordChange; }
    void RestartClient() override { ++restarts; }
    bool closes = false;
    bool passwordChange = false;
    int restarts = 0;
};

class SessionViewSim : public ShellSimTest
{
protected:
    void TearDown() override
    {
        xfSetSessionEndServices(nullptr);
        if (m_env)
            m_env->RemoveObserver(&messages);
        ShellSimTest::TearDown();
    }
    void closeTabWithOk()
    {
        boxAnswer = [](const QString&, int) { return int(xfIdOk); };
        tab()->close();
        settle();
    }
    JobMessages messages;
};

TEST_F(SessionViewSim, TheTitleJoinsShortcutFormatTitleAndHostAndEachChangeIsTold)
{
    xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    ASSERT_NE(document, nullptr);
    m_env->AddObserver(&messages);
    struct Case {
        QString shortcut;
        bool masterFormat;
        int hideHost;
        QString host;
        QString title;
    };
    const Case cases[] = {
        {QString(), true, 0, QStringLiteral("127.0.0.1"), QStringLiteral("Menu principale   -   127.0.0.1")},
        {QStringLiteral("  MENU1"), true, 0, QStringLiteral("127.0.0.1"),
         QStringLiteral("MENU1 - Menu principale   -   127.0.0.1")},
        {QString(), true, 1, QStringLiteral("127.0.0.1"), QStringLiteral("Menu principale")},
        {QString(), true, 0, QStringLiteral("as400.example:4400"), QStringLiteral("Menu principale   -   as400.example")},
        {QString(), false, 0, QStringLiteral("127.0.0.1"), QStringLiteral("QUOVANE400 Session   -   127.0.0.1")},
    };
    xfFormatModel* master = document->GetJobModel().GetMasterFormat();
    ASSERT_NE(master, nullptr);
    int told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        document->m_shortcut = c.shortcut;
        document->GetJobModel().SetMasterFormat(c.masterFormat ? master : nullptr);
        xfCurrentSessionConfig().QVELIPA = c.hideHost;
        m_env->SetHost(c.host);
        document->SetTitle();
        EXPECT_EQ(document->GetTitle(), c.title);
        EXPECT_EQ(tab()->windowTitle(), c.title);
        EXPECT_EQ(messages.sixes, ++told);
    }
    document->GetJobModel().SetMasterFormat(master);
    m_env->SetHost(QStringLiteral("127.0.0.1"));
    // The close is told as well.
    closeTabWithOk();
    EXPECT_TRUE(tabs().isEmpty());
    EXPECT_GT(messages.sixes, told);
}

TEST_F(SessionViewSim, TheLastSessionOfADirectStartClosesTheMainWindowAndRestartsAfterAPasswordChange)
{
    EndServices end;
    xfSetSessionEndServices(&end);
    struct Case {
        bool closes;
        bool passwordChange;
        int restarts;
        bool windowOpen;
    };
    const Case cases[] = {
        {false, false, 0, true},
        {true, false, 0, false},
        {true, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.closes) * 2 + int(c.passwordChange));
        end = EndServices();
        end.closes = c.closes;
        end.passwordChange = c.passwordChange;
        frame->show();
        ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        // Not the last one: nothing yet.
        closeTabWithOk();
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(end.restarts, 0);
        closeTabWithOk();
        EXPECT_TRUE(tabs().isEmpty());
        EXPECT_EQ(end.restarts, c.restarts);
        EXPECT_EQ(frame->isVisible(), c.windowOpen);
    }
}

TEST_F(SessionViewSim, TheKeypadPointTypesACommaWhenTheConfigurationAsks)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    auto* choice = tab()->findChild<xfEditControl*>(QStringLiteral("QVMENUFMTCHOICE"));
    ASSERT_NE(choice, nullptr);
    QTest::keyClicks(choice, QStringLiteral("1"));
    choice->SetControlFocus();
    QApplication::processEvents();
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        xfCurrentSessionConfig().QVENPTV = on;
        int typed = 0;
        // Watch what reaches the control after the view's translation.
        struct Watch : QObject {
            int* seen;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress)
                    *seen = static_cast<QKeyEvent*>(e)->key();
                return false;
            }
        } watch;
        watch.seen = &typed;
        choice->installEventFilter(&watch);
        QTest::keyClick(choice, Qt::Key_Period, Qt::KeypadModifier);
        choice->removeEventFilter(&watch);
        EXPECT_EQ(typed, on ? int(Qt::Key_Comma) : int(Qt::Key_Period));
    }
}

TEST_F(SessionViewSim, TheDebugCommandsNeedTheirFilesAndTheDisplayFileXmlIsPrivate)
{
    xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->IsCommandEnabled(xfDoc::CmdHostResponse));
    EXPECT_FALSE(document->IsCommandEnabled(xfDoc::CmdClientRequest));
    EXPECT_TRUE(document->IsCommandEnabled(xfDoc::CmdActiveFormats));
    // The menu's active format, listed in the dialog the command opens.
    {
        QPointer<xfActiveFormatsDlg> formats = document->OpenActiveFormats();
        ASSERT_TRUE(formats);
        EXPECT_TRUE(formats->isVisible());
        ASSERT_EQ(formats->m_lines.size(), 1);
        EXPECT_TRUE(formats->m_lines.first().startsWith(QStringLiteral("MENUFMT   ; PosY = 001; SizeY = 0")))
            << formats->m_lines.first().toStdString();
        formats->accept();
    }
    EXPECT_TRUE(document->IsCommandEnabled(xfDoc::CmdJobLog));
    // No grid in the menu: the subfile tree commands are off.
    EXPECT_FALSE(document->IsCommandEnabled(xfDoc::CmdExpandGrid));
    writeFile(xfDoc::DebugFilePath(QStringLiteral("hostrsp.xml")), "<QVDOC/>");
    EXPECT_TRUE(document->IsCommandEnabled(xfDoc::CmdHostResponse));
    xfCurrentSessionConfig().QVELDBG = 1;
    EXPECT_FALSE(document->IsCommandEnabled(xfDoc::CmdXmlDisplayFile));
    xfCurrentSessionConfig().QVELDBG = 0;
    ASSERT_TRUE(document->IsCommandEnabled(xfDoc::CmdXmlDisplayFile));

    // The desktop opens the extracted file; a desktop with no program for
    // it leaves the user a message instead of nothing.
    QStringList opened;
    qint64 started = 4242;
    xfSetShellOpenHandler([&](const QString&, const QString& file) -> qint64 {
        opened << file;
        return started;
    });
    EXPECT_TRUE(document->OnCommand(xfDoc::CmdXmlDisplayFile));
    const QString xml = document->LastExtractedXml();
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(opened, QStringList{xml});
    EXPECT_TRUE(QFileInfo(xml).absolutePath().startsWith(m_root)) << xml.toStdString();
    EXPECT_EQ(QFileInfo(xml).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_TRUE(readFile(xml).contains("DEMOMENU"));
    const size_t shown = boxes.size();
    started = 0;
    EXPECT_TRUE(document->OnCommand(xfDoc::CmdHostResponse));
    xfSetShellOpenHandler({});
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back().text, xfLoadResourceString(57420));
    EXPECT_TRUE(boxes.back().text.startsWith(QStringLiteral("Nessun programma è associato")));
    EXPECT_FALSE(document->OnCommand(4242));
}

} // namespace

namespace {

// The picture behind the form in its three modes, seen in a grab of the
// form's surface: centred at its size (the corner keeps the form's own
// background), stretched over the view, tiled from the top left.
TEST_F(SessionViewSim, TheBackgroundPictureIsCentredStretchedOrTiled)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    xfFormView* form = view();
    ASSERT_NE(form, nullptr);
    QWidget* surface = form->GetSurface();
    const QColor plain = surface->grab().toImage().pixelColor(2, 2);
    // A picture of 40 by 30 pixels, red on the left half, blue on the right.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    struct Case {
        int mode;
        QColor corner; // at 2,2
        QColor tile;   // at 45,2: the second tile's red half when tiled
    };
    const Case cases[] = {
        {1, plain, plain},
        {2, Qt::red, Qt::red},
        {0, Qt::red, Qt::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        form->SetBackgroundPicture(picture, c.mode);
        const QImage shot = surface->grab().toImage();
        EXPECT_EQ(shot.pixelColor(2, 2), c.corner);
        EXPECT_EQ(shot.pixelColor(45, 2), c.tile);
        if (c.mode == 1) {
            // The picture's middle at the middle of the view.
            const QPoint middle = form->viewport()->rect().center() - surface->pos();
            EXPECT_EQ(shot.pixelColor(middle + QPoint(-5, 0)), QColor(Qt::red));
            EXPECT_EQ(shot.pixelColor(middle + QPoint(5, 0)), QColor(Qt::blue));
        }
    }
    form->SetBackgroundPicture(QImage(), 0);
    EXPECT_EQ(surface->grab().toImage().pixelColor(2, 2), plain);
}

// Over a background picture the static texts of the screen are
// transparent: the picture shows round their text, where without it they
// paint their own colour. An input field keeps its background.
TEST_F(SessionViewSim, StaticTextsAreTransparentOverTheBackgroundPicture)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    xfFormView* form = view();
    ASSERT_NE(form, nullptr);
    QWidget* title = field("QVMENUFMTTITLE");
    QWidget* choice = field("QVMENUFMTCHOICE");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(choice, nullptr);
    QWidget* surface = form->GetSurface();
    // A point of each control that its text leaves free: the right end of
    // the title's box (wider than its text), the left edge of the field.
    const QPoint inTitle = title->geometry().topRight() + QPoint(-3, 3);
    const QPoint inChoice = choice->geometry().topLeft() + QPoint(2, choice->height() / 2);
    const QColor titleBack = surface->grab().toImage().pixelColor(inTitle);
    const QColor choiceBack = surface->grab().toImage().pixelColor(inChoice);
    ASSERT_NE(titleBack, QColor(Qt::green));

    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::green);
    form->SetBackgroundPicture(picture, 0);
    QImage shot = surface->grab().toImage();
    EXPECT_EQ(shot.pixelColor(inTitle), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(inChoice), choiceBack);
    // A new answer paints the texts again: they stay transparent.
    form->ShowViewport();
    QApplication::processEvents();
    EXPECT_EQ(surface->grab().toImage().pixelColor(inTitle), QColor(Qt::green));

    form->SetBackgroundPicture(QImage(), 0);
    shot = surface->grab().toImage();
    EXPECT_EQ(shot.pixelColor(inTitle), titleBack);
}

// The navigation bar follows the display file's saved setting at every
// size calculation; its command turns it on or off and keeps that for the
// display file, so that the next screen shows it the same way.
TEST_F(SessionViewSim, TheNavigationBarFollowsTheDisplayFilesSavedSetting)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    xfChildFrame* child = view()->GetFrame();
    ASSERT_NE(child, nullptr);
    xfFormatModel* format = view()->GetFormatModel();
    ASSERT_NE(format, nullptr);
    EXPECT_FALSE(format->GetNavbarSetting());
    EXPECT_FALSE(child->IsDrillDownBarShown());
    // Shown by hand, the next size calculation hides it again.
    child->ShowDrillDownBar(true);
    view()->CalcFormSize();
    EXPECT_FALSE(child->IsDrillDownBarShown());
    // The command shows it and keeps it.
    view()->OnCommand(xfFormView::CmdNavigateBar);
    EXPECT_TRUE(child->IsDrillDownBarShown());
    EXPECT_TRUE(format->GetNavbarSetting());
    view()->CalcFormSize();
    EXPECT_TRUE(child->IsDrillDownBarShown());
    view()->OnCommand(xfFormView::CmdNavigateBar);
    EXPECT_FALSE(child->IsDrillDownBarShown());
    EXPECT_FALSE(format->GetNavbarSetting());
}

// Ctrl with Tab held over a drag goes on to the next session and drops
// nothing; a drag that enters a session that is not the active one
// brings it forward.
TEST_F(SessionViewSim, CtrlTabOverADragGoesToTheNextSession)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    ASSERT_EQ(tabs().size(), 2);
    QMdiArea* area = frame->GetWorkbook();
    xfFormView* first = tabs()[0]->findChild<xfFormView*>();
    xfFormView* second = tabs()[1]->findChild<xfFormView*>();
    area->setActiveSubWindow(tabs()[1]);
    settle();
    ASSERT_EQ(xfFormView::ActiveView(), second);

    QMimeData data;
    data.setText(QStringLiteral("1"));
    const QPointF at(5, 5);
    // The drag enters the first session, which is not active: it comes forward.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(first->viewport(), &enter);
    settle();
    EXPECT_EQ(area->activeSubWindow(), tabs()[0]);
    EXPECT_EQ(xfFormView::ActiveView(), first);

    // Ctrl with Tab held: the next session, nothing dropped.
    QKeyEvent tabDown(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(first, &tabDown);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(first->viewport(), &move);
    settle();
    EXPECT_EQ(move.dropAction(), Qt::IgnoreAction);
    EXPECT_EQ(area->activeSubWindow(), tabs()[1]);
    QKeyEvent tabUp(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(first, &tabUp);
    EXPECT_FALSE(xfPopupForm::IsTabHeld());
}

// Over a list the same: Ctrl with Tab held goes on to the next session; Ctrl
// alone leaves the drag to the list.
TEST_F(SessionViewSim, CtrlTabOverADragOnAListGoesToTheNextSession)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    settle();
    ASSERT_TRUE(typeKeys(tabs()[0], QStringLiteral("1")));
    ASSERT_TRUE(pressKey(tabs()[0], Qt::Key_Return));
    settle();
    auto* grid = tabs()[0]->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    ASSERT_EQ(tabs().size(), 2);
    QMdiArea* area = frame->GetWorkbook();
    area->setActiveSubWindow(tabs()[0]);
    settle();

    QMimeData data;
    data.setText(QStringLiteral("1"));
    const QPoint at = grid->visualRect(grid->model()->index(3, 2)).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &enter);
    QDragMoveEvent ctrlOnly(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(grid->viewport(), &ctrlOnly);
    settle();
    EXPECT_EQ(area->activeSubWindow(), tabs()[0]);

    QKeyEvent tabDown(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(grid, &tabDown);
    ASSERT_TRUE(xfPopupForm::IsTabHeld());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    settle();
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(area->activeSubWindow(), tabs()[1]);
    QKeyEvent tabUp(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(grid, &tabUp);
    EXPECT_FALSE(xfPopupForm::IsTabHeld());
}

} // namespace

namespace {

// The drag-and-drop commands close the command-activation screen of
// another session when one is open, and their own session otherwise; the
// refresh that screen left pending goes with it.
TEST_F(SessionViewSim, TheDropCommandsCloseTheCommandActivationScreenOfAnotherSession)
{
    xfDoc* first = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    xfDoc* activation = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(activation, nullptr);
    ASSERT_EQ(sessions()->GetDocumentCount(), 2);
    xfFormView* view = first->GetViews().front();
    // The second session shows the command-activation display file.
    ASSERT_NE(activation->GetRootFormat(), nullptr);
    activation->GetRootFormat()->m_Name = QStringLiteral("QVCMNACTD");
    frame->SetCommandBarRefreshPending(true);

    view->CloseViewportForDropCommands();
    settle();
    ASSERT_EQ(sessions()->GetDocumentCount(), 1);
    EXPECT_EQ(sessions()->GetDocument(0), first);
    EXPECT_FALSE(frame->IsCommandBarRefreshPending());

    // No other command-activation screen: the session's own view closes.
    view->CloseViewportForDropCommands();
    settle();
    EXPECT_EQ(sessions()->GetDocumentCount(), 0);
}

} // namespace
