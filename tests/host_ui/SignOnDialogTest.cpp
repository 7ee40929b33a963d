// The sign-on dialog against the gateway simulator, offscreen: the count
// rule of refused passwords, a non-XML answer, the host box and the user.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfUserProfile.h"
#include "host/ui/xfAuthenticationRequestDialog.h"
#include "host/ui/xfMessageBox.h"
#include "host/ui/xfSessionDlg.h"
#include "host/ui/xfSignOnUiServices.h"
#include "environment/xfSessionConfig.h"
#include "host/xfXmlHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace simtest;

namespace {

// Drives the real sign-on dialog and its exchange against a gateway simulator started anew for
// each test. SetUp fills the process-wide slots (environment, sign-on services, message box
// answerer) and TearDown empties them again, while the box texts gather in the shared messages
// list. A helper builds a dialog aimed at the simulator, and a click on OK runs the sign-on before
// it returns, so a test can check the outcome on the next line. Tests that need other gateway data
// stop the simulator and start it again before building the dialog, because the port is read at
// that moment.
class SignOnDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<xf400EnvironmentControl>();
        xfSetEnvironment(env.get());
        env->SetApplicationName(QStringLiteral("QUOVANE400"));
        // An installed client keeps its settings under its own name.
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"),
                             qv::test::freshFolder(QStringLiteral("install")));
        env->SetSystemPassword(QStringLiteral("system"));
        xfInstallSignOnUiServices();
        // Stands in for the user, so no box waits for a press. Bit 0x04 of the kind picks the
        // answer: 0x24 gives 7, 0x30 gives 1.
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            messages << text;
            return (kind & 0x04) ? 7 : 1;
        });
        QString error;
        // A fatal failure here makes gtest skip the test body, yet TearDown still runs.
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), makeDataFolder()}, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it has to go before the fixture does.
        xfSetMessageBoxAnswerer({});
        xfSetSignOnServices(nullptr);
        // The slot holds a plain pointer to an object the fixture owns; it is cleared first so
        // that it never points at a freed environment.
        xfSetEnvironment(nullptr);
        env.reset();
        // The fixture does not set this mode itself; zeroing it keeps a value left by a sign-on
        // from reaching the next test.
        xfSetXmlUtf8Mode(0);
    }
    std::unique_ptr<xfAuthenticationRequestDialog> dialog(const QString& password)
    {
        auto d = std::make_unique<xfAuthenticationRequestDialog>(6006, 0);
        d->m_data.host = QStringLiteral("127.0.0.1:%1").arg(sim.port());
        // Must be set before the dialog is shown: with this switch at 0 the user field stays empty
        // even when m_data.user is filled.
        env->m_uiSwitches[4] = 1; // SaveLastUser
        d->m_data.user = QStringLiteral("TESTER");
        d->m_data.password = password;
        d->show();
        // Written after show(), since filling the list can put another host in the box: an
        // unlisted host gives way to the first saved one.
        d->hostBox()->setEditText(d->m_data.host);
        return d;
    }

    std::unique_ptr<xf400EnvironmentControl> env;
    SimProcess sim;
    QStringList messages;
};

TEST_F(SignOnDialogTest, FourthRefusedPasswordClosesTheDialog)
{
    auto d = dialog(QStringLiteral("wrong"));
    // One dialog takes all the clicks because the count lives in its m_exchange; refusals 1 to 3
    // leave it open.
    for (int n = 1; n <= 3; ++n) {
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible()) << n;
        EXPECT_EQ(d->m_exchange.m_attempts, n);
        EXPECT_EQ(d->m_exchange.LastStatus(), 401u);
    }
    // The fourth refusal still shows its message, hence four texts below, and then closes the
    // dialog as rejected.
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    ASSERT_EQ(messages.size(), 4);
    for (const QString& m : messages)
        EXPECT_EQ(m, QStringLiteral("Accesso negato."));
}

