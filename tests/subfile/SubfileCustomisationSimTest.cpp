// Customisations the host keeps, from the demo customer list against the
// simulator: the number of rows the list shows (grid menu 9242), a column's
// heading, and the customisation key dialog that starts the host's
// maintenance programs.
#include "SubfileGridDemoSupport.h"

#include "bars/xfPopupMenu.h"
#include "common/SimHarness.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfAttribute.h"
#include "model/xfDisplayFile.h"
#include "subfile/xfVideoCustomizationDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Fixture that watches three outlets of a customisation: the commands handed to new sessions, the
// message boxes shown, and the requests the simulator logs after a mark. A test acts on a dialog
// and then reads from these what reached the host and what was refused.
class SubfileCustomisationSim : public CustomerListGridTest
{
protected:
    // The programs the key dialog starts open as new session documents;
    // here their jobs start on the simulator, as the workbook's would.
    struct Sessions : xf400EnvironmentControl {
        QStringList commands;
        void OpenDocument(const QString& command, int) override
        {
            // The command is noted first, then its job is started, which puts the program call
            // into the simulator's log. The job model lives just for this call.
            commands << command;
            xfJobModel started;
            started.OpenJob(command);
        }
    };
    std::unique_ptr<xf400EnvironmentControl> makeEnvironment() override
    {
        auto made = std::make_unique<Sessions>();
        // The raw pointer is taken before ownership passes to the caller. It may be used as long
        // as the environment lives and must not be deleted here.
        sessions = made.get();
        return made;
    }
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        // A skip or a fatal failure in the base SetUp does not end this override by itself, so it
        // is asked for before the log is read.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Boxes are answered without a user and their texts collected. The lambda holds this, so
        // TearDown has to replace it before the fixture is destroyed.
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
        // Set last, so the requests that opened the list do not count as the test's own.
        mark = logSize();
    }
    void TearDown() override
    {
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        CustomerListGridTest::TearDown();
    }

    int logSize() const { return int(simtest::readRequestLog(m_log).size()); }
    // The actions (and notes) logged since the mark, the mark moved on.
    QStringList actionsSinceMark(QStringList* notes = nullptr)
    {
        const QList<QJsonObject> log = simtest::readRequestLog(m_log);
        QStringList actions;
        for (qsizetype i = mark; i < log.size(); ++i) {
            const QString action = log.at(i).value(QStringLiteral("action")).toString();
            // Message requests and log lines without an action are passed over, so that expected
            // lists name just the customisation's own steps. Both lists skip them alike, and a
            // note keeps the index of its action.
            if (action == QLatin1String("GETMSG") || action.isEmpty())
                continue;
            actions << action;
            if (notes)
                *notes << log.at(i).value(QStringLiteral("note")).toString();
        }
        // The mark moves to the end of the log, past the skipped lines too, so a second call
        // returns what came later.
        mark = int(log.size());
        return actions;
    }

    xfSubfileSizeCustomizationDlg* openSize()
    {
        xfCurrentSessionConfig().QVENPSFS = 1;
        grid->OnGridMenuCommand(9242);
        auto* dialog = grid->findChild<xfSubfileSizeCustomizationDlg*>();
        // A function that returns a value cannot use ASSERT, so a missing dialog is reported here
        // and returned as null. Callers check the pointer again before using it.
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            EXPECT_TRUE(dialog->isVisible());
        return dialog;
    }
    static void typeSize(xfSubfileSizeCustomizationDlg& dialog, const QString& size)
    {
        dialog.findChild<QLineEdit*>(QStringLiteral("ctl7448"))->setText(size);
    }
    xfFieldModel* nameField() const
    {
        // Column 0 holds the row headers and a field's index is one less than its grid column. A
        // result of 0 or less gives null instead of a negative index.
        const int column = columnOf("NAME");
        return column > 0 ? model->GetColumnCellField(column - 1) : nullptr;
    }

    Sessions* sessions = nullptr;
    QStringList boxes;
    int mark = 0;
};

