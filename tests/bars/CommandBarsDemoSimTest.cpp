// The function-key, options and command-services bars on the demo
// program's customer list: the bars the main window docks, their buttons
// from the screen's key texts and option list, and what a click sends to
// the simulator.
#include "bars/xfBarButton.h"
#include "bars/xfCommandBarServices.h"
#include "bars/xfFKeysBar.h"
#include "bars/xfOptionsBar.h"
#include "controls/xfFieldController.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xfHostListSessions.h"
#include "host/xfQuovane400Session.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfKeyAttributes.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileRow.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"
#include "subfile/SubfileGridDemoSupport.h"

#include <QDockWidget>
#include <QItemSelectionModel>
#include <QMainWindow>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Drives the three docked bars from a job on the simulator and reads back their button
// descriptions, their widgets and what reaches the host. The fixture builds a main window around
// the bars, and screenShown sends the notifications that make them read the current screen. Tests
// then compare labels and ids, or click a button and wait until the expected action has been
// counted. The look, the active job and the session settings are shared by the bars, so a test
// sets them before the update that should see them, and TearDown puts back the job and the
// settings.
class CommandBarsDemo : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that method only, so this one has
        // to stop by itself before it uses the job.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The look is set before the bars are made, because the options bar takes its button
        // widths at that moment.
        m_env->m_integratedLook = 0;
        m_env->m_activeSessionJob = job.get();
        // The bars as the main window docks them: content from the frame's
        // parts, each in a dock named by its bar id.
        window = std::make_unique<QMainWindow>();
        window->setObjectName(QStringLiteral("mainFrame"));
        window->resize(640, 480);
        window->setCentralWidget(new QWidget(window.get()));
        const std::pair<int, Qt::DockWidgetArea> bars[] = {{xfMainFrame::IdCmdSrvBar, Qt::RightDockWidgetArea},
                                                           {xfMainFrame::IdFKeysBar, Qt::BottomDockWidgetArea},
                                                           {xfMainFrame::IdOptionsBar, Qt::TopDockWidgetArea}};
        for (const auto& [id, area] : bars) {
            auto* dock = new QDockWidget(window.get());
            dock->setObjectName(QString::number(id));
            // The dock takes ownership of its content, so the bars live exactly as long as the
            // window that holds the docks.
            dock->setWidget(xfGetMainFrameParts().CreateBarContent(id, dock));
            window->addDockWidget(area, dock);
        }
        window->show();
        QApplication::processEvents();
        // The bars are looked up by id after their content was created, and the cast gives null if
        // another class is registered under that id, which the assertions below catch.
        fkeys = dynamic_cast<xfFKeysBar*>(xfGetMainFrameParts().GetCommandBar(xfMainFrame::IdFKeysBar));
        options = dynamic_cast<xfOptionsBar*>(xfGetMainFrameParts().GetCommandBar(xfMainFrame::IdOptionsBar));
        ASSERT_NE(fkeys, nullptr);
        ASSERT_NE(options, nullptr);
    }
    void TearDown() override
    {
        // This deletes the docks and the bars in them, so fkeys and options must not be used from
        // here on.
        window.reset();
        m_env->m_activeSessionJob = nullptr;
        // FunctionKeyBarTable changes these two settings, and they do not belong to the fixture,
        // so they are put back here for the tests that follow.
        xfCurrentSessionConfig().QVELCMDChar = ' ';
        xfCurrentSessionConfig().QVELENT = 0;
        CustomerListGridTest::TearDown();
    }
    // The screen was shown: the environment tells its observers.
    void screenShown()
    {
        // Two notifications are sent because the bars listen to different ones: the function-key
        // bar rebuilds on an update without a message, and the options bar rereads its list on
        // message 5.
        m_env->UpdateAllObservers(nullptr, nullptr);
        xfJobMessage shown(5);
        m_env->UpdateAllObservers(nullptr, &shown);
        QApplication::processEvents();
    }
    // Reads the descriptions and not the widgets, so buttons on a page that is not showing are
    // included.
    static QStringList labels(const xfCmdSrvBar* bar)
    {
        QStringList texts;
        for (const auto& info : bar->GetButtonInfos())
            texts << info->m_label;
        return texts;
    }
    // For the function-key bar an id is 9000 plus the key number, with 0 for Enter; for the
    // options bar it is the place of the value in the model's m_optionCodes.
    static std::vector<int> ids(const xfCmdSrvBar* bar)
    {
        std::vector<int> v;
        for (const auto& info : bar->GetButtonInfos())
            v.push_back(info->m_id);
        return v;
    }
    xfFormatModel* footer() const { return job->GetRootFormat()->FindFormatByName(QStringLiteral("QVCUSTFTR")); }
    // The key-text fields the footer's legend gave.
    std::vector<xfFieldModel*> keyFields() const
    {
        std::vector<xfFieldModel*> fields;
        // The footer's command fields can include other kinds, so the control type picks out the
        // key texts; they are returned in the order the footer holds them.
        for (xfBaseModel* m : footer()->GetCommandFields())
            if (auto* f = dynamic_cast<xfFieldModel*>(m); f && f->GetControlType() == 803)
                fields.push_back(f);
        return fields;
    }
    // A button with an empty geometry is not laid out and cannot be clicked, so it is passed over;
    // the result is null when no shown button has the label.
    xfBarButton* buttonLabelled(const xfCmdSrvBar* bar, const QString& label) const
    {
        for (xfBarButton* b : bar->GetButtons())
            if (b->GetLabel() == label && !b->geometry().isEmpty())
                return b;
        return nullptr;
    }
    void selectRecords(std::initializer_list<int> records)
    {
        QItemSelectionModel* selection = grid->selectionModel();
        selection->clearSelection();
        // Grid rows lie one below the record numbers, so record 3 is row 4. The Rows flag widens
        // the single index to the whole row.
        for (int record : records)
            selection->select(grid->model()->index(record + 1, 1),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList hostMessages()
    {
        QStringList texts;
        xfQuovane400MessageList* messages = job->GetMessageList();
        // A job without a message list gives an empty result.
        for (int i = 0; messages && i < messages->GetCount(); ++i)
            texts << messages->GetAt(i)->m_text;
        return texts;
    }
    void waitFor(const char* action, int before)
    {
        // Polls for at most 100 times 20 ms, about two seconds, and ends without failing; the
        // caller has to compare the count itself.
        for (int i = 0; i < 100 && count(action) == before; ++i)
            QTest::qWait(20);
        // The extra wait gives a second, unwanted action time to be counted, so that the callers'
        // check for exactly one more can catch it.
        QTest::qWait(50);
    }

    std::unique_ptr<QMainWindow> window;
    // These two point at widgets owned by the window's docks and are not deleted by the fixture.
    xfFKeysBar* fkeys = nullptr;
    xfOptionsBar* options = nullptr;
};

TEST_F(CommandBarsDemo, TheThreeBarsShowTheListsKeysAndOptions)
{
    screenShown();
    EXPECT_EQ(labels(fkeys), (QStringList{QStringLiteral("Enter"), QStringLiteral("F3=Fine"),
                                          QStringLiteral("F12=Annulla")}));
    // Enter is 0, F3 is 9003 and F12 is 9012.
    EXPECT_EQ(ids(fkeys), (std::vector<int>{0, 9003, 9012}));
    EXPECT_EQ(labels(options), (QStringList{QStringLiteral("1=Visualizza"), QStringLiteral("2=Modifica"),
                                            QStringLiteral("4=Elimina"), QStringLiteral("7=Allegati")}));
    // The ids are places and not option values: id 3 stands for "7", the fourth entry of
    // m_optionCodes.
    EXPECT_EQ(ids(options), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(model->m_optionCodes, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                                                 QStringLiteral("7")}));
    EXPECT_EQ(options->GetSubfileName(), QStringLiteral("QVCUSTSFL"));
    EXPECT_TRUE(xfGetMainFrameParts().BarHasContent(xfMainFrame::IdFKeysBar));
    EXPECT_TRUE(xfGetMainFrameParts().BarHasContent(xfMainFrame::IdOptionsBar));
    // This bar is filled by calls from outside and not by the screen, so showing the list leaves
    // it without content.
    EXPECT_FALSE(xfGetMainFrameParts().BarHasContent(xfMainFrame::IdCmdSrvBar));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("command_bars_demo_list"), dumpWidgetTree(window.get())));
}

