// The host commands of a field offscreen on the fixed screen and font: its
// context menu and command menus (read as lists of texts and ids, built
// apart from showing them), which definitions apply to it, its search and
// put commands, click commands, the command-service bar's order of its
// buttons and how a chosen command runs.
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfCsEditCtrl.h"
#include "controls/xfDateMaskControl.h"
#include "controls/xfEditControl.h"
#include "controls/xfEditMaskControl.h"
#include "controls/xfFieldController.h"
#include "controls/xfFieldViewport.h"
#include "controls/xfFieldViewportToolbar.h"
#include "controls/xfMenuItems.h"
#include "bars/xfPopupMenu.h"
#include "environment/EnvTestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfCommandUseList.h"
#include "environment/xfCommandValues.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "model/xfAttribute.h"
#include "model/xfDrillDownModel.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "platform/PrivateProfile.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatViewport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qv::test;

namespace {

// The entries of a menu as "text=id" lines; sub-menus indented, greyed
// entries marked "(off)", separators "-".
QStringList menuLines(const QMenu& menu, const QString& indent = QString())
{
    // The result is flat and easy to compare: a sub-menu gives its own line ending in ">" and then
    // its entries, fetched by a recursive call with two more blanks of indent. "Help>" is thus
    // followed by "  Gestione Help=9207".
    QStringList lines;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines << indent + QStringLiteral("-");
            continue;
        }
        QString text = action->text();
        // Entries made by xfPopupMenu carry their text in an item info, which is preferred here.
        // An action of a plain QMenu has none and keeps its own text.
        if (const xfPopupMenuItemInfo* info = xfPopupMenu::ItemInfo(action))
            text = info->m_text;
        QString line = indent + text;
        if (action->menu()) {
            lines << line + QStringLiteral(">");
            lines << menuLines(*action->menu(), indent + QStringLiteral("  "));
            continue;
        }
        // An action without data counts as id 0, since an empty QVariant converts to 0.
        line += QLatin1Char('=') + QString::number(action->data().toInt());
        if (!action->isEnabled())
            line += QStringLiteral(" (off)");
        lines << line;
    }
    return lines;
}

QStringList lines(std::initializer_list<const char*> texts)
{
    // The texts are read as UTF-8 because some hold accented letters, such as Proprietà.
    QStringList l;
    for (const char* t : texts)
        l << QString::fromUtf8(t);
    return l;
}

// A format viewport that notes the toolbar commands routed to it.
class RecordingViewport : public xfFormatViewport
{
public:
    void ExecuteToolbarCommand(int id) override
    {
        // The id is noted before anything else happens. With runForReal left false the command
        // goes no further, so a test can check the routing without starting anything.
        executed.push_back(id);
        if (runForReal)
            xfFormatViewport::ExecuteToolbarCommand(id);
    }
    std::vector<int> executed;
    bool runForReal = false;
};

// For the field NAME, type A and length 20, the four commands of category 1 apply: A1 and XA1 by
// the exact name, A2 by NA* and A3 by N%ME. L1 and M1 have other categories and appear elsewhere.
// A slash in TEXT opens a sub-menu. XA1 ends in A1, so a lookup by part of a key would confuse the
// two.
const char* kCommands = R"(<?xml version="1.0" encoding="UTF-8"?>
<XFCMDDOC>
  <XFCMD><CMDKEY>A1</CMDKEY><TEXT>Clienti/Ricerca/Per nome</TEXT><QVCMD>CALL PGM(SRC) PARM('%1')</QVCMD>
    <QVCMDCATG>1</QVCMDCATG><V1 N="NAME" T="A" LF="1" LT="30" D="0"/></XFCMD>
  <XFCMD><CMDKEY>A2</CMDKEY><TEXT>Stampa</TEXT><QVCMD>PRT</QVCMD>
    <QVCMDCATG>1</QVCMDCATG><V1 N="NA*" T="A" LF="1" LT="30" D="0"/></XFCMD>
  <XFCMD><CMDKEY>A3</CMDKEY><TEXT>Stampa</TEXT><QVCMD>PRT2</QVCMD>
    <QVCMDCATG>1</QVCMDCATG><V1 N="N%ME" T="A" LF="1" LT="30" D="0"/></XFCMD>
  <XFCMD><CMDKEY>XA1</CMDKEY><TEXT>Altro/Extra</TEXT><QVCMD>XTR</QVCMD>
    <QVCMDCATG>1</QVCMDCATG><V1 N="NAME" T="A" LF="1" LT="30" D="0"/></XFCMD>
  <XFCMD><CMDKEY>L1</CMDKEY><TEXT>Documenti/Scheda</TEXT><QVCMD>www.x</QVCMD>
    <QVCMDCATG>5</QVCMDCATG><EXSYS>1</EXSYS><V1 N="NAME" T="A" LF="1" LT="30" D="0"/></XFCMD>
  <XFCMD><CMDKEY>M1</CMDKEY><TEXT>Clienti/Informazioni</TEXT><QVCMD>INF</QVCMD>
    <QVCMDCATG>3</QVCMDCATG><V1 N="NAME" T="A" LF="1" LT="30" D="0"/></XFCMD>