TEST_F(SignOnDialogTest, NonXmlAnswerIsInvalidAndNotCounted)
{
    HttpRequest r;
    r.url = sim.base() + QStringLiteral("/__sim/fault");
    r.method = "POST";
    // A deflated body announced as plain text: a good status, no XML.
    r.body = "count=1&packing=deflated-xml&type=text/plain&action=USRAUTH";
    // Were the fault not accepted, the gateway would answer normally and the checks below would
    // say nothing about a bad body.
    ASSERT_EQ(http(r).status, 200);

    auto d = dialog(QStringLiteral("Pa55-w0rd!"));
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    // Only a refusal uses up a try; an unreadable answer leaves the count at 0 and the dialog
    // open.
    EXPECT_EQ(d->m_exchange.m_attempts, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("Invalid Server Response"));
}

TEST_F(SignOnDialogTest, UnreachableGatewayIsNotCounted)
{
    auto d = dialog(QStringLiteral("x"));
    // Nothing is expected to listen on port 1. The helper has already entered the simulator's
    // address, so both the data and the box are changed.
    d->m_data.host = QStringLiteral("127.0.0.1:1");
    d->hostBox()->setEditText(d->m_data.host);
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->m_exchange.m_attempts, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("HTTP Server not reachable"))) << messages.first().toStdString();
}

TEST_F(SignOnDialogTest, HostListSelectsTheSavedHostAndUserFollowsSaveLastUser)
{
    xfWriteProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("Host1"), QStringLiteral("alpha"));
    xfWriteProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("Host2"), QStringLiteral("BETA"));
    xfAuthenticationRequestDialog d(6006, 0);
    // Matches the saved "BETA" although the case differs and a port follows; the box then shows
    // the saved spelling, without the port.
    d.m_data.host = QStringLiteral("beta:4400");
    d.m_data.user = QStringLiteral("QVDEMO");
    env->m_uiSwitches[4] = 0;
    d.OnInitDialog();
    EXPECT_EQ(d.hostBox()->count(), 2);
    EXPECT_EQ(d.hostBox()->currentText(), QStringLiteral("BETA"));
    EXPECT_TRUE(d.userEdit()->text().isEmpty());
    EXPECT_EQ(d.passwordEdit()->echoMode(), QLineEdit::Password);

    // "gamma" is not among the saved hosts, so the first one, "alpha", is selected.
    xfAuthenticationRequestDialog other(6028, 1);
    other.m_data.host = QStringLiteral("gamma");
    other.OnInitDialog();
    EXPECT_EQ(other.hostBox()->currentText(), QStringLiteral("alpha"));
}

TEST_F(SignOnDialogTest, ButtonsAreCaptionedFromTheStringTableAndTheFormGrowsWithItsFont)
{
    for (int bitmap : {0, 1}) {
        xfAuthenticationRequestDialog d(bitmap ? 6028 : 6006, bitmap);
        QFont big = d.font();
        // A 10 point font becomes 15 here. It is set before show(), so the geometry checked below
        // is that of the enlarged form.
        big.setPointSizeF(big.pointSizeF() * 1.5);
        d.setFont(big);
        d.show();
        EXPECT_EQ(d.okButton()->text(), QStringLiteral("Ok")) << bitmap;
        EXPECT_EQ(d.cancelButton()->text(), QStringLiteral("Annulla")) << bitmap;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Quovane400 Client Interface - Connessione iSeries"));
        // Every control lies inside the form at its full size, and no two overlap.
        const QList<QWidget*> controls{d.hostBox(), d.userEdit(), d.passwordEdit(), d.okButton(), d.cancelButton()};
        for (QWidget* w : controls) {
            EXPECT_TRUE(d.rect().contains(w->geometry())) << w->objectName().toStdString();
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
            for (QWidget* o : controls) {
                if (o != w) {
                    EXPECT_FALSE(w->geometry().intersects(o->geometry()))
                        << w->objectName().toStdString() << " " << o->objectName().toStdString();
                }
            }
        }
        // Labels without text have nothing to cut off and are passed over.
        for (QLabel* l : d.findChildren<QLabel*>()) {
            if (!l->text().isEmpty()) {
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString();
            }
        }
    }
}

