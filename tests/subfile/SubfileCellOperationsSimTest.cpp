// The grid's cell operations on the demo customer list against the gateway
// simulator: the properties of a cell, the linked files of the selected
// records saved or mailed, signing and its check, and the cell's commands.
#include "SubfileGridDemoSupport.h"

#include "bars/xfDialogRunner.h"
#include "controls/xfFieldController.h"
#include "controls/xfFieldFileServices.h"
#include "controls/xfFieldProperties.h"
#include "controls/xfModelProperties.h"
#include "controls/xfPropertiesDlg.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfQvCmdMap.h"
#include "host/xfQuovane400Session.h"
#include "foundation/xfFileHelpers.h"
#include "help/xfHelpPropertiesDialog.h"
#include "help/xfHelpServices.h"
#include "subfile/xfSubfileControlEx.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>

namespace qv::test {
namespace {

// Only the last test loads this list. SHOWCODE and INFOCODE take CODE and share the part of their
// text before the slash, Clienti, while MAILNAME takes NAME and shows as Posta. The top-level
// texts of a menu therefore tell whether a command of another column slipped in. INFOCODE alone is
// in category 3; the other two are in category 1.
const char kCommands[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<XFCMDDOC>
  <XFCMD><CMDKEY>SHOWCODE</CMDKEY><TEXT>Clienti/Scheda</TEXT><QVCMD>DSPCUS</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <V1 N="*CODE" T="N" LF="1" LT="9" D="0"/></XFCMD>
  <XFCMD><CMDKEY>MAILNAME</CMDKEY><TEXT>Posta</TEXT><QVCMD>MAILCUS</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <V1 N="*NAME" T="A" LF="1" LT="40"/></XFCMD>
  <XFCMD><CMDKEY>INFOCODE</CMDKEY><TEXT>Clienti/Informazioni</TEXT><QVCMD>DSPINF</QVCMD><QVCMDCATG>3</QVCMDCATG>
    <V1 N="*CODE" T="N" LF="1" LT="9" D="0"/></XFCMD>
</XFCMDDOC>
)";

// Takes the place of the save dialog: whatever path the test put in answer comes back at once.
class AnsweringFileServices : public xfFieldFileServices
{
public:
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        // Counted so that a test can prove one question serves several records.
        ++asked;
        return answer;
    }
    QString answer;
    int asked = 0;
};

// Takes the place of the outside programs, so no mail agent is launched. The path of each list
// file is kept and 1 is returned; the object broker call returns 0 and leaves the process pointer
// untouched.
class RecordingMail : public xfOutsidePrograms
{
public:
    int StartOleObjectBroker(const xfObjectURL&, const QString&, std::unique_ptr<QProcess>&) override { return 0; }
    int StartMailAgent(const QString& listFile) override
    {
        lists << listFile;
        return 1;
    }
    QStringList lists;
};

// The grid, the environment and the message box hook hold pointers into this fixture (files, mail,
// boxes), so whatever SetUp installs has to be taken out again in TearDown before the members go.
class SubfileCellOperationsSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        // Each test works on its own copy because some write documents into it. The argument and
        // the field controller are in place before the base SetUp, so that they are there when the
        // list is opened.
        m_data = demoDataCopy();
        m_simArguments << QStringLiteral("--data") << m_data;
        xfInstallFieldController();
        CustomerListGridTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base function, so it has to
        // be asked for here before the environment is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        xfSetFieldFileServices(&files);
        xfGetUIEnvironment()->SetOutsidePrograms(&mail);
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void TearDown() override
    {
        // The properties test leaves a runner that refers to a local of its helper; it must not be
        // called afterwards.
        xfSetModalDialogRunner({});
        xfSetFieldFileServices(nullptr);
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        // GoogleTest calls TearDown even after a skipped or failed SetUp, so the environment may
        // not exist.
        if (xfGetUIEnvironment())
            xfGetUIEnvironment()->SetOutsidePrograms(nullptr);
        // The command map and the controller factory are shared by the whole process; left filled,
        // they would reach the next test.
        xfGetCommandMap().RemoveAll();
        xfSetFieldControllerFactory({});
        CustomerListGridTest::TearDown();
    }
    // The grid's operation behind a menu command.
    void command(int id)
    {
        switch (id) {
        case 9041: grid->ShowProperties(); break;
        case 9046: grid->SaveAs(); break;
        case 9049: grid->SendByMail(); break;
        case 9228: grid->VerifyDocumentSignature(); break;
        // FAIL leaves only this helper. The calling test goes on unless it checks for a fatal
        // failure.
        default: FAIL() << id;
        }
        QApplication::processEvents();
    }
    // Makes (record's first row, column) current and selects `records`.
    void select(const std::vector<int>& records, const char* column)
    {
        const int col = columnOf(column);
        ASSERT_GT(col, 0) << column;
        // The current cell comes first, as moving it can change the selection. Selecting through
        // the selection model afterwards replaces the selection and leaves the current cell where
        // it is.
        grid->SetCurrentCell(grid->GetFirstRowOfRecord(records.front()), col);
        QItemSelection selection;
        for (int record : records) {
            const int row = grid->GetFirstRowOfRecord(record);
            // Spans the record's first row from column 1 to the last column; column 0 stays out.
            selection.select(grid->Model().index(row, 1), grid->Model().index(row, grid->GetColCount() - 1));
        }
        grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    xfFieldModel* cellOf(int record, const char* column)
    {
        // Grid columns run one ahead of the model's: a field in grid column 3 is model column 2.
        // The record is the model's index, not a grid row.
        return model->GetCellField(record, columnOf(column) - 1);
    }
    QStringList mailLists() const
    {
        // The folder may already hold such files, so a test compares the names before and after
        // instead of expecting none.
        return QDir(xfGetPrivateTempFolder()).entryList({QStringLiteral("@MA*")}, QDir::Files);
    }

    QString m_data;
    QStringList boxes;
    AnsweringFileServices files;
    RecordingMail mail;
};

TEST_F(SubfileCellOperationsSim, PropertiesOfACellHideAValueItsRecordDoesNotDisplay)
{
    ASSERT_FALSE(HasFatalFailure());
    struct Shown { QString name, format, value; };
    const auto run = [this]() {
        Shown shown;
        // Called in place of the modal loop. It reads the edits by object name, "ctl" followed by
        // the control's id, and answers Rejected so that the dialog is not accepted.
        xfSetModalDialogRunner([&shown](QDialog& dialog) {
            dialog.show();
            const auto text = [&](int id) { return dialog.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id))->text(); };
            shown = {text(xfFieldProperties::IdName), text(xfFieldProperties::IdFormat), text(xfModelProperties::IdValue)};
            return int(QDialog::Rejected);
        });
        command(9041);
        return shown;
    };
    select({1}, "NAME");
    xfFieldModel* cell = cellOf(1, "NAME");
    ASSERT_NE(cell, nullptr);
    Shown shown = run();
    EXPECT_EQ(shown.name, QStringLiteral("NAME"));
    EXPECT_EQ(shown.format, QStringLiteral("CUSTSFL"));
    EXPECT_EQ(shown.value, cell->GetValue());
    // An empty value here would make the second half of the test pass without proving that
    // anything was hidden.
    EXPECT_FALSE(shown.value.trimmed().isEmpty());
    // Non-display in effect for this record.
    cell->m_answerAttributes = 1;
    // Set on this record's cell, not on the column. The dialog must still name the field but leave
    // its value empty.
    cell->SetDisplayFlag(xfBaseModel::DspND, true);
    shown = run();
    EXPECT_EQ(shown.name, QStringLiteral("NAME"));
    EXPECT_EQ(shown.value, QString());
}