TEST_F(SubfileCustomisationSim, TheGridMenuOffersTheSubfileSizeAndItsDialogReadsTheMaximum)
{
    xfCurrentSessionConfig().QVENPSFS = 1;
    std::unique_ptr<xfPopupMenu> menu = grid->BuildGridMenu();
    ASSERT_TRUE(menu);
    QAction* size = nullptr;
    for (QAction* action : menu->actions())
        if (action->data().toInt() == 9242)
            size = action;
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(size->isEnabled());
    EXPECT_EQ(size->text(), QStringLiteral("Personalizza Dimensione Subfile"));

    xfSubfileSizeCustomizationDlg* dialog = openSize();
    ASSERT_NE(dialog, nullptr);
    const QString label = dialog->findChild<QLabel*>(QStringLiteral("ctl7447"))->text();
    EXPECT_TRUE(label.startsWith(QStringLiteral("New Subfile Size"))) << label.toStdString();
    // The maximum stands on the label's second line. The test below depends on it: 600 is over
    // this 500 and is refused.
    EXPECT_TRUE(label.endsWith(QStringLiteral("\nMax: 500"))) << label.toStdString();
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("ctl7449"))->text(), QStringLiteral("15"));
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("ctl7170"))->currentText(), QStringLiteral("QVCUSTSFL"));
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("ctl7061"))->isChecked());
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("ctl7056"))->isChecked());
    dialog->reject();
}

TEST_F(SubfileCustomisationSim, ASizeOverTheMaximumIsRefusedAndZeroClosesWithoutARequest)
{
    xfSubfileSizeCustomizationDlg* dialog = openSize();
    ASSERT_NE(dialog, nullptr);
    typeSize(*dialog, QStringLiteral("600"));
    dialog->accept();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first(), QStringLiteral("Valore illegale"));
    // A refused value keeps the dialog open for a correction, while 0 closes it. The log is read
    // once at the end, so neither attempt may have sent a request.
    EXPECT_TRUE(dialog->isVisible());
    typeSize(*dialog, QStringLiteral("0"));
    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(actionsSinceMark().isEmpty());
}

