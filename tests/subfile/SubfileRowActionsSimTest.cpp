// What a click, a double click or a cell command does to a record of the demo
// customer list against the gateway simulator: the row header's default
// option, print requests and spool files, the help-document row, the put
// commands, check boxes, the corner click, the calendar's date, the more
// information of a cell and the object behind a card's status icon.
#include "SubfileGridDemoSupport.h"
#include "OpenedFilesDesktop.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "help/xfHelpEditDialog.h"
#include "help/xfHelpServices.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileRow.h"
#include "bars/xfPopupMenu.h"
#include "controls/xfFieldController.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfViewportEvents.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QMenu>

#include <functional>

namespace qv::test {
namespace {

using OpenedFiles = OpenedFilesDesktop;

// The attributes of demo field `name` in CUSTLIST: `key`="value" set in its
// tag, and `attrs` added to its attribute list.
void editField(QByteArray& xml, const char* name, const QByteArray& key, const QByteArray& value)
{
    const qsizetype tag = xml.indexOf(QByteArray("XFFLDN=\"") + name + '"');
    ASSERT_GE(tag, 0) << name;
    const qsizetype at = xml.indexOf(' ' + key + "=\"", tag);
    ASSERT_GE(at, 0) << key.constData();
    const qsizetype from = at + key.size() + 3;
    xml.replace(from, xml.indexOf('"', from) - from, value);
}

void addAttributes(QByteArray& xml, const char* name, const QByteArray& attrs)
{
    const qsizetype tag = xml.indexOf(QByteArray("XFFLDN=\"") + name + '"');
    ASSERT_GE(tag, 0) << name;
    const qsizetype end = xml.indexOf('>', tag);
    if (xml.at(end - 1) == '/') {
        xml.replace(end - 1, 2, "><ATTRS>" + attrs + "</ATTRS></FIELD>");
    } else {
        const qsizetype list = xml.indexOf("<ATTRS>", end);
        ASSERT_GE(list, 0);
        xml.insert(list + 7, attrs);
    }
}

class EditorProbe : public xfHelpServices
{
public:
    int RunEditor(xfHelpEditDialog& dialog) override
    {
        titles << dialog.m_editor.m_document.m_title;
        libraries << dialog.m_editor.m_keys.m_displayFileLibrary;
        return xfHelpEditDialog::ResultNone;
    }
    QStringList titles;
    QStringList libraries;
};

class RowActionsSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        m_data = demoDataCopy(QStringLiteral("CUSTLIST"), m_edit ? m_edit : [](QByteArray&) {});
        m_simArguments << QStringLiteral("--data") << m_data;
        CustomerListGridTest::SetUp();
    }

    // The grid row of record `record` (from 1).
    int rowOf(int record) { return grid->GetFirstRowOfRecord(record - 1); }
    xfFieldModel* fieldOf(int record, const char* name)
    {
        xfSubfileRow* row = model->GetRow(record - 1);
        return row ? row->FindField(QLatin1String(name)) : nullptr;
    }
    // The view that shows cell (row, col): the frozen overlays for the
    // header band and the row headers.
    QTableView* viewOf(int row, int col)
    {
        const auto shown = [](QTableView* view) { return view && view->isVisible() ? view : nullptr; };
        QTableView* view = nullptr;
        if (row < grid->HeaderBandRows())
            view = col == 0 ? shown(grid->FrozenCornerView()) : nullptr;
        if (!view && row < grid->HeaderBandRows())
            view = shown(grid->FrozenTopView());
        if (!view && col == 0)
            view = shown(grid->FrozenLeftView());
        return view ? view : grid;
    }
    QPoint centreOf(int row, int col)
    {
        return viewOf(row, col)->visualRect(grid->Model().index(row, col)).center();
    }
    void doubleClick(int row, int col)
    {
        QTest::mouseDClick(viewOf(row, col)->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(row, col));
    }
    void click(int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(viewOf(row, col)->viewport(), Qt::LeftButton, modifiers, centreOf(row, col));
    }
    // Waits for `before` + 1 answers of the program.
    bool waitForProceed(int before)
    {
        for (int i = 0; i < 200 && count("PROCEED") == before; ++i)
            QTest::qWait(20);
        QTest::qWait(50);
        return count("PROCEED") == before + 1;
    }
    QStringList messages()
    {
        QStringList texts;
        if (xfQuovane400MessageList* list = job->GetMessageList())
            for (int i = 0; i < list->GetCount(); ++i)
                texts << list->GetAt(i)->m_text;
        return texts;
    }
    QString spoolFolder() const
    {
        return QDir(xfGetEnvironment()->GetUserXmlDirectory()).filePath(QStringLiteral("SPOOLFILE"));
    }

