// The settings bar on the demo customer list: its face, the headings
// dropped on its buttons, the edits of its lists, and saving and deleting
// a setting on the host.
#include "SubfileGridDemoSupport.h"

#include "bars/xfDialogRunner.h"
#include "common/UiTestSupport.h"
#include "environment/xfHttpServerEnvironment.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfSflSetting.h"
#include "shell/xfSflSettingsSaveDlg.h"
#include "subfile/xfFiltersGrid.h"
#include "subfile/xfSflSettingsBar.h"
#include "subfile/xfSplitterControl.h"

#include <QDirIterator>
#include <QJsonObject>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>

namespace qv::test {
namespace {

// Drives a settings bar against a customer list opened on the simulator. The fixture starts the
// session on a copied data folder, opens the list and attaches a bar with no saved setting. Tests
// drop heading texts on the buttons or edit the open list, then read the outcome from the buttons'
// entries, the grid's model or the JSON files under the copy. The bar refers to the grid, so
// teardown releases the bar before the base fixture takes the session down.
class SflSettingsBarSim : public SubfileGridDemoSim
{
protected:
    void SetUp() override
    {
        // The folder goes in as a simulator argument, so it has to be in m_simArguments before the
        // base SetUp runs. If the copy fails the path is empty and no --data is passed.
        data = demoDataCopy();
        if (!data.isEmpty()) {
            QDir().mkpath(data + QStringLiteral("/ifs/quovane400/temp"));
            m_simArguments << QStringLiteral("--data") << data;
        }
        SubfileGridDemoSim::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function; without this
        // check the lines below would go on with a session that never came up.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_env->m_pivoraModeOverride = 0;
        if (!m_env->m_serverEnvironment)
            m_env->m_serverEnvironment = std::make_shared<xfHttpServerEnvironment>();
        m_env->m_serverEnvironment->m_gatewayBuild = QStringLiteral("5.0.0.0");
        grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        bar = std::make_unique<xfSflSettingsBar>();
        bar->resize(420, 250);
        bar->AttachGrid(grid);
        // Null means no saved setting is being edited. The delete test later attaches one from the
        // model instead.
        bar->AttachSubfile(nullptr);
        bar->ShowFirstSetting();
    }
    void TearDown() override
    {
        // Both hooks outlive the test body, and some of the installed functions hold references to
        // its locals, so they are cleared here even when an assertion ended the test early.
        xfSetModalDialogRunner(nullptr);
        xfSetMessageBoxAnswerer(nullptr);
        bar.reset();
        SubfileGridDemoSim::TearDown();
    }

