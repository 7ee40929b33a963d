// The grid's context menus on the demo customer list against the gateway
// simulator, read from the built menus: the grid menu of the corner cell,
// the row-header menu with the record's command lists and the cell menu.
#include "SubfileGridDemoSupport.h"

#include "bars/xfPopupMenu.h"
#include "controls/xfFieldController.h"
#include "environment/xfSessionConfig.h"
#include "model/xfSflSetting.h"
#include "subfile/xfSubfileControlEx.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>

namespace qv::test {
namespace {

// One line per entry: "id text", " disabled" and " checked" after it; a
// separator "-"; a sub-menu "> title" with its entries indented below.
QStringList entries(const QMenu& menu, const QString& indent = QString())
{
    // Sub-menus are walked by recursion, with two more spaces of indent at each level, so an entry
    // inside a sub-menu of a sub-menu starts with four. subMenu() below depends on that two-space
    // step, and the two must change together.
    QStringList out;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out << indent + QStringLiteral("-");
        } else if (QMenu* sub = action->menu()) {
            out << indent + QStringLiteral("> ") + sub->title();
            out << entries(*sub, indent + QStringLiteral("  "));
        } else {
            // Entries for which the popup menu keeps item info are read from there, and the others
            // from the action itself. Reading action->text() alone would tie the expected texts to
            // how an entry is drawn.
            QString text = xfPopupMenu::ItemInfo(action) ? xfPopupMenu::ItemInfo(action)->m_text : action->text();
            // The number comes from the action's data, and an action without data prints as 0.
            // Disabled comes before checked, so an entry that is both reads "id text disabled
            // checked".
            out << indent + QStringLiteral("%1 %2%3%4")
                                .arg(action->data().toInt())
                                .arg(text)
                                .arg(action->isEnabled() ? QString() : QStringLiteral(" disabled"))
                                .arg(action->isChecked() ? QStringLiteral(" checked") : QString());
        }
    }
    return out;
}

// The entries of the sub-menu `title`, without the sub-menu's own line.
QStringList subMenu(const QStringList& all, const QString& title)
{
    // The search is for the whole line "> title", so just a top-level sub-menu is found: a nested
    // one reads "  > title" and does not match.
    QStringList out;
    const qsizetype at = all.indexOf(QStringLiteral("> ") + title);
    // A sub-menu that is not offered must differ from one that is there but empty, which would
    // give an empty list. Tests compare with "(none)" for the first case.
    if (at < 0)
        return {QStringLiteral("(none)")};
    // The block ends at the first line that is not indented. Two characters are cut from each
    // line, so deeper levels keep the rest of their indent: "    7201 Zone" would come out as "
    // 7201 Zone" under its "> Modifica".
    for (qsizetype i = at + 1; i < all.size() && all[i].startsWith(QStringLiteral("  ")); ++i)
        out << all[i].mid(2);
    return out;
}

// Fixture for menus built without being shown: a test changes the grid, the model or the session
// configuration, builds the menu anew and compares its printed entries. The session configuration,
// the command map and the field controller factory outlive a test, so TearDown puts them back.
class SubfileContextMenusSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        // The path of the data copy goes into the simulator's arguments ahead of the base SetUp.
        // It is kept in m_data because the tests that reopen the list with host commands pass it
        // on again.
        m_data = demoDataCopy();
        m_simArguments << QStringLiteral("--data") << m_data;
        xfInstallFieldController();
        // Taken by value before the base SetUp or a test can change a switch. TearDown writes it
        // back, so tests set switches such as QVABGR without undoing them.
        m_config = xfCurrentSessionConfig();
        CustomerListGridTest::SetUp();
    }
    void TearDown() override
    {
        // These are process-wide, so whatever stayed here would reach the next test: switched-off
        // menus, or the commands read by reopenWithCommands().
        xfCurrentSessionConfig() = m_config;
        xfGetCommandMap().RemoveAll();
        xfSetFieldControllerFactory({});
        CustomerListGridTest::TearDown();
    }
    QStringList gridMenu()
    {
        // The menu is built from the current state at each call and destroyed on return. The
        // entries are plain strings, so they can be compared after the menu is gone.
        std::unique_ptr<xfPopupMenu> menu = grid->BuildGridMenu();
        return menu ? entries(*menu) : QStringList{QStringLiteral("(no menu)")};
    }
    QStringList cellMenu(int record, const char* column)
    {
        // Takes a record number and a column name, and turns them into the grid row and column
        // that BuildCellMenu expects. Building the menu also moves the grid's current and context
        // cell, which CopyAndPasteOnlyUnderQvelcid checks.
        std::unique_ptr<xfPopupMenu> menu = grid->BuildCellMenu(grid->GetFirstRowOfRecord(record), columnOf(column));
        return menu ? entries(*menu) : QStringList{QStringLiteral("(no menu)")};
    }
    void addSetting(int id, const char* name, bool isDefault, bool filter)
    {
        // The last argument decides where a setting turns up: with filter false it is listed under
        // "Gerarchizzazioni", with true under "Filtri". A default setting gets " (Default)" after
        // its name in the menu.
        model->StoreSflSetting(QString(), QString(), QString(), QString(), id, QString::fromUtf8(name),
                               QStringLiteral("v"), isDefault ? 1 : 0, filter);
    }

    QString m_data;
    xfSessionConfig m_config;
};