// Docked at the left in a column narrower than the captions (the main
// window's default), the buttons take the width of their widest caption and
// the column grows to it; under the integrated look the bar's 200 pixels
// stay the least width.
TEST_F(CommandBarsDemo, ButtonsAreAsWideAsTheirCaptionsAndTheSideColumnGrowsToThem)
{
    for (const bool integrated : {false, true}) {
        SCOPED_TRACE(integrated ? "integrated look" : "plain look");
        // No job empties both bars, so that the screen builds them anew
        // under this look.
        m_env->m_activeSessionJob = nullptr;
        m_env->UpdateAllObservers(nullptr, nullptr);
        m_env->m_activeSessionJob = job.get();
        m_env->m_integratedLook = integrated ? 1 : 0;
        QList<QDockWidget*> docks;
        for (xfCmdSrvBar* bar : {static_cast<xfCmdSrvBar*>(fkeys), static_cast<xfCmdSrvBar*>(options)}) {
            // SetUp made each bar the widget of its dock, so the parent is the dock to move.
            auto* dock = qobject_cast<QDockWidget*>(bar->parentWidget());
            ASSERT_NE(dock, nullptr);
            window->addDockWidget(Qt::LeftDockWidgetArea, dock, Qt::Vertical);
            docks << dock;
        }
        window->resizeDocks(docks, {76, 76}, Qt::Horizontal);
        QApplication::processEvents();
        // The column has to start narrow, otherwise the growth checked at the end of the pass
        // would prove nothing.
        ASSERT_LE(docks[0]->width(), 80);
        screenShown();
        QApplication::processEvents();
        for (xfCmdSrvBar* bar : {static_cast<xfCmdSrvBar*>(fkeys), static_cast<xfCmdSrvBar*>(options)}) {
            SCOPED_TRACE(bar->objectName().toStdString());
            // The options bar takes its widths when it is made (plain here).
            const int least = integrated && bar == fkeys ? 200 : 75;
            int widest = 0;
            int shown = 0;
            for (xfBarButton* button : bar->GetButtons()) {
                if (button->geometry().isEmpty())
                    continue;
                ++shown;
                const int caption = xfBarButton::WidthForCaption(button->GetLabel(), 0, true, false);
                widest = std::max(widest, caption);
                EXPECT_GE(button->width(), caption) << button->GetLabel().toStdString();
                EXPECT_GE(button->width(), least) << button->GetLabel().toStdString();
                // No button may be cut off at the right edge, which would happen if the buttons
                // widened but the dock did not follow.
                EXPECT_LE(button->geometry().right(), bar->width()) << button->GetLabel().toStdString();
            }
            // Every description must have a laid-out button, so neither bar may fall back to
            // paging in this column.
            EXPECT_EQ(shown, bar->GetButtonInfos().size());
            EXPECT_GE(static_cast<QWidget*>(bar)->sizeHint().width(), widest);
        }
        EXPECT_GT(docks[0]->width(), 76);
    }
    EXPECT_NE(buttonLabelled(fkeys, QStringLiteral("F12=Annulla")), nullptr);
    EXPECT_NE(buttonLabelled(options, QStringLiteral("1=Visualizza")), nullptr);
}