</XFCMDDOC>
)";

// Each test starts with the command definitions of kCommands loaded and a job model tied to the
// format. Fields are added before build() shows them, and the menus are then built and read as
// text lines. Session settings, command lists and the controller factory are shared by the whole
// process, so SetUp and TearDown both put them into a known state.
class FieldCommandsTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        fixedTestFont();
        xfCurrentSessionConfig() = xfSessionConfig();
        xfInstallFieldController();
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        setUpScreenFormat(format, QStringLiteral("FMT"));
        format.m_answerFormats << QStringLiteral("FMT");
        format.m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QVDEMO");
        format.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
        // The job keeps to the format by its address, and addField() links each field to the job,
        // so the job has to exist before the first field is added.
        job = std::make_unique<xfJobModel>(&format);
        loadCommands(QString::fromUtf8(kCommands));
    }
    void TearDown() override
    {
        xfGetUIEnvironment()->m_clickSuppress = 0;
        // The widgets go first, while the job that their fields link to still exists.
        form.reset();
        viewport.reset();
        host.reset();
        job.reset();
        xfGetEnvironment()->m_commandLists.reset();
        xfSetFieldControllerFactory({});
        xfCurrentSessionConfig() = xfSessionConfig();
        EnvironmentTest::TearDown();
    }
    void loadCommands(const QString& xml)
    {
        const QString path = freshFolder(QStringLiteral("cmd")) + QStringLiteral("/qvcmd.xml");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        file.close();
        // A new map replaces the whole list; definitions are not added to the earlier ones.
        // Commands must be looked up again after a load, as MatchingTable does for each of its
        // cases. The assertions leave this helper only, not the calling test.
        auto map = std::make_shared<xfQvCmdMap>();
        ASSERT_EQ(map->LoadXmlFile(path), 1);
        xfGetEnvironment()->m_commandLists = map;
    }
    xfFieldModel* addField(const QString& name, int row, QChar type, int length, int controlType = 1)
    {
        auto field = std::make_unique<xfFieldModel>(name, type);
        field->DefW().m_XPos = 2;
        field->DefW().m_YPos = row;
        field->DefW().m_Width = length;
        field->DefW().m_Height = 1;
        field->DefW().m_Length = length;
        field->DefW().m_ControlType = controlType;
        xfFieldModel* raw = field.get();
        format.AddMember(field.release());
        raw->SetJobModelLink(job.get());
        return raw;
    }
    void build()
    {
        viewport = std::make_unique<RecordingViewport>();
        form = showFormatInHost(*host, *viewport, format, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    template <class T = xfFieldViewport>
    T* control(const QString& name) const
    {
        // The cast is made on each widget of that name, so the search also works for a T that is
        // not itself a QWidget. The first fit is returned, or null when there is none.
        for (QWidget* w : host->findChildren<QWidget*>(QStringLiteral("FMT") + name))
            if (auto* c = dynamic_cast<T*>(w))
                return c;
        return nullptr;
    }
    QStringList contextMenu(xfFieldViewport* field)
    {
        // The menu is only built and read, never shown, so no popup has to be closed. The lines
        // are copied out as strings before the menu goes out of scope.
        xfPopupMenu menu;
        field->BuildContextMenu(menu);
        return menuLines(menu);
    }
    QStringList commandsMenu(xfFieldViewport* field, int id = 9200)
    {
        QMenu menu;
        field->BuildCommandsMenu(menu, id);
        return menuLines(menu);
    }

    xfFormatModel format;
    std::unique_ptr<xfJobModel> job;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<RecordingViewport> viewport;
    std::unique_ptr<UiTestForm> form;
};

// An output field (the base menu of every field control).
TEST_F(FieldCommandsTest, ContextMenuTable)
{
    xfFieldModel* field = addField(QStringLiteral("NAME"), 2, QLatin1Char('A'), 20, 2);
    field->SetValue(QStringLiteral("ROSSI"), false);
    build();
    xfFieldViewport* control = this->control(QStringLiteral("NAME"));
    ASSERT_NE(control, nullptr);
    struct Case {
        const char* name;
        std::array<qint8, 4> markers;
        bool commandsOn;
        bool design;
        QStringList expected;
    };
    const QStringList shared = lines({"Proprietà=9041", "Help>", "  Gestione Help=9207", "-", "Copia=9042"});
    // The first two cases have the same markers: with QVSCMD off only Allegati is left of the
    // three entries they bring in, and with it on Informazioni and Comandi come before it. Without
    // markers the shared part remains, and QVDESCG appends four entries after a separator.
    const Case cases[] = {
        {"commands off", {1, 1, 1, 0}, false, false,
         lines({"Allegati=9201", "-", "Proprietà=9041", "Help>", "  Gestione Help=9207", "-",
                "Copia=9042"})},
        {"commands and links", {1, 1, 1, 0}, true, false,
         lines({"Informazioni=9206", "Comandi=9200", "Allegati=9201", "-", "Proprietà=9041", "Help>",
                "  Gestione Help=9207", "-", "Copia=9042"})},
        {"nothing", {0, 0, 0, 0}, true, false, shared},
        {"design", {0, 0, 0, 0}, true, true,
         shared + lines({"-", "Imposta come Titolo=9243", "Imposta come Opzione=9248",
                         "Imposta come Tasto Funzione=9247", "Ignora campo=9249"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One control serves all the cases, because the markers and the session settings are read
        // anew each time the menu is built.
        field->m_commandMarkers = c.markers;
        xfCurrentSessionConfig().QVSCMD = c.commandsOn ? 1 : 0;
        xfCurrentSessionConfig().QVDESCG = c.design ? 1 : 0;
        EXPECT_EQ(contextMenu(control), c.expected);
    }
    // The menu opens 10 pixels right of the click.
    xfCurrentSessionConfig() = xfSessionConfig();
    control->ShowContextMenu(300, 200);
    QMenu* shown = control->GetLastMenu();
    ASSERT_NE(shown, nullptr);
    // The click at 300 opens the menu at 310, and the height stays as given.
    EXPECT_EQ(shown->pos(), QPoint(310, 200));
    shown->close();
}

TEST_F(FieldCommandsTest, CommandsMenuNestsPathsAndKeepsEqualEntries)
{
    xfFieldModel* field = addField(QStringLiteral("NAME"), 2, QLatin1Char('A'), 20, 2);
    addField(QStringLiteral("CODE"), 3, QLatin1Char('N'), 5, 2);
    build();
    // The ids are given out when the definitions are loaded, so the test asks for them instead of
    // writing them down.
    const int a1 = xfFieldViewport::FindCommandByKey(QStringLiteral("A1"))->m_id;
    const int a2 = xfFieldViewport::FindCommandByKey(QStringLiteral("A2"))->m_id;
    const int a3 = xfFieldViewport::FindCommandByKey(QStringLiteral("A3"))->m_id;
    const int xa1 = xfFieldViewport::FindCommandByKey(QStringLiteral("XA1"))->m_id;
    // "Clienti/Ricerca/Per nome" becomes two nested sub-menus and an entry. A2 and A3 share the
    // text Stampa and are both kept, told apart by their ids alone. M1 also begins with Clienti,
    // but its category keeps it out of this menu.
    EXPECT_EQ(commandsMenu(control(QStringLiteral("NAME"))),
              (QStringList{QStringLiteral("Clienti>"), QStringLiteral("  Ricerca>"),
                           QStringLiteral("    Per nome=%1").arg(a1), QStringLiteral("Stampa=%1").arg(a2),
                           QStringLiteral("Stampa=%1").arg(a3), QStringLiteral("Altro>"),
                           QStringLiteral("  Extra=%1").arg(xa1)}));
    // The matched commands are the job's pending values.
    EXPECT_EQ(job->GetCommandValues().size(), 4u);
    EXPECT_EQ(job->GetCommandValues().front()->m_values.value(0), field->GetValue().trimmed());
    // CODE is numeric and its name fits no definition, so the menu holds one greyed entry with id
    // 0. Building it also drops the four values left pending by the menu of NAME, so an old choice
    // cannot be taken for one of this field.
    EXPECT_EQ(commandsMenu(control(QStringLiteral("CODE"))), lines({"Comandi non disponibili=0 (off)"}));
    EXPECT_TRUE(job->GetCommandValues().empty());
}

// Which parameters of a definition a field fills.
TEST_F(FieldCommandsTest, MatchingTable)
{
    struct Case {
        const char* name;
        const char* parameter; // attributes of V1
        const char* category;
        char type;
        int length;
        int decimals;
        const char* value;
        int attribute; // a display-file value the field stands for, 0 none
        bool applies;
    };
    // A length must lie between LF and LT, both included: 3 fits 2 to 4 but neither 4 to 9 nor 1
    // to 2. Decimals must equal D for a numeric field. With M="Y" an empty value or a numeric 0
    // rules the command out, unless the field stands for a display-file value. In names,
    // semicolons separate alternatives and % takes exactly one character, so F% does not fit F
    // while % does.
    const Case cases[] = {
        {"length inside", R"(N="F" T="A" LF="2" LT="4")", "1", 'A', 3, 0, "X", 0, true},
        {"length below LF", R"(N="F" T="A" LF="4" LT="9")", "1", 'A', 3, 0, "X", 0, false},
        {"length above LT", R"(N="F" T="A" LF="1" LT="2")", "1", 'A', 3, 0, "X", 0, false},
        {"decimals differ", R"(N="F" T="N" LF="1" LT="9" D="2")", "1", 'N', 5, 0, "1", 0, false},
        {"decimals equal", R"(N="F" T="N" LF="1" LT="9" D="2")", "1", 'N', 5, 2, "1", 0, true},
        {"type differs", R"(N="F" T="N" LF="1" LT="9")", "1", 'A', 5, 0, "1", 0, false},
        {"required on N holding 0", R"(N="F" T="N" LF="1" LT="9" M="Y")", "1", 'N', 5, 0, "0", 0, false},
        {"required and empty", R"(N="F" T="A" LF="1" LT="9" M="Y")", "1", 'A', 5, 0, "", 0, false},
        {"required, empty, 2036", R"(N="F" T="A" LF="1" LT="9" M="Y")", "1", 'A', 5, 0, "", 2036, true},
        {"required, empty, 2163", R"(N="F" T="A" LF="1" LT="9" M="Y")", "1", 'A', 5, 0, "", 2163, true},
        {"required, empty, 2165", R"(N="F" T="A" LF="1" LT="9" M="Y")", "1", 'A', 5, 0, "", 2165, true},
        {"required, empty, 2161", R"(N="F" T="A" LF="1" LT="9" M="Y")", "1", 'A', 5, 0, "", 2161, true},
        {"pattern *", R"(N="X;F*" T="A" LF="1" LT="9")", "1", 'A', 5, 0, "A", 0, true},
        {"pattern %", R"(N="F%" T="A" LF="1" LT="9")", "1", 'A', 5, 0, "A", 0, false},
        {"pattern % one character", R"(N="%" T="A" LF="1" LT="9")", "1", 'A', 5, 0, "A", 0, true},
        {"category 2 with DT", R"(N="F" T="A" LF="1" LT="9" DT=",")", "2", 'A', 5, 0, "A", 0, false},
        {"category 2 with DT .", R"(N="F" T="A" LF="1" LT="9" DT=".")", "2", 'A', 5, 0, "A", 0, true},
        {"category 1 with DT", R"(N="F" T="A" LF="1" LT="9" DT=",")", "1", 'A', 5, 0, "A", 0, true},
    };
    // These header values are what a field with one of the four attributes can stand for, so a
    // required parameter can be filled although the field itself is empty.
    format.m_header[xfFormatModel::ServerDate] = QStringLiteral("20240101");
    format.m_header[xfFormatModel::ServerTime] = QStringLiteral("120000");
    format.m_header[xfFormatModel::ServerUser] = QStringLiteral("QUSER");
    format.m_header[xfFormatModel::SystemName] = QStringLiteral("S1");
    xfFieldModel* field = addField(QStringLiteral("F"), 2, QLatin1Char('A'), 5, 2);
    build();
    xfFieldViewport* control = this->control(QStringLiteral("F"));
    ASSERT_NE(control, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both texts go into one arg() call, so a % inside the parameter, as in N="F%", is never
        // looked at as a place to fill.
        loadCommands(QStringLiteral("<XFCMDDOC><XFCMD><CMDKEY>K</CMDKEY><QVCMD>C</QVCMD><QVCMDCATG>%1</QVCMDCATG>"
                                    "<V1 %2/></XFCMD></XFCMDDOC>")
                         .arg(QString::fromLatin1(c.category), QString::fromLatin1(c.parameter)));
        field->DefW().m_DataType = QLatin1Char(c.type);
        field->DefW().m_Length = c.length;
        field->DefW().m_Decimals = c.decimals;
        field->SetValue(QString::fromLatin1(c.value), false);
        // The same field is reshaped for each case, so attributes of the previous one must go
        // before a new one is added. A leftover 2036 would make a later required and empty case
        // apply for the wrong reason. The loop goes on until no attribute with that id is found.
        for (int id : {2036, 2163, 2165, 2161})
            while (const xfAttribute* a = field->FindAttribute(id))
                field->RemoveAttribute(a);
        if (c.attribute)
            field->AddAttribute(std::make_unique<xfAttribute>(c.attribute, QStringLiteral("R()")));
        const xfQvCmd* command = xfFieldViewport::FindCommandByKey(QStringLiteral("K"));
        ASSERT_NE(command, nullptr);
        // The parameter values are filled first, since the match also checks them: a required one
        // that is empty fails it. A result other than 0 means that the command applies.
        auto values = control->FillCommandValues(*command);
        EXPECT_EQ(control->MatchCommandToField(*command, *values, true) != 0, c.applies);
    }
}

TEST_F(FieldCommandsTest, ACommandIdSentToAFieldRunsThatHostCommandWithNoMenuOpen)
{
    addField(QStringLiteral("NAME"), 2, QLatin1Char('A'), 20);
    build();
    auto* controller = dynamic_cast<xfFieldController*>(control(QStringLiteral("NAME"))->GetController());
    ASSERT_NE(controller, nullptr);
    // The controller passes the id on to the viewport, where the recording override only notes it.
    // The last check confirms that no popup had to be open for this.
    EXPECT_TRUE(controller->OnCommand(15123));
    EXPECT_EQ(viewport->executed, std::vector<int>{15123});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(FieldCommandsTest, SearchAndPutCommands)
{
    // *PUT without a colon gives nothing, while a colon with no text after it gives "?". In
    // "*PUTR:XY a:*F04" the text ends at the blank and the argument is what follows the asterisk.
    // Small letters work too, and so does a longer word such as *PUTL_R.
    const struct {
        const char* text;
        const char* put;
        const char* argument;
    } parses[] = {
        {"CALL X *PUT ", "", ""},
        {"CALL X *PUTL:", "?", ""},
        {"*PUTR:XY a:*F04", "XY", "F04"},
        {"*put:AB", "AB", ""},
        {"*PUTL_R:Z", "Z", ""},
    };
    for (const auto& p : parses) {
        QString put, argument;
        xfFieldViewport::ParsePutCommand(QString::fromLatin1(p.text), put, argument);
        EXPECT_EQ(put, QString::fromLatin1(p.put)) << p.text;
        EXPECT_EQ(argument, QString::fromLatin1(p.argument)) << p.text;
    }
    // The first nine of the ten characters are kept and X follows them.
    EXPECT_EQ(xfFieldViewport::BuildSearchText(9204, QStringLiteral("X"), QStringLiteral("0123456789"), 10),
              QStringLiteral("012345678X"));

    xfFieldModel* field = addField(QStringLiteral("POS"), 2, QLatin1Char('A'), 5);
    field->AddAttribute(std::make_unique<xfAttribute>(2187, QStringLiteral("R(*PUTR:XY)")));
    field->SetValue(QStringLiteral("ABCDE"), false);
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("POS"));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(field->GetInputLength(), 5);
    QMenu menu;
    edit->AddCommandMenuItems(menu, field, true, nullptr, nullptr);
    // Entry 9202 offers the put text alone; 9204 puts it after the field's value without the last
    // character, so ABCDE gives ABCD followed by XY.
    EXPECT_EQ(menuLines(menu), lines({"Ricerca>", "  XY=9202", "  ABCDXY=9204"}));
    // The search entries lead the edit's own menu.
    EXPECT_EQ(contextMenu(edit).mid(0, 3), lines({"Ricerca>", "  XY=9202", "  ABCDXY=9204"}));
}

TEST_F(FieldCommandsTest, ClickCommandsTable)
{
    // CF05 and cf24 give 9000 plus the key number, but from CF26 on the cases shown leave that
    // rule and have ids of their own. For a roll the value is the direction, 0 down and 1 up; for
    // the last three kinds it is simply 0. A text that fits no other kind, such as HELLO, counts
    // as Enter.
    const struct {
        const char* text;
        xfClickAction::Kind kind;
        int value;
    } cases[] = {
        {"CF05", xfClickAction::FunctionKey, 9005},
        {"cf24", xfClickAction::FunctionKey, 9024},
        {"CF26", xfClickAction::SubfileMessage, 9102},
        {"CF29", xfClickAction::SubfileMessage, 9104},
        {"CF31", xfClickAction::Service, 5000},
        {"ROLLDOWN", xfClickAction::Roll, 0},
        {"rollup", xfClickAction::Roll, 1},
        {"CALL X", xfClickAction::NewSession, 0},
        {"FLD=1", xfClickAction::FieldValue, 0},
        {"HELLO", xfClickAction::Enter, 0},
    };
    for (const auto& c : cases) {
        const xfClickAction action = xfClassifyClickCommand(QString::fromLatin1(c.text));
        EXPECT_EQ(action.kind, c.kind) << c.text;
        EXPECT_EQ(action.value, c.value) << c.text;
    }
}

TEST_F(FieldCommandsTest, ShareCommandSlotsTable)
{
    const struct {
        int commands, links, commandSlots, linkSlots;
    } cases[] = {{60, 10, 40, 10}, {60, 40, 25, 25}, {30, 30, 25, 25}, {10, 60, 10, 40}, {5, 0, 5, 0}, {3, 4, 3, 4}};
    for (const auto& c : cases) {
        // Starting at -1, which no case expects, shows up an output that was never set.
        int commands = -1, links = -1;
        xfShareCommandSlots(c.commands, c.links, commands, links);
        EXPECT_EQ(commands, c.commandSlots) << c.commands << "/" << c.links;
        EXPECT_EQ(links, c.linkSlots) << c.commands << "/" << c.links;
    }
}

TEST_F(FieldCommandsTest, UseListsCompareNamesExactly)
{
    // A1 must be found as a whole name and not inside XA1, whose count is 3. The result 0 is its
    // real count, as a missing name would return the given -1. For the same reason raising A
    // fails, although A1 begins with it.
    xfCommandUseList list(QStringLiteral("XA1:3;A1:0;B:7;"));
    EXPECT_EQ(list.NumberOf(QStringLiteral("A1"), -1), 0);
    EXPECT_TRUE(list.Raise(QStringLiteral("A1")));
    EXPECT_TRUE(list.Raise(QStringLiteral("B")));
    EXPECT_FALSE(list.Raise(QStringLiteral("A")));
    EXPECT_EQ(list.ToString(), QStringLiteral("XA1:3;A1:1;B:8;"));
    // An entry counts only when its semicolon is there, so the unfinished B:2 is dropped.
    EXPECT_EQ(xfCommandUseList(QStringLiteral("A:1;B:2")).ToString(), QStringLiteral("A:1;"));
}

// The field's button order: built with priority 0 for a new field, kept
// across a newer command file, raised by a press.
TEST_F(FieldCommandsTest, ToolbarListsAreBuiltKeptAndCounted)
{
    xfFieldModel* field = addField(QStringLiteral("NAME"), 2, QLatin1Char('A'), 20, 2);
    field->m_commandMarkers = {1, 1, 1, 0};
    build();
    xfFieldViewport* control = this->control(QStringLiteral("NAME"));
    ASSERT_EQ(control->LoadCommandSettings(true), 1);
    const QString file = control->GetCommandSettingsFile();
    const QString section = control->GetCommandSettingsSection();
    // The section name is the display file name followed by the format name, CUSTLIST and FMT.
    EXPECT_EQ(section, QStringLiteral("CUSTLISTFMT"));
    control->BuildToolbarButtons(field);
    // The file is read again on every call, so the checks see what was really written. A missing
    // key reads as empty text.
    const auto read = [&](const char* key) {
        return qv::platform::readProfileValue(file, section, QString::fromLatin1(key)).value_or(QString());
    };
    // All four commands of category 1 start at 0 in the order of their keys, and L1 goes to a list
    // of its own under NAMElink.
    EXPECT_EQ(read("NAMEcmd"), QStringLiteral("A1:0;A2:0;A3:0;XA1:0;"));
    EXPECT_EQ(read("NAMElink"), QStringLiteral("L1:0;"));
    // Private to the user: nothing for the group or others.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(file).permissions() & others);
    EXPECT_FALSE(QFileInfo(QFileInfo(file).absolutePath()).permissions() & others);

    // A rebuild keeps the priorities of the commands that remain; A1 is
    // not found inside XA1.
    xfWriteCommandSetting(file, section, QStringLiteral("NAMEcmd"), QStringLiteral("XA1:3;A2:5;GONE:9;"));
    // The rebuild takes A2:5 and XA1:3 over, gives A1 and A3 a 0 and drops GONE, which has no
    // definition any more. The stored order is not kept: the result follows the command list
    // again.
    control->BuildToolbarButtons(field);
    EXPECT_EQ(read("NAMEcmd"), QStringLiteral("A1:0;A2:5;A3:0;XA1:3;"));

    // Pressing a button raises its command's count: 7 becomes 8, and A1
    // raises A1 alone.
    xfWriteCommandSetting(file, section, QStringLiteral("NAMEcmd"), QStringLiteral("XA1:3;A1:0;A2:7;"));
    // These names together lead to the stored list: library, file and format to the section, the
    // field to its keys, and the command key to the entry to raise.
    xfCommandValues values;
    values.m_displayFileLibrary = QStringLiteral("QVDEMO");
    values.m_displayFileName = QStringLiteral("CUSTLIST");
    values.m_formatName = QStringLiteral("FMT");
    values.m_fieldName = QStringLiteral("NAME");
    values.m_commandKey = QStringLiteral("A2");
    viewport->CountToolbarCommandUse(values);
    values.m_commandKey = QStringLiteral("A1");
    viewport->CountToolbarCommandUse(values);
    // Counting changes the numbers but leaves the entries in the order they were written, unlike a
    // rebuild.
    EXPECT_EQ(read("NAMEcmd"), QStringLiteral("XA1:3;A1:1;A2:8;"));
    values.m_commandKey = QStringLiteral("L1");
    viewport->CountToolbarCommandUse(values);
    EXPECT_EQ(read("NAMElink"), QStringLiteral("L1:1;"));

    // The order of the buttons follows the counts.
    const std::vector<xfToolbarEntry> entries = xfParseToolbarEntries(read("NAMEcmd"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, QStringLiteral("A2"));
    EXPECT_EQ(entries[1].name, QStringLiteral("XA1"));
    EXPECT_EQ(entries[2].name, QStringLiteral("A1"));
}

// A newer command file makes the stored stamp stale: the lists are built
// again and keep the counts of the commands that remain.
TEST_F(FieldCommandsTest, ANewerCommandFileRebuildsTheLists)
{
    xfFieldModel* field = addField(QStringLiteral("NAME"), 2, QLatin1Char('A'), 20, 2);
    field->m_commandMarkers = {1, 0, 0, 0};
    // This setting names the folder below the user's XML directory in which the newer command file
    // is written further down.
    xfCurrentSessionConfig().QVADLIB = QStringLiteral("QVADLIB");
    build();
    xfFieldViewport* control = this->control(QStringLiteral("NAME"));
    ASSERT_EQ(control->LoadCommandSettings(true), 1);
    const QString file = control->GetCommandSettingsFile();
    const QString section = control->GetCommandSettingsSection();
    xfWriteCommandSetting(file, section, QStringLiteral("NAMEcmd"), QStringLiteral("A1:4;XA1:3;"));
    // The stamp is set far back, so the command file written below counts as newer than the stored
    // lists.
    xfWriteCommandSetting(file, section, QStringLiteral("NAMEtime"), QStringLiteral("000101000000"));
    const QString commandFile = xfGetEnvironment()->GetUserXmlDirectory() + QStringLiteral("/QVADLIB/qvcmd.xml");
    QDir().mkpath(QFileInfo(commandFile).absolutePath());
    QFile cmd(commandFile);
    ASSERT_TRUE(cmd.open(QIODevice::WriteOnly));
    cmd.write(kCommands);
    // Closing writes out the buffered text; until then a reader could find the file empty or cut
    // short.
    cmd.close();
    control->m_commandList.clear();
    control->FindToolbarCommand();
    // The counts 4 and 3 survive, while A2 and A3, absent from the stored list, come in with 0.
    EXPECT_EQ(qv::platform::readProfileValue(file, section, QStringLiteral("NAMEcmd")).value_or(QString()),
              QStringLiteral("A1:4;A2:0;A3:0;XA1:3;"));
    // Stamps are compared as text, which agrees with their order in time because they are digits
    // of equal width.
    EXPECT_GT(qv::platform::readProfileValue(file, section, QStringLiteral("NAMEtime")).value_or(QString()),
              QStringLiteral("000101000000"));
    // Now current: a second look leaves the lists alone.
    EXPECT_EQ(control->CompareCommandFileTimes(QString(), field), 1);
}

TEST_F(FieldCommandsTest, QueryTextsFollowTheGatewayVersion)
{
    xfCommandValues values;
    values.m_command = QStringLiteral("SQLI://SELECT * FROM T WHERE A = '%1'");
    values.m_commandBefore = QStringLiteral("PRE %1");
    // The list has ten places and %1 stands for the one at index 0.
    values.m_values = QStringList(10, QString());
    values.m_values[0] = QStringLiteral("D'A");
    const struct {
        const char* gateway;
        const char* text;
    } cases[] = {
        {"5.0.0.2", "SQLI://<CMD>SELECT * FROM T WHERE A = 'D''A'</CMD><PRE>PRE D''A</PRE>"},
        {"10.0.0.0", "SQLI://<CMD>SELECT * FROM T WHERE A = 'D''A'</CMD><PRE>PRE D''A</PRE>"},
        {"4.9.9.9", "SQLI://SELECT * FROM T WHERE A = 'D''A'"},
    };
    for (const auto& c : cases) {
        QString text;
        EXPECT_TRUE(xfBuildQueryCommandText(values, QString::fromLatin1(c.gateway), text));
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.gateway;
    }
    values.m_types[0] = QStringLiteral("N");
    values.m_values[0] = QStringLiteral("1 OR 1=1");
    QString text;
    // A parameter of type N takes a number only, so this text is refused with false by both
    // builders.
    EXPECT_FALSE(xfBuildQueryCommandText(values, QStringLiteral("5.0.0.2"), text));
    EXPECT_FALSE(xfBuildHostCommandText(values, text));
}

TEST_F(FieldCommandsTest, APendingCommandComesBeforeADrillDownWithTheSameId)
{
    addField(QStringLiteral("NAME"), 2, QLatin1Char('A'), 20, 2);
    build();
    auto pending = std::make_unique<xfCommandValues>();
    pending->m_commandId = 15007;
    pending->m_command = QStringLiteral("PENDING");
    job->AddCommandValues(std::move(pending));
    bool isPending = false;
    // The pointer belongs to the job, which took the values over above. The flag tells the caller
    // that the hit came from the pending values; an unknown id gives null.
    const xfCommandValues* found = viewport->FindToolbarCommandValues(15007, isPending);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(isPending);
    EXPECT_EQ(found->m_command, QStringLiteral("PENDING"));
    EXPECT_EQ(viewport->FindToolbarCommandValues(15008, isPending), nullptr);
}

TEST_F(FieldCommandsTest, PcCommandsNeverGoThroughAShell)
{
    const QString bin = freshFolder(QStringLiteral("bin"));
    const QString out = bin + QStringLiteral("/argv.txt");
    const QString recorder = bin + QStringLiteral("/prog");
    QFile script(recorder);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes each argument it gets on a line of its own, so the file shows where one
    // argument ends and the next begins. Only %1 is filled by arg(); the %s is left for printf.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(out).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The folder is put in front so that the bare name prog resolves to this script. The old value
    // is put back once the run is over.
    qputenv("PATH", bin.toLocal8Bit() + ":" + path);

    xfCommandValues values;
    values.m_EXSYS = 1;
    values.m_command = QStringLiteral("prog %1");
    values.m_values = QStringList(10, QString());
    values.m_values[0] = QStringLiteral("a; rm x");
    QString target, program;
    QStringList arguments;
    ASSERT_TRUE(xfBuildLocalCommand(values, target, program, arguments));
    EXPECT_EQ(program, recorder);
    // The value fills its place as one argument: neither the blanks nor the semicolon in it split
    // it.
    EXPECT_EQ(arguments, QStringList{QStringLiteral("a; rm x")});
    addField(QStringLiteral("NAME"), 2, QLatin1Char('A'), 20, 2);
    build();
    viewport->RunLocalToolbarCommand(values);
    // The program runs on its own, so the test waits up to about two seconds for its file. The
    // redirection creates the file before anything is written to it, hence the short extra wait
    // after the loop.
    for (int i = 0; i < 100 && !QFileInfo::exists(out); ++i)
        QTest::qWait(20);
    QTest::qWait(50);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // One line means one argument; split at the blanks, the value would have left three.
    EXPECT_EQ(written.readAll(), QByteArray("a; rm x\n"));
    qputenv("PATH", path);

    // An address goes to the desktop; "www." as http.
    values.m_command = QStringLiteral("www.x");
    // The same output variables are used again, so program still holds the script's path and the
    // call has to empty it.
    ASSERT_TRUE(xfBuildLocalCommand(values, target, program, arguments));
    EXPECT_EQ(target, QStringLiteral("http://www.x"));
    EXPECT_TRUE(program.isEmpty());
}

} // namespace