    QString m_data;
    std::function<void(QByteArray&)> m_edit;
};

// The list's option field carries 2:Modifica;4:Elimina;7:Allegati;: a double
// click on the row header of record 3 writes 2, presses Enter and the
// program answers for that customer.
TEST_F(RowActionsSim, ADoubleClickOnARowHeaderSendsTheDefaultOption)
{
    xfFieldModel* code = fieldOf(3, "CODE");
    ASSERT_NE(code, nullptr);
    const QString customer = code->GetValue().trimmed();
    const int before = count("PROCEED");
    const int shown = xfSubfileControl::s_waitCursorShown;
    doubleClick(rowOf(3), 0);
    EXPECT_EQ(xfSubfileControl::s_waitCursorShown, shown + 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(waitForProceed(before));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Opzione 2 sul cliente %1 eseguita.").arg(customer)});
}

// A click on the corner selects the whole list, a second one deselects it;
// Alt and a click on a column header sorts by that column.
TEST_F(RowActionsSim, TheCornerSelectsAllAndAltOnAHeaderSorts)
{
    click(0, 0);
    EXPECT_EQ(grid->m_selectAll, 1);
    EXPECT_TRUE(grid->selectionModel()->isSelected(grid->Model().index(rowOf(2), 1)));
    click(0, 0);
    EXPECT_EQ(grid->m_selectAll, 0);
    EXPECT_FALSE(grid->selectionModel()->isSelected(grid->Model().index(rowOf(2), 1)));

    const int name = columnOf("NAME");
    ASSERT_GT(name, 0);
    click(0, name, Qt::AltModifier);
    ASSERT_FALSE(model->m_orderFieldNames.isEmpty());
    EXPECT_EQ(model->m_orderFieldNames.first(), QStringLiteral("NAME"));
}

// A spool link is fetched from the gateway into the user's SPOOLFILE folder
// under its base name (".gif" without an extension) and opened; anything
// but a path on the gateway fetches nothing.
TEST_F(RowActionsSim, SpoolLinksComeFromTheGatewayUnderTheirBaseName)
{
    ASSERT_TRUE(writeFile(m_data + QStringLiteral("/http/qsys/spool/f1"), "GIF89a spool"));
    ASSERT_TRUE(writeFile(m_data + QStringLiteral("/http/a/b/report.pdf"), "%PDF-1.4 report"));
    OpenedFiles desktop;
    struct Case {
        const char* link;
        const char* local; // null: nothing fetched
        QByteArray bytes;
    };
    const Case cases[] = {
        {"/qsys/spool/f1", "f1.gif", "GIF89a spool"},
        {"/a/b/report.pdf", "report.pdf", "%PDF-1.4 report"},
        {"http://elsewhere.example/x.pdf", nullptr, {}},
        {"//elsewhere.example/y.pdf", nullptr, {}},
        {"/a/b/..", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        desktop.files.clear();
        grid->ViewSpoolFile(QLatin1String(c.link), 0);
        if (!c.local) {
            EXPECT_TRUE(desktop.files.isEmpty());
            continue;
        }
        const QString local = QDir(spoolFolder()).filePath(QLatin1String(c.local));
        EXPECT_EQ(readFile(local), c.bytes);
        EXPECT_EQ(desktop.files, QStringList{local});
    }
    EXPECT_EQ(QFileInfo(spoolFolder()).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(xfSubfileControl::SpoolLocalFile(QStringLiteral("/s"), QStringLiteral("\\\\host\\share\\x.pdf")),
              QStringLiteral("/s/x.pdf"));
}

// The date chosen in the calendar on a 6-digit number in *DMY: day, month
// and two digits of the year, without separators.
TEST_F(RowActionsSim, TheCalendarWritesASixDigitDayMonthYear)
{
    xfCurrentSessionConfig().QVFMTD = 1;
    const int col = columnOf("CODE");
    ASSERT_GT(col, 0);
    struct Case {
        QDate date;
        const char* stored;
    };
    const Case cases[] = {{QDate(1999, 12, 31), "311299"}, {QDate(2000, 1, 1), "010100"}};
    for (const Case& c : cases) {
        grid->SetCurrentCell(rowOf(2), col);
        grid->m_currentRecord = 1;
        grid->m_currentField = grid->GetFieldIndex(rowOf(2), col);
        grid->OnCalendarDate(c.date);
        EXPECT_EQ(fieldOf(2, "CODE")->GetValue(), QLatin1String(c.stored)) << c.stored;
    }
}

TEST(RowActionsKeys, APutCommandsKeyIsTrimmedAndEnterHasNoNumber)
{
    struct Case {
        const char* key;
        int command;
    };
    const Case cases[] = {{" f05 ", 9005}, {"F12", 9012}, {"", 0}, {"ENTER", 0}, {" *ENTER", 0}, {"enter", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(xfSubfileControl::PutCommandKey(QLatin1String(c.key)), c.command) << c.key;
}

// The option field protected: a double click on a row header writes
// nothing and sends nothing, but the wait cursor came and went.
class RowActionsProtected : public RowActionsSim
{
protected:
    RowActionsProtected()
    {
        m_edit = [](QByteArray& xml) { editOption(xml); };
    }
    static void editOption(QByteArray& xml)
    {
        const QByteArray from = "<ATTR XFATYP=\"2041\" XFS=\"2\">R(PC)</ATTR>";
        const qsizetype at = xml.indexOf(from);
        ASSERT_GE(at, 0);
        xml.replace(at, from.size(), "<ATTR XFATYP=\"2041\" XFS=\"2\">R(PR)</ATTR>");
    }
};

TEST_F(RowActionsProtected, ADoubleClickOnAProtectedRecordWritesNothing)
{
    xfFieldModel* option = fieldOf(3, "OPT");
    ASSERT_NE(option, nullptr);
    ASSERT_TRUE(grid->Model().GetCellStyle(rowOf(3), columnOf("OPT")).GetReadOnly());
    const QString before = option->GetValue();
    const int proceeds = count("PROCEED");
    const int shown = xfSubfileControl::s_waitCursorShown;
    doubleClick(rowOf(3), 0);
    EXPECT_EQ(xfSubfileControl::s_waitCursorShown, shown + 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::qWait(300);
    EXPECT_EQ(option->GetValue(), before);
    EXPECT_EQ(count("PROCEED"), proceeds);
}

// A list of the print format QVPRTD: a CALL in a cell is a print request,
// its backslashes sent as slashes; the listing is opened.
class RowActionsPrintRequest : public RowActionsSim
{
protected:
    RowActionsPrintRequest()
    {
        m_edit = [](QByteArray& xml) {
            const QByteArray from = "<DSPFILE XFFMTN=\"CUSTLIST\"";
            ASSERT_TRUE(xml.contains(from));
            xml.replace(from, "<DSPFILE XFFMTN=\"QVPRTD\"");
        };
    }
};

TEST_F(RowActionsPrintRequest, ACallIsSentWithSlashesAndItsListingOpened)
{
    ASSERT_NE(model->GetParentFormat(), nullptr);
    ASSERT_EQ(model->GetParentFormat()->m_Name, QStringLiteral("QVPRTD"));
    xfFieldModel* name = fieldOf(2, "NAME");
    ASSERT_NE(name, nullptr);
    model->GetRow(1)->SetFieldValue(name, QStringLiteral("CALL PGM(X) PARM('a\\b')"), false);
    OpenedFiles desktop;
    const int before = count("GETSPLF");
    doubleClick(rowOf(2), columnOf("NAME"));
    EXPECT_EQ(count("GETSPLF"), before + 1);
    const QString page = QDir(spoolFolder()).filePath(QStringLiteral("CURSPOOLFILE.html"));
    EXPECT_TRUE(readFile(page).contains("CALL PGM(X) PARM('a/b')")) << readFile(page).constData();
    EXPECT_EQ(desktop.files, QStringList{page});
}

// A help-document row: the field attribute 2327 names holds the row's
// document; a double click opens the help editor on it.
class RowActionsHelpRow : public RowActionsSim
{
protected:
    RowActionsHelpRow()
    {
        m_edit = [](QByteArray& xml) {
            addAttributes(xml, "QVCUSTSFLNAME", "<ATTR XFATYP=\"2327\" XFS=\"1\">R(CITY)</ATTR>");
        };
    }
    void SetUp() override
    {
        RowActionsSim::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        xfSetHelpServices(&probe);
        xfGetUIEnvironment()->m_activeSessionJob = job.get();
    }
    void TearDown() override
    {
        xfSetHelpServices(nullptr);
        if (xfGetUIEnvironment())
            xfGetUIEnvironment()->m_activeSessionJob = nullptr;
        RowActionsSim::TearDown();
    }
    EditorProbe probe;
};

TEST_F(RowActionsHelpRow, ADoubleClickOpensTheHelpEditorOnTheRowsDocument)
{
    struct Case {
        const char* holder;
        int opened;
    };
    const Case cases[] = {
        {"Guida clienti;QVHQVDEMO;*GEN;1;2;DOC0001;", 1},
        {"Guida clienti;QVHQVDEMO;*GEN;1;2;DOC0001;CUST01", 1},
        {"Guida clienti;QVHQVDEMO;*GEN;1;2", 0}, // fewer than six parts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        probe.titles.clear();
        model->GetRow(1)->SetFieldValue(fieldOf(2, "CITY"), QLatin1String(c.holder), false);
        doubleClick(rowOf(2), columnOf("NAME"));
        ASSERT_EQ(probe.titles.size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(probe.titles.first(), QStringLiteral("Guida clienti"));
            EXPECT_EQ(probe.libraries.first(), QStringLiteral("QVHQVDEMO"));
        }
    }
}

// A field with put commands (*PUTL_R:X) of length 5: 9202-9205 on the cell
// of the last context click store their value there.
class RowActionsPutCommands : public RowActionsSim
{
protected:
    RowActionsPutCommands()
    {
        m_edit = [](QByteArray& xml) {
            editField(xml, "QVCUSTSFLCITY", "XFLEN", "5");
            editField(xml, "QVCUSTSFLCITY", "XFCTYP", "1");
            addAttributes(xml, "QVCUSTSFLCITY", "<ATTR XFATYP=\"2187\" XFS=\"1\">R(*PUTL_R:X)</ATTR>");
        };
    }
};

TEST_F(RowActionsPutCommands, EachCommandPutsItsValueAndPressesEnter)
{
    const int col = columnOf("CITY");
    ASSERT_GT(col, 0);
    struct Case {
        int command;
        const char* stored;
    };
    const Case cases[] = {{9202, "X"}, {9203, "XABCD"}, {9204, "ABCDX"}, {9205, "XABCX"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        xfFieldModel* city = fieldOf(2, "CITY");
        ASSERT_NE(city, nullptr);
        model->GetRow(1)->SetFieldValue(city, QStringLiteral("ABCDE"), false);
        grid->m_menuPoint = grid->viewport()->mapToGlobal(centreOf(rowOf(2), col));
        WindowMessageRecorder recorder;
        xfFormatModel* target = model->GetReferenceFormat() ? model->GetReferenceFormat() : model;
        target->AddObserver(&recorder);
        const int before = count("PROCEED");
        grid->SetFieldCommandValue(c.command);
        target->RemoveObserver(&recorder);
        EXPECT_EQ(city->GetValue(), QLatin1String(c.stored));
        ASSERT_FALSE(recorder.messages.empty());
        EXPECT_EQ(recorder.messages.back().first, unsigned(xfWM_KEYDOWN));
        EXPECT_EQ(recorder.messages.back().second, qintptr(xfVK_RETURN));
        // The list comes back with the program's answer.
        ASSERT_TRUE(waitForProceed(before));
        grid = host->findChild<xfSubfileControlEx*>();
        ASSERT_NE(grid, nullptr);
        model = grid->GetSubfileModelEx();
        ASSERT_NE(model, nullptr);
    }
}

// Check boxes: a field with the values 1 and 0, one with only Y (and
// CHECK(ER), which presses Enter at once), one without values.
class RowActionsCheckBoxes : public RowActionsSim
{
protected:
    RowActionsCheckBoxes()
    {
        m_edit = [](QByteArray& xml) {
            editField(xml, "QVCUSTSFLCITY", "XFCTYP", "5");
            addAttributes(xml, "QVCUSTSFLCITY", "<ATTR XFATYP=\"2169\" XFS=\"1\">R(1 0)</ATTR>");
            editField(xml, "QVCUSTSFLNAME", "XFCTYP", "5");
            addAttributes(xml, "QVCUSTSFLNAME",
                          "<ATTR XFATYP=\"2169\" XFS=\"1\">R(Y)</ATTR><ATTR XFATYP=\"2022\" XFS=\"2\">R(ER)</ATTR>");
            editField(xml, "QVCUSTSFLBAL", "XFCTYP", "5");
            editField(xml, "QVCUSTSFLBAL", "XFFLDT", "A");
        };
    }
};

TEST_F(RowActionsCheckBoxes, AClickSwitchesBetweenTheOnAndOffValues)
{
    struct Case {
        const char* field;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"CITY", "0", "1"}, {"CITY", "1", "0"}, {"CITY", "7", "1"},
        {"BAL", "X", " "}, {"BAL", " ", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.before);
        xfFieldModel* cell = fieldOf(2, c.field);
        ASSERT_NE(cell, nullptr);
        model->GetRow(1)->SetFieldValue(cell, QLatin1String(c.before), false);
        grid->Redraw();
        // The demo program answers its display columns protected; here
        // the answer lets the box be clicked.
        cell->m_answerAttributes = 1;
        cell->SetDisplayFlag(xfBaseModel::DspPR, false);
        click(rowOf(2), columnOf(c.field));
        EXPECT_EQ(cell->GetValue(), QLatin1String(c.after));
    }

    // Y alternates with a blank, and CHECK(ER) sends the record at once.
    xfFieldModel* name = fieldOf(2, "NAME");
    ASSERT_NE(name, nullptr);
    name->m_answerAttributes = 1;
    name->SetDisplayFlag(xfBaseModel::DspPR, false);
    model->GetRow(1)->SetFieldValue(name, QStringLiteral("Y"), false);
    grid->Redraw();
    const int before = count("PROCEED");
    click(rowOf(2), columnOf("NAME"));
    EXPECT_EQ(name->GetValue(), QStringLiteral(" "));
    EXPECT_TRUE(waitForProceed(before));
}

// The demo's host commands: the list's code has the more-information
// command CUSTINFO. A right click on a code offers it by its text, and
// choosing it starts the command for that customer in a new session.
class RowActionsMoreInfo : public RowActionsSim
{
protected:
    // The session document the command opens, as the workbook would: its
    // job starts on the simulator.
    struct Sessions : xf400EnvironmentControl {
        QStringList commands;
        void OpenDocument(const QString& command, int) override
        {
            commands << command;
            xfJobModel job;
            job.OpenJob(command);
        }
    };
    std::unique_ptr<xf400EnvironmentControl> makeEnvironment() override
    {
        auto made = std::make_unique<Sessions>();
        sessions = made.get();
        return made;
    }
    void SetUp() override
    {
        xfInstallFieldController();
        RowActionsSim::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        reopenWithCommands(m_data, nullptr);
    }
    void TearDown() override
    {
        xfGetCommandMap().RemoveAll();
        xfSetFieldControllerFactory({});
        RowActionsSim::TearDown();
    }
    // A right click on cell (row, col) where the mouse gives it: the menu
    // shown.
    QMenu* rightClick(int row, int col)
    {
        QWidget* port = viewOf(row, col)->viewport();
        const QPoint at = centreOf(row, col);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
        QApplication::sendEvent(port, &event);
        QApplication::processEvents();
        return grid->findChild<QMenu*>(QStringLiteral("CellContextMenu"));
    }
    Sessions* sessions = nullptr;
};

TEST_F(RowActionsMoreInfo, TheCodesMenuOffersItsMoreInformationAndChoosingItRunsIt)
{
    host->show();
    QApplication::processEvents();
    xfFieldModel* code = fieldOf(2, "CODE");
    ASSERT_NE(code, nullptr);
    const QString customer = code->GetValue().trimmed();
    QMenu* menu = rightClick(rowOf(2), columnOf("CODE"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    QAction* more = nullptr;
    QStringList texts;
    for (QAction* action : menu->actions()) {
        const xfPopupMenuItemInfo* info = xfPopupMenu::ItemInfo(action);
        texts << (info ? info->m_text : action->text());
        if (action->data().toInt() == 9206)
            more = action;
    }
    ASSERT_NE(more, nullptr) << texts.join(u'|').toStdString();
    // The command's text after its last "/", drawn with its own icon.
    EXPECT_EQ(xfPopupMenu::ItemInfo(more)->m_text, QStringLiteral("Informazioni cliente"));
    EXPECT_EQ(xfPopupMenu::ItemInfo(more)->m_iconCodes, QStringLiteral("#Minf"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Comandi"))) << texts.join(u'|').toStdString();

    const int before = count("STARTSEC");
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(more).center());
    for (int i = 0; i < 100 && sessions->commands.isEmpty(); ++i)
        QTest::qWait(20);
    ASSERT_EQ(sessions->commands.size(), 1);
    EXPECT_EQ(xfJobModel::DecodeSecondaryCommand(sessions->commands[0]).command.trimmed(),
              QStringLiteral("CALL PGM(CUSTINF) PARM('%1')").arg(customer.rightJustified(6, QLatin1Char('0'))));
    EXPECT_EQ(count("STARTSEC"), before + 1);

    // A name has no more information: no entry.
    menu = rightClick(rowOf(2), columnOf("NAME"));
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
        EXPECT_NE(action->data().toInt(), 9206);
    menu->close();
}

// The customer cards: a click on a card's status icon runs the object its
// value names after the tip (option 1 into the record, and Enter); the
// program answers for that customer.
class RowActionsCards : public SubfileGridDemoSim
{
protected:
    void SetUp() override
    {
        SubfileGridDemoSim::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        viewport = std::make_unique<xfFormatViewport>();
        ASSERT_TRUE(openDemoMenuChoice(job, host, *viewport, QStringLiteral("4")));
        grid = host->findChild<xfSubfileControlEx*>();
        ASSERT_NE(grid, nullptr);
    }
    int fieldIndex(const char* name)
    {
        xfSubfileModel* model = grid->GetSubfileModel();
        for (int i = 0; i < model->GetFormatFieldCount(); ++i)
            if (model->GetFormatField(i)->m_Name.endsWith(QLatin1String(name)))
                return i;
        return -1;
    }
    xfSubfileControlEx* grid = nullptr;
};

TEST_F(RowActionsCards, AClickOnAStatusIconAsksForThatCustomer)
{
    host->show();
    QApplication::processEvents();
    xfSubfileModel* model = grid->GetSubfileModel();
    const int record = 2;
    int row = -1;
    int col = -1;
    ASSERT_EQ(grid->FindCellOfField(row, col, fieldIndex("ICON"), record), 1);
    xfFieldModel* code = model->GetRow(record)->FindField(QStringLiteral("CODE"));
    ASSERT_NE(code, nullptr);
    const QString customer = code->GetValue().trimmed();
    // The tip is the text between the icon and the object.
    const QString tip = grid->Model().data(grid->Model().index(row, col), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip == QStringLiteral("Cliente in regola") || tip == QStringLiteral("Saldo da riscuotere"))
        << tip.toStdString();

    const int before = count("PROCEED");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->Model().index(row, col)).center());
    for (int i = 0; i < 200 && count("PROCEED") == before; ++i)
        QTest::qWait(20);
    QTest::qWait(50);
    ASSERT_EQ(count("PROCEED"), before + 1);
    QStringList texts;
    if (xfQuovane400MessageList* list = job->GetMessageList())
        for (int i = 0; i < list->GetCount(); ++i)
            texts << list->GetAt(i)->m_text;
    EXPECT_EQ(texts, QStringList{QStringLiteral("Opzione 1 sul cliente %1 eseguita.").arg(customer)});
}

// An icon's object may name a host command by its key: the command is
// looked up among all the application's commands (this one is in no menu),
// takes its value from the clicked cell and runs in the job; nothing is
// pressed after it.
const char kIconCommand[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<XFCMDDOC>
  <XFCMD><CMDKEY>STATO</CMDKEY><TEXT>Stato del cliente</TEXT><QVCMD>CALL PGM(CUSTSTA) PARM('%1')</QVCMD>
    <QVCMDCATG>4</QVCMDCATG><EXSYS>0</EXSYS><EXMOD>0</EXMOD>
    <V1 N="ICON" T="A" LF="1" LT="30"/></XFCMD>
</XFCMDDOC>
)";

class RowActionsCardCommand : public RowActionsCards
{
protected:
    void SetUp() override
    {
        m_data = demoDataCopy();
        m_simArguments << QStringLiteral("--data") << m_data;
        RowActionsCards::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        loadHostCommands(m_data, kIconCommand);
    }
    void TearDown() override
    {
        xfGetCommandMap().RemoveAll();
        RowActionsCards::TearDown();
    }
    QString m_data;
};

TEST_F(RowActionsCardCommand, AnIconsCommandKeyRunsThatHostCommand)
{
    host->show();
    QApplication::processEvents();
    xfSubfileModel* model = grid->GetSubfileModel();
    int row = -1;
    int col = -1;
    ASSERT_EQ(grid->FindCellOfField(row, col, fieldIndex("ICON"), 1), 1);
    xfFieldModel* icon = model->GetRow(1)->FindField(QStringLiteral("ICON"));
    ASSERT_NE(icon, nullptr);
    model->GetRow(1)->SetFieldValue(icon, QStringLiteral("OK.ZDF:Stato:#STATO"), false);
    const int proceeds = count("PROCEED");
    const int before = count("STARTSEC");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->Model().index(row, col)).center());
    for (int i = 0; i < 100 && count("STARTSEC") == before; ++i)
        QTest::qWait(20);
    ASSERT_EQ(count("STARTSEC"), before + 1);
    QString note;
    for (const QJsonObject& o : simtest::readRequestLog(m_log))
        if (o.value(QStringLiteral("action")).toString() == QLatin1String("STARTSEC"))
            note = o.value(QStringLiteral("note")).toString();
    // The cell's value at the field's length.
    EXPECT_EQ(note, QStringLiteral("CALL PGM(CUSTSTA) PARM('%1')")
                        .arg(QStringLiteral("OK.ZDF:Stato:#STATO").leftJustified(30)));
    QTest::qWait(200);
    EXPECT_EQ(count("PROCEED"), proceeds);
}

} // namespace
} // namespace qv::test