// Gestione Help of a cell shows the cell's own pages: no format stands in.
class RecordingCellHelp : public xfHelpServices
{
public:
    void RunProperties(xfHelpPropertiesDialog& dialog) override
    {
        // Keeps the model pointers and lets the dialog go without running it.
        models.push_back(dialog.m_model);
        secondFormats.push_back(dialog.m_secondFormat);
    }
    std::vector<xfBaseModel*> models;
    std::vector<xfBaseModel*> secondFormats;
};

TEST_F(SubfileCellOperationsSim, GestioneHelpOfACellShowsTheCellsOwnPages)
{
    ASSERT_FALSE(HasFatalFailure());
    RecordingCellHelp help;
    xfSetHelpServices(&help);
    select({1}, "NAME");
    grid->ShowHelp(0);
    QApplication::processEvents();
    // The services object is a local, so it is unregistered before the first assertion that could
    // leave the test.
    xfSetHelpServices(nullptr);
    ASSERT_EQ(help.models.size(), 1u);
    // The column's field, as the grid's help key names it.
    const auto* field = dynamic_cast<xfFieldModel*>(help.models[0]);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_Name, QStringLiteral("NAME"));
    EXPECT_EQ(help.secondFormats[0], nullptr);
}

TEST_F(SubfileCellOperationsSim, SaveAsOverThreeRecordsCopiesThreeFilesIntoTheFolder)
{
    ASSERT_FALSE(HasFatalFailure());
    // Three documents on the IFS, named by the records' name cells.
    const QStringList names = {QStringLiteral("UNO.PDF"), QStringLiteral("DUE.PDF"), QStringLiteral("TRE.PDF")};
    for (int i = 0; i < 3; ++i) {
        // Each file contains its own name, so a copy saved under the wrong name would show. The
        // link /QUOVANE400/OBJECTS/UNO.PDF is the file objects/QUOVANE400/OBJECTS/UNO.PDF below
        // the data folder.
        ASSERT_TRUE(writeFile(m_data + QStringLiteral("/objects/QUOVANE400/OBJECTS/") + names[i], names[i].toUtf8()));
        cellOf(i, "NAME")->SetValue(QStringLiteral("/QUOVANE400/OBJECTS/") + names[i], false);
    }
    select({0, 1, 2}, "NAME");
    const QString folder = freshFolder(QStringLiteral("saved"));
    // The answer names only the first file; DUE.PDF and TRE.PDF must land beside it under their
    // own names.
    files.answer = folder + QStringLiteral("/UNO.PDF");
    command(9046);
    EXPECT_EQ(files.asked, 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("DUE.PDF"), QStringLiteral("TRE.PDF"), QStringLiteral("UNO.PDF")}));
    for (const QString& name : names)
        EXPECT_EQ(readFile(folder + QLatin1Char('/') + name), name.toUtf8());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

