// The road from a host command to a session document against the gateway
// simulator: what each failure shows, and that a failed road leaves no
// document and no frame.
#include "ShellSimSupport.h"

#include "environment/xfHttpServerEnvironment.h"
#include "foundation/xfResourceStrings.h"
#include "views/xfFormatController.h"

#include <QDockWidget>

using namespace qv::test;

namespace {

class DocumentRoadSim : public ShellSimTest
{
protected:
    void TearDown() override
    {
        xfSetHostMessagesRetriever({});
        if (m_env)
            m_env->m_serverEnvironment.reset();
        ShellSimTest::TearDown();
    }
    // Opening failed: one box of `kind` saying `text`, and nothing opened.
    void expectOneBoxAndNothingOpen(const QString& text, int kind)
    {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].kind, kind);
        EXPECT_EQ(sessions()->GetDocumentCount(), 0);
        EXPECT_TRUE(tabs().isEmpty());
    }
    static QString text(int id) { return xfLoadResourceString(id); }
    static constexpr int kInfo = xfMbOk | xfMbIconInformation;
    static constexpr int kError = xfMbOk | xfMbIconError;
};

TEST_F(DocumentRoadSim, HttpStatusesAbove400ShowTheStatusExcept599)
{
    struct Case {
        int status;
        QString text;
        int kind;
    };
    const Case cases[] = {
        {401, QStringLiteral("Errore HTTP: 401"), kError},
        {500, QStringLiteral("Errore HTTP: 500"), kError},
        {400, QStringLiteral("Elaborato non disponibile."), kInfo},
        {599, QStringLiteral("Elaborato non disponibile."), kInfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        boxes.clear();
        fault("action=START&count=1&status=" + QByteArray::number(c.status));
        EXPECT_EQ(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        expectOneBoxAndNothingOpen(c.text, c.kind);
    }
}

TEST_F(DocumentRoadSim, AnotherProgramEndsWithItsErrorCodeAndOpensNothing)
{
    EXPECT_EQ(open(QStringLiteral("CALL PGM(QVDEMO/NOSUCH)")), nullptr);
    expectOneBoxAndNothingOpen(
        QStringLiteral("L'elaborazione richiesta ha prodotto il seguente codice di errore: CPD0170.\n"
                       "Programma NOSUCH non trovato."),
        kError);
    EXPECT_EQ(count("START"), 1);
    EXPECT_EQ(count("GETDSPF"), 0);
    EXPECT_EQ(count("QUIT"), 0);
}

TEST_F(DocumentRoadSim, AQuitWithoutErrorCodeSaysTheProgramEndedUnlessItWasASecondaryCommandList)
{
    // Quit for a start that failed to open: 57396, but not for a command
    // list sent to a secondary job.
    struct Case {
        const char* command;
        const char* action;
        bool box;
    };
    const Case cases[] = {
        {"CALL PGM(QVDEMO/DEMOMENU)", "START", true},
        {"<CMD1>DSPLIB QGPL</CMD1>###QPADEV0001@ABCDEFGHIJKLMNOPQR@300001ABCDEFGHIJKL@NO@", "STARTSEC", false},
        // Two of the three marks are not enough.
        {"<CMD1>DSPLIB QGPL###QPADEV0001@ABCDEFGHIJKLMNOPQR@300001ABCDEFGHIJKL@NO@", "STARTSEC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        boxes.clear();
        fault(QByteArray("count=1&answer=QUIT&action=") + c.action);
        EXPECT_EQ(open(QString::fromLatin1(c.command)), nullptr);
        if (c.box) {
            expectOneBoxAndNothingOpen(text(57396), kInfo);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(tabs().isEmpty());
        }
    }
}

// A program that ends at once leaves no session open: the workspace bar
// comes back (in the tabbed layout the frames are told to show it).
TEST_F(DocumentRoadSim, AProgramThatEndsAtOnceBringsTheWorkspaceBackWhenNoSessionIsOpen)
{
    xfGetUIEnvironment()->m_workspaceBarFlag = 1;
    QDockWidget* workspace = frame->GetBar(xfMainFrame::IdWorkspaceBar);
    ASSERT_NE(workspace, nullptr);
    for (const int layout : {0, 7}) {
        SCOPED_TRACE(layout);
        m_env->m_MainFrameVersion = layout;
        workspace->hide();
        fault("count=1&answer=QUIT&action=START");
        EXPECT_EQ(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        EXPECT_FALSE(workspace->isHidden());
    }
    m_env->m_MainFrameVersion = 0;
    xfGetUIEnvironment()->m_workspaceBarFlag = 0;
}

TEST_F(DocumentRoadSim, TheStoredRetryCountPassesSilentlyThenAsksAndAQuitAfterARetryEndsNormally)
{
    xfCurrentSessionConfig().QVRTRY = 3;
    int retriesAtBox = -1;
    boxAnswer = [&](const QString& t, int kind) {
        if (t == text(57470))
            retriesAtBox = count("RETRY");
        return (kind & xfMbButtonsMask) == xfMbRetryCancel ? int(xfIdRetry) : xfHeadlessMessageBoxAnswer(kind);
    };
    fault("count=1&action=START&retry=1");
    fault("count=3&action=RETRY&retry=1");
    fault("count=1&action=RETRY&answer=QUIT");
    EXPECT_EQ(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, text(57470));
    EXPECT_EQ(boxes[0].kind, xfMbRetryCancel | xfMbIconError);
    // Three silent retries, the box before the fourth.
    EXPECT_EQ(retriesAtBox, 3);
    EXPECT_EQ(count("RETRY"), 4);
    EXPECT_EQ(boxes[1].text, text(57396));
    EXPECT_EQ(boxes[1].kind, kInfo);
    EXPECT_TRUE(tabs().isEmpty());
}

TEST_F(DocumentRoadSim, AJobEndedOnErrorOpensItsMessagesWithoutAskingOnANewGateway)
{
    int retrieved = 0;
    xfSetHostMessagesRetriever([&](xfFormatModel*) { ++retrieved; });
    m_env->m_serverEnvironment = std::make_shared<xfHttpServerEnvironment>();
    struct Case {
        const char* version;
        int answer;
        int questions;
        int retrieved;
    };
    // Versions compare as numbers: 10.0.0.0 is later than 4.0.0.1.
    const Case cases[] = {
        {"10.0.0.0", xfIdNo, 0, 1},
        {"4.0.0.1", xfIdNo, 0, 1},
        {"4.0.0.0", xfIdNo, 1, 0},
        {"4.0.0.0", xfIdYes, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.answer));
        boxes.clear();
        retrieved = 0;
        m_env->m_serverEnvironment->m_gatewayVersion = QString::fromLatin1(c.version);
        boxAnswer = [&](const QString&, int) { return c.answer; };
        fault("count=1&action=START&answer=PROGRAMERROR&errorcode=1524&message=Lavoro%20terminato");
        EXPECT_EQ(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        EXPECT_EQ(int(boxes.size()), c.questions);
        if (c.questions) {
            EXPECT_EQ(boxes[0].text, QStringLiteral("Lavoro terminato\nPremere SI per ottenere il log del lavoro."));
        }
        EXPECT_EQ(retrieved, c.retrieved);
        EXPECT_TRUE(tabs().isEmpty());
    }
    // Another error code shows the host's text alone.
    boxes.clear();
    fault("count=1&action=START&answer=PROGRAMERROR&errorcode=CPF9999&message=Errore");
    EXPECT_EQ(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    expectOneBoxAndNothingOpen(QStringLiteral("Errore"), kError);
}

TEST_F(DocumentRoadSim, ADisplayFileThatCannotLoadLeavesNoDocumentAndEndsTheJob)
{
    fault("count=2&action=GETDSPF&status=500");
    EXPECT_EQ(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    expectOneBoxAndNothingOpen(text(57395), kError);
    // The host program ran: its job is ended.
    EXPECT_EQ(count("QUIT"), 1);
}

TEST_F(DocumentRoadSim, TheQueryTemplateOpensASessionWithoutAProgramAndTheTopLevelOneAWindow)
{
    // A query session runs no host program: its screen is the client's.
    queryTemplate->OpenDocumentFile(QStringLiteral("SELECT * FROM QGPL/X"), true);
    QApplication::processEvents();
    EXPECT_EQ(count("START"), 0);
    ASSERT_EQ(tabs().size(), 1);
    EXPECT_EQ(tabs().first()->windowTitle(), QStringLiteral("QUOVANE400 Query Session"));
    // The top-level template's session is a window of its own, not a tab.
    topLevelTemplate->OpenDocumentFile(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"), true);
    QApplication::processEvents();
    EXPECT_EQ(tabs().size(), 1);
    int windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        windows += widget->inherits("xfMTIFrame") && widget->isVisible() ? 1 : 0;
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
