// The session document and view around the demo program: the title and
// its notifications, the end of the last session, key translation and the
// document's debug commands.
#include "ShellSimSupport.h"

#include "controls/xfEditControl.h"
#include "model/xfModelMessage.h"
#include "model/xfModelObserver.h"
#include "shell/xfChildFrame.h"
#include "shell/xfFormView.h"
#include "shell/xfSessionServices.h"

#include <QFile>
#include <QFileInfo>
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
    EXPECT_FALSE(document->IsCommandEnabled(xfDoc::CmdActiveFormats));
    EXPECT_TRUE(document->IsCommandEnabled(xfDoc::CmdJobLog));
    // No grid in the menu: the subfile tree commands are off.
    EXPECT_FALSE(document->IsCommandEnabled(xfDoc::CmdExpandGrid));
    writeFile(xfDoc::DebugFilePath(QStringLiteral("hostrsp.xml")), "<QVDOC/>");
    EXPECT_TRUE(document->IsCommandEnabled(xfDoc::CmdHostResponse));
    xfCurrentSessionConfig().QVELDBG = 1;
    EXPECT_FALSE(document->IsCommandEnabled(xfDoc::CmdXmlDisplayFile));
    xfCurrentSessionConfig().QVELDBG = 0;
    ASSERT_TRUE(document->IsCommandEnabled(xfDoc::CmdXmlDisplayFile));

    EXPECT_TRUE(document->OnCommand(xfDoc::CmdXmlDisplayFile));
    const QString xml = document->LastExtractedXml();
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_TRUE(QFileInfo(xml).absolutePath().startsWith(m_root)) << xml.toStdString();
    EXPECT_EQ(QFileInfo(xml).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_TRUE(readFile(xml).contains("DEMOMENU"));
    EXPECT_FALSE(document->OnCommand(4242));
}

} // namespace