TEST_F(SubfileCellOperationsSim, SendByMailOverValuesThatAreNoLinks)
{
    ASSERT_FALSE(HasFatalFailure());
    const QStringList before = mailLists();
    select({0, 1}, "CITY");
    command(9049);
    // One message for each selected record: a bad link does not stop the operation at the first.
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Impossibile spedire il file: link non valido."),
                                  QStringLiteral("Impossibile spedire il file: link non valido.")}));
    EXPECT_TRUE(mail.lists.isEmpty());
    EXPECT_EQ(mailLists(), before);
}

TEST_F(SubfileCellOperationsSim, TheCodeCellsLinkIsTheDemoManual)
{
    ASSERT_FALSE(HasFatalFailure());
    select({0}, "CODE");
    const QString folder = freshFolder(QStringLiteral("saved"));
    files.answer = folder + QStringLiteral("/manuale.pdf");
    command(9046);
    EXPECT_EQ(readFile(files.answer), readFile(m_data + QStringLiteral("/objects/QUOVANE400/OBJECTS/MANUALE.PDF")));
}

// The signing entries reach the grid's signing with their kinds.
class SigningGrid : public xfSubfileControl
{
public:
    // Overridden to note the kind only, so the test needs neither a document nor the simulator.
    void SignDocumentOfKind(int kind) override { kinds.push_back(kind); }
    std::vector<int> kinds;
};

TEST(SubfileCellSigning, TheSigningEntriesGiveTheirKinds)
{
    xfInstallFieldController();
    SigningGrid grid;
    // The controller comes from the installed factory, so the installation has to come first.
    grid.CreateController();
    auto* controller = dynamic_cast<xfFieldController*>(grid.GetController());
    ASSERT_NE(controller, nullptr);
    // The ids map in order: 9225 gives kind 0, 9226 gives 1 and 9227 gives 2.
    for (int id : {9225, 9226, 9227})
        controller->OnCommand(id);
    EXPECT_EQ(grid.kinds, (std::vector<int>{0, 1, 2}));
    xfSetFieldControllerFactory({});
}