TEST_F(SubfileContextMenusSim, TheGridMenuHoldsTheSubfileActionsAndTheAttachmentCheck)
{
    ASSERT_FALSE(HasFatalFailure());
    // Mode 0 keeps the "Filtri" sub-menu away, so what follows the head below is the settings
    // sub-menu alone.
    m_env->m_pivoraModeOverride = 0;
    const QStringList all = gridMenu();
    // These nine entries open the grid menu, and other tests count on their positions:
    // AForcedStateShowsNoCheckMark reads index 2 and index 6, and the Excel test skips nine
    // entries. An entry added here shifts those numbers too.
    const QStringList head = {QStringLiteral("9062 Opzioni Subfile disabled"), QStringLiteral("-"),
                              QStringLiteral("9051 Lettura Facilitata checked"),
                              QStringLiteral("9063 Reset disposizione colonne"), QStringLiteral("9223 Reset Zoom"),
                              QStringLiteral("9241 Reset Blocco colonne"),
                              QStringLiteral("9066 Disposizione su più righe"), QStringLiteral("-"),
                              QStringLiteral("9082 Verifica Allegati")};
    EXPECT_EQ(all.mid(0, head.size()), head);
    // Settings are offered.
    EXPECT_EQ(all.mid(head.size()), (QStringList{QStringLiteral("> Gerarchizzazioni"),
                                                 QStringLiteral("  9218 Aggiunta")}));

    // Marks of a check: their clearing; design mode: the advanced settings.
    grid->m_attachmentMarks = 1;
    // Two switches move at once: QVDESCG brings the advanced settings, and QVABGR at 0 takes the
    // settings sub-menu away. The remainder can then be compared as exactly two entries.
    xfCurrentSessionConfig().QVDESCG = 1;
    xfCurrentSessionConfig().QVABGR = 0;
    EXPECT_EQ(gridMenu().mid(head.size()),
              (QStringList{QStringLiteral("9083 Cancella verifica"), QStringLiteral("9239 Advanced Settings")}));
}