// Records the top-level widgets that are shown, by class.
class ShowRecorder : public QObject
{
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // isWidgetType() makes the static_cast valid, and isWindow() leaves out child widgets,
        // which get Show events as well.
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            shown << QString::fromLatin1(o->metaObject()->className());
        // False lets the event go on to its receiver; true would swallow it and disturb the
        // showing being recorded.
        return false;
    }
    QStringList shown;
};

TEST_F(SignOnDialogTest, SignOnRoadShowsTheWaitBox)
{
    ShowRecorder recorder;
    // Installed on the application, the filter sees the events of every widget. It is taken off
    // again before the checks, while the recorder is still alive.
    qApp->installEventFilter(&recorder);
    auto d = dialog(QStringLiteral("Pa55-w0rd!"));
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    qApp->removeEventFilter(&recorder);
    EXPECT_EQ(d->m_exchange.LastStatus(), 200u);
    EXPECT_TRUE(recorder.shown.contains(QStringLiteral("xfWaitMessage"))) << recorder.shown.join(',').toStdString();
    EXPECT_FALSE(recorder.shown.contains(QStringLiteral("QLabel")));
    // gone again when the road ends
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && QString::fromLatin1(w->metaObject()->className()) == QStringLiteral("xfWaitMessage"));
}

TEST_F(SignOnDialogTest, ProfileWithoutModeIsAskedForAgainOnNewerGateways)
{
    // The gateway build and whether its profile carries QVMODE decide how
    // often OK asks for the user profile before the sign-on request.
    struct Case {
        const char* build;
        bool withMode;
        int profileRequests;
    };
    const Case cases[] = {
        {"5.0.0.7", false, 2}, {"5.0.0.10", false, 2}, {"5.0.0.6", false, 2},
        {"5.0.0.5", false, 1}, {"5.0.0.7", true, 1},
    };
    for (const Case& c : cases) {
        sim.stop();
        const QString data = makeDataFolder();
        const QString log = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        qv::test::writeFile(data + QStringLiteral("/serverenv.conf"),
                            QByteArray("QUOVANE_VERSION=5.0.0.7\nQUOVANE_LIBRARY=QUOVANE400\nQUOVANE_CGI_BUILD=")
                                + c.build + "\nCGI_EBCDIC_CCSID=280\n");
        qv::test::writeFile(data + QStringLiteral("/profiles/DEFAULT.xml"),
                            QByteArray("<AODUSE><XODUSR>${USER}</XODUSR>") + (c.withMode ? "<QVMODE>T</QVMODE>" : "")
                                + "</AODUSE><AODAZI><XODHTP>${PORT}</XODHTP><XODSSL>${SSL}</XODSSL></AODAZI>");
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), log}, &error))
            << error.toStdString();
        // Drops the profile of the previous case, so the request count and the mode checked at the
        // end come from this sign-on.
        env->m_userProfile.reset();
        env->SetSSL(0);
        // Each simulator is another gateway: the system password stored
        // again belongs to the one the dialog signs on to.
        env->SetSystemPassword(QStringLiteral("system"));

        auto d = dialog(QStringLiteral("Pa55-w0rd!"));
        // The session choice is left empty: the dialog is cancelled after a
        // sign-on that the gateway accepted.
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        EXPECT_EQ(d->m_exchange.LastStatus(), 200u) << c.build;

        QStringList actions;
        // The log holds one JSON object per line; the empty piece after the last line break is
        // skipped.
        for (const QByteArray& line : qv::test::readFile(log).split('\n'))
            if (!line.isEmpty())
                actions << QJsonDocument::fromJson(line).object().value(QStringLiteral("action")).toString();
        // Only requests ahead of the first USRAUTH count: "1", "1", "USRAUTH" gives index 2 and a
        // count of 2. The assertion matters because mid(0, -1) would take the whole log.
        const qsizetype signOn = actions.indexOf(QStringLiteral("USRAUTH"));
        ASSERT_GE(signOn, 0) << actions.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(actions.mid(0, signOn).count(QStringLiteral("1")), c.profileRequests)
            << c.build << " " << c.withMode << ": " << actions.join(QLatin1Char(',')).toStdString();
        // A profile without QVMODE leaves the mode at -1; the value T reads as 1.
        EXPECT_EQ(env->m_userProfile->GetMode(), c.withMode ? 1 : -1) << c.build;
    }
}

} // namespace

