// The current record's host commands on the command-services bar: the
// commands of the current cell's own field and those that apply to any
// column of the record, in the order the user's command settings give
// them. The settings files are read on a short-lived worker that works on
// copies only; the buttons are made back on the user-interface thread.
#include "subfile/xfSubfileControl.h"

#include "bars/xfCommandBarServices.h"
#include "controls/xfFieldViewportToolbar.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfCommandUseList.h"
#include "environment/xfCommandValues.h"
#include "environment/xfEnvironmentLocks.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "platform/PrivateProfile.h"
#include "queries/core/xfJobModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>

// Turns the current cell's and record's host commands into at most 50 bar buttons. With the delay
// on, a timer leads to OnToolbarTimer, which collects the input from the models, has a worker read
// and update the settings, and gets the result back as a queued call to MakeToolbarButtons. With
// it off, FindToolbarCommand takes the same steps in one call. Paired arrays use index 0 for
// commands and 1 for links throughout. The result carries its record and field, so buttons are
// made only while that cell is still current.
std::function<void()> xfSubfileControl::s_toolbarWorkerHook;

struct xfSubfileControl::ToolbarHandOver
{
    // 0 is undecided, 1 means the worker took the action, 2 means the user-interface thread gave
    // it up. Both sides leave 0 by compare-and-exchange, so just one succeeds and the action
    // counter goes down once.
    std::atomic<int> state{0};
};

namespace {

constexpr int kMaxButtons = 50;

// Every call that reaches a model, the grid kit or a widget runs on the
// user-interface thread; a test build stops where one does not.
void assertUiThread()
{
    // Without an application object there is no thread to compare with, and the check passes.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

QString stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QString();
    // Fixed width with the year first lets stamps be compared as text. A missing file gives an
    // empty stamp, which sorts before any other and so never looks newer.
    return info.lastModified().toString(QStringLiteral("yyMMddHHmmss"));
}

QString readSetting(const QString& file, const QString& section, const QString& key)
{
    if (file.isEmpty())
        return QString();
    // An absent key and an empty value both come back as an empty string, so callers treat them
    // alike.
    return qv::platform::readProfileValue(file, section, key).value_or(QString());
}

QString categoryOf(int list)
{
    return list == 1 ? QStringLiteral("5") : QStringLiteral("1");
}

bool matchValueSet(const QString& value)
{
    // Blank, "0" and " 0 " count as no value; "00" does count as one.
    const QString v = value.trimmed();
    return !v.isEmpty() && v != QLatin1String("0");
}

const char* const kHiddenKeys[2] = {"HIDDENcmd", "HIDDENlink"};
const char* const kFieldSuffixes[2] = {"cmd", "link"};

} // namespace

// --- the lists ---------------------------------------------------------------------------------

int xfSubfileControl::ParseToolbarCommandList(const QString& text, std::vector<xfToolbarEntry>& entries)
{
    // The assignment replaces what the vector held, which lets the caller use one vector for
    // several lists in turn.
    entries = xfParseToolbarEntries(text);
    return int(entries.size());
}

// Shares the slots left by the fixed buttons, with the second list assured up to half of them.
// With 10 fixed, 45 first and 30 second, 40 are free: the first list takes all 40, then gives up
// one at a time until both have 20. With only 5 in the second list the result is 35 and 5. The
// caller must keep fixed at 50 or less, or the free count turns negative.
void xfSubfileControl::SplitToolbarButtonSlots(int fixed, int first, int second, int& firstOut, int& secondOut)
{
    const int free = kMaxButtons - fixed;
    firstOut = first < free ? first : free;
    if (second <= 0) {
        secondOut = 0;
        return;
    }
    const int left = kMaxButtons - firstOut - fixed;
    if (second <= left) {
        secondOut = second;
        return;
    }
    secondOut = left;
    while (secondOut < free / 2 && secondOut < second && firstOut > 0) {
        ++secondOut;
        --firstOut;
    }
}

QString xfSubfileControl::RebuildCommandList(const QStringList& keys, const QString& old)
{
    // Names compare whole: an old "XA1" gives "A1" nothing.
    const xfCommandUseList previous(old);
    xfCommandUseList rebuilt;
    for (const QString& key : keys) {
        const QString name = key.trimmed();
        if (name.isEmpty() || rebuilt.Find(name))
            continue;
        // The order follows the keys and the numbers follow the old list. If the old list has A1
        // at 3 and B2 at 1, the keys B2 and C3 give B2 at 1 and C3 at 0, and A1 drops out.
        rebuilt.Append(name, previous.NumberOf(name, 0));
    }
    return rebuilt.ToString();
}