struct KeyCase
{
    // Printed with a failing row to identify it, since the rows share most of their texts.
    const char* name;
    char option;
    bool integrated;
    bool noEnter;                 // QVELENT
    // Needs one text for each key field of the footer, which is two here, because the loop below
    // indexes this list by field.
    std::vector<const char*> texts; // the legend's key texts, in screen order
    // An empty condition and "N99" keep F3 on the bar, while "*DIS" and "99" take it off.
    const char* condition;        // F3's condition
    std::vector<const char*> labels;
    std::vector<int> ids;
};

TEST_F(CommandBarsDemo, FunctionKeyBarTable)
{
    // Enter comes first without being named on the screen, unless QVELENT suppresses it; a key
    // text for Invio takes its place and its id 0. A key text for which the format has no key
    // definition, such as F7, gives no button.
    const KeyCase cases[] = {
        {"plain", ' ', false, false, {"F3=Fine", "F12=Annulla"}, "", {"Enter", "F3=Fine", "F12=Annulla"},
         {0, 9003, 9012}},
        {"Y", 'Y', false, false, {"F3=Fine", "F12=Annulla"}, "", {"Enter", "Fine", "Annulla"}, {0, 9003, 9012}},
        {"R integrated", 'R', true, false, {"F3=Fine", "F12=Annulla"}, "", {"Enter", "Fine (F3)", "Annulla (F12)"},
         {0, 9003, 9012}},
        {"N integrated", 'N', true, false, {"F3=Fine", "F12=Annulla"}, "", {"Enter", "(F3) Fine", "(F12) Annulla"},
         {0, 9003, 9012}},
        {"ordered by key", ' ', false, false, {"F12=Annulla", "F3=Fine"}, "", {"Enter", "F3=Fine", "F12=Annulla"},
         {0, 9003, 9012}},
        {"Invio is Enter", ' ', false, false, {"F3=Fine", "Invio=Conferma"}, "", {"Invio=Conferma", "F3=Fine"},
         {0, 9003}},
        {"no Enter", ' ', false, true, {"F3=Fine", "F12=Annulla"}, "", {"F3=Fine", "F12=Annulla"}, {9003, 9012}},
        {"*DIS", ' ', false, false, {"F3=Fine", "F12=Annulla"}, "*DIS", {"Enter", "F12=Annulla"}, {0, 9012}},
        {"condition fails", ' ', false, false, {"F3=Fine", "F12=Annulla"}, "99", {"Enter", "F12=Annulla"}, {0, 9012}},
        {"condition holds", ' ', false, false, {"F3=Fine", "F12=Annulla"}, "N99", {"Enter", "F3=Fine", "F12=Annulla"},
         {0, 9003, 9012}},
        {"unknown key", ' ', false, false, {"F7=Avanti", "F12=Annulla"}, "", {"Enter", "F12=Annulla"}, {0, 9012}},
        // F13 is the shifted definition of 5112 (added below).
        {"shifted key", 'R', true, false, {"F13=Altro", "F1=Aiuto"}, "", {"Enter", "Altro (F13)"}, {0, 9013}},
    };
    // The fields are fetched once and then given new values for each row, so the screen itself is
    // not sent again between rows.
    const std::vector<xfFieldModel*> fields = keyFields();
    ASSERT_EQ(fields.size(), 2u);
    // The rows change the condition on this definition directly, so it must be the one the bar
    // consults for F3.
    xfKeyAttributes* f3 = footer()->FindKeyAttribute(5114, 0);
    ASSERT_NE(f3, nullptr);
    ASSERT_EQ(footer()->AddAttribute(std::make_unique<xfAttribute>(5112, QStringLiteral("YNNNN;R(CA;K13=1);E(SUBMIT)"))),
              1);
    // The added definition has to be found under Shift as well, or the F13 row would fail for want
    // of a key and not because of the bar.
    ASSERT_NE(footer()->FindKeyAttribute(5112, xfKeyAttributes::Shift), nullptr);
    for (const KeyCase& c : cases) {
        xfCurrentSessionConfig().QVELCMDChar = c.option;
        xfCurrentSessionConfig().QVELENT = c.noEnter;
        // Look, settings, condition and texts must all be in place before OnUpdate, which is the
        // one point where the bar reads them.
        m_env->m_integratedLook = c.integrated;
        f3->m_condition = QString::fromLatin1(c.condition);
        for (size_t i = 0; i < fields.size(); ++i)
            fields[i]->SetValue(QString::fromLatin1(c.texts[i]), true);
        // Calling the bar directly updates it alone and leaves the other observers of the
        // environment out of the table.
        fkeys->OnUpdate(nullptr, nullptr);
        QStringList want;
        for (const char* l : c.labels)
            want << QString::fromLatin1(l);
        EXPECT_EQ(labels(fkeys), want) << c.name;
        EXPECT_EQ(ids(fkeys), c.ids) << c.name;
    }
    m_env->m_integratedLook = 0;
    // The condition sits on the job's model and the look on the environment, so both are put back
    // here; the two session settings are left to TearDown.
    f3->m_condition.clear();
}