TEST_F(SubfileCustomisationSim, TwentyFiveIsKeptOnTheHostAndTheNextPageHoldsTwentyFiveRows)
{
    xfDisplayFile cache(QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"));
    ASSERT_TRUE(cache.SetCachePaths());
    // The container has to be there beforehand, because the end of this test checks the time stamp
    // that the change leaves on it.
    ASSERT_TRUE(QFileInfo::exists(cache.GetContainerPath()));
    xfSubfileSizeCustomizationDlg* dialog = openSize();
    ASSERT_NE(dialog, nullptr);
    xfFieldModel* size = dialog->m_sizeField;
    ASSERT_NE(size, nullptr);
    typeSize(*dialog, QStringLiteral("25"));
    dialog->accept();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();

    QStringList notes;
    // The order matters: the attribute is written, the display file refreshed, and then the size
    // is passed to the running job by a command. The notes follow the same order, so the command
    // is note 2.
    EXPECT_EQ(actionsSinceMark(&notes),
              (QStringList{QStringLiteral("QVWRTCATR"), QStringLiteral("UPDDSPD"), QStringLiteral("EXECB")}));
    ASSERT_EQ(notes.size(), 3);
    EXPECT_TRUE(notes.at(2).startsWith(QStringLiteral("CALL PGM(QVPUTENV) PARM('QVSFLSIZ CUSTLIST  CUSTSFL     ")))
        << notes.at(2).toStdString();
    // The size travels as seven digits filled with zeros, 25 as 0000025, in the command as well as
    // in the attribute's rule.
    EXPECT_TRUE(notes.at(2).contains(QStringLiteral("' '0000025 "))) << notes.at(2).toStdString();
    EXPECT_EQ(xfSizeRule(25), QStringLiteral("T();R(0000025);E();"));
    ASSERT_NE(size->FindAttribute(661), nullptr);
    EXPECT_EQ(size->FindAttribute(661)->m_rule, QStringLiteral("T();R(0000025);E();"));
    // The stamp is 24 * 60 * 60 seconds, one day after the epoch, which makes the cached container
    // older than whatever is written now.
    EXPECT_EQ(QFileInfo(cache.GetContainerPath()).lastModified().toSecsSinceEpoch(), 86400);

    // The program's next page: 25 customers.
    ASSERT_TRUE(pressKey(host.get(), Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(host->findChild<xfSubfileControlEx*>() != nullptr, 5000);
    // The control is looked up anew under the host, since the next page may bring another one than
    // the fixture's grid.
    auto* shown = host->findChild<xfSubfileControlEx*>();
    ASSERT_NE(shown, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(shown->GetSubfileModel()->GetRowCount(), 25, 5000);
}

TEST_F(SubfileCustomisationSim, DeletingTheSizeSendsZeroAndLeavesAnEventForTheList)
{
    xfSubfileSizeCustomizationDlg* dialog = openSize();
    ASSERT_NE(dialog, nullptr);
    xfFormatModel* parent = model->GetParentFormat();
    ASSERT_NE(parent, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("ctl7187"))->click();
    QStringList notes;
    EXPECT_EQ(actionsSinceMark(&notes),
              (QStringList{QStringLiteral("QVDELCATR"), QStringLiteral("UPDDSPD"), QStringLiteral("EXECB")}));
    ASSERT_EQ(notes.size(), 3);
    // Deleting still sends a size to the job, namely zero; leaving the command out would keep the
    // old value in force there.
    EXPECT_TRUE(notes.at(2).contains(QStringLiteral("' '0000000 "))) << notes.at(2).toStdString();
    bool sixth = false;
    for (const auto& event : parent->GetTimerEvents())
        sixth = sixth || event->GetKind() == 6;
    EXPECT_TRUE(sixth);
}

TEST_F(SubfileCustomisationSim, AColumnHeadingIsWrittenAsAttribute2321AndTheDisplayFileRefreshed)
{
    xfFieldModel* field = nameField();
    ASSERT_NE(field, nullptr);
    // The heading must start without a customisation, because the disabled delete button and the
    // later return to null both rest on that.
    ASSERT_EQ(field->FindAttribute(2321), nullptr);
    grid->OnColumnHeading(field);
    auto* dialog = grid->findChild<xfSubfileHeaderCustomizationDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("ctl7187"))->isEnabled());
    dialog->findChild<QLineEdit*>(QStringLiteral("ctl7450"))->setText(QStringLiteral("Nome cliente"));
    dialog->accept();
    // A heading takes two requests and no command to the job, unlike the size, and its write
    // request is QVWRTATR where the size uses QVWRTCATR.
    EXPECT_EQ(actionsSinceMark(), (QStringList{QStringLiteral("QVWRTATR"), QStringLiteral("UPDDSPD")}));
    ASSERT_NE(field->FindAttribute(2321), nullptr);
    EXPECT_EQ(field->FindAttribute(2321)->m_rule, QStringLiteral("T();R(Nome cliente);E();"));

    QApplication::processEvents();
    grid->OnColumnHeading(field);
    QPointer<xfSubfileHeaderCustomizationDlg> again;
    // The first dialog can still be among the grid's children after it closed, so the visible one
    // is picked. QPointer turns null by itself if the dialog is destroyed.
    for (auto* d : grid->findChildren<xfSubfileHeaderCustomizationDlg*>())
        if (d->isVisible())
            again = d;
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->findChild<QPushButton*>(QStringLiteral("ctl7187"))->isEnabled());
    again->findChild<QPushButton*>(QStringLiteral("ctl7187"))->click();
    EXPECT_EQ(actionsSinceMark(), (QStringList{QStringLiteral("QVDELATR"), QStringLiteral("UPDDSPD")}));
    EXPECT_EQ(field->FindAttribute(2321), nullptr);
}

TEST_F(SubfileCustomisationSim, TheKeyDialogStartsTheMaintenanceProgramsWithQuotedPaddedKeys)
{
    // Each case fills either sent or message, and an empty message is what makes the loop expect a
    // started program. The text fields are typed in whether or not their box is checked.
    struct Case {
        const char* name;
        int kind;
        bool language, company, group, user;
        QString languageText, groupText, library;
        QString sent;    // a part of the command started, empty: none
        QString message; // the box shown, empty: none
    };
    // Keys are ten characters wide: ITA gets seven blanks, and a key that is not checked goes as
    // ten blanks, as QPGMR does in the first case. D'ARCO counts as six characters and gets four
    // blanks; its apostrophe is doubled for the command and adds nothing to the width.
    const QString blank10(10, QLatin1Char(' '));
    const Case cases[] = {
        {"kind 2, only the language", 2, true, false, false, false, QStringLiteral("ITA"), QStringLiteral("QPGMR"),
         QString(),
         QStringLiteral("CALL QVOBJPRFC PARM('ITA       ' '%1' '%1' '%1' 'QVDEMO    ' 'CUSTLIST  '").arg(blank10),
         QString()},
        {"a group with an apostrophe", 2, false, false, true, false, QString(), QStringLiteral("D'ARCO"), QString(),
         QStringLiteral("'D''ARCO    '"), QString()},
        {"nothing checked", 2, false, false, false, false, QStringLiteral("ITA"), QString(), QString(), QString(),
         QStringLiteral("Selezionare almeno un elemento di personalizzazione.")},
        {"kind 1 without a language", 1, true, false, false, false, QString(), QString(), QString(), QString(),
         QStringLiteral("Inserire una lingua.")},
        {"kind 3 with the language", 3, true, false, false, false, QStringLiteral("ITA"), QString(), QString(),
         QStringLiteral("CALL QVTABHANC PARM('ITA       '"), QString()},
        {"kind 5 adds columns", 5, false, false, false, false, QString(), QString(), QString(),
         QStringLiteral("CALL QVDSAHANC PARM('QVDEMO    ' 'CUSTLIST  '"), QString()},
        {"a library with a separator", 2, true, false, false, false, QStringLiteral("ITA"), QString(),
         QStringLiteral("A/B"), QString(), QStringLiteral("Valore illegale")},
        {"a library of two dots", 2, true, false, false, false, QStringLiteral("ITA"), QString(), QStringLiteral(".."),
         QString(), QStringLiteral("Valore illegale")},
    };
    xfFormatModel* root = model->GetParentFormat();
    ASSERT_NE(root, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        sessions->commands.clear();
        mark = logSize();
        xfVideoCustomizationDlg dialog;
        // FillKeys() runs first and the case's values go over it. The library is replaced just
        // where a case names one, so the others send the one that was filled in.
        dialog.FillKeys(root, root->m_answerFormats, c.kind);
        if (!c.library.isEmpty())
            dialog.m_library = c.library;
        dialog.show();
        dialog.findChild<QCheckBox*>(QStringLiteral("ctl7050"))->setChecked(c.language);
        dialog.findChild<QCheckBox*>(QStringLiteral("ctl7056"))->setChecked(c.company);
        dialog.findChild<QCheckBox*>(QStringLiteral("ctl7058"))->setChecked(c.group);
        dialog.findChild<QCheckBox*>(QStringLiteral("ctl7061"))->setChecked(c.user);
        dialog.findChild<QLineEdit*>(QStringLiteral("ctl7245"))->setText(c.languageText);
        dialog.findChild<QLineEdit*>(QStringLiteral("ctl7235"))->setText(c.groupText);
        dialog.accept();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(dialog.isVisible());
            ASSERT_EQ(sessions->commands.size(), 1);
            QStringList notes;
            const QStringList actions = actionsSinceMark(&notes);
            ASSERT_FALSE(actions.isEmpty());
            // The command is looked for in the simulator's log and not in the collected commands,
            // so quoting and padding are checked as they arrive at the host.
            EXPECT_TRUE(notes.join(QLatin1Char('|')).contains(c.sent)) << notes.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes.first(), c.message);
            // After a refusal the dialog stays open, no session is started and nothing is logged,
            // so the check comes before the first step towards the host.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(sessions->commands.isEmpty());
            EXPECT_TRUE(actionsSinceMark().isEmpty());
        }
    }
}

} // namespace
