// The grid as one control among the format's: the focus coming back to it,
// the function keys it passes on, the first line of a file the host wrote,
// command rules that need fields outside the record, and the values of the
// synchronisation entries.
#include "SubfileGridTestSupport.h"

#include "common/UiTestForm.h"
#include "environment/xfSyncInfo.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldServices.h"
#include "queries/core/xfJobModel.h"
#include "views/xfViewportEvents.h"
#include "views/xfViewportHelpers.h"

#include <QLineEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Counts the command-services bar refreshes.
class CountingHelpers : public xfViewportCommandHelpers
{
public:
    // Registers itself as the global command helpers while it lives. The destructor sets null
    // rather than an earlier helper, so two of these must not overlap.
    CountingHelpers() { xfSetViewportCommandHelpers(this); }
    ~CountingHelpers() override { xfSetViewportCommandHelpers(nullptr); }
    void RefreshCmdSrvBar() override { ++refreshes; }
    int refreshes = 0;
};

// Counts the toolbar-command loads the moves schedule.
class ToolbarGrid : public xfSubfileControlEx
{
public:
    // Replaces the grid's own scheduling, so a move is only counted and no command is loaded.
    void ScheduleToolbarCommandsLoad() override { ++loads; }
    int loads = 0;
};

class SubfileGridLifecycle : public ::testing::Test
{
protected:
    // The two fields are added before the rows because each row lists its values in field order:
    // record 1 gets C1 and N1, record 3 gets C3 and N3.
    void SetUp() override
    {
        code = fx.addField(QStringLiteral("CODE"), 'A', 6, 2);
        name = fx.addField(QStringLiteral("NAME"), 'A', 20, 10);
        for (int i = 1; i <= 3; ++i)
            addRow(*fx.subfile, i, {QStringLiteral("C%1").arg(i), QStringLiteral("N%1").arg(i)});
    }
    // Goes from a model field to its grid column in two steps, first the model's column index,
    // then the grid's own column for it. It asks fx.grid, so the grid must be created first; a
    // field that heads no column gives -1.
    int columnOf(xfFieldModel* field)
    {
        for (int f = 0; f < fx.subfile->GetColumnCount(); ++f)
            if (fx.subfile->GetColumnCellField(f) == field)
                return fx.grid->FindColumnOfField(f);
        return -1;
    }
    // The current field key is read and written on the root format; the subfile stands in when the
    // root model is not a format.
    xfFormatModel& keeper()
    {
        auto* root = dynamic_cast<xfFormatModel*>(fx.subfile->GetRootModel());
        return root ? *root : *fx.subfile;
    }

    // Declared before the fixture, so the switches are built first and destroyed last.
    GridSwitches switches;
    SubfileGridFixture fx;
    xfFieldModel* code = nullptr;
    xfFieldModel* name = nullptr;
};

TEST_F(SubfileGridLifecycle, FocusComingBackToTheGridTellsTheFormatItsCurrentCellAndRefreshesTheCommandBar)
{
    // A field with commands: its move schedules their load, so the bar's
    // refresh counted here is the focus-in's own.
    name->m_commandMarkers[0] = 1;
    ToolbarGrid& grid = fx.create<ToolbarGrid>();
    // Lives on the stack as a child of the host window. It is destroyed at the end of the test,
    // before the fixture, and so leaves the host's children before the host deletes them.
    QLineEdit other(fx.host.get());
    other.setGeometry(0, 0, 60, 20);
    other.show();
    fx.host->activateWindow();
    // Focus events reach a widget only in the active window, so nothing below would mean anything
    // without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fx.host.get()));
    grid.SetCurrentCell(grid.GetFirstRowOfRecord(1), columnOf(name));
    other.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(other.hasFocus());
    // Another control of the screen became current meanwhile.
    keeper().m_currentFieldKey = QStringLiteral("OTHERFIELD");
    // The key and the row both get values other than the expected ones, so the checks below cannot
    // pass on what SetCurrentCell left behind.
    fx.subfile->m_currentRow = 0;

    // Created only now, so refreshes from the earlier moves are not counted.
    CountingHelpers helpers;
    // The SetCurrentCell above may have scheduled loads of its own; only the difference from here
    // on counts.
    const int loads = grid.loads;
    // The key goes to the line edit, which has the focus, and Shift+Tab steps back along the tab
    // chain to the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QApplication::processEvents();
    // The focus may land on the grid itself or on a child widget of it; both count as coming back.
    ASSERT_TRUE(grid.hasFocus() || grid.isAncestorOf(QApplication::focusWidget()));
    // The key is the subfile's name, the field's name and the record number joined together, here
    // ending in NAME1.
    EXPECT_EQ(keeper().m_currentFieldKey, fx.subfile->m_Name + QStringLiteral("NAME1"));
    EXPECT_EQ(fx.subfile->m_currentRow, 1);
    EXPECT_EQ(grid.loads, loads + 1);
    EXPECT_EQ(helpers.refreshes, 1);
}