TEST_F(SubfileCellOperationsSim, VerifyStartsTheComponentWithThreeArguments)
{
    ASSERT_FALSE(HasFatalFailure());
    // A document whose name holds a blank, linked from the name cell.
    ASSERT_TRUE(writeFile(m_data + QStringLiteral("/objects/QUOVANE400/OBJECTS/con spazio.pdf"), "firmato"));
    cellOf(0, "NAME")->SetValue(QStringLiteral("/QUOVANE400/OBJECTS/con spazio.pdf"), false);
    select({0}, "NAME");
    // Without the component nothing starts.
    m_env->m_componentFound[24] = 0;
    m_env->m_componentPaths[24].clear();
    command(9228);
    EXPECT_TRUE(boxes.isEmpty());
    // A recorder as the component: one argument a line.
    const QString folder = freshFolder(QStringLiteral("recorder"));
    const QString out = folder + QStringLiteral("/argv.txt");
    const QString recorder = folder + QStringLiteral("/recorder.sh");
    // The quoted "$@" keeps an argument with a blank on one line. Writing to a .tmp file and
    // renaming it means the wait below cannot find a half-written argv.txt.
    ASSERT_TRUE(writeFile(recorder, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\n"
                                                   "mv '%1.tmp' '%1'\n")
                                        .arg(out)
                                        .toUtf8()));
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env->m_componentFound[24] = 1;
    m_env->m_componentPaths[24] = recorder;
    command(9228);
    // The component runs as a separate process, so its output is awaited for up to 200 times 20
    // ms, about 4 seconds.
    for (int i = 0; i < 200 && !QFileInfo::exists(out); ++i)
        QTest::qWait(20);
    const QStringList argv = QString::fromUtf8(readFile(out)).split(u'\n', Qt::SkipEmptyParts);
    // A name split at its blank would give four arguments here.
    ASSERT_EQ(argv.size(), 3) << argv.join(u'|').toStdString();
    EXPECT_EQ(argv[0], QStringLiteral("/C") + m_env->GetRootCADirectory());
    EXPECT_EQ(argv[1], QStringLiteral("/T"));
    EXPECT_TRUE(argv[2].startsWith(QStringLiteral("/I/"))) << argv[2].toStdString();
    EXPECT_TRUE(argv[2].endsWith(QStringLiteral("con spazio.pdf"))) << argv[2].toStdString();
    m_env->m_componentFound[24] = 0;
    m_env->m_componentPaths[24].clear();
}

TEST_F(SubfileCellOperationsSim, CommandsOfACellAndTheFirstFieldCommand)
{
    ASSERT_FALSE(HasFatalFailure());
    reopenWithCommands(m_data, kCommands);
    ASSERT_FALSE(HasFatalFailure());

    const int code = columnOf("CODE");
    QMenu menu;
    ASSERT_TRUE(grid->BuildCellCommandsMenu(grid->GetFirstRowOfRecord(0), code, 9200, menu));
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList{QStringLiteral("Clienti")});
    QMenu header;
    // Row 0 is the header, which has no record: the call returns false and adds nothing to the
    // menu.
    EXPECT_FALSE(grid->BuildCellCommandsMenu(0, code, 9200, header));
    EXPECT_TRUE(header.actions().isEmpty());

    // The first more-information command of the code; the link option
    // off: the list's size.
    select({0}, "CODE");
    // FindFieldCommand gives an index into this list, so its size stands for "none found" and a
    // smaller number for a command.
    const int size = int(xfFieldViewport::CommandList(xfFieldViewport::MoreInfoCommands).size());
    xfCurrentSessionConfig().QVDBLNKS = 0;
    EXPECT_EQ(grid->FindFieldCommand(), size);
    xfCurrentSessionConfig().QVDBLNKS = 1;
    EXPECT_LT(grid->FindFieldCommand(), size);
}

} // namespace
} // namespace qv::test