TEST_F(CommandBarsDemo, TheSameKeysAgainLeaveTheBarAndItsPageAsTheyAre)
{
    // A bar of two rows of one button: the three keys page.
    xfFKeysBar narrow;
    narrow.resize(90, 44);
    narrow.show();
    QApplication::processEvents();
    narrow.OnUpdate(nullptr, nullptr);
    // The count covers the descriptions on every page, not the buttons that fit.
    ASSERT_EQ(narrow.GetButtonInfoCount(), 3);
    ASSERT_TRUE(narrow.HasPaging());
    // The address is kept to prove identity later: an equal label could also come from a rebuilt
    // description, the same pointer shows that it was kept.
    const xfButtonInfo* f3 = narrow.GetButtonInfo(1);
    narrow.OnPageForward();
    const int page = narrow.GetFirstVisible();
    EXPECT_EQ(page, 1);
    narrow.OnUpdate(nullptr, nullptr);
    // Laying the buttons out again must not send the user back to the first page while the keys
    // are unchanged.
    narrow.RebuildButtons();
    EXPECT_EQ(narrow.GetButtonInfo(1), f3);
    EXPECT_EQ(narrow.GetFirstVisible(), page);
    EXPECT_TRUE(narrow.HasPaging());
}

TEST_F(CommandBarsDemo, OptionsOutsideTheAllowedValuesAndRepeatedLabelsAreLeftOut)
{
    screenShown();
    // The same list again: the bar keeps its descriptions.
    const xfButtonInfo* first = options->GetButtonInfo(0);
    ASSERT_NE(first, nullptr);
    xfJobMessage shown(5);
    m_env->UpdateAllObservers(nullptr, &shown);
    // The same list counts as no change, which is why the pointer taken above may still be
    // compared on the next line.
    EXPECT_FALSE(options->OptionsChanged());
    EXPECT_EQ(options->GetButtonInfo(0), first);

    // The option field allows 1, 2, 4 and 7: the others are skipped and the
    // ids stay the places of the option values; a repeated label shows once.
    auto* legend = dynamic_cast<xfFieldModel*>(
        job->GetRootFormat()->FindFormatByName(QStringLiteral("QVCUSTCTL"))->FindCommandField(QStringLiteral("LEGEND")));
    ASSERT_NE(legend, nullptr);
    // The name is set by hand for the updates in this test and cleared at its end.
    model->m_optionFieldName = QStringLiteral("OPT");
    auto* opt = dynamic_cast<xfFieldModel*>(model->FindField(QStringLiteral("OPT"), false));
    ASSERT_NE(opt, nullptr);
    ASSERT_EQ(opt->GetAllowedValues(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("7")}));
    // Values 5 and 9 are not allowed and drop out, leaving "1=Visualizza", "1=Vedi" and
    // "1=Visualizza". The last repeats a label and gets no button; "1=Vedi" stays, since a
    // repeated value under another label is no duplicate.
    legend->SetValue(QStringLiteral("5=Stampa 1=Visualizza 9=Copia 1=Vedi 1=Visualizza"), true);
    m_env->UpdateAllObservers(nullptr, &shown);
    EXPECT_TRUE(options->OptionsChanged());
    EXPECT_EQ(labels(options), (QStringList{QStringLiteral("1=Visualizza"), QStringLiteral("1=Vedi")}));
    EXPECT_EQ(ids(options), (std::vector<int>{0, 1}));
    // The codes keep three entries for two buttons, because a repeated label is dropped after its
    // value has been stored. An id must therefore be looked up in this list and not taken as a
    // count of buttons.
    EXPECT_EQ(model->m_optionCodes, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));

    // A list beginning with "====" gives none.
    legend->SetValue(QStringLiteral("====1=Visualizza"), true);
    m_env->UpdateAllObservers(nullptr, &shown);
    EXPECT_TRUE(labels(options).isEmpty());
    model->m_optionFieldName.clear();
}

