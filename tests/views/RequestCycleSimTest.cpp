// The request cycle end to end: the demo program's screens shown by a
// format viewport in a plain host widget, its keys sent to the gateway
// simulator and its answers shown in their turn.
#include "DemoSimSupport.h"

#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "common/KeyboardSupport.h"
#include "common/UiTestSupport.h"
#include "controls/xfEditControl.h"
#include "environment/EnvTestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfEnvironmentLocks.h"
#include "environment/xfHttpServerEnvironment.h"
#include "host/xfQuovane400Session.h"
#include "views/xfController.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDisplayFile.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "model/xfModelObserver.h"
#include "model/xfTimerEvent.h"
#include "platform/VirtualKeys.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatController.h"
#include "views/xfFormatViewport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <thread>

using namespace qv::test;

namespace {

// Fixture for whole request cycles. showMenu() opens the demo menu in a host widget, typeChoice()
// and press() act as the keyboard, fault() makes the simulator misbehave, and the message boxes
// are answered by the test and recorded in `boxes` and `boxKinds`.
class RequestCycleSim : public DemoViewSimTest
{
protected:
    void SetUp() override
    {
        DemoViewSimTest::SetUp();
        if (IsSkipped())
            return;
        // The answerer holds on to this fixture, which is why TearDown has to replace it. Without
        // a boxAnswer the headless answer for that kind of box is given.
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes.push_back(text);
            boxKinds.push_back(kind);
            return boxAnswer ? boxAnswer(text, kind) : xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void TearDown() override
    {
        // Replaced before the base tears down, so that a box raised on the way out no longer
        // reaches this fixture's lists.
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        DemoViewSimTest::TearDown();
    }

    void showMenu()
    {
        ASSERT_TRUE(openDemoMenu(job));
        // A viewport that counts how often it is asked to close, which closed() reads. Calling
        // showMenu() again needs the earlier viewport, host and job released first, as the loops
        // below do.
        viewport = std::make_unique<ClosingViewport>();
        showInHost(host, *viewport, job->GetRootFormat());
        // Typed keys go to the widget with the focus, so the host has to be the active window.
        host->activateWindow();
    }

    xfFormatController* controller() const { return dynamic_cast<xfFormatController*>(viewport->GetController()); }
    // The cast is not checked at run time. It holds because showMenu() is what fills `viewport`
    // here, and it puts a ClosingViewport there.
    int closed() const { return static_cast<const ClosingViewport&>(*viewport).closed; }
    // The setting is a list of name=value pairs: `action` picks the request it applies to and
    // `count` how many such requests it catches.
    void fault(const QByteArray& setting) { ASSERT_TRUE(m_sim.setFault(setting)) << setting.constData(); }
    static bool guardFree()
    {
        // Another thread sees whether the guard is held.
        bool free = false;
        // On the holding thread itself, try_lock would succeed for a recursive mutex and be
        // undefined for a plain one. The join makes sure `free` is written before it is read.
        std::thread([&] {
            if (xfGetRequestGuard().try_lock()) {
                free = true;
                xfGetRequestGuard().unlock();
            }
        }).join();
        return free;
    }

    // The menu's choice is typed where the keyboard is: the screen must have
    // put the focus in the choice field.
    void typeChoice(const QString& text)
    {
        QWidget* focus = keyboardFocus(host.get());
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->objectName(), QStringLiteral("QVMENUFMTCHOICE"));
        typeKeys(host.get(), text);
    }
    void press(Qt::Key key) { pressKey(host.get(), key); }

    static QString dump(QWidget* w)
    {
        // Adds the maximum length of input fields to the dump, so a field that takes a wrong
        // number of characters differs from the golden file even when it looks the same.
        return dumpWidgetTree(w, [](const QWidget* widget) {
            const auto* edit = qobject_cast<const QLineEdit*>(widget);
            return edit ? QStringLiteral("input length %1").arg(edit->maxLength()) : QString();
        });
    }

