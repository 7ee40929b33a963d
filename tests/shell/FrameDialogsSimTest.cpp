// The frame's dialogs against the gateway simulator: the command prompt
// opens its command as a session, the password change checks its fields
// before it asks the gateway, the connection information shows the job's
// keys, and the synchronisation and customisation dialogs offer what their
// callers read back.
#include "ShellSimSupport.h"

#include "bars/xfDialogRunner.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfSystemCredentials.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfChgPwdDlg.h"
#include "shell/xfClientCommandServices.h"
#include "shell/xfConnectionInfoDialog.h"
#include "shell/xfGenericCommandPromptDialog.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfSflSettingsSaveDlg.h"
#include "shell/xfSyncCommandDlg.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv::test;

namespace {

// Works the frame's dialogs without a user. A test hands onDialog a function, then fires a command
// id through run; the command's dialog reaches the installed runner, which shows it, lets the
// function work its controls and returns the dialog's result to the command. After that the test
// reads what came of it in the simulator's request log, the boxes shown, the profile and the
// environment. The synchronisation and customisation tests build their dialogs themselves and need
// no runner. Since the runner is called from inside the command, onDialog has to come before run.
class FrameDialogsSim : public ShellSimTest
{
protected:
    void SetUp() override
    {
        ShellSimTest::SetUp();
        // A skip in the base's SetUp returns only from that function, so it has to be asked for
        // here before m_env is used.
        if (IsSkipped())
            return;
        // The prompt and the password change are enabled by these two settings; the rules test
        // sets them to 0 and finds both commands disabled.
        xfCurrentSessionConfig().QVCPRMPT = 1;
        xfCurrentSessionConfig().QVENCPW = 1;
        xfInstallClientCommandServices();
        // Newer gateways change the password in the dialog.
        if (!m_env->m_serverEnvironment)
            m_env->m_serverEnvironment = std::make_shared<xfHttpServerEnvironment>();
        // Only an older version is raised; an equal or newer one stays as it is.
        if (xfCompareVersions(m_env->m_serverEnvironment->m_gatewayVersion, QStringLiteral("5.0.0.2")) < 0)
            m_env->m_serverEnvironment->m_gatewayVersion = QStringLiteral("5.0.0.2");
    }
    void TearDown() override
    {
        // The runner holds this fixture's address, so it has to go before the fixture does, or a
        // dialog of a later test would call into a dead object.
        xfSetModalDialogRunner(nullptr);
        xfSetFrameCommandServices(nullptr);
        ShellSimTest::TearDown();
    }
    // Each dialog the frame runs is shown, worked by `work` through its
    // controls, and answers what its buttons left.
    void onDialog(std::function<void(QDialog&)> work)
    {
        // The function is copied into the runner, which outlives this call, but what it captures
        // by reference must live until the command has run. A second call replaces the runner,
        // while m_dialogs counts on.
        xfSetModalDialogRunner([this, work](QDialog& dialog) {
            dialog.show();
            dialog.activateWindow();
            QApplication::processEvents();
            ++m_dialogs;
            work(dialog);
            return dialog.result();
        });
    }
    // The id becomes the object name, so 7014 looks for "ctl7014"; an id the dialog does not have
    // gives null.
    static QWidget* control(QDialog& dialog, int id)
    {
        return dialog.findChild<QWidget*>(QStringLiteral("ctl%1").arg(id));
    }
    // Types at the keyboard focus of the dialog.
    static void type(QDialog& dialog, const QString& text)
    {
        // Typing at the focus rather than at a chosen control also checks where the dialog put the
        // cursor. A failed ASSERT leaves only this helper, not the test that called it.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(dialog.isAncestorOf(focus));
        QTest::keyClicks(focus, text);
    }
    static void click(QDialog& dialog, int id)
    {
        // The cast passes null through, so an unknown id and a control that is no push button both
        // stop at the ASSERT.
        auto* button = qobject_cast<QPushButton*>(control(dialog, id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The dialog has been worked and closed by the time this returns, so a test can check its
    // effects on the next line.
    bool run(int command) { return xfGetMainFrameCommands(*frame)->OnCommand(command); }
    // Counts requests of every action, so it also notices one that a test did not think to name.
    int requestCount() const { return int(simtest::readRequestLog(m_log).size()); }
    int m_dialogs = 0;
};

TEST_F(FrameDialogsSim, TheCommandPromptRunsAndRemembersTheCommandInUpperCase)
{
    onDialog([](QDialog& dialog) {
        // An ASSERT in here ends only this function; the checks after the command still run.
        ASSERT_NE(qobject_cast<xfGenericCommandPromptDialog*>(&dialog), nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Prompt esecuzione comandi"));
        EXPECT_EQ(QApplication::focusWidget(), control(dialog, xfGenericCommandPromptDialog::IdCommand));
        type(dialog, QStringLiteral("call pgm(qvdemo/demomenu)"));
        // The text is in upper case before the button is clicked: the field converts while typing,
        // not the command when it runs.
        EXPECT_EQ(control(dialog, xfGenericCommandPromptDialog::IdCommand)->property("text").toString(),
                  QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
        click(dialog, 1);
    });
    // Taken before the command, so the checks compare against whatever START requests the log
    // already holds.
    const int starts = count("START");
    ASSERT_TRUE(run(9047));
    settle();
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(count("START"), starts + 1);
    EXPECT_EQ(tabs().size(), 1);
    EXPECT_EQ(xfGetProfileString(xfGetUIEnvironment()->GetSettingsSection(),
                                 QString::fromLatin1(xfSettings::kLastExecutedCall), QString()),
              QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));

    // Cancel runs nothing; the prompt starts with the last command.
    onDialog([](QDialog& dialog) {
        EXPECT_EQ(control(dialog, xfGenericCommandPromptDialog::IdCommand)->property("text").toString(),
                  QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
        click(dialog, 2);
    });
    // A cancelled prompt still counts as a handled command; the unchanged START count shows that
    // nothing was run.
    ASSERT_TRUE(run(9047));
    settle();
    EXPECT_EQ(count("START"), starts + 1);
}

TEST_F(FrameDialogsSim, ThePasswordChangeChecksItsFieldsBeforeItAsksTheGateway)
{
    // The user-profile program answers the gateway's system user.
    m_env->SetSystemPassword(QStringLiteral("system"));
    xfBindSystemPassword(QStringLiteral("127.0.0.1:%1").arg(m_env->GetPort()), true);
    // Filled inside the dialog and compared after the command, so a function that stopped early
    // shows up as a missing entry.
    std::vector<int> refusals;
    int requestsBeforeGood = 0;
    onDialog([&](QDialog& dialog) {
        ASSERT_NE(qobject_cast<xfChgPwdDlg*>(&dialog), nullptr);
        auto* current = qobject_cast<QLineEdit*>(control(dialog, xfChgPwdDlg::IdCurrent));
        auto* next = qobject_cast<QLineEdit*>(control(dialog, xfChgPwdDlg::IdNew));
        auto* confirm = qobject_cast<QLineEdit*>(control(dialog, xfChgPwdDlg::IdConfirm));
        ASSERT_TRUE(current && next && confirm);
        EXPECT_EQ(QApplication::focusWidget(), current);
        // Gives an empty text when no box was shown, so that a missing box fails the comparison
        // instead of reading the end of an empty list.
        auto lastBox = [&] { return boxes.empty() ? std::string() : boxes.back().text.toStdString(); };
        // Nothing typed: every field is needed, the focus on the first empty.
        click(dialog, 1);
        EXPECT_EQ(lastBox(), xfLoadResourceString(57361).toStdString());
        EXPECT_EQ(QApplication::focusWidget(), current);
        // At most 10 characters a field.
        type(dialog, QStringLiteral("ABCDEFGHIJKLMN"));
        // Fourteen letters were typed and the first ten stay. They also serve as the wrong current
        // password of the next step.
        EXPECT_EQ(current->text(), QStringLiteral("ABCDEFGHIJ"));
        // A wrong current password: refused here, no request.
        const int before = requestCount();
        next->setText(QStringLiteral("demo2"));
        confirm->setText(QStringLiteral("demo2"));
        click(dialog, 1);
        EXPECT_EQ(lastBox(), xfLoadResourceString(57358).toStdString());
        // The focus coming back here is what lets the next step type the right password without
        // choosing the field.
        EXPECT_EQ(QApplication::focusWidget(), current);
        EXPECT_EQ(requestCount(), before);
        // The confirmation differs.
        current->clear();
        type(dialog, QStringLiteral("demo"));
        confirm->setText(QStringLiteral("demo3"));
        click(dialog, 1);
        EXPECT_EQ(lastBox(), xfLoadResourceString(57359).toStdString());
        EXPECT_EQ(QApplication::focusWidget(), confirm);
        EXPECT_EQ(requestCount(), before);
        // A refusal keeps the dialog and its entries, so each step corrects only the field that
        // was wrong.
        EXPECT_TRUE(dialog.isVisible());
        // Each box becomes its string id, and a text that is none of the three becomes 0, so an
        // unexpected box breaks the comparison below. The boxes are read before the accepted
        // change adds its own.
        for (const ShownBox& b : boxes)
            refusals.push_back(b.text == xfLoadResourceString(57361)   ? 57361
                               : b.text == xfLoadResourceString(57358) ? 57358
                               : b.text == xfLoadResourceString(57359) ? 57359
                                                                       : 0);
        // Right: the gateway changes it.
        requestsBeforeGood = requestCount();
        // Only the confirmation changes: "demo" and "demo2" are still in the other two fields from
        // the steps above.
        confirm->setText(QStringLiteral("demo2"));
        click(dialog, 1);
        EXPECT_EQ(lastBox(), xfLoadResourceString(57360).toStdString());
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(run(9117));
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(refusals, (std::vector<int>{57361, 57358, 57359}));
    EXPECT_EQ(requestCount(), requestsBeforeGood + 1);
    EXPECT_EQ(m_env->GetPassword(), QStringLiteral("demo2"));
    // The next session signs on with the new password.
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    EXPECT_EQ(tabs().size(), 1);
    QJsonObject start;
    // The log may hold several START entries; the last one wins. With none at all the object stays
    // empty, its status reads 0 and the check fails.
    for (const QJsonObject& o : simtest::readRequestLog(m_log))
        if (o.value(QStringLiteral("action")).toString() == QLatin1String("START"))
            start = o;
    EXPECT_EQ(start.value(QStringLiteral("status")).toInt(), 200);
}

TEST_F(FrameDialogsSim, TheConnectionInformationShowsTheActiveJobsKeys)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    // Null both when no job is active and when the active one is of another type.
    auto* job = dynamic_cast<xfJobModel*>(m_env->m_activeSessionJob);
    ASSERT_NE(job, nullptr);
    ASSERT_NE(job->GetRootFormat(), nullptr);
    const QString k18 = job->GetRootFormat()->m_header[xfFormatModel::JobKey];
    const QString kpgm18 = job->GetRootFormat()->m_header[xfFormatModel::ProgramKey];
    // The lengths matter beyond the check itself: replacing an empty key in the dump below would
    // put its placeholder between all the characters.
    ASSERT_EQ(k18.size(), 18);
    ASSERT_EQ(kpgm18.size(), 18);
    QString shown;
    onDialog([&](QDialog& dialog) {
        ASSERT_NE(qobject_cast<xfConnectionInfoDialog*>(&dialog), nullptr);
        auto value = [&](int id) { return control(dialog, id)->property("text").toString(); };
        EXPECT_EQ(value(7028), k18);
        EXPECT_EQ(value(7034), kpgm18);
        EXPECT_EQ(value(7038), kpgm18.left(6));
        // The job number leads the job name and the program key.
        EXPECT_TRUE(value(7042).startsWith(kpgm18.left(6))) << value(7042).toStdString();
        EXPECT_EQ(value(7014), m_env->GetUser());
        // Saves a picture of the dialog to the path in the variable; the outcome does not affect
        // the test.
        if (qEnvironmentVariableIsSet("QV_SHOT"))
            dialog.grab().save(qEnvironmentVariable("QV_SHOT"));
        // The keys change with every job: the dump names them.
        shown = dumpWidgetTree(&dialog)
                    .replace(k18, QStringLiteral("<K18>"))
                    .replace(kpgm18, QStringLiteral("<KPGM18>"))
                    .replace(value(7042), QStringLiteral("<JOB>"))
                    .replace(value(7038), QStringLiteral("<NUMBER>"))
                    .replace(value(7021), QStringLiteral("<HOST>"));
        click(dialog, 1);
    });
    ASSERT_TRUE(run(9054));
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("connection_info_dialog"), shown));
}

TEST_F(FrameDialogsSim, TheDialogCommandsAreEnabledByTheirRules)
{
    xfMainFrameCommands* commands = xfGetMainFrameCommands(*frame);
    ASSERT_NE(commands, nullptr);
    m_env->m_syncRecording = 1;
    for (int id : {9047, 9054, 9117, 9266}) {
        // A new action starts out enabled, so the return value matters here, and the second loop
        // shows that the rules really switch an action off.
        QAction action;
        ASSERT_TRUE(commands->UpdateCommand(id, &action)) << id;
        EXPECT_TRUE(action.isEnabled()) << id;
    }
    // Their rules still hold: no prompt, no password change, no recording.
    xfCurrentSessionConfig().QVCPRMPT = 0;
    xfCurrentSessionConfig().QVENCPW = 0;
    m_env->m_syncRecording = 0;
    // 9054 is left out, as none of the three values switched off above belongs to it.
    for (int id : {9047, 9117, 9266}) {
        QAction action;
        commands->UpdateCommand(id, &action);
        EXPECT_FALSE(action.isEnabled()) << id;
    }
    m_env->m_syncRecording = 0;
}

TEST_F(FrameDialogsSim, TheSynchronisationKeysOfferTheSameTwentySixEntries)
{
    xfSyncCommandDlg dialog(frame.get());
    // Both members are positions in the list: 0 is the empty entry, 1 is Enter and a key Fn is at
    // n + 1, so 25 is F24, the last of the 26.
    dialog.m_pre = 1;
    dialog.m_post = 25;
    dialog.show();
    QApplication::processEvents();
    QStringList expected{QString(), QStringLiteral("Enter")};
    for (int f = 1; f <= 24; ++f)
        expected << QStringLiteral("F%1").arg(f);
    for (int id : {xfSyncCommandDlg::IdPre, xfSyncCommandDlg::IdPost}) {
        auto* list = qobject_cast<QComboBox*>(control(dialog, id));
        ASSERT_NE(list, nullptr);
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, expected);
    }
    EXPECT_EQ(qobject_cast<QComboBox*>(control(dialog, xfSyncCommandDlg::IdPre))->currentText(), QStringLiteral("Enter"));
    // Position 3 is F2. Only this list is changed, so after the click m_post must read 3 and m_pre
    // still 1.
    qobject_cast<QComboBox*>(control(dialog, xfSyncCommandDlg::IdPost))->setCurrentIndex(3);
    click(dialog, 1);
    EXPECT_EQ(dialog.m_pre, 1);
    EXPECT_EQ(dialog.m_post, 3);
}

TEST_F(FrameDialogsSim, TheCustomisationSaveAsksForADescriptionAndKeepsItAsTyped)
{
    // The level is the input; the two flags are the enabled state expected of the standard box and
    // of the key controls.
    struct Case {
        QChar level;
        bool standard, keys;
    };
    // A blank level enables neither group, U only the keys, S and Y both.
    for (const Case& c : {Case{QLatin1Char(' '), false, false}, Case{QLatin1Char('U'), false, true},
                          Case{QLatin1Char('S'), true, true}, Case{QLatin1Char('Y'), true, true}}) {
        SCOPED_TRACE(QString(c.level).toStdString());
        xfSflSettingsSaveDlg dialog(frame.get());
        // Set after construction, so the constructor cannot have used these values; they have to
        // reach the controls when the dialog is shown.
        dialog.m_level = c.level;
        dialog.m_keys.m_user = QStringLiteral("QVDEMO");
        dialog.m_keys.m_userSelected = 1;
        dialog.show();
        dialog.activateWindow();
        QApplication::processEvents();
        EXPECT_TRUE(control(dialog, xfSflSettingsSaveDlg::IdDescription)->isEnabled());
        EXPECT_TRUE(control(dialog, xfSflSettingsSaveDlg::IdDefault)->isEnabled());
        EXPECT_TRUE(control(dialog, 1)->isEnabled());
        EXPECT_TRUE(control(dialog, 2)->isEnabled());
        EXPECT_EQ(control(dialog, xfSflSettingsSaveDlg::IdStandard)->isEnabled(), c.standard);
        for (int id : {7199, 7076, 7201, 7020, 7200, 7078, 7202, 7014})
            EXPECT_EQ(control(dialog, id)->isEnabled(), c.keys) << id;
        // The user is shown at every level, also where the control is disabled.
        EXPECT_EQ(control(dialog, 7014)->property("text").toString(), QStringLiteral("QVDEMO"));
    }
    // An empty description is refused; a description comes back as typed.
    xfSflSettingsSaveDlg dialog(frame.get());
    dialog.m_hideDefault = 1;
    dialog.show();
    dialog.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(control(dialog, xfSflSettingsSaveDlg::IdDefault)->isHidden());
    click(dialog, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("Descrizione Obblogatoria"));
    EXPECT_TRUE(dialog.isVisible());
    // Goes to the focus, so the refusal must have left the cursor in the description.
    type(dialog, QStringLiteral("Vista dell'ufficio"));
    click(dialog, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Case and apostrophe come back unchanged, unlike the command prompt, which turns its text to
    // upper case.
    EXPECT_EQ(dialog.m_description, QStringLiteral("Vista dell'ufficio"));
}

} // namespace