void xfSubfileControl::RebuildHiddenCommandList(const QString& settingsFile, const QString& section,
                                                const QStringList& keys, bool commands)
{
    // An empty key list leaves the stored list as it is instead of overwriting it with nothing.
    if (keys.isEmpty() || settingsFile.isEmpty())
        return;
    const QString key = QLatin1String(kHiddenKeys[commands ? 0 : 1]);
    xfWriteCommandSetting(settingsFile, section, key, RebuildCommandList(keys, readSetting(settingsFile, section, key)));
}

int xfSubfileControl::CheckCommandFilesTime(const QString& settingsFile, const QString& section,
                                            const QString& imageFile, const QString& commandFile)
{
    if (settingsFile.isEmpty())
        return 1;
    const QString stored = readSetting(settingsFile, section, QStringLiteral("HIDDENtime"));
    const QString image = stampOf(imageFile);
    const QString commands = stampOf(commandFile);
    // A section without a stored stamp is older than any file that exists. When both files are
    // missing nothing compares as newer, and the answer is 1, unchanged.
    if (stored < image || stored < commands) {
        // The new stamp is stored before any list is rebuilt, so the next call already answers 1.
        // Whoever gets the 0 has to rebuild both hidden lists.
        xfWriteCommandSetting(settingsFile, section, QStringLiteral("HIDDENtime"), std::max(image, commands));
        return 0;
    }
    return 1;
}

// --- scheduling --------------------------------------------------------------------------------

void xfSubfileControl::ScheduleToolbarCommandsLoad()
{
    assertUiThread();
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env->m_uiSwitches[2]) {
        // Starting the delay afresh at each call means that quick moves from cell to cell end in a
        // single load.
        StopCommandLoaderTimer();
        m_cmdLoaderTimer = startTimer(kToolbarDelayMs);
        return;
    }
    // The timer switched off: at once, here, when nothing else is under way.
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    xfRunGuardedAction([&] {
        ClearSubfileStateStack();
        xfRefreshCommandsBar();
        ui->m_reentryFlag = 1;
        xfSubfileModel* model = GetSubfileModel();
        if (model && model->GetRowCount() > 0)
            FindToolbarCommand();
        ui->m_reentryFlag = 0;
    });
}

void xfSubfileControl::OnToolbarTimer()
{
    assertUiThread();
    // A Qt timer repeats until it is killed; stopping it here gives one load for each start.
    StopCommandLoaderTimer();
    xfSubfileModel* model = GetSubfileModel();
    ToolbarLoadInput input;
    if (!model || width() <= 0 || !PrepareToolbarLoad(input)) {
        // Nothing to load: the frame's command bar follows the fields again.
        xfGetUIEnvironment()->m_reentryFlag = 0;
        return;
    }
    // The action begun here must be counted off exactly once, either at the end of the worker or
    // in the give-up branch below.
    xfBeginGuardedAction();
    ClearJobToolbarButtons();
    xfRefreshCommandsBar();
    auto handOver = std::make_shared<ToolbarHandOver>();
    // The pointer is tested only inside the queued call, on the thread that owns the grid, so a
    // grid deleted in the meantime is skipped.
    QPointer<xfSubfileControl> grid(this);
    const bool hasRows = model->GetRowCount() > 0;
    QThread* worker = QThread::create([handOver, input, grid, hasRows] {
        xfTrace(QStringLiteral("LoadSubfileToolbarButtons()"));
        if (s_toolbarWorkerHook)
            s_toolbarWorkerHook();
        xf400EnvironmentControl* env = xfGetEnvironment();
        // The worker does not wait for the guard. Once it has it, the lock lasts to the end of the
        // lambda and covers the settings files and the flags.
        std::unique_lock<std::recursive_mutex> lock(xfGetRequestGuard(), std::try_to_lock);
        if (!lock.owns_lock())
            return; // the user-interface thread gives up and schedules again
        // The claim comes before any flag is touched, so a worker that lost the race changes no
        // shared state.
        int expected = 0;
        if (!handOver->state.compare_exchange_strong(expected, 1))
            return; // too late: the action was counted off already
        xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
        ui->m_reentryFlag = 1;
        env->m_guardFlag = 1;
        // A count of 1 means that this action is the only one under way. With another one running
        // the settings stay unread and no buttons are made, but the action is still counted off
        // below.
        if (env->m_actionCounter.load() == 1 && hasRows) {
            const ToolbarLoadResult result = ReadToolbarSettings(input);
            // The application object lives on the user-interface thread, so the queued lambda runs
            // there from the event loop, with its own copy of the result.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [grid, result] {
                    if (grid)
                        grid->MakeToolbarButtons(result);
                },
                Qt::QueuedConnection);
        }
        --env->m_actionCounter;
        ui->m_reentryFlag = 0;
        env->m_guardFlag = 0;
        xfTrace(QStringLiteral("LoadSubfileToolbarButtons(END)"));
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // This blocks the user interface only until the worker claims the action, not while it reads
    // the files. Each round sleeps for at least a millisecond, up to kWorkerStartWaitMs rounds.
    for (int i = 0; i < kWorkerStartWaitMs && handOver->state.load() == 0; ++i)
        QThread::msleep(1);
    int expected = 0;
    if (handOver->state.compare_exchange_strong(expected, 2)) {
        // The worker did not get the guard in time: it will do nothing.
        --xfGetEnvironment()->m_actionCounter;
        xfGetUIEnvironment()->m_reentryFlag = 0;
        ScheduleToolbarCommandsLoad();
    }
}