TEST_F(CommandBarsDemo, AnOptionClickWritesTheSelectedRowsAndPressesEnter)
{
    screenShown();
    // The list's format viewport hears the subfile's Enter (its splitter
    // pane does this in the form).
    model->AddObserver(viewport.get());
    // Two rows that are not neighbours show that the option goes to the selected rows and not to
    // the range between them.
    selectRecords({3, 5});
    xfBarButton* modify = buttonLabelled(options, QStringLiteral("2=Modifica"));
    ASSERT_NE(modify, nullptr);
    // Taken just before the click, so that the Enter presses that led to this screen are not
    // counted.
    const int before = count("PROCEED");
    QTest::mouseClick(modify, Qt::LeftButton);
    waitFor("PROCEED", before);
    model->RemoveObserver(viewport.get());
    // One Enter must carry the option for both rows; a press per row would raise the count by two.
    EXPECT_EQ(count("PROCEED"), before + 1);
    // The host answers once per row: records 3 and 5 are customers 1008 and 1012.
    EXPECT_EQ(hostMessages(), (QStringList{QStringLiteral("Opzione 2 sul cliente 1008 eseguita."),
                                           QStringLiteral("Opzione 2 sul cliente 1012 eseguita.")}));
}

// The command-services bar takes the drop buttons of a field and its host
// commands from outside; a reset empties it.
TEST_F(CommandBarsDemo, CommandServicesButtonsComeFromOutside)
{
    screenShown();
    EXPECT_EQ(xfGetFKeysBar(), fkeys);
    xfCmdSrvBar* services = xfGetMainFrameParts().GetCommandBar(xfMainFrame::IdCmdSrvBar);
    ASSERT_NE(services, nullptr);
    // The buttons appear in the order they were added, so the expected labels below follow this
    // list.
    for (xfCommandKind kind : {xfCommandKind::Delete, xfCommandKind::Edit, xfCommandKind::Print,
                               xfCommandKind::Inquiry, xfCommandKind::Query})
        xfAddCommandButton(xfMakeKindButton(kind));
    // The label is the part after the last slash and the whole path becomes the tip. The next path
    // ends in a slash, so it has no last part and is labelled "MoreInfo".
    xfAddCommandButton(xfMakeHostCommandButton(QStringLiteral("Clienti/Scheda cliente"), 15003));
    xfAddCommandButton(xfMakeHostCommandButton(QStringLiteral("Clienti/"), 15004));
    xfUpdateCommandButtons();
    EXPECT_EQ(labels(services),
              (QStringList{QStringLiteral("Elimina"), QStringLiteral("Modifica"), QStringLiteral("Stampa"),
                           QStringLiteral("Inquiry"), QStringLiteral("Query"), QStringLiteral("Scheda cliente"),
                           QStringLiteral("MoreInfo")}));
    const auto& infos = services->GetButtonInfos();
    EXPECT_TRUE(infos[0]->m_deleteMark && !infos[0]->m_editMark);
    EXPECT_TRUE(infos[1]->m_editMark);
    EXPECT_TRUE(infos[4]->m_queryMark);
    // A kind button carries command 0 and is told by its mark; a host command button carries its
    // number and no kind mark.
    EXPECT_EQ(infos[0]->m_command, 0);
    EXPECT_EQ(infos[5]->m_command, 15003);
    EXPECT_EQ(infos[5]->m_toolTip, QStringLiteral("Clienti/Scheda cliente"));
    EXPECT_FALSE(infos[5]->HasAnyKindMark());
    EXPECT_TRUE(xfGetMainFrameParts().BarHasContent(xfMainFrame::IdCmdSrvBar));
    ASSERT_NE(buttonLabelled(services, QStringLiteral("Scheda cliente")), nullptr);

    xfRefreshCommandsBar();
    EXPECT_EQ(services->GetButtonInfoCount(), 0);
    // The widget has to be gone too, not just its description, or a stale button could still be
    // clicked.
    EXPECT_EQ(buttonLabelled(services, QStringLiteral("Scheda cliente")), nullptr);
}