TEST_F(SubfileGridLifecycle, FunctionKeysGoToTheEnclosingWindowFormatElseToTheParentElseToTheSubfile)
{
    // root > window format > subfile.
    xfFormatModel root;
    setUpScreenFormat(root, QStringLiteral("DSPF"));
    auto* window = new xfFormatModel;
    window->SetName(QStringLiteral("QVWIN01"));
    window->m_Type = 1;
    root.AddFormat(window);
    auto* subfile = new xfSubfileModelEx;
    subfile->SetName(QStringLiteral("QVSFL02"));
    window->AddFormat(subfile);
    // The two links differ: the parent format is the root although the subfile was added to the
    // window format, which is its owner. The key's receiver is chosen between these two.
    ASSERT_EQ(subfile->GetParentFormat(), &root);
    ASSERT_EQ(subfile->GetOwnerModel(), window);

    xfSubfileControlEx grid;
    grid.SetModel(subfile);
    WindowMessageRecorder toRoot, toWindow, toSubfile;
    root.AddObserver(&toRoot);
    window->AddObserver(&toWindow);
    subfile->AddObserver(&toSubfile);
    // Returns the command ids received since the last call, in order, and empties the recorder,
    // other messages included. Each check therefore sees only what came after the one before.
    const auto taken = [](WindowMessageRecorder& recorder) {
        std::vector<qintptr> ids;
        for (const auto& m : recorder.messages)
            if (m.first == unsigned(xfWM_COMMAND))
                ids.push_back(m.second);
        recorder.messages.clear();
        return ids;
    };

    window->m_shownInWindow = 1;
    // Key number 3 is sent as command id 9003, that is 9000 plus the number.
    EXPECT_EQ(grid.SubmitFunctionKey(3), 1);
    EXPECT_EQ(taken(toWindow), std::vector<qintptr>{9003});
    EXPECT_TRUE(taken(toRoot).empty());
    // The same format written on the screen leaves the keys to the parent;
    // a command id stays as it is.
    window->m_shownInWindow = 0;
    EXPECT_EQ(grid.SubmitFunctionKey(9012), 1);
    EXPECT_EQ(taken(toRoot), std::vector<qintptr>{9012});
    EXPECT_TRUE(taken(toWindow).empty());
    // This recorder was not emptied before, so the check covers both submissions.
    EXPECT_TRUE(taken(toSubfile).empty());

    // The recorders are declared last and so destroyed first. They are removed here so that no
    // format keeps a pointer to a dead observer while the grid and the root are torn down.
    grid.SetModel(nullptr);
    root.RemoveObserver(&toRoot);
    window->RemoveObserver(&toWindow);
    subfile->RemoveObserver(&toSubfile);
}