    int columnOf(const char* name) const
    {
        xfSubfileModel* model = grid->GetSubfileModel();
        // Grid column 0 is the row header, so grid column c shows model column c - 1: a field in
        // model column 0 is found at 1. The result is -1 when no column has the name.
        for (int c = 1; c < grid->GetColCount(); ++c)
            if (xfFieldModel* f = model->GetColumnCellField(c - 1); f && f->IsName(QLatin1String(name)))
                return c;
        return -1;
    }
    // The heading of a column dragged from the grid onto a button.
    int dropColumn(const char* name, int kind)
    {
        // The grid itself builds the drag text, so a drop made this way checks the writer of the
        // format as well as its reader. Kind 1 is the grouping list, 2 the sort list and 7 one of
        // the totals lists.
        const QString text = grid->BuildHeadingsDragText(columnOf(name));
        return dropText(text, kind);
    }
    int dropText(const QString& text, int kind)
    {
        // The caller owns the mime data, hence the unique_ptr. This local hides the fixture's
        // folder path of the same name.
        std::unique_ptr<QMimeData> data(xfSflSettingsBtn::MakeHeadingsMimeData(text));
        return bar->GetSettingButton(kind)->OnDrop(data.get());
    }
    QStringList headings(int kind) const
    {
        // Read from the button's own entries, not from the list on show, so that tests can compare
        // the two.
        QStringList out;
        for (const xfSflSettingsInfo& e : bar->GetSettingButton(kind)->m_entries)
            out << e.m_heading;
        return out;
    }
    QStringList listTexts() const { return bar->GetListEditor()->Texts(); }
    static QStringList column(xfSubfileModel* model, const char* name)
    {
        QStringList out;
        for (int r = 0; r < model->GetRowCount(); ++r)
            if (xfSubfileRow* row = model->GetRow(r); row && !row->m_folder && !row->m_summary)
                for (xfFieldModel* f : row->Fields())
                    if (f->IsName(QLatin1String(name))) {
                        out << f->GetValue().trimmed();
                        break;
                    }
        return out;
    }
    // F12 back to the menu, then "1" and Enter: the list again, in the
    // same job.
    xfSubfileControlEx* reopenList()
    {
        // EXPECT is used because ASSERT cannot return from a function with a result. The pointer
        // is null when no list is found, so the caller has to check it.
        EXPECT_TRUE(pressKey(host.get(), Qt::Key_F12));
        EXPECT_TRUE(typeKeys(host.get(), QStringLiteral("1")));
        EXPECT_TRUE(pressKey(host.get(), Qt::Key_Return));
        return host->findChild<xfSubfileControlEx*>();
    }
    // What the host keeps of the list's settings.
    QString stored() const
    {
        QString out;
        // Joins the JSON files at any depth in whatever order the iterator gives, so the result
        // suits only searches for a piece of text. It is empty when there is no such folder.
        QDirIterator it(data + QStringLiteral("/settings"), {QStringLiteral("*.json")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                out += QString::fromUtf8(f.readAll());
        }
        return out;
    }

    QString data;
    // Not owned by the fixture. After the list is reopened the old pointer must be replaced with
    // the new grid.
    xfSubfileControlEx* grid = nullptr;
    std::unique_ptr<xfSflSettingsBar> bar;
};

TEST_F(SflSettingsBarSim, BoundToTheDemoListItShowsTheGroupingList)
{
    ASSERT_EQ(dropColumn("CITY", 1), 1);
    bar->show();
    // The list's entries and the box's title with the widgets.
    const auto extra = [](const QWidget* w) -> QString {
        // The cast gives null for other classes, so a widget that is neither a list nor a group
        // box adds an empty text to the dump.
        if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
            return QStringLiteral("items: ") + items.join(QStringLiteral(" | "));
        }
        if (const auto* box = qobject_cast<const QGroupBox*>(w))
            return QStringLiteral("title: ") + box->title();
        return QString();
    };
    EXPECT_TRUE(compareWithGolden(QStringLiteral("sfl_settings_bar_demo_list"), dumpWidgetTree(bar.get(), extra)));
    // The variable holds the path of a picture file to write; when it is unset or empty nothing is
    // saved.
    if (!qEnvironmentVariableIsEmpty("QV_BF_GRAB"))
        bar->grab().save(qEnvironmentVariable("QV_BF_GRAB"));
}

TEST_F(SflSettingsBarSim, SaveAndDeleteNeedGateway4002)
{
    struct Case
    {
        const char* version;
        bool enabled;
    };
    const Case cases[] = {{"3.9.0.0", false}, {"4.0.0.2", true}, {"10.0.0.0", true}, {"4.0.0.1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        m_env->m_serverEnvironment->m_gatewayBuild = QLatin1String(c.version);
        // Changing the build string does not touch the buttons by itself; this call works out
        // their state again.
        bar->UpdateActionButtons();
        EXPECT_EQ(bar->GetActionButton(xfSflSettingsBar::Save)->isEnabled(), c.enabled);
        EXPECT_EQ(bar->GetActionButton(xfSflSettingsBar::Delete)->isEnabled(), c.enabled);
        EXPECT_TRUE(bar->GetActionButton(xfSflSettingsBar::Exit)->isEnabled());
    }
}

TEST_F(SflSettingsBarSim, DroppedHeadingsJoinTheirButtonsList)
{
    // One drop can carry several headings. The result is still 1: it says the data was taken, not
    // how many entries were added.
    EXPECT_EQ(dropText(QStringLiteral("{A;A;Conto}{B;P;Importo}"), 2), 1);
    EXPECT_EQ(headings(2), (QStringList{QStringLiteral("Conto"), QStringLiteral("Importo")}));
    // Not ours: refused.
    QMimeData plain;
    plain.setText(QStringLiteral("{C;A;Altro}"));
    // The text is well formed but was not packed by MakeHeadingsMimeData, so the button returns 0
    // and its list keeps two entries.
    EXPECT_EQ(bar->GetSettingButton(2)->OnDrop(&plain), 0);
    EXPECT_EQ(headings(2).size(), 2);

    // The grouping level's field takes no totals.
    ASSERT_EQ(dropColumn("CITY", 1), 1);
    ASSERT_EQ(headings(1).size(), 1);
    // The drop is accepted with 1, yet the list stays empty because CITY is already a grouping
    // level. BAL is not, so it goes in.
    EXPECT_EQ(dropColumn("CITY", 7), 1);
    EXPECT_TRUE(headings(7).isEmpty());
    EXPECT_EQ(dropColumn("BAL", 7), 1);
    EXPECT_EQ(headings(7).size(), 1);
}

TEST_F(SflSettingsBarSim, GroupingAppliesAtOnceAndLeadsTheSort)
{
    ASSERT_EQ(dropColumn("CITY", 1), 1);
    xfSubfileModel* model = grid->GetSubfileModel();
    ASSERT_EQ(model->m_groupFieldNames.size(), 1);
    // The model's names carry a prefix, as in QVCUSTSFLCITY, so only the end is compared.
    EXPECT_TRUE(model->m_groupFieldNames.first().endsWith(QLatin1String("CITY")));
    ASSERT_FALSE(model->m_orderFieldNames.isEmpty());
    EXPECT_TRUE(model->m_orderFieldNames.first().endsWith(QLatin1String("CITY")));
    EXPECT_EQ(model->m_settingsBarInForce, 1);
    EXPECT_EQ(listTexts(), headings(1));
    // The filter pane's columns follow: the group column first, the same
    // widths.
    auto* splitter = dynamic_cast<xfSplitterControl*>(grid->GetFormatViewport());
    // If the viewport is not a splitter the cast gives null, filters becomes null too, and the
    // assertion stops the test before it is used.
    xfFiltersGrid* filters = splitter ? splitter->GetFiltersGrid() : nullptr;
    ASSERT_NE(filters, nullptr);
    ASSERT_EQ(filters->GetColCount(), grid->GetColCount());
    EXPECT_TRUE(model->GetColumnCellField(0)->IsName(QStringLiteral("CITY")));
    for (int c = 0; c < grid->GetColCount(); ++c)
        EXPECT_EQ(filters->GetColWidth(c), grid->GetColWidth(c)) << c;
}

TEST_F(SflSettingsBarSim, TheGroupingLevelsStayAtTheHeadOfTheSortList)
{
    ASSERT_EQ(dropColumn("CITY", 1), 1);
    ASSERT_EQ(dropColumn("NAME", 1), 1);
    ASSERT_EQ(dropColumn("BAL", 2), 1);
    // Only BAL was dropped on the sort list; CITY and NAME came in by themselves as grouping
    // levels. The rows are CITY 0, NAME 1, BAL 2.
    ASSERT_EQ(headings(2).size(), 3);
    // The ids count from 0 and the kinds from 1, so + 1 opens the sort list, kind 2, and + 6
    // further down opens kind 7.
    bar->OnSettingButton(xfSflSettingsBar::IdFirstSetting + 1);
    xfSflSettingsList* editor = bar->GetListEditor();
    struct Case
    {
        int operation; // 0 delete, 1 down, 2 up
        int row;
        bool allowed;
    };
    // Rows 0 and 1 are levels and can be neither deleted nor moved, not even past each other. BAL
    // on row 2 may be deleted, but moving it up would put it among the levels.
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, false},
                          {2, 2, false}, {2, 1, false}, {0, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " " << c.row);
        EXPECT_EQ(editor->CanEdit(c.operation, c.row), c.allowed);
    }
    // Totals lists are never moved.
    ASSERT_EQ(dropColumn("BAL", 7), 1);
    ASSERT_EQ(dropColumn("CODE", 7), 1);
    bar->OnSettingButton(xfSflSettingsBar::IdFirstSetting + 6);
    EXPECT_FALSE(editor->CanEdit(1, 0));
    EXPECT_TRUE(editor->CanEdit(0, 0));
}

TEST_F(SflSettingsBarSim, AnEntryDraggedOntoItsNeighbourJoinsIt)
{
    // Unbound: only the lists change.
    bar->AttachGrid(nullptr);
    // The tuple runs field, type, heading while the entry takes field, heading, type, so the last
    // two change places in the call.
    for (const auto& [field, type, heading] : {std::tuple{"A", "A", "Conto"}, {"D", "L", "Data"}, {"E", "A", "Zona"}})
        bar->AddGroupingEntry({QLatin1String(field), QLatin1String(heading), QLatin1String(type)});
    bar->ShowList(1);
    QListWidget* list = bar->GetListEditor()->GetListBox();
    ASSERT_EQ(list->count(), 3);
    // Conto dragged one place down, below Data.
    ASSERT_TRUE(list->model()->moveRow(QModelIndex(), 0, QModelIndex(), 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(headings(1), (QStringList{QStringLiteral("Data _+_ Conto"), QStringLiteral("Zona")}));
    // The upper entry leads in the joined one: the field names are put together with a plus sign,
    // the headings with the _+_ mark between blanks.
    EXPECT_EQ(bar->GetSettingButton(1)->m_entries.front().m_fieldName, QLatin1String("D+A"));
    EXPECT_EQ(listTexts(), headings(1));
    // The buttons' moves never join.
    list->setCurrentRow(1);
    bar->GetListEditor()->OnMoveUp();
    EXPECT_EQ(headings(1), (QStringList{QStringLiteral("Zona"), QStringLiteral("Data _+_ Conto")}));
}

TEST_F(SflSettingsBarSim, AJoinedLevelFromTheHostKeepsItsHeading)
{
    xfSubfileModel* model = grid->GetSubfileModel();
    model->m_settingsBarInForce = 0;
    // The grouping has one level of two fields, while the sort names CITY, NAME and BAL singly.
    // That is why the sort list ends up with three entries.
    model->ApplyAttributeText(QStringLiteral("603=R(QVCUSTSFLCITY+QVCUSTSFLNAME;C:1;);602=R(QVCUSTSFLCITY;"
                                             "QVCUSTSFLNAME;QVCUSTSFLBAL;);"));
    ASSERT_EQ(model->m_groupFieldNames, QStringList{QStringLiteral("QVCUSTSFLCITY+QVCUSTSFLNAME")});
    grid->LoadSettingsBar(bar.get());
    bar->ShowList(1);
    const QString joined = headings(1).value(0);
    // A level read from the host has no blanks round the mark, unlike one joined by dragging, so
    // edits must recognise both forms.
    EXPECT_TRUE(joined.contains(QLatin1String("_+_")));
    EXPECT_FALSE(joined.contains(QLatin1String(" _+_ ")));
    EXPECT_EQ(headings(2).size(), 3);
    // A later edit of the list keeps it.
    ASSERT_EQ(dropColumn("BAL", 1), 1);
    bar->GetListEditor()->GetListBox()->setCurrentRow(1);
    // BAL was added on row 1 and moves to row 0, which leaves the joined level on row 1 with
    // heading and field names unchanged.
    bar->GetListEditor()->OnMoveUp();
    EXPECT_EQ(headings(1).value(1), joined);
    EXPECT_EQ(bar->GetSettingButton(1)->m_entries.at(1).m_fieldName,
              QLatin1String("QVCUSTSFLCITY+QVCUSTSFLNAME"));
}

TEST_F(SflSettingsBarSim, SavingNothingOpensNoDialog)
{
    int dialogs = 0;
    xfSetModalDialogRunner([&dialogs](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    bar->SaveSettings();
    bar->DeleteCurrentSettings();
    EXPECT_EQ(dialogs, 0);
}

TEST_F(SflSettingsBarSim, AGroupingSavedOnTheHostIsListedAppliedAndDeleted)
{
    ASSERT_EQ(dropColumn("CITY", 1), 1);
    // Takes the place of the dialog's modal loop: it initialises the dialog, fills in the
    // description and accepts. The cast to a reference throws if any other dialog is opened.
    xfSetModalDialogRunner([](QDialog& dialog) {
        auto& save = dynamic_cast<xfSflSettingsSaveDlg&>(dialog);
        save.OnInitDialog();
        save.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(xfSflSettingsSaveDlg::IdDescription))
            ->setText(QStringLiteral("Per città (d'Italia)"));
        save.accept();
        return save.result();
    });
    bar->show();
    bar->SaveSettings();
    EXPECT_FALSE(bar->isVisible());
    xfSubfileModel* model = grid->GetSubfileModel();
    ASSERT_EQ(model->GetSettingsA().GetSize(), 1);
    EXPECT_EQ(model->GetSettingsA().GetAt(0)->m_name, QStringLiteral("Per città (d'Italia)"));
    EXPECT_TRUE(stored().contains(QStringLiteral("Per città (d'Italia)"))) << stored().toStdString();

    // Listed as 7000; applied from the menu, it groups the list by city.
    grid = reopenList();
    ASSERT_NE(grid, nullptr);
    model = grid->GetSubfileModel();
    ASSERT_EQ(model->GetSettingsA().GetSize(), 1);
    // Saving does not make a setting the default: the reopened list stays ungrouped until the
    // setting is chosen.
    EXPECT_TRUE(model->m_groupFieldNames.isEmpty());
    EXPECT_TRUE(grid->OnGridMenuCommand(7000));
    ASSERT_EQ(model->m_groupFieldNames.size(), 1);
    EXPECT_TRUE(model->m_groupFieldNames.first().endsWith(QLatin1String("CITY")));

    // Opened in the bar and deleted: asked first, then gone on the host.
    bar->AttachGrid(grid);
    bar->AttachSubfile(model->GetSettingsA().GetAt(0));
    // Loading comes after both attachments and fills the buttons from the grid, which gives the
    // one grouping entry checked next.
    grid->LoadSettingsBar(bar.get());
    ASSERT_EQ(headings(1).size(), 1);
    QStringList asked;
    xfSetMessageBoxAnswerer([&asked](const QString& text, int) {
        asked << text;
        return int(xfIdYes);
    });
    bar->DeleteCurrentSettings();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Eliminare definitivamente le impostazioni correnti?")});
    EXPECT_EQ(model->GetSettingsA().GetSize(), 0);
    // Deleting also takes the grouping off the list that is open, and the in-force mark goes back
    // to 0.
    EXPECT_TRUE(model->m_groupFieldNames.isEmpty());
    EXPECT_EQ(model->m_settingsBarInForce, 0);
    EXPECT_FALSE(stored().contains(QStringLiteral("Per città"))) << stored().toStdString();
}

TEST_F(SflSettingsBarSim, TheBarLetsGoOfAGridThatCloses)
{
    bar->show();
    ASSERT_TRUE(bar->isVisible());
    viewport.reset();
    host.reset();
    EXPECT_EQ(bar->GetGrid(), nullptr);
    EXPECT_FALSE(bar->isVisible());
    // Nothing left to act on.
    EXPECT_EQ(dropText(QStringLiteral("{A;A;Conto}"), 2), 1);
    // No assertion follows; the call only has to return without a grid to work on.
    bar->SaveSettings();
}

} // namespace
} // namespace qv::test