// --- the load ----------------------------------------------------------------------------------

bool xfSubfileControl::PrepareToolbarLoad(ToolbarLoadInput& input)
{
    assertUiThread();
    xfSubfileModel* model = GetSubfileModel();
    int row = -1;
    int col = -1;
    if (!model || !m_formatModel || !GetCurrentCell(row, col))
        return false;
    const int record = GetRecordIndex(row, col);
    const int field = GetFieldIndex(row, col);
    xfFieldModel* column = field >= 0 ? model->GetColumnCellField(field) : nullptr;
    // Record -1 passes and is carried in the input; a record at or beyond the row count ends the
    // load.
    if (!column || record < -1 || record >= model->GetRowCount())
        return false;
    xfFormatModel* top = m_formatModel->GetTopFormat();
    const QString library = top->m_header[xfFormatModel::DisplayFileLibrary];
    const QString file = top->m_header[xfFormatModel::DisplayFileName];
    // Host names shape the file names: only plain object names do.
    if (!xfIsValidIbmiName(library) || !xfIsValidIbmiName(file))
        return false;
    input.settingsFile = xfCommandSettingsFile(library);
    if (input.settingsFile.isEmpty())
        return false;
    // The two names are joined without a separator: file "ORDDSP" and subfile "SFL1" share the
    // section "ORDDSPSFL1".
    input.section = file + model->m_Name;
    input.imageFile = xfGetEnvironment()->GetUserXmlDirectory() + QLatin1Char('/') + library + QLatin1Char('/') + file
                      + QStringLiteral(".zdf");
    const QString commandLibrary = xfCurrentSessionConfig().QVADLIB;
    // Without a valid library name the path stays empty; its stamp is then empty too and never
    // causes a rebuild.
    if (xfIsValidIbmiName(commandLibrary))
        input.commandFile = xfGetEnvironment()->GetUserXmlDirectory() + QLatin1Char('/') + commandLibrary
                            + QStringLiteral("/qvcmd.xml");
    input.fieldName = column->m_Name;
    input.record = record;
    input.field = field;
    // The two maps are collected once and kept while the flag is set. AddToolbarCommandButtons
    // looks up its commands in the same maps.
    if (!m_commandFieldsBuilt) {
        CollectCommandFieldMap(2185, m_commandKeys[0], m_commandFields[0]);
        CollectCommandFieldMap(2186, m_commandKeys[1], m_commandFields[1]);
        m_commandFieldsBuilt = 1;
    }
    // The worker gets its own copies, because the members belong to the user-interface thread.
    input.hiddenKeys[0] = m_commandKeys[0];
    input.hiddenKeys[1] = m_commandKeys[1];
    // The cell's own commands: those its visible field takes with a value.
    NavigationCell cell;
    if (GetNavigationCell(row, col, cell) && !cell.column->IsHidden()) {
        const xfFieldModel* marked = cell.Marked();
        for (int list = 0; list < 2; ++list) {
            const std::vector<const xfHostCommand*> commands = xfGetFieldServices().GetCommands(categoryOf(list));
            for (const xfHostCommand* command : commands) {
                QString value;
                if (command && marked->MatchCommandField(0, *command, value, 1) && matchValueSet(value))
                    AddNameToList(command->key, input.fieldKeys[list]);
            }
        }
    }
    return true;
}