TEST_F(SubfileContextMenusSim, AForcedStateShowsNoCheckMark)
{
    ASSERT_FALSE(HasFatalFailure());
    struct Case
    {
        // In each pair the first number is the model's override, -1 meaning none, and the second
        // the grid's own state. The multi-row entry shows the reverse of the flat state: flatOn 1
        // leaves it unmarked and flatOn 0 gives it the check mark.
        int easyForced, easyOn, flatForced, flatOn;
        const char* easy;
        const char* multiRow;
    };
    const Case cases[] = {
        {-1, 1, -1, 1, "9051 Lettura Facilitata checked", "9066 Disposizione su più righe"},
        {-1, 0, -1, 0, "9051 Lettura Facilitata", "9066 Disposizione su più righe checked"},
        // Forced to 1: enabled, no check mark, whatever the grid's state.
        {1, 1, 1, 0, "9051 Lettura Facilitata", "9066 Disposizione su più righe"},
        // Forced to 0 is no forcing here.
        {0, 1, 0, 0, "9051 Lettura Facilitata checked", "9066 Disposizione su più righe checked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.easy);
        // The overrides belong to the model and the states to the grid. Each pass writes the four
        // of them, so no case inherits a value from the one before.
        model->m_easyReadingOverride = c.easyForced;
        model->m_flatOverride = c.flatForced;
        grid->m_easyReading = c.easyOn;
        grid->m_flatArrangement = c.flatOn;
        const QStringList all = gridMenu();
        // Positions 2 and 6 are those of the fixed head of the menu. value() gives an empty string
        // past the end, so a menu that came out too short fails the comparison instead of stopping
        // the run.
        EXPECT_EQ(all.value(2), QString::fromUtf8(c.easy));
        EXPECT_EQ(all.value(6), QString::fromUtf8(c.multiRow));
    }
}

TEST_F(SubfileContextMenusSim, GerarchizzazioniListsTheSettingsAndTheOnesTheUserMayChange)
{
    ASSERT_FALSE(HasFatalFailure());
    // No settings: only "Aggiunta", and the program's setting while a sort
    // is in force.
    EXPECT_EQ(subMenu(gridMenu(), QStringLiteral("Gerarchizzazioni")),
              (QStringList{QStringLiteral("9218 Aggiunta")}));
    // A non-empty list of order fields stands for a sort in force and adds entry 9221. It is
    // cleared again below, because the expected lists of the table do not hold that entry.
    model->m_orderFieldNames = QStringList{QStringLiteral("NAME")};
    EXPECT_EQ(subMenu(gridMenu(), QStringLiteral("Gerarchizzazioni")),
              (QStringList{QStringLiteral("9218 Aggiunta"),
                           QStringLiteral("9221 Impostazione Programma")}));
    model->m_orderFieldNames.clear();

    // The ids lie on both sides of 5000, and that decides the "Modifica" list: without design mode
    // 4999 is left out, while 5000 and 5001 are there. The names are stored as Agenti, Zone,
    // Clienti but expected as Agenti, Clienti, Zone, so the menu does not follow the order of
    // storing.
    addSetting(4999, "Agenti", false, false);
    addSetting(5000, "Zone", false, false);
    addSetting(5001, "Clienti", true, false);
    struct Case
    {
        // Entry numbers follow the position in the listed order: Clienti is second and gets 7001
        // to apply it and 7201 to change it. With design 0 Agenti is missing under "Modifica", yet
        // Clienti keeps 7201 and does not move down to 7200. The two numbers of a setting thus
        // always stay 200 apart in these lists.
        int design;
        QStringList settings;
    };
    const Case cases[] = {
        {0,
         {QStringLiteral("9218 Aggiunta"), QStringLiteral("> Modifica"),
          QStringLiteral("  7201 Clienti (Default)"), QStringLiteral("  7202 Zone"),
          QStringLiteral("-"), QStringLiteral("7000 Agenti"), QStringLiteral("7001 Clienti (Default)"),
          QStringLiteral("7002 Zone")}},
        {1,
         {QStringLiteral("9218 Aggiunta"), QStringLiteral("> Modifica"), QStringLiteral("  7200 Agenti"),
          QStringLiteral("  7201 Clienti (Default)"), QStringLiteral("  7202 Zone"),
          QStringLiteral("-"), QStringLiteral("7000 Agenti"), QStringLiteral("7001 Clienti (Default)"),
          QStringLiteral("7002 Zone")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        // Design mode is read when the menu is built, so the same three settings serve both cases
        // without being stored again.
        xfCurrentSessionConfig().QVDESIGN = c.design;
        EXPECT_EQ(subMenu(gridMenu(), QStringLiteral("Gerarchizzazioni")), c.settings);
    }
    // Switched off, the sub-menu is not offered.
    xfCurrentSessionConfig().QVABGR = 0;
    EXPECT_EQ(subMenu(gridMenu(), QStringLiteral("Gerarchizzazioni")), QStringList{QStringLiteral("(none)")});
}

TEST_F(SubfileContextMenusSim, FiltriOnlyInPivoraMode)
{
    ASSERT_FALSE(HasFatalFailure());
    // The two ids repeat the split seen with the settings: "Elimina" offers Milano, stored as
    // 5000, but not Roma, stored as 100. Both can still be chosen, as 8000 and 8001.
    addSetting(5000, "Milano", true, true);
    addSetting(100, "Roma", false, true);
    const QStringList filters = {QStringLiteral("9237 Reset"), QStringLiteral("9231 Salvataggio"),
                                 QStringLiteral("> Elimina"), QStringLiteral("  8200 Milano (Default)"),
                                 QStringLiteral("-"), QStringLiteral("8000 Milano (Default)"),
                                 QStringLiteral("8001 Roma")};
    struct Case
    {
        // The sub-menu needs both pivora and enabled at 1; the first three cases lack one or both.
        // filterOff adds an entry in front and removes none, and that entry shares number 9237
        // with "Reset", so the two can be told apart here by their text alone.
        int pivora, enabled, filterOff;
        QStringList filters;
    };
    const Case cases[] = {
        {0, 1, 0, {QStringLiteral("(none)")}},
        {0, 0, 1, {QStringLiteral("(none)")}},
        {1, 0, 0, {QStringLiteral("(none)")}},
        {1, 1, 0, filters},
        // The default filter switched off: it can be taken back.
        {1, 1, 1, QStringList{QStringLiteral("9237 Default")} + filters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pivora << c.enabled << c.filterOff);
        m_env->m_pivoraModeOverride = c.pivora;
        xfCurrentSessionConfig().QVABFL = c.enabled;
        model->m_filterOff = c.filterOff;
        const QStringList all = gridMenu();
        EXPECT_EQ(subMenu(all, QStringLiteral("Filtri")), c.filters);
        // Without this a grid that built no menu would also satisfy the "(none)" cases. The
        // attachment check shows that the menu was there and just the sub-menu was missing.
        EXPECT_TRUE(all.contains(QStringLiteral("9082 Verifica Allegati")));
    }
}

TEST_F(SubfileContextMenusSim, TheExcelEntriesNeedWholeRowsSelected)
{
    ASSERT_FALSE(HasFatalFailure());
    // With both sub-menus out of the way, nothing but the Excel entry can follow the nine entries
    // of the head.
    xfCurrentSessionConfig().QVABGR = 0;
    m_env->m_pivoraModeOverride = 0;
    // A lambda and not a stored list, since each check needs a menu built after the latest change
    // of selection or switch.
    const auto tail = [this] { return gridMenu().mid(9); };
    EXPECT_EQ(tail(), QStringList());
    const int row = grid->GetFirstRowOfRecord(0);
    // The Rows flag widens the one index in column 0 to its whole row. Without it a single cell
    // would be selected, which is not the state this test is about.
    grid->selectionModel()->select(grid->Model().index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(tail(), QStringList{QStringLiteral("9084 Esporta in Excel")});
    // The export form changes the entry's number from 9084 to 9254 while the text stays the same,
    // so code that handles the entry has to know both numbers.
    model->m_exportForm = 1;
    EXPECT_EQ(tail(), QStringList{QStringLiteral("9254 Esporta in Excel")});
    // The row is still selected and the form is back at 0, the state that offered 9084 above. The
    // entry's absence is therefore due to QVENEXC.
    xfCurrentSessionConfig().QVENEXC = 0;
    model->m_exportForm = 0;
    EXPECT_EQ(tail(), QStringList());
}

TEST_F(SubfileContextMenusSim, TheCellMenuOffersCalendarAndCalculatorByTheField)
{
    ASSERT_FALSE(HasFatalFailure());
    // Grid column 0 holds the row headers, so a field's index is its grid column less one. The
    // result must be above 0, or the index passed to the model would be negative.
    const int col = columnOf("BAL");
    ASSERT_GT(col, 0);
    xfFieldModel* balance = model->GetColumnCellField(col - 1);
    ASSERT_NE(balance, nullptr);
    const QString calendar = QStringLiteral("9039 Calendario  (ALT+D)");
    const QString calculator = QStringLiteral("9040 Calcolatrice (ALT+X)");
    struct Case
    {
        // Without a date index (-1) the length decides on the calendar: 6 and 8 offer it, 7 does
        // not, and the calculator is there in each of these cases. With a date index of 0 or 1 the
        // length no longer matters and the calculator goes. Control type 2 gets neither, even with
        // length 8.
        int controlType, length, dateIndex;
        QStringList first;
    };
    const Case cases[] = {
        {1, 8, -1, {calendar, calculator}},
        {1, 6, -1, {calendar, calculator}},
        {1, 7, -1, {calculator}},
        {45, 7, -1, {calculator}},
        // A date index and a host date format: only the calendar.
        {1, 7, 0, {calendar}},
        {1, 8, 1, {calendar}},
        // An output cell takes neither.
        {2, 8, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controlType << " " << c.length << " " << c.dateIndex);
        // The values are written to the column's field in the model, not to the cell of record 0,
        // and the cell's menu is expected to follow them.
        balance->DefW().m_ControlType = c.controlType;
        balance->DefW().m_Length = c.length;
        balance->SettingsW().m_displayDateCode = c.dateIndex;
        QStringList first;
        // The cell menu holds other entries as well, so just the two numbers in question are
        // picked out, in menu order.
        for (const QString& entry : cellMenu(0, "BAL"))
            if (entry.startsWith(QStringLiteral("9039")) || entry.startsWith(QStringLiteral("9040")))
                first << entry;
        EXPECT_EQ(first, c.first);
    }
}

TEST_F(SubfileContextMenusSim, CopyAndPasteOnlyUnderQvelcid)
{
    ASSERT_FALSE(HasFatalFailure());
    xfCurrentSessionConfig().QVELCID = 1;
    QStringList all = cellMenu(1, "CITY");
    // Copy and paste close the menu, after a separator of their own. Comparing the last three
    // entries leaves the field's other entries out of it.
    EXPECT_EQ(all.mid(all.size() - 3), (QStringList{QStringLiteral("-"), QStringLiteral("9042 Copia"),
                                                    QStringLiteral("9043 Incolla")}));
    // The clicked cell is the current and the context cell.
    EXPECT_EQ(grid->m_contextRecord, 1);
    EXPECT_EQ(grid->m_currentRecord, 1);
    // The grid remembers the field's index and not the grid column, hence one less than
    // columnOf().
    EXPECT_EQ(grid->m_contextField, columnOf("CITY") - 1);
    xfCurrentSessionConfig().QVELCID = 0;
    all = cellMenu(1, "CITY");
    EXPECT_FALSE(all.contains(QStringLiteral("9042 Copia")));
    EXPECT_FALSE(all.contains(QStringLiteral("9043 Incolla")));
    // The whole list is compared, so the separator that came with copy and paste has to be gone
    // too.
    EXPECT_EQ(all, (QStringList{QStringLiteral("9041 Proprietà"), QStringLiteral("> Help"),
                                QStringLiteral("  9207 Gestione Help")}));
}

TEST_F(SubfileContextMenusSim, AWebOrServerLinkOffersSavingAndSigning)
{
    ASSERT_FALSE(HasFatalFailure());
    xfCurrentSessionConfig().QVELCID = 0;
    struct Case
    {
        const char* link;
        bool offered;
    };
    // An http address and a path that starts with a slash count as a document link. An ftp address
    // does not, though it ends in a .pdf name as well, and neither does plain text.
    const Case cases[] = {
        {"http://127.0.0.1/docs/a.pdf", true},
        {"/QUOVANE400/OBJECTS/A.PDF", true},
        {"ftp://127.0.0.1/docs/a.pdf", false},
        {"Milano", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        model->GetCellField(0, columnOf("NAME") - 1)->SetValue(QString::fromUtf8(c.link), false);
        QStringList all = cellMenu(0, "NAME");
        // Taken out so that the expected list holds whether or not this entry is offered.
        all.removeAll(QStringLiteral("9049 Invia a"));
        // The details entry is greyed until the grid shows a document's
        // versions.
        all.replaceInStrings(QStringLiteral("9240 Dettagli Documento Collegato disabled"),
                             QStringLiteral("9240 Dettagli Documento Collegato"));
        // For a value that is no link the rest of the menu is left open, and just the saving and
        // signing entries must be missing.
        if (!c.offered) {
            EXPECT_FALSE(all.contains(QStringLiteral("9046 Salva con Nome")));
            EXPECT_FALSE(all.contains(QStringLiteral("9225 Firma e Salva")));
            continue;
        }
        EXPECT_EQ(all.mid(0, 8), (QStringList{QStringLiteral("9046 Salva con Nome"), QStringLiteral("-"),
                                              QStringLiteral("9225 Firma e Salva"), QStringLiteral("9226 Marca e Salva"),
                                              QStringLiteral("9227 Firma, Marca e Salva"),
                                              QStringLiteral("9228 Verifica firma"),
                                              QStringLiteral("9240 Dettagli Documento Collegato"),
                                              QStringLiteral("-")}));
    }
}

TEST_F(SubfileContextMenusSim, TheHostsDocumentLinkScreensGreySigning)
{
    ASSERT_FALSE(HasFatalFailure());
    model->GetCellField(0, columnOf("NAME") - 1)->SetValue(QStringLiteral("/QUOVANE400/OBJECTS/A.PDF"), false);
    xfFormatModel* parent = model->GetParentFormat();
    ASSERT_NE(parent, nullptr);
    // The names are changed on the live models, so they are kept here and put back at the end. The
    // loop uses EXPECT and never ASSERT, so a failed case still reaches the lines that restore
    // them.
    const QString name = parent->m_Name;
    const QString subfile = model->m_Name;
    struct Case
    {
        const char* parent;
        const char* subfile;
        bool greyed;
    };
    // Under QVT4 signing is greyed with a subfile of an ordinary name. Under QVT3 the subfile's
    // name counts too: QVT3SFL greys it, CUSTSFL does not.
    const Case cases[] = {{"QVT4", "CUSTSFL", true}, {"QVT3", "QVT3SFL", true}, {"QVT3", "CUSTSFL", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        parent->m_Name = QString::fromUtf8(c.parent);
        model->m_Name = QString::fromUtf8(c.subfile);
        const QStringList all = cellMenu(0, "NAME");
        // contains() compares whole entries, so the plain text does not match the line that ends
        // in " disabled". The pair of checks shows that the entry is there in both cases and
        // changes its state alone.
        EXPECT_EQ(all.contains(QStringLiteral("9225 Firma e Salva disabled")), c.greyed);
        EXPECT_EQ(all.contains(QStringLiteral("9225 Firma e Salva")), !c.greyed);
    }
    parent->m_Name = name;
    model->m_Name = subfile;
}

// Commands of the command list (category 1) and of the attachment list
// (category 5) that the records take through a field: the name and the
// city.
const char kRecordCommands[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<XFCMDDOC>
  <XFCMD><CMDKEY>MAILNAME</CMDKEY><TEXT>Clienti/Posta</TEXT><QVCMD>MAILCUS</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <V1 N="NAME;CITY" T="A" LF="1" LT="40"/></XFCMD>
  <XFCMD><CMDKEY>CITYDOCS</CMDKEY><TEXT>Documenti citta</TEXT><QVCMD>DOCS</QVCMD><QVCMDCATG>5</QVCMDCATG>
    <V1 N="*ITY" T="A" LF="1" LT="15"/></XFCMD>
</XFCMDDOC>
)";

TEST_F(SubfileContextMenusSim, TheRowHeaderOffersTheRecordsCommandLists)
{
    ASSERT_FALSE(HasFatalFailure());
    const int row = grid->GetFirstRowOfRecord(2);
    // No host command list read yet: the row header offers nothing.
    EXPECT_EQ(entries(*grid->BuildRowHeaderMenu(row)), QStringList());

    reopenWithCommands(m_data, kRecordCommands);
    // A fatal assertion inside a helper ends just the helper, so the test has to ask before it
    // uses the reopened grid.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(entries(*grid->BuildRowHeaderMenu(row)),
              (QStringList{QStringLiteral("9200 Comandi"), QStringLiteral("9201 Allegati")}));
    // The switches act on lists that are already loaded: QVDBLNKS at 0 takes away the attachments,
    // QVSCMD at 0 the commands as well, with no new reading from the host.
    xfCurrentSessionConfig().QVDBLNKS = 0;
    EXPECT_EQ(entries(*grid->BuildRowHeaderMenu(row)), QStringList{QStringLiteral("9200 Comandi")});
    xfCurrentSessionConfig().QVSCMD = 0;
    EXPECT_EQ(entries(*grid->BuildRowHeaderMenu(row)), QStringList());
    // Both switches must be back before the lists are built, since the passes below expect the
    // commands and the attachments.
    xfCurrentSessionConfig() = m_config;

    // The record's commands, twice: the lists stay whole.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        QMenu commands;
        // The caller owns the menu, which is filled in place, and the result tells whether there
        // was something to fill. Number 9200 asks for the commands of category 1 and 9201 for
        // those of category 5, as in the row-header menu.
        ASSERT_TRUE(grid->BuildRowCommandsMenu(row, 9200, commands));
        QStringList texts = entries(commands);
        // The text "Clienti/Posta" is split at its slash into a sub-menu and an entry, which makes
        // two lines. "Documenti citta" has no slash and stays a single line at the top level.
        ASSERT_EQ(texts.size(), 2) << texts.join(u'|').toStdString();
        EXPECT_EQ(texts[0], QStringLiteral("> Clienti"));
        EXPECT_TRUE(texts[1].endsWith(QStringLiteral(" Posta"))) << texts[1].toStdString();
        // The line looks like "  15000 Posta". Its two leading spaces make fields 0 and 1 empty,
        // so the number is field 2. Just the lower bound is checked, as the exact number is not
        // fixed here.
        EXPECT_GE(texts[1].section(u' ', 2, 2).toInt(), 15000) << texts[1].toStdString();
        QMenu links;
        ASSERT_TRUE(grid->BuildRowCommandsMenu(row, 9201, links));
        texts = entries(links);
        ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts[0].endsWith(QStringLiteral(" Documenti citta"))) << texts[0].toStdString();
    }
    // A header row has no record.
    QMenu none;
    EXPECT_FALSE(grid->BuildRowCommandsMenu(0, 9200, none));
}

// A right click where the user makes it: the corner and the row headers
// are frozen parts of the grid, the cells its own.
TEST_F(SubfileContextMenusSim, ARightClickOpensTheMenuOfWhatLiesUnderIt)
{
    ASSERT_FALSE(HasFatalFailure());
    // The views have to be shown and laid out first, or visualRect() below would not give the
    // places where the user sees the cells.
    host->show();
    QApplication::processEvents();
    const int row = grid->GetFirstRowOfRecord(2);
    struct Case
    {
        QTableView* view;
        int row, col;
        const char* menu;
    };
    const Case cases[] = {
        {grid->FrozenCornerView(), 0, 0, "SubfileActions"},
        {grid->FrozenLeftView(), row, 0, "RowHeaderMenu"},
        {grid, row, columnOf("CITY"), "CellContextMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        ASSERT_TRUE(c.view->isVisible());
        QWidget* viewport = c.view->viewport();
        // visualRect() answers for indexes of the view's own model, so this relies on the frozen
        // views showing the grid's model. The point is in viewport coordinates, which is why the
        // event goes to the viewport and not to the view.
        const QPoint at = c.view->visualRect(grid->Model().index(c.row, c.col)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        QApplication::processEvents();
        // The menu is found by object name among the grid's children while it is still open. The
        // handler must therefore return without waiting for a choice; a blocking menu would hold
        // the test inside sendEvent().
        auto* shown = grid->findChild<QMenu*>(QString::fromUtf8(c.menu));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        // An open popup takes the mouse and keyboard input, so it is closed before the next right
        // click is sent.
        shown->close();
        QApplication::processEvents();
    }
}

// Commands of the host's list that take the code, one of them a
// more-information command: the answer marks the code's cells, which offer
// both entries.
const char kCodeCommands[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<XFCMDDOC>
  <XFCMD><CMDKEY>SHOWCODE</CMDKEY><TEXT>Clienti/Scheda</TEXT><QVCMD>DSPCUS</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <V1 N="*CODE" T="N" LF="1" LT="9" D="0"/></XFCMD>
  <XFCMD><CMDKEY>INFOCODE</CMDKEY><TEXT>Clienti/Informazioni</TEXT><QVCMD>DSPINF</QVCMD><QVCMDCATG>3</QVCMDCATG>
    <V1 N="*CODE" T="N" LF="1" LT="9" D="0"/></XFCMD>
</XFCMDDOC>
)";

TEST_F(SubfileContextMenusSim, AFieldWithCommandsOffersThemAndItsMoreInformation)
{
    ASSERT_FALSE(HasFatalFailure());
    reopenWithCommands(m_data, kCodeCommands);
    ASSERT_FALSE(HasFatalFailure());
    // The owner-drawn entry shows the more-information command's text
    // after its last "/".
    QStringList all = cellMenu(0, "CODE");
    // The more-information entry comes first and the command list second. Category 3 of the host's
    // list leads to 9206, category 1 to 9200.
    EXPECT_EQ(all.mid(0, 2), (QStringList{QStringLiteral("9206 Informazioni"), QStringLiteral("9200 Comandi")}));
    // One switch governs both entries, and it works on the commands already read, without
    // reopening the list.
    xfCurrentSessionConfig().QVSCMD = 0;
    all = cellMenu(0, "CODE");
    EXPECT_FALSE(all.contains(QStringLiteral("9206 Informazioni")));
    EXPECT_FALSE(all.contains(QStringLiteral("9200 Comandi")));
}

} // namespace
} // namespace qv::test