    std::vector<QString> boxes;
    std::vector<int> boxKinds;
    // Set by a test that needs a particular answer. Left empty, it falls back to the headless one.
    std::function<int(const QString&, int)> boxAnswer;
};

TEST_F(RequestCycleSim, EnterShowsTheListF12TheMenuAgainAndF3ClosesTheViewport)
{
    showMenu();
    ASSERT_NE(controller(), nullptr);
    typeChoice(QStringLiteral("1"));
    press(Qt::Key_Return);
    EXPECT_EQ(count("PROCEED"), 1);
    EXPECT_TRUE(guardFree());
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVCUSTFTRKEYS")), nullptr);
    // The menu's field must be gone as well as the list's present, so that the new screen has
    // replaced the old one and not joined it.
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")), nullptr);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_customer_list"), dump(host.get())));

    press(Qt::Key_F12);
    EXPECT_EQ(count("PROCEED"), 2);
    ASSERT_NE(host->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")), nullptr) << dump(host.get()).toStdString();
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_menu_again"), dump(host.get())));

    // Checked just before F3, so that the closing counted below can be put down to that key.
    EXPECT_EQ(closed(), 0);
    press(Qt::Key_F3);
    EXPECT_EQ(count("PROCEED"), 3);
    EXPECT_EQ(closed(), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RequestCycleSim, AnAnswerLetsClicksOnTheNewScreenRefreshTheCommandBarsAgain)
{
    showMenu();
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    // Stands for a click made on the old screen. The answer has to clear both values, and (-1, -1)
    // is the mark for no click at all.
    ui->m_clickSuppress = 1;
    ui->m_lastClickPoint = QPoint(40, 12);
    typeChoice(QStringLiteral("1"));
    EXPECT_EQ(controller()->OnEnterKey(), 1);
    EXPECT_EQ(ui->m_clickSuppress, 0);
    EXPECT_EQ(ui->m_lastClickPoint, QPoint(-1, -1));
}

TEST_F(RequestCycleSim, ABrokenAnswerLeavesTheScreenAndTheNextEnterWorks)
{
    // A connection cut on reuse is tried once more by the transfer library,
    // so the cut catches two requests.
    for (const QByteArray& setting : {QByteArray("action=PROCEED&cut=1&count=2"),
                                     QByteArray("action=PROCEED&status=503&count=1")}) {
        SCOPED_TRACE(setting.constData());
        showMenu();
        fault(setting);
        typeChoice(QStringLiteral("1"));
        // The result is 1 although the request failed: it says that the key was handled, not that
        // the host answered.
        EXPECT_EQ(controller()->OnEnterKey(), 1);
        EXPECT_TRUE(guardFree());
        EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")), nullptr);
        EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("QVCUSTFTRKEYS")), nullptr);
        // Read after the failure, because a cut connection may have logged more than one request.
        // The next Enter has to add exactly one to whatever is there.
        const int failed = count("PROCEED");
        press(Qt::Key_Return);
        EXPECT_EQ(count("PROCEED"), failed + 1);
        EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVCUSTFTRKEYS")), nullptr);
        // The viewport goes first, as it shows the job's formats in the host widget. The next
        // round opens a new menu.
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(RequestCycleSim, TheRefreshKeySendsRefreshWithoutValidationAndAnswersZero)
{
    showMenu();
    typeChoice(QStringLiteral("1"));
    // Answers 0 where OnEnterKey answers 1. The typed choice does not lead to the list either, as
    // the checks below show.
    EXPECT_EQ(controller()->OnRefreshKey(), 0);
    EXPECT_EQ(count("REFRESH"), 1);
    EXPECT_EQ(count("PROCEED"), 0);
    // The answer is processed: the menu is shown again from it.
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")), nullptr);
    EXPECT_TRUE(guardFree());
}

TEST_F(RequestCycleSim, RetriesAreSilentUpToTheStoredThresholdThenTheBoxAsks)
{
    showMenu();
    // QVRTRY 4 is stored as 3.
    xfCurrentSessionConfig().QVRTRY = 3;
    fault("action=PROCEED&retry=1&count=1");
    // Seven answers are just enough: three silent retries, one from the Retry button and three
    // more silent ones. The seventh still says "retry", which brings up the second box.
    fault("action=RETRY&retry=1&count=7");
    int asked = 0;
    boxAnswer = [&](const QString&, int kind) {
        // Boxes of another kind get the headless answer and are not counted, so `asked` stands for
        // the retry question alone.
        if ((kind & xfMbButtonsMask) != xfMbRetryCancel)
            return xfHeadlessMessageBoxAnswer(kind);
        ++asked;
        return asked == 1 ? int(xfIdRetry) : int(xfIdCancel);
    };
    typeChoice(QStringLiteral("1"));
    EXPECT_EQ(controller()->OnEnterKey(), 1);
    // 3 silent retries, the box; Retry sends one and 3 silent ones follow
    // before the box asks again (Cancel).
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(count("RETRY"), 7);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().left(40), QStringLiteral("Il programma richiesto sta eseguendo un'"));
    // Cancel without error code 1524/1525: the screen stays.
    EXPECT_EQ(closed(), 0);
    EXPECT_TRUE(guardFree());
}