xfSubfileControl::ToolbarLoadResult xfSubfileControl::ReadToolbarSettings(const ToolbarLoadInput& input)
{
    ToolbarLoadResult result;
    result.record = input.record;
    result.field = input.field;
    // Asked once, ahead of the loop: the check stores the new stamp, so asking again for the links
    // would answer unchanged and leave their list old.
    const bool changed
        = !CheckCommandFilesTime(input.settingsFile, input.section, input.imageFile, input.commandFile);
    for (int list = 0; list < 2; ++list) {
        const QString fieldKey = input.fieldName + QLatin1String(kFieldSuffixes[list]);
        QString fieldList = readSetting(input.settingsFile, input.section, fieldKey);
        // The cell's list keeps the user's positions for the commands that
        // remain; commands new to it come in at 0.
        const QString rebuilt = RebuildCommandList(input.fieldKeys[list], fieldList);
        if (rebuilt != fieldList) {
            xfWriteCommandSetting(input.settingsFile, input.section, fieldKey, rebuilt);
            fieldList = rebuilt;
        }
        result.fieldLists[list] = fieldList;
        const QString hiddenKey = QLatin1String(kHiddenKeys[list]);
        // An empty list is rebuilt even with unchanged files, which fills a section used for the
        // first time.
        if (changed || readSetting(input.settingsFile, input.section, hiddenKey).isEmpty())
            RebuildHiddenCommandList(input.settingsFile, input.section, input.hiddenKeys[list], list == 0);
        // Read back from the file because the rebuild writes nothing when there are no keys; the
        // stored list then still stands.
        result.hiddenLists[list] = readSetting(input.settingsFile, input.section, hiddenKey);
    }
    return result;
}

void xfSubfileControl::FindToolbarCommand()
{
    assertUiThread();
    ToolbarLoadInput input;
    if (!PrepareToolbarLoad(input))
        return;
    MakeToolbarButtons(ReadToolbarSettings(input));
}

int xfSubfileControl::BuildToolbarCommandValues(const std::vector<xfToolbarEntry>& entries, int row, int col,
                                                std::vector<std::unique_ptr<xfButtonInfo>>& buttons)
{
    assertUiThread();
    int made = 0;
    for (const xfToolbarEntry& entry : entries) {
        const xfQvCmd* definition = FindCommandByKey(entry.name);
        // AddCellCommandValues comes last, so it does not run for a command that is unknown or
        // does not serve this display file.
        if (!definition || !CommandServesDisplayFile(*definition) || !AddCellCommandValues(*definition, row, col))
            continue;
        xfToolbarEntry matched = entry;
        matched.matched = true;
        matched.commandId = definition->m_id;
        matched.menuPath = definition->m_text;
        matched.icon = definition->m_icon;
        buttons.push_back(xfMakeToolbarButtonInfo(matched));
        ++made;
    }
    return made;
}

int xfSubfileControl::AddToolbarCommandButtons(const std::vector<xfToolbarEntry>& entries, int list, int row,
                                               int room, std::vector<std::unique_ptr<xfButtonInfo>>& buttons)
{
    assertUiThread();
    xfSubfileModel* model = GetSubfileModel();
    if (!model || model->GetRowCount() <= 0 || room <= 0)
        return 0;
    int made = 0;
    QStringList used;
    xfJobModel* job = GetJob();
    for (const xfToolbarEntry& entry : entries) {
        // The room applies to each list by itself. With 10 fixed buttons both lists may make 40,
        // and SplitToolbarButtonSlots cuts the 80 down to 40 afterwards.
        if (made >= room)
            break;
        // The stored list can still name commands that the current map no longer has; those are
        // passed over, as are repeats.
        if (used.contains(entry.name) || !m_commandKeys[list].contains(entry.name))
            continue;
        const xfQvCmd* definition = FindCommandByKey(entry.name);
        if (!definition || !CommandServesDisplayFile(*definition))
            continue;
        const QString fieldName = m_commandFields[list].value(entry.name);
        QStringList found;
        if (fieldName.isEmpty() || !GetCellFieldModel(xfCommandRule(*definition), row, 1, found, &fieldName, 1, 0))
            continue;
        used.append(entry.name);
        AddCommandValues(job, NewGridCommandValues(*definition, QStringLiteral("HIDDEN"), found), *definition);
        xfToolbarEntry matched = entry;
        matched.matched = true;
        matched.commandId = definition->m_id;
        matched.menuPath = definition->m_text;
        matched.icon = definition->m_icon;
        buttons.push_back(xfMakeToolbarButtonInfo(matched));
        ++made;
    }
    return made;
}