// A text written by the host in the code page of the session's code.
QByteArray hostBytes(const xfQuovane400Session& session, const QString& text, const char* pcCodePage)
{
    QStringEncoder encoder(pcCodePage);
    QByteArray bytes = encoder.encode(text);
    // The second step works in place: source and target are the same buffer, so the translation
    // must give one byte for each byte.
    session.TranslateToHost(reinterpret_cast<unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    return bytes;
}

TEST_F(SubfileGridLifecycle, TheFirstLineOfAHostFileIsReadInTheCodePageOfTheFormatsConnection)
{
    xfSubfileControlEx& grid = fx.create();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("marks.txt"));
    QString text;

    // Without a gateway connection there is nothing to read it with.
    {
        // The end of this block closes the file, which flushes the text to disk before the grid
        // reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SNXS\n");
    }
    EXPECT_EQ(grid.ReadFirstLineFromFile(path, text), 0);

    auto* session = new xfQuovane400Session;
    fx.root->SetSession(session, true);
    struct Case
    {
        int code;
        const char* pcCodePage;
    };
    for (const Case& c : {Case{7, "ISO-8859-1"}, Case{1, "IBM850"}, Case{2, "IBM437"}}) {
        SCOPED_TRACE(c.code);
        session->SelectCodePage(c.code);
        // The accented letters make the code page matter: à is 0xE0 in ISO-8859-1 but 0x85 in
        // IBM850 and IBM437.
        const QString line = QStringLiteral("Città di Forlì");
        QByteArray bytes = hostBytes(*session, line, c.pcCodePage);
        // The line end is translated like the text, so the reader has to recognise it in its host
        // form and stop before the second line.
        bytes += hostBytes(*session, QStringLiteral("\n"), c.pcCodePage);
        bytes += hostBytes(*session, QStringLiteral("second line"), c.pcCodePage);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // Every pass expects the same line, so a result left from the pass before would hide a
        // failed read.
        text.clear();
        EXPECT_EQ(grid.ReadFirstLineFromFile(path, text), 1);
        EXPECT_EQ(text, line);
    }
    // An empty first line, or no file, gives nothing.
    {
        QFile file(path);
        // Truncating and writing nothing leaves a file of zero bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    EXPECT_EQ(grid.ReadFirstLineFromFile(path, text), 0);
    EXPECT_EQ(grid.ReadFirstLineFromFile(dir.filePath(QStringLiteral("none.txt")), text), 0);
}

TEST_F(SubfileGridLifecycle, ARuleNotFoundWholeInTheRecordIsOfferedToTheFieldsAroundTheSubfile)
{
    // A control format beside the subfile holds the customer number.
    auto* control = new xfFormatModel;
    control->SetName(QStringLiteral("QVCTL01"));
    control->m_Type = 1;
    control->m_laidOut = 1;
    fx.root->AddFormat(control);
    auto* customer = new xfFieldModel(QStringLiteral("CUSTNO"), QLatin1Char('A'));
    customer->DefW().m_Length = 6;
    control->AddMember(customer);
    customer->SetValue(QStringLiteral("C00042"), false);
    xfSubfileControlEx& grid = fx.create();

    xfCommandParameter inRecord;
    inRecord.patterns = QStringLiteral("CODE");
    xfCommandParameter around;
    around.patterns = QStringLiteral("CUST*");
    around.kind = 1;
    const std::vector<xfCommandParameter> rule{inRecord, around};

    // The caller has already found CODE in the record; only the second entry is open. CUST* then
    // matches CUSTNO in the control format, which sets its mark and fills in its value.
    std::vector<int> found{1, 0};
    QStringList values{QStringLiteral("C1"), QString()};
    EXPECT_TRUE(grid.MatchCommandFields(rule, found, values, 0, 0, 0));
    EXPECT_EQ(found, (std::vector<int>{1, 1}));
    EXPECT_EQ(values.value(1), QStringLiteral("C00042"));

    // The modes count the entries found by their kinds (0 or 2 for the
    // first threshold, 1 or 2 for the second).
    struct Case
    {
        int mode;
        int first;
        int second;
        bool accepted;
    };
    xfCommandParameter nowhere;
    nowhere.patterns = QStringLiteral("NOSUCH");
    nowhere.kind = 2;
    const std::vector<xfCommandParameter> partial{inRecord, around, nowhere};
    // CODE and CUST* are found and NOSUCH is not. Mode 0 refuses because one entry is missing.
    // Mode 1 counts only CODE, so a threshold of 1 passes and 2 fails; mode 2 counts only CUST* in
    // the same way. Mode 3 refuses even with both thresholds at 0.
    for (const Case& c : {Case{0, 0, 0, false}, Case{1, 1, 0, true}, Case{1, 2, 0, false}, Case{2, 0, 1, true},
                          Case{2, 0, 2, false}, Case{3, 0, 0, false}}) {
        SCOPED_TRACE(c.mode * 100 + c.first * 10 + c.second);
        // The call writes into the marks, so each case starts from a new list.
        std::vector<int> marks{1, 0, 0};
        QStringList texts;
        EXPECT_EQ(grid.MatchCommandFields(partial, marks, texts, c.mode, c.first, c.second), c.accepted);
        // The marks are updated even when the rule as a whole is refused.
        EXPECT_EQ(marks, (std::vector<int>{1, 1, 0}));
    }
}

TEST_F(SubfileGridLifecycle, ClearingTheSynchronisationValuesKeepsTheEntries)
{
    xfSubfileControlEx& grid = fx.create();
    std::vector<xfSyncDataField> entries(2);
    entries[0].m_fieldName = QStringLiteral("CODE");
    entries[0].m_valueParts = {QStringLiteral("C1")};
    entries[1].m_fieldName = QStringLiteral("NAME");
    entries[1].m_valueParts = {QStringLiteral("N"), QStringLiteral("1")};
    grid.ClearSyncEntryValues(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].m_fieldName, QStringLiteral("NAME"));
    EXPECT_TRUE(entries[0].m_valueParts.isEmpty());
    EXPECT_TRUE(entries[1].m_valueParts.isEmpty());
}

// Saved command values that tell when they are let go.
class WatchedValues : public xfCommandValues
{
public:
    // Holds a reference so that the flag can still be read once the object is gone; the flag must
    // outlive the object.
    explicit WatchedValues(bool& gone)
        : m_gone(gone)
    {
    }
    ~WatchedValues() override { m_gone = true; }
    bool& m_gone;
};

TEST_F(SubfileGridLifecycle, TheGridLetsTheJobsSavedStatesGoWhenItIsDestroyed)
{
    xfJobModel job;
    fx.root->SetJobModelLink(&job);
    fx.subfile->SetJobModelLink(&job);
    fx.create();
    bool gone = false;
    // Ownership passes to the job, which is still alive at the check, so the flag can only have
    // been set by the grid's destruction.
    job.AddCommandValues(std::make_unique<WatchedValues>(gone));
    delete fx.grid;
    // Keeps the fixture from using or deleting the destroyed grid again.
    fx.grid = nullptr;
    EXPECT_TRUE(gone);
    // The job is local and dies before the fixture's models, so their links to it are cut first.
    fx.subfile->SetJobModelLink(nullptr);
    fx.root->SetJobModelLink(nullptr);
}

} // namespace