namespace {

// The gateway offers more than one session configuration: the session
// choice asks which to run. The first line stands chosen; a chosen
// configuration that has no program of its own runs in this client.
struct ChoiceCase
{
    // Becomes the end of the test's name, so gtest allows only letters, digits and underscores.
    const char* name;
    // The line to choose (empty: the one that stands chosen); null cancels.
    const char* choose;
    xfSignOnExchange::Outcome outcome;
    // The QVAPPN expected in the current session configuration afterwards; null skips that check.
    const char* application;
};

class SessionChoiceTest : public SignOnDialogTest, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(SessionChoiceTest, TheChosenSessionRunsHereOrTheSignOnIsCancelled)
{
    const ChoiceCase& c = GetParam();
    // A gateway with two session configurations for the user.
    const QString folder = makeDataFolder();
    QDir().mkpath(folder + QStringLiteral("/lists/srvcfg"));
    qv::test::writeFile(folder + QStringLiteral("/lists/srvcfg/DEFAULT.xml"),
                        "<SRVCFGDOC><SESCFG><QVSESI>DEMO02</QVSESI><QVAPPN>QVORDERS</QVAPPN></SESCFG>"
                        "<SESCFG><QVSESI>DEMO01</QVSESI><QVAPPN>QVDEMO</QVAPPN></SESCFG></SRVCFGDOC>");
    sim.stop();
    QString error;
    ASSERT_TRUE(sim.start({QStringLiteral("--data"), folder}, &error)) << error.toStdString();
    QStringList offered;
    QTimer driver;
    // Run() does not return while the choice is open, so the timer answers it from inside the
    // modal event loop. Ticks that find no choice, or another modal widget, just wait for the next
    // one.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* choice = qobject_cast<xfSessionDlg*>(QApplication::activeModalWidget());
        if (!choice)
            return;
        // Stopped before acting, so the lines are recorded and the choice answered once.
        driver.stop();
        for (int i = 0; i < choice->list()->count(); ++i)
            offered << choice->list()->item(i)->text();
        if (!c.choose) {
            choice->reject();
            return;
        }
        if (*c.choose) {
            // The first line already stands chosen and has to be cleared, or it could stay
            // selected beside the wanted one.
            choice->list()->clearSelection();
            for (QListWidgetItem* item : choice->list()->findItems(QLatin1String(c.choose), Qt::MatchExactly))
                item->setSelected(true);
        }
        choice->accept();
    });
    driver.start(20);
    auto d = dialog(QStringLiteral("Pa55-w0rd!"));
    // Run() gets a copy, so whatever it changes stays out of the dialog's own data. It is called
    // directly, not through OK, because the test needs its outcome.
    xfSignOnData data = d->m_data;
    const xfSignOnExchange::Outcome outcome = d->m_exchange.Run(data);
    // Needed when the choice never came up and the timer is still running.
    driver.stop();
    EXPECT_EQ(outcome, c.outcome);
    // The lines are sorted.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("QVDEMO - DEMO01"), QStringLiteral("QVORDERS - DEMO02")}));
    if (c.application) {
        EXPECT_EQ(xfCurrentSessionConfig().QVAPPN, QLatin1String(c.application));
    }
}

// The empty choice expects QVDEMO although DEMO02 is first in the gateway's file, because the
// default is the first line after sorting.
INSTANTIATE_TEST_SUITE_P(
    Choices, SessionChoiceTest,
    ::testing::Values(ChoiceCase{"TheFirstLineByEnter", "", xfSignOnExchange::Accepted, "QVDEMO"},
                      ChoiceCase{"AnotherLine", "QVORDERS - DEMO02", xfSignOnExchange::Accepted, "QVORDERS"},
                      ChoiceCase{"Cancelled", nullptr, xfSignOnExchange::Cancelled, nullptr}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

} // namespace