TEST_F(RequestCycleSim, ACancelledRetryQuitsOnlyWithErrorCode1525)
{
    for (const char* code : {"1525", "9999"}) {
        // No boxAnswer is set in this test, so the headless answer applies, and for this box that
        // is Cancel.
        SCOPED_TRACE(code);
        showMenu();
        // QVRTRY absent: every RETRY answer asks; the box is cancelled.
        fault(QByteArray("action=PROCEED&retry=1&count=1&errorcode=") + code);
        typeChoice(QStringLiteral("1"));
        EXPECT_EQ(controller()->OnEnterKey(), 1);
        // Cancelling at the first box means that not a single RETRY request goes out.
        EXPECT_EQ(count("RETRY"), 0);
        EXPECT_EQ(closed(), QByteArray(code) == "1525" ? 1 : 0);
        EXPECT_TRUE(guardFree());
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(RequestCycleSim, AProgramErrorFetchesTheJobLogAskingOnlyBeforeRelease4001)
{
    struct Case {
        const char* release;
        const char* errorCode;
        int yesOrNo;       // the answer to the question, when asked
        bool asked;
        int fetched;
        int closed;
    };
    const Case cases[] = {
        {"10.0.0.0", "", xfIdNo, false, 1, 0}, // numerically later than 4.0.0.1
        {"4.0.0.1", "", xfIdNo, false, 1, 0},
        {"4.0.0.0", "", xfIdYes, true, 1, 0},
        {"4.0.0.0", "", xfIdNo, true, 0, 0},
        {"10.0.0.0", "1524", xfIdNo, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.release) + " " + c.errorCode);
        auto server = std::make_shared<xfHttpServerEnvironment>();
        server->m_gatewayVersion = QLatin1String(c.release);
        m_env->m_serverEnvironment = server;
        int fetched = 0;
        // A counter takes the place of the job log's retrieval. It refers to a variable of this
        // round and is removed below before that variable goes.
        xfSetHostMessagesRetriever([&](xfFormatModel*) { ++fetched; });
        boxes.clear();
        boxAnswer = [&](const QString&, int kind) {
            return (kind & xfMbButtonsMask) == xfMbYesNo ? c.yesOrNo : xfHeadlessMessageBoxAnswer(kind);
        };
        showMenu();
        fault(QByteArray("action=PROCEED&answer=PROGRAMERROR&message=Errore MCH1211&errorcode=") + c.errorCode);
        typeChoice(QStringLiteral("1"));
        EXPECT_EQ(controller()->OnEnterKey(), 1);
        EXPECT_EQ(!boxes.empty(), c.asked);
        if (!boxes.empty()) {
            // The question is the host's own message with the offer of the log on a second line.
            EXPECT_EQ(boxes.front(), QStringLiteral("Errore MCH1211\nPremere SI per ottenere il log del lavoro."));
        }
        EXPECT_EQ(fetched, c.fetched);
        EXPECT_EQ(closed(), c.closed);
        xfSetHostMessagesRetriever({});
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(RequestCycleSim, ADisplayFileThatFailsToLoadSaysSo)
{
    // The customer list's definition cannot be had, whatever the answer.
    for (const char* answer : {"", "&answer=NEWFORMAT", "&answer=REWIND"}) {
        SCOPED_TRACE(answer);
        boxes.clear();
        boxKinds.clear();
        showMenu();
        // Both requests that can bring a definition fail, so the menu, loaded before this, is the
        // last screen that can be had.
        fault("action=GETDSPD&status=500");
        fault("action=GETDSPF&status=500");
        if (*answer)
            fault(QByteArray("action=PROCEED") + answer);
        typeChoice(QStringLiteral("1"));
        EXPECT_EQ(controller()->OnEnterKey(), 1);
        // Exactly one box: the failure is reported once whichever way the answer was handled. The
        // assertion also guards the two index accesses below.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], QStringLiteral("Errore nel caricamento display file."));
        // The mask leaves the icon alone, so the buttons of the box play no part in the check.
        EXPECT_EQ(boxKinds[0] & xfMbIconMask, xfMbIconError);
        EXPECT_TRUE(guardFree());
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(RequestCycleSim, WithQvencbuTheKeysTypedDuringTheRequestAreDropped)
{
    for (const int discard : {1, 0}) {
        SCOPED_TRACE(discard);
        showMenu();
        xfCurrentSessionConfig().QVENCBU = discard;
        QLineEdit elsewhere;
        elsewhere.setObjectName(QStringLiteral("elsewhere"));
        // A key that arrived while the request was under way.
        QCoreApplication::postEvent(&elsewhere, new QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5")));
        EXPECT_EQ(controller()->OnEnterKey(), 1);
        // Delivers what is still queued. With QVENCBU at 1 the key has been taken out by now,
        // while with 0 it reaches the field here at the latest.
        QCoreApplication::processEvents();
        EXPECT_EQ(elsewhere.text(), discard ? QString() : QStringLiteral("5"));
        viewport.reset();
        host.reset();
        job.reset();
    }
}

// Records the texts of the please-wait box.
class WaitWatchingController : public xfFormatController
{
public:
    // The list is held by reference, so it must outlive the controller.
    explicit WaitWatchingController(QStringList& texts) : m_texts(texts) {}
    void ShowWaitText(const QString& text) override { m_texts << text; }
    void HideWait() override {}

private:
    QStringList& m_texts;
};

TEST_F(RequestCycleSim, ANewFormatOfARenewedDefinitionSaysTheDisplayFileIsUpdated)
{
    QStringList waits;
    // Set before showMenu(), because the viewport gets its controller while the menu is being
    // shown.
    xfSetFormatControllerFactory([&](xfBaseViewport&) -> std::unique_ptr<xfViewportController> {
        return std::make_unique<WaitWatchingController>(waits);
    });
    showMenu();
    // Renews the definition's stamp on the host, so that the one the client has loaded is out of
    // date.
    ASSERT_GT(job->GetSession()->UpdateDisplayFileDescription(QStringLiteral("QVDEMO"), QStringLiteral("DEMOMENU"), 280),
              0);
    // An empty choice: the menu again, as a new format.
    fault("action=PROCEED&answer=NEWFORMAT");
    EXPECT_EQ(controller()->OnEnterKey(), 1);
    EXPECT_EQ(waits, QStringList{QStringLiteral("Aggiornamento display file in corso ...")});
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")), nullptr);
    // One fetch was for the menu at the start and one for its renewed definition.
    EXPECT_EQ(count("GETDSPF"), 2);
    // A new format of another display file is loaded.
    waits.clear();
    fault("action=PROCEED&answer=NEWFORMAT");
    typeChoice(QStringLiteral("1"));
    EXPECT_EQ(controller()->OnEnterKey(), 1);
    EXPECT_EQ(waits, QStringList{QStringLiteral("Caricamento in corso ...")});
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVCUSTFTRKEYS")), nullptr);
    // The factory refers to `waits`, so it is removed before that list goes out of scope.
    xfSetFormatControllerFactory({});
}

TEST(FormatStack, TheFullScreenUnderAWindowIsTheNewestEntryFlaggedN)
{
    const QString key = QStringLiteral("PGMKEY000000000001");
    // Builds one stack entry: the program key, a blank, then file, format, library and flag
    // separated by commas. The flag at the end is what the search looks at.
    const auto entry = [&](const char* file, const char* flag) {
        return key + QLatin1Char(' ') + QLatin1String(file) + QStringLiteral(",FMT,QVDEMO,") + QLatin1String(flag);
    };
    struct Case {
        QStringList stack;
        int expected;
    };
    // The last entry is the answer's own and is left out. The search then goes from the newest of
    // the rest downwards: with N, N, W it stops at index 1, with N, Y, W it passes over the Y and
    // gives 0. A small "n" does not count, and -1 means that no full screen was found.
    const Case cases[] = {
        {{}, -1},
        {{entry("A", "N")}, -1}, // the only entry is the answer's own
        {{entry("A", "N"), entry("B", "W")}, 0},
        {{entry("A", "N"), entry("B", "N"), entry("C", "W")}, 1},
        {{entry("A", "N"), entry("B", "Y"), entry("C", "W")}, 0},
        {{entry("A", "W"), entry("B", "n"), entry("C", "W")}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xfFormatController::LocateFirstValidFullScreen(c.stack), c.expected) << c.stack.join(QLatin1Char('|')).toStdString();
}

// Counts the answers handled as new formats.
class NewFormatCountingController : public WaitWatchingController
{
public:
    NewFormatCountingController(QStringList& texts, int& newFormats)
        : WaitWatchingController(texts), m_newFormats(newFormats)
    {
    }
    int DoActionNewFormat(xfQuovane400ResponseEx& answer) override
    {
        // Counted first and then passed on, so the answer is handled just as it would be without
        // the counter.
        ++m_newFormats;
        return WaitWatchingController::DoActionNewFormat(answer);
    }

private:
    int& m_newFormats;
};

TEST_F(RequestCycleSim, AProceedLoadsInPlaceOrReloadsByDisplayFileStampAndStack)
{
    // In the fault setting ":" stands for the entries' commas.
    const QString entry = QStringLiteral("PGMKEY000000000001*DEMOMENU:QVMENUFMT:QVDEMO:N");
    struct Case {
        const char* name;
        bool renewed;        // the definition's stamp renewed on the host
        bool zeroStamp;      // the shown format carries no stamp
        QByteArray stack;    // display-stack entries of the answer
        QStringList waits;
        int newFormats;
    };
    // The same entry twice is enough, as it is the number of entries that decides here. Entries
    // are separated by a semicolon.
    const QByteArray twoEntries = "stack=" + entry.toLatin1() + ";" + entry.toLatin1();
    // With up to one stack entry the answer is not a new format: an equal stamp fills the screen
    // in place, and a renewed one loads the definition again with the loading text. A shown format
    // without a stamp cannot be compared and also stays in place. Two entries send the answer
    // through DoActionNewFormat, which shows the updating text.
    const Case cases[] = {
        {"same stamp", false, false, {}, {}, 0},
        {"renewed", true, false, {}, {QStringLiteral("Caricamento in corso ...")}, 0},
        {"renewed, format without stamp", true, true, {}, {}, 0},
        {"one stack entry", false, false, "stack=" + entry.toLatin1(), {}, 0},
        {"two stack entries, renewed", true, false, twoEntries, {QStringLiteral("Aggiornamento display file in corso ...")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList waits;
        int newFormats = 0;
        xfSetFormatControllerFactory([&](xfBaseViewport&) -> std::unique_ptr<xfViewportController> {
            return std::make_unique<NewFormatCountingController>(waits, newFormats);
        });
        showMenu();
        if (c.renewed) {
            ASSERT_GT(job->GetSession()->UpdateDisplayFileDescription(QStringLiteral("QVDEMO"), QStringLiteral("DEMOMENU"),
                                                                     280),
                      0);
        }
        // Clears the stamp on the client's side, after the host's was renewed, so that the two
        // would differ if they were compared.
        if (c.zeroStamp)
            job->GetRootFormat()->m_displayFileTime = {0, 0};
        if (!c.stack.isEmpty())
            fault("action=PROCEED&" + c.stack);
        // An empty choice: the menu again, with its error message.
        EXPECT_EQ(controller()->OnEnterKey(), 1);
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(newFormats, c.newFormats);
        auto* message = host->findChild<QWidget*>(QStringLiteral("QVMENUFMTERRMSG"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(dump(host.get()).contains(QStringLiteral("Immettere una scelta.")));
        // The controller refers to `waits` and `newFormats` of this round, so the factory is
        // cleared and the viewport released while both still exist.
        xfSetFormatControllerFactory({});
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(RequestCycleSim, AProgramThatEndsDuringARetrySaysSoAndQuits)
{
    showMenu();
    // With a threshold above zero the first retry is sent without a question, so the one box
    // expected below is the message about the end.
    xfCurrentSessionConfig().QVRTRY = 3;
    fault("action=PROCEED&retry=1&count=1");
    fault("action=RETRY&answer=QUIT&count=1");
    EXPECT_EQ(controller()->OnEnterKey(), 1);
    EXPECT_EQ(count("RETRY"), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QStringLiteral("Elaborazione richiesta terminata regolarmente.\nNessun codice di errore rilevato."));
    EXPECT_EQ(boxKinds[0], xfMbOk | xfMbIconInformation);
    EXPECT_EQ(closed(), 1);
}

// The job messages the environment's observers receive.
class JobMessageLog : public xfModelObserver
{
public:
    void OnUpdate(xfObservedModel*, xfModelMessage* message) override
    {
        // The ID is tested before the cast, as messages of other kinds are not of this type. A
        // null message is passed over.
        if (message && message->GetMessageID() == xfModelMessage::JobMessage)
            codes.push_back(static_cast<xfJobMessage*>(message)->m_code);
    }
    std::vector<int> codes;
};

TEST_F(RequestCycleSim, AnAnsweredScreenTellsTheObserversButAQuitDoesNot)
{
    JobMessageLog log;
    // Registered before the menu is shown, so the codes 1, 4 and 5 cover what is sent from then
    // until the Enter is answered.
    m_env->AddObserver(&log);
    showMenu();
    typeChoice(QStringLiteral("1"));
    EXPECT_EQ(controller()->OnEnterKey(), 1);
    EXPECT_EQ(log.codes, (std::vector<int>{1, 4, 5}));
    // Emptied so that what the quitting answer sends can be told from what came before.
    log.codes.clear();
    fault("action=PROCEED&answer=QUIT");
    EXPECT_EQ(controller()->OnEnterKey(), 1);
    EXPECT_TRUE(log.codes.empty());
    m_env->RemoveObserver(&log);
}

TEST_F(RequestCycleSim, TheAnswersMasterRecordCarriesTheAutoEnterOfTheScreen)
{
    // The demo menu with an auto-Enter on its record, served by the
    // simulator from a data folder of its own.
    const auto serveMenuWithAutoEnter = [&](int value) {
        // The simulator is started again for each variant. The stamp's day is 1 + value % 28,
        // which keeps it between 1 and 28 and so valid in any month: 999 gives 20 and 2 gives 03.
        m_sim.stop();
        const QString data = simtest::makeDataFolder();
        // The log moves with the data folder, because the restarted simulator writes its requests
        // to the file named here.
        m_log = data + QStringLiteral("/requests.log");
        const QByteArray hash = QCryptographicHash::hash("demo", QCryptographicHash::Sha256).toHex();
        writeFile(data + QStringLiteral("/users"), readFile(data + QStringLiteral("/users")) + "QVDEMO:" + hash + "\n");
        QDir().mkpath(data + QStringLiteral("/dspf/QVDEMO"));
        QByteArray menu = readFile(fixturePath(QStringLiteral("dspf/DEMOMENU_autoenter.xml")));
        menu.replace("@AUTOENTER@", QByteArray::number(value));
        writeFile(data + QStringLiteral("/dspf/QVDEMO/DEMOMENU.xml"), menu);
        // A stamp of its own, so that the client's copy of another variant
        // is not taken for it.
        writeFile(data + QStringLiteral("/dspf/stamps.conf"),
                  QStringLiteral("QVDEMO/DEMOMENU=2612%1 120000\n").arg(1 + value % 28, 2, 10, QLatin1Char('0')).toLatin1());
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log, QStringLiteral("--data"), data}, &error))
            << error.toStdString();
        // The port is known only once the simulator runs, so the environment is pointed at it
        // last.
        useDemoUser(*m_env, m_sim.port());
    };

    // 999: one Enter asks for one more at once, and only once.
    serveMenuWithAutoEnter(999);
    showMenu();
    const int before = count("PROCEED");
    EXPECT_EQ(controller()->OnEnterKey(), 1);
    EXPECT_EQ(count("PROCEED"), before + 2);
    xfFormatModel* status = job->m_statusFormat;
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->m_Name, QStringLiteral("QVMENUFMT"));
    // The value is back at 0 after it was used, so the second answer does not set off a third
    // Enter.
    EXPECT_EQ(status->m_attribute605, 0);
    viewport.reset();
    host.reset();
    job.reset();

    // 2 seconds: the screen the host rewinds to presses Enter on the first
    // tick after three whole seconds.
    qint64 now = 1'800'000'000;
    // The timer's clock is replaced by a local variable counted in seconds, so the test moves time
    // forward without waiting. It is put back at the end, before `now` goes.
    xfTimerEvent::SetClock([&] { return now; });
    serveMenuWithAutoEnter(2);
    showMenu();
    const int first = count("PROCEED");
    fault("action=PROCEED&answer=REWIND");
    EXPECT_EQ(controller()->OnEnterKey(), 1);
    // One request so far: a delay in seconds does not press Enter along with the answer but leaves
    // it to the timer.
    EXPECT_EQ(count("PROCEED"), first + 1);
    EXPECT_TRUE(viewport->IsTimerRunning());
    const auto tick = [&] {
        // The timer message is sent by hand with the viewport's address as its id. The cast to the
        // base class comes first, because the address of a base part can differ from that of the
        // whole object.
        viewport->DispatchToSubformats(xfWM_TIMER, qintptr(static_cast<xfBaseViewport*>(viewport.get())), 0, 0);
        QCoreApplication::sendPostedEvents();
    };
    // After exactly two seconds the delay is reached but not exceeded, so this tick sends nothing.
    // One second later 3 is more than 2, and the tick sends the Enter.
    now += 2;
    tick();
    EXPECT_EQ(count("PROCEED"), first + 1);
    now += 1;
    tick();
    EXPECT_EQ(count("PROCEED"), first + 2);
    EXPECT_TRUE(guardFree());
    xfTimerEvent::SetClock({});
}

} // namespace