void xfSubfileControl::MakeToolbarButtons(const ToolbarLoadResult& result)
{
    assertUiThread();
    // Keeps a nested call from clearing the bar while an outer one fills it. There is no return
    // between setting the flag and resetting it, and a new one would block later loads.
    if (m_toolbarLoadBusy)
        return;
    xfSubfileModel* model = GetSubfileModel();
    int row = -1;
    int col = -1;
    // A load for a cell that is no longer current is stale: the newer one
    // follows.
    if (!model || width() <= 0 || m_cmdLoaderTimer || !GetCurrentCell(row, col)
        || GetRecordIndex(row, col) != result.record || GetFieldIndex(row, col) != result.field)
        return;
    xfTrace(QStringLiteral("xfSubfileControl::FindToolbarCommand"));
    m_toolbarLoadBusy = 1;
    ++m_toolbarLoads;
    // Matching commands against cells moves the grid's current record and
    // field; the user's stay.
    const int currentRecord = m_currentRecord;
    const int currentField = m_currentField;
    ClearJobToolbarButtons();
    xfRefreshCommandsBar();
    const bool commandsOn = HostCommandsOn();
    const bool linksOn = DocumentLinksOn();
    std::vector<std::unique_ptr<xfButtonInfo>> fixedButtons;
    int fixed = 0;
    std::vector<xfToolbarEntry> entries;
    if (commandsOn) {
        ParseToolbarCommandList(result.fieldLists[0], entries);
        fixed += BuildToolbarCommandValues(entries, row, col, fixedButtons);
    }
    if (linksOn) {
        ParseToolbarCommandList(result.fieldLists[1], entries);
        fixed += BuildToolbarCommandValues(entries, row, col, fixedButtons);
    }
    // The cell's own lists are built without a limit. 30 commands and 25 links make 55: the count
    // is held at 50 for the split, and the last five links are never added and go with the vector.
    fixed = std::min(fixed, kMaxButtons);
    std::vector<std::unique_ptr<xfButtonInfo>> hidden[2];
    if (fixed < kMaxButtons) {
        const int room = kMaxButtons - fixed;
        for (int list = 0; list < 2; ++list) {
            if (!(list == 0 ? commandsOn : linksOn) || result.hiddenLists[list].isEmpty())
                continue;
            ParseToolbarCommandList(result.hiddenLists[list], entries);
            AddToolbarCommandButtons(entries, list, row, room, hidden[list]);
        }
    }
    int commandShare = 0;
    int linkShare = 0;
    // Neither share exceeds the size of its list, which keeps the indexes in the loops below
    // valid.
    SplitToolbarButtonSlots(fixed, int(hidden[0].size()), int(hidden[1].size()), commandShare, linkShare);
    int added = 0;
    for (auto& button : fixedButtons) {
        if (added >= kMaxButtons)
            break;
        xfAddCommandButton(std::move(button));
        ++added;
    }
    for (int i = 0; i < commandShare; ++i, ++added)
        xfAddCommandButton(std::move(hidden[0][size_t(i)]));
    for (int i = 0; i < linkShare; ++i, ++added)
        xfAddCommandButton(std::move(hidden[1][size_t(i)]));
    xfUpdateCommandButtons();
    // Put back before the busy flag falls, so that the next load starts from the user's own record
    // and field.
    m_currentRecord = currentRecord;
    m_currentField = currentField;
    m_toolbarLoadBusy = 0;
    xfTrace(QStringLiteral("xfSubfileControl::FindToolbarCommand - End"));
}