// "Posiziona a" with the focus: the command-services bar shows its host
// command, and the button runs it in the job with what the user typed.
TEST_F(CommandBarsDemo, TheFieldWithTheFocusFillsTheBarAndItsButtonRunsTheCommandInTheJob)
{
    xfInstallFieldController();
    xfInstallMainWindowCommandHelpers();
    auto session = xfOpenEnvironmentSession();
    ASSERT_NE(session, nullptr);
    // The command lists must be loaded before the lookup below and before the field works out its
    // marks, since both draw on them.
    xfLoadHostDictionaries(*session);
    ASSERT_NE(xfGetCommandMap().Lookup(QStringLiteral("CUSTSRCNAM")), nullptr);
    xfFormatModel* control = job->GetRootFormat()->FindFormatByName(QStringLiteral("QVCUSTCTL"));
    ASSERT_NE(control, nullptr);
    auto* position = dynamic_cast<xfFieldModel*>(control->FindField(QStringLiteral("POS"), false));
    ASSERT_NE(position, nullptr);
    // The lists came after the screen: the field learns its marks again.
    position->ApplyCommandActivation();
    // Without a mark the field has no host command, and the search further down would find nothing
    // to put on the bar.
    ASSERT_GT(position->m_commandMarkers[0], 0);
    screenShown();
    auto* edit = host->findChild<xfEditControl*>(QStringLiteral("QVCUSTCTLPOS"));
    ASSERT_NE(edit, nullptr);
    host->activateWindow();
    // Qt reports a focus widget only for the active window, so the activation must be complete
    // before the focus is set and checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    edit->SetControlFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    xfCmdSrvBar* services = xfGetMainFrameParts().GetCommandBar(xfMainFrame::IdCmdSrvBar);
    ASSERT_NE(services, nullptr);
    // Without the main window the focus cannot reach the bar: the search
    // runs here as the focus runs it there.
    edit->FindToolbarCommand();
    // The path "Clienti/Ricerca/Per nome" is cut to its last part for the label and stays whole in
    // the tip.
    EXPECT_EQ(labels(services), QStringList{QStringLiteral("Per nome")});
    ASSERT_EQ(services->GetButtonInfos().size(), 1u);
    EXPECT_EQ(services->GetButtonInfos()[0]->m_toolTip, QStringLiteral("Clienti/Ricerca/Per nome"));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("command_bars_field_commands"), dumpWidgetTree(window.get())));

    // The name is typed after the bar was filled and before the click, so the command must read
    // the field's value when the button is pressed.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ROSSI"));
    xfBarButton* button = buttonLabelled(services, QStringLiteral("Per nome"));
    ASSERT_NE(button, nullptr);
    const int before = count("STARTSEC");
    QTest::mouseClick(button, Qt::LeftButton);
    waitFor("STARTSEC", before);
    EXPECT_EQ(count("STARTSEC"), before + 1);
    QFile log(m_log);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // The typed text has to arrive as the quoted parameter of the call; on failure the last 400
    // bytes of the log are printed.
    EXPECT_TRUE(logged.contains("CALL PGM(CUSTSRC) PARM('ROSSI')")) << logged.right(400).constData();
    // The press raised the command's count in the user's settings.
    QString settings = m_env->GetUserXmlDirectory() + QStringLiteral("/QVDEMO/Settings/QvCmdSettings.ini");
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The entry pairs the command's name with its number of presses, so a single click gives 1.
    EXPECT_TRUE(file.readAll().contains("CUSTSRCNAM:1;"));
}

} // namespace
