// The field's context menu, its host commands and command menus, its
// search and put commands and the click commands of image buttons.
#include "controls/xfFieldController.h"
#include "controls/xfFieldViewport.h"
#include "controls/xfMenuItems.h"

#include "bars/xfPopupMenu.h"
#include "bars/xfWorkspaceWindow.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xfCommandValues.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfAttribute.h"
#include "model/xfDateUtils.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatViewport.h"
#include "views/xfWaitCursor.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// Strips leading blanks only. Tabs and trailing blanks stay, so the result can still end in
// padding.
QString trimLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

// The word after `marker` at `at`: up to the next blank or the end.
QString wordAfter(const QString& text, qsizetype at, qsizetype markerLength)
{
    // A blank directly after the marker gives an empty word, because the search for the end starts
    // right at the word's first position. The put parser relies on this to tell an absent word
    // from a given one.
    const qsizetype start = at + markerLength;
    qsizetype end = text.indexOf(QLatin1Char(' '), start);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start);
}

// "Clienti/Dettaglio" gives "Dettaglio" and a path without a slash comes back whole. A path that
// ends in a slash gives an empty string, which the caller has to replace.
QString lastPathPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// The id travels as the action's data and trackMenu reads it back when the entry is chosen. It
// must not be 0, since trackMenu drops that value.
QAction* addEntry(QMenu& menu, int id, const QString& text, bool enabled)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

} // namespace

// --- lists and switches ---------------------------------------------------------------

const std::vector<xfQvCmd*>& xfFieldViewport::CommandList(int which)
{
    // The result is returned by reference, so the cases without a command map or with an unknown
    // list need an empty vector that outlives the call.
    static const std::vector<xfQvCmd*> none;
    const auto& map = xfGetEnvironment() ? xfGetEnvironment()->m_commandLists : nullptr;
    if (!map)
        return none;
    // The list numbers and the category numbers differ: document links sit in category 5, drag and
    // drop in category 2. The lists hold plain pointers, and the loops that use them skip null
    // entries.
    switch (which) {
    case HostCommands: return map->m_category1;
    case DocumentLinks: return map->m_category5;
    case MoreInfoCommands: return map->m_category3;
    case DragDropCommands: return map->m_category2;
    default: return none;
    }
}

// Searches the full command table rather than one category. The key must match exactly, including
// case, and the first hit wins.
const xfQvCmd* xfFieldViewport::FindCommandByKey(const QString& key)
{
    const auto& map = xfGetEnvironment() ? xfGetEnvironment()->m_commandLists : nullptr;
    if (!map)
        return nullptr;
    for (const auto& command : map->m_all)
        if (command->m_commandKey == key)
            return command.get();
    return nullptr;
}

bool xfFieldViewport::HostCommandsOn()
{
    return xfCurrentSessionConfig().QVSCMD != 0;
}

bool xfFieldViewport::DocumentLinksOn()
{
    return xfCurrentSessionConfig().QVDBLNKS != 0;
}

// Decides whether a menu entry is enabled, not whether it is present: the menu builders pass the
// result to addEntry. An id that is missing from this switch therefore still shows up, but greyed,
// so a new command needs a case here.
bool xfFieldViewport::OffersCommand(int id) const
{
    switch (id) {
    case 9041: // properties
    case 9042: // copy
    case 9043: // paste
    case 9046: // save as
    case 9049: // send by mail
    case 9207: // help management
    case 9211: // help view
    case 9243: // screen customisation
    case 9247:
    case 9248:
    case 9249:
    case 9200:
    case 9201:
    case 9206:
        return true;
    case 9202:
    case 9203:
    case 9204:
    case 9205:
        // The four search variants share one condition, the same one RunSearchCommand tests again
        // before it acts.
        return OffersSearchCommands();
    case 9039: return OffersCalendar();
    case 9040: return OffersCalculator();
    default:
        return false; // signing comes with its own work
    }
}

// --- matching ---------------------------------------------------------------------------

bool xfFieldViewport::FieldAppliesTo(const xfQvCmd& command, bool valueTaking) const
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* root = GetRecordFormat();
    if (!field || !root)
        return false;
    // An empty library or an empty file list in the command means no restriction, so such a
    // command can apply to fields of any display file.
    if (!command.m_displayFileLibrary.isEmpty()
        && command.m_displayFileLibrary != root->m_header[xfFormatModel::DisplayFileLibrary])
        return false;
    if (!command.m_displayFileList.isEmpty()
        && !command.m_displayFileList.contains(root->m_header[xfFormatModel::DisplayFileName]))
        return false;
    for (int i = 0; i < command.ParameterCount(); ++i) {
        const xfQvCmdParameter& p = command.m_parameters[size_t(i)];
        if (valueTaking && !p.decimalPoint)
            continue;
        // LF and LT are inclusive bounds, while the decimals must be equal. With LF 5, LT 10 and D
        // 0, a field of length 8 without decimals passes, and one of length 8 with 2 decimals does
        // not.
        if (field->Def().m_Length < p.LF || field->Def().m_Length > p.LT || field->Def().m_Decimals != p.D)
            continue;
        // The type must be exactly one character. A parameter with an empty or longer type never
        // matches here, even though xfCommandRule turns an empty type into A.
        if (p.T.size() != 1 || p.T.at(0) != field->Def().m_DataType)
            continue;
        for (const QString& pattern : p.names)
            if (!pattern.isEmpty() && xfMatchWildcard(pattern, field->m_Name, QLatin1Char('*'), QLatin1Char('%')))
                return true;
    }
    return false;
}

// Creates the record that identifies the command and where it was called from. The parameter
// values are not filled here; MatchCommandToField adds them. The caller owns the result and
// usually hands it on to AddCommandValues.
std::unique_ptr<xfCommandValues> xfFieldViewport::FillCommandValues(const xfQvCmd& command) const
{
    auto values = std::make_unique<xfCommandValues>();
    values->FillFromCommand(command);
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* root = GetRecordFormat();
    xfFormatModel* format = GetOwningFormat();
    // Without a record format the owning format supplies the file and library names, so the record
    // is still labelled.
    if (!root)
        root = format;
    if (root) {
        values->m_displayFileLibrary = root->m_header[xfFormatModel::DisplayFileLibrary];
        values->m_displayFileName = root->m_header[xfFormatModel::DisplayFileName];
    }
    if (format)
        values->m_formatName = format->m_Name;
    if (field)
        values->m_fieldName = field->m_Name;
    return values;
}

// Tries to place this field's value in the command's parameters and returns 1 as soon as the
// command's use mode is satisfied, otherwise 0. With check off, the tests on length, decimals,
// type, conditions and name are skipped, but the required-value and category tests still apply. On
// a 0 result the values may already be partly written, so callers should discard them.
int xfFieldViewport::MatchCommandToField(const xfQvCmd& command, xfCommandValues& values, bool check)
{
    xfFieldModel* field = GetFieldModel();
    const int count = command.ParameterCount();
    if (!field || count == 0)
        return 0;
    // The slots are assigned by index below, so the list has to be padded to full size first.
    while (values.m_values.size() < xfCommandValues::kMaxParameters)
        values.m_values.append(QString());
    // Kept across the loop: a parameter matched in one pass still counts when a later one is
    // tried, whether this field or another field of the format filled it.
    std::vector<int> matched(size_t(count), 0);
    const int mode = command.m_useState;
    xfFormatModel* root = GetRecordFormat();
    for (int i = 0; i < count; ++i) {
        const xfQvCmdParameter& p = command.m_parameters[size_t(i)];
        if (check) {
            const int length = field->Def().m_Length;
            if (length < p.LF || length > p.LT || field->Def().m_Decimals != p.D)
                continue;
            if (p.T.size() != 1 || p.T.at(0) != field->Def().m_DataType)
                continue;
            if (!p.conditions.isEmpty() && !field->MatchesFilter(p.conditions, p.connectors))
                continue;
        }
        QString candidate = trimLeft(field->GetValue());
        const bool required = p.M == QLatin1String("Y");
        // Only a required parameter with a blank field looks for a substitute; an optional one
        // accepts the blank. The attributes are tried in this order and the first one present
        // decides, even if its header value is blank too.
        if (required && candidate.isEmpty() && root) {
            // A field that stands for a value of the display file takes it.
            if (field->FindAttribute(2036))
                candidate = trimLeft(root->m_header[xfFormatModel::ServerDate]);
            else if (field->FindAttribute(2163))
                candidate = trimLeft(root->m_header[xfFormatModel::ServerTime]);
            else if (field->FindAttribute(2165))
                candidate = trimLeft(root->m_header[xfFormatModel::ServerUser]);
            else if (field->FindAttribute(2161))
                candidate = trimLeft(root->m_header[xfFormatModel::SystemName]);
        }
        // For a numeric field a plain "0" counts as not filled in. The comparison is textual, so
        // "0.00" would pass as a value.
        if (required
            && (candidate.isEmpty() || (field->Def().m_DataType == QLatin1Char('N') && candidate == QLatin1String("0"))))
            continue;
        if (command.m_category == QLatin1String("2") && !p.decimalPoint)
            continue;
        // With check off the parameter counts as named from the start, and the pattern loop can no
        // longer change the outcome.
        bool named = !check;
        for (const QString& pattern : p.names)
            if (!pattern.isEmpty() && xfMatchWildcard(pattern, field->m_Name, QLatin1Char('*'), QLatin1Char('%')))
                named = true;
        if (!named)
            continue;
        matched[size_t(i)] = 1;
        values.m_values[i] = candidate;
        // Asked after each new match rather than once at the end, because modes 1 and 2 can be
        // satisfied before all parameters have a value.
        if (MatchModeHolds(command, values, matched))
            return 1;
    }
    return 0;
}

// Translates the command's parameters into the form that HasAllFieldValues takes. Entries stay in
// parameter order, one for each parameter, because MatchModeHolds reads the answer back by the
// same index.
std::vector<xfCommandParameter> xfCommandRule(const xfQvCmd& command)
{
    std::vector<xfCommandParameter> list;
    for (int i = 0; i < command.ParameterCount(); ++i) {
        const xfQvCmdParameter& p = command.m_parameters[size_t(i)];
        xfCommandParameter c;
        c.minLength = p.LF;
        c.maxLength = p.LT;
        c.decimals = p.D;
        c.type = p.T.isEmpty() ? QLatin1Char('A') : p.T.at(0);
        c.conditions = p.conditions;
        c.connectors = p.connectors;
        c.flag = p.M;
        c.patterns = p.namesText;
        c.kind = p.placeholderMode;
        list.push_back(c);
    }
    return list;
}

// Completes the open parameters from the other fields of the format, then decides whether enough
// of them are matched. Both values and matched are updated for the caller, also when the answer is
// no.
bool xfFieldViewport::MatchModeHolds(const xfQvCmd& command, xfCommandValues& values, std::vector<int>& matched)
{
    const int count = command.ParameterCount();
    // The other fields of the format fill the parameters this one left.
    if (xfFormatModel* format = GetOwningFormat()) {
        const std::vector<xfCommandParameter> list = xfCommandRule(command);
        // Works on copies, so that what the format finds cannot replace a value already taken from
        // this field. Only slots that were still open are copied back below.
        QStringList found = values.m_values.mid(0, count);
        std::vector<int> filled = matched;
        format->HasAllFieldValues(list, command.m_useState, filled, found);
        for (int i = 0; i < count; ++i)
            if (!matched[size_t(i)] && filled[size_t(i)]) {
                matched[size_t(i)] = 1;
                values.m_values[i] = found.value(i);
            }
    }
    int all = 0;
    int dragKinds = 0;
    int dropKinds = 0;
    for (int i = 0; i < count; ++i) {
        if (!matched[size_t(i)])
            continue;
        ++all;
        const int kind = command.m_parameters[size_t(i)].placeholderMode;
        // Placeholder mode 2 counts for both sides, so the two totals can add up to more than the
        // number of matched parameters.
        if (kind == 0 || kind == 2)
            ++dragKinds;
        if (kind == 1 || kind == 2)
            ++dropKinds;
    }
    // Modes 1 and 2 compare one kind with the number of placeholders the command has; other modes
    // want all parameters. Take three parameters with placeholder modes 0, 1 and 2, the first and
    // last matched: that makes 2 drag kinds and 1 drop kind. Mode 1 with a percent count of 2
    // holds, while the default mode fails, since 2 is not 3.
    switch (command.m_useState) {
    case 1: return dragKinds >= command.m_percentCount;
    case 2: return dropKinds >= command.m_ampersandCount;
    default: return all == count;
    }
}

// Takes ownership of the values and passes it to the job. A null job means the field's own job; if
// there is none either, the values are destroyed on return.
void xfFieldViewport::AddCommandValues(xfJobModel* job, std::unique_ptr<xfCommandValues> values,
                                       const xfQvCmd& command)
{
    if (!values)
        return;
    // Names the parameters V1, V2 and so on, in the command's order. The second bound keeps a
    // command with too many parameters from writing past the name table.
    for (int i = 0; i < command.ParameterCount() && i < xfCommandValues::kMaxParameters; ++i)
        values->m_parameterNames[size_t(i)] = QStringLiteral("V%1").arg(i + 1);
    if (!job)
        job = GetJob();
    if (job)
        job->AddCommandValues(std::move(values));
}

void xfFieldViewport::ClearJobToolbarButtons()
{
    if (xfJobModel* job = GetJob())
        job->DeleteObjectList();
}

void xfFieldViewport::DestroyMenuIcons()
{
    // These records are owned here while the menu receives bare pointers to them, so clear them
    // only when a new menu is about to be built.
    m_menuItemData.clear();
}

// List order decides when several commands fit. The optional out parameter receives the filled
// values of the winner and is left untouched when nothing fits, so a caller that only wants to
// know whether a command exists passes null.
const xfQvCmd* xfFieldViewport::FirstMoreInfoCommand(std::unique_ptr<xfCommandValues>* values)
{
    for (const xfQvCmd* command : CommandList(MoreInfoCommands)) {
        if (!command || !FieldAppliesTo(*command, false))
            continue;
        auto filled = FillCommandValues(*command);
        if (MatchCommandToField(*command, *filled, true)) {
            if (values)
                *values = std::move(filled);
            return command;
        }
    }
    return nullptr;
}

// Returns a position in the more-info list. The list's size means that no command fits, so compare
// against it before indexing.
int xfFieldViewport::FindFieldCommand()
{
    ClearJobToolbarButtons();
    const std::vector<xfQvCmd*>& list = CommandList(MoreInfoCommands);
    const xfQvCmd* found = FirstMoreInfoCommand(nullptr);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == found)
            return int(i);
    return int(list.size());
}

void xfFieldViewport::ShowMoreInfo()
{
    xfFieldModel* field = GetFieldModel();
    // The marker at index 2 is the same one that lets the menu show the more-info entry, so the
    // direct call and the menu agree on when the command is available.
    if (!field || !HostCommandsOn() || field->m_commandMarkers[2] <= 0)
        return;
    xfWaitCursor wait;
    ClearJobToolbarButtons();
    std::unique_ptr<xfCommandValues> values;
    const xfQvCmd* command = FirstMoreInfoCommand(&values);
    if (!command)
        return;
    // The id has to be read before the next line moves the values away. The values must in turn be
    // with the job before the controller gets the command.
    const int id = values->m_commandId;
    AddCommandValues(nullptr, std::move(values), *command);
    if (auto* controller = dynamic_cast<xfFieldController*>(GetController()))
        controller->OnCommand(id);
}

// Brings an existing record up to date with the field's present content. The record is changed
// only on success; when the command is gone or no longer matches, the old values stay and the
// result is false.
bool xfFieldViewport::RefreshCommandValues(xfCommandValues& values)
{
    const auto& map = xfGetEnvironment() ? xfGetEnvironment()->m_commandLists : nullptr;
    if (!map || !GetFieldModel())
        return false;
    const xfQvCmd* command = nullptr;
    for (const auto& c : map->m_all)
        if (c->m_id == values.m_commandId)
            command = c.get();
    if (!command)
        return false;
    // Has to come before the matching, which reads the model's value and not the text in the
    // window.
    storeWhenChanged();
    auto fresh = FillCommandValues(*command);
    if (!MatchCommandToField(*command, *fresh, true))
        return false;
    // Only the parameter values are replaced; the record keeps its command id and parameter names.
    values.m_values = fresh->m_values;
    return true;
}

// --- the context menu --------------------------------------------------------------------

bool xfFieldViewport::AddHostCommandEntries(xfPopupMenu& menu)
{
    xfFieldModel* field = GetFieldModel();
    return field && AddHostCommandEntries(menu, *field, [this] { return FirstMoreInfoCommand(nullptr); });
}

// Adds the entries that lead to host commands and linked documents and reports whether there were
// any, so that the caller can set a separator. The lookup comes in as a function because it
// matches the whole more-info list; it runs only when host commands are on and the field carries
// the marker.
bool xfFieldViewport::AddHostCommandEntries(xfPopupMenu& menu, const xfFieldModel& field,
                                            const std::function<const xfQvCmd*()>& moreInfo)
{
    bool added = false;
    if (HostCommandsOn()) {
        if (field.m_commandMarkers[2] > 0) {
            if (const xfQvCmd* command = moreInfo()) {
                QString text = lastPathPart(command->m_text);
                // Happens for an empty command text and for one that ends in a slash.
                if (text.isEmpty())
                    text = QStringLiteral("MoreInfo");
                auto info = std::make_unique<xfPopupMenuItemInfo>();
                info->m_text = text;
                info->m_iconCodes = QStringLiteral("#Minf");
                menu.AppendOwnerDrawnItem(info.get())->setData(9206);
                // Moving the pointer into the list leaves the record at its address, so the one
                // given to the menu a line earlier stays valid.
                m_menuItemData.push_back(std::move(info));
                added = true;
            }
        }
        if (field.m_commandMarkers[0] > 0) {
            addEntry(menu, 9200, xfLoadResourceString(57446, "Comandi"), OffersCommand(9200));
            added = true;
        }
    }
    // Document links have their own switch, so this entry can appear while host commands are
    // turned off.
    if (DocumentLinksOn() && field.m_commandMarkers[1] > 0) {
        addEntry(menu, 9201, xfLoadResourceString(57447, "Allegati"), OffersCommand(9201));
        added = true;
    }
    return added;
}

void xfFieldViewport::AddCalendarEntries(QMenu& menu, bool calendar, bool calculator)
{
    if (calendar)
        addEntry(menu, 9039, xfLoadResourceString(57445, "Calendario  (ALT+D)"), OffersCommand(9039));
    if (calculator)
        addEntry(menu, 9040, xfLoadResourceString(57458, "Calcolatrice (ALT+X)"), OffersCommand(9040));
}

void xfFieldViewport::AddFileLinkEntries(QMenu& menu)
{
    addEntry(menu, 9046, xfLoadResourceString(57459, "Salva con Nome"), OffersCommand(9046));
    // Only the component table is asked: nothing is fetched while the menu
    // is built.
    QString agent;
    if (xfGetEnvironment() && xfGetEnvironment()->GetComponentPath(3, agent, 0))
        addEntry(menu, 9049, xfLoadResourceString(57460, "Invia a"), OffersCommand(9049));
}

// The session settings work in opposite directions here: QVELPRO hides the properties entry when
// set, while QVELCID must be set for copy and paste to appear. Paste is nested under copy, so a
// caller that passes paste without copy gets neither.
void xfFieldViewport::AddPropertiesAndHelpEntries(QMenu& menu, const xfFieldModel& field, bool copy, bool paste)
{
    const auto available = [this](int id) { return OffersCommand(id); };
    if (!xfCurrentSessionConfig().QVELPRO)
        addEntry(menu, 9041, xfLoadResourceString(57448, "Proprietà"), available(9041));
    QMenu* help = menu.addMenu(xfLoadResourceString(57449, "Help"));
    if (!field.GetHelpDocuments().empty())
        addEntry(*help, 9211, xfLoadResourceString(58088, "View"), available(9211));
    addEntry(*help, 9207, xfLoadResourceString(59023, "Help Management"), available(9207));
    if (xfCurrentSessionConfig().QVELCID && copy) {
        menu.addSeparator();
        addEntry(menu, 9042, xfLoadResourceString(57450, "Copia"), available(9042));
        if (paste)
            addEntry(menu, 9043, xfLoadResourceString(57451, "Incolla"), available(9043));
    }
}

void xfFieldViewport::BuildContextMenu(xfPopupMenu& menu)
{
    // Releases the records of the previous context menu. It has to run before any entry is added,
    // because the search and more-info entries append new records to the same list.
    DestroyMenuIcons();
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    const ContextMenuParts parts = GetContextMenuParts();
    bool added = false;
    // The cheap tests come first, as AddCommandMenuItems already changes the menu when it is
    // called. Null for the search text and the label makes it use the field's own command and
    // value.
    if (parts.search && field->FindAttribute(2187) && AddCommandMenuItems(menu, field, true, nullptr, nullptr))
        added = true;
    AddCalendarEntries(menu, parts.calendar, parts.calculator);
    if (parts.calendar || parts.calculator)
        added = true;
    if (AddHostCommandEntries(menu))
        added = true;
    // The file the field links to: saved, or sent when a mail agent is
    // installed.
    if (parts.links && HasFileLink()) {
        AddFileLinkEntries(menu);
        added = true;
    }
    if (added)
        menu.addSeparator();
    // Paste also needs an enabled window, because a disabled one cannot take input.
    AddPropertiesAndHelpEntries(menu, *field, parts.copy, parts.paste && m_window && m_window->isEnabled());
    const auto available = [this](int id) { return OffersCommand(id); };
    if (parts.design && xfCurrentSessionConfig().IsDesignEnabled()) {
        menu.addSeparator();
        addEntry(menu, 9243, xfLoadResourceString(9244, "Set as Title"), available(9243));
        addEntry(menu, 9248, xfLoadResourceString(9245, "Set as Option"), available(9248));
        addEntry(menu, 9247, xfLoadResourceString(9246, "Set as Command"), available(9247));
        addEntry(menu, 9249, xfLoadResourceString(9250, "Ignore Field"), available(9249));
    }
}

// Returns 1 even when there is no window or field and nothing is shown. Otherwise the menu is
// built anew on each call, and trackMenu arranges its deletion.
int xfFieldViewport::ShowContextMenu(int x, int y)
{
    QWidget* window = GetWindow();
    if (!window || !GetFieldModel())
        return 1;
    auto* menu = new xfPopupMenu(window);
    menu->setObjectName(QStringLiteral("FieldContextMenu"));
    BuildContextMenu(*menu);
    trackMenu(menu, QPoint(x + GetContextMenuParts().offset, y));
    return 1;
}

void xfFieldViewport::trackMenu(QMenu* menu, const QPoint& at)
{
    // Shown without a modal loop; the menu goes when it closes. The chosen
    // entry's id reaches the field's controller.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The viewport pointer alone cannot tell whether the window still exists when the entry is
    // chosen, so the window is watched separately.
    QPointer<QWidget> self = GetWindow();
    // The command runs once the menu has finished with the key or click
    // that chose it: a command that opens a modal dialog spins the events,
    // which delete the closed menu under its own key handling.
    QObject::connect(menu, &QMenu::triggered, menu, [this, self](QAction* action) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (!self || !ok || id == 0)
            return;
        // The window is the context object of the queued call, so Qt drops the call if the window
        // is destroyed before the event loop gets to it.
        QMetaObject::invokeMethod(
            self.data(),
            [this, id] {
                if (auto* controller = dynamic_cast<xfFieldController*>(GetController()))
                    controller->OnCommand(id);
            },
            Qt::QueuedConnection);
    });
    m_lastMenu = menu;
    menu->popup(at);
}

// --- command menus ------------------------------------------------------------------------

void xfFieldViewport::BuildCommandsMenu(QMenu& menu, int command)
{
    xfWaitCursor wait;
    ClearJobToolbarButtons();
    m_menuItems.RemoveAll();
    xfJobModel* job = GetJob();
    // Any id other than 9201 selects the host commands.
    const std::vector<xfQvCmd*>& list = CommandList(command == 9201 ? DocumentLinks : HostCommands);
    for (const xfQvCmd* definition : list) {
        if (!definition || !FieldAppliesTo(*definition, false))
            continue;
        auto values = FillCommandValues(*definition);
        if (MatchCommandToField(*definition, *values, true))
            AddCommandValues(job, std::move(values), *definition);
    }
    // This points into the job's own list and is no copy, so it is set after the loop has added
    // the values and before AddCommands reads them.
    m_menuItems.m_sourceList = job ? &job->GetCommandValues() : nullptr;
    m_menuItems.AddCommands();
    xfMenuItems::BuildMenu(m_menuItems, menu);
}

void xfFieldViewport::ShowCommandsMenu(int x, int y, int command)
{
    QWidget* window = GetWindow();
    if (!window || !GetFieldModel())
        return;
    auto* menu = new xfPopupMenu(window);
    menu->setObjectName(QStringLiteral("FieldCommandsMenu"));
    BuildCommandsMenu(*menu, command);
    trackMenu(menu, QPoint(x, y));
}

// --- search and put commands --------------------------------------------------------------

void xfResolveFieldCommandAlias(xfFieldModel* field, QString& text)
{
    text.clear();
    const xfAttribute* attribute = field ? field->FindAttribute(2187) : nullptr;
    if (!attribute)
        return;
    QString value;
    if (!attribute->GetValuePart(value))
        value = attribute->m_rule;
    // Slashes around the value are removed before the blanks, so "/ABC/" and "/ ABC /" both give
    // the key "ABC". A slash with a blank outside it would remain.
    while (value.startsWith(QLatin1Char('/')))
        value.remove(0, 1);
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    value = value.trimmed();
    if (value.contains(QLatin1Char('*'))) {
        text = value;
        return;
    }
    if (const xfQvCmd* command = xfFieldViewport::FindCommandByKey(value))
        text = command->m_command;
}

// Splits a command text into the word to put in the field and the key to send. "*PUT:? a:*F4"
// gives the put word "?" and the argument "F4". Both come back empty when their marker is absent.
void xfFieldViewport::ParsePutCommand(const QString& text, QString& put, QString& argument)
{
    put.clear();
    argument.clear();
    bool found = false;
    // All four markers are five characters long, which the fixed length below depends on. They are
    // tried in list order, not by their position in the text, and a mixed form such as "*Put:" is
    // not recognised.
    for (const char* marker : {"*PUT ", "*put ", "*put:", "*PUT:"}) {
        const qsizetype at = text.indexOf(QLatin1String(marker));
        if (at >= 0) {
            put = wordAfter(text, at, 5);
            if (put.isEmpty())
                put = QStringLiteral(" ");
            found = true;
            break;
        }
    }
    if (!found) {
        for (const char* marker : {"*putL:", "*PUTL:", "*putR:", "*PUTR:", "*putLR:", "*PUTLR:", "*putL_R:", "*PUTL_R:"}) {
            const QLatin1String m(marker);
            const qsizetype at = text.indexOf(m);
            if (at >= 0) {
                // These markers differ in length, from 6 characters for "*putL:" to 8 for
                // "*putL_R:", so the size is taken from the marker itself.
                put = wordAfter(text, at, m.size());
                if (put.isEmpty())
                    put = QStringLiteral("?");
                break;
            }
        }
    }
    while (put.endsWith(QLatin1Char(' ')))
        put.chop(1);
    const qsizetype a = text.indexOf(QLatin1String(" a:*"));
    if (a >= 0)
        argument = wordAfter(text, a, 4);
}

// Adds either one search entry or a submenu with the variants that the command allows. It returns
// 0 when nothing was added, which happens without a field, or when variants would be needed but
// subMenu is off.
int xfFieldViewport::AddCommandMenuItems(QMenu& menu, xfFieldModel* field, bool subMenu, const QString* searchText,
                                         const QString* givenLabel)
{
    if (!field)
        return 0;
    QString label = givenLabel ? *givenLabel : field->GetValue();
    bool emptyValue = false;
    // A blank value leaves nothing to combine with the put word, so the flag set here later forces
    // the single entry.
    if (label.trimmed().isEmpty()) {
        label = QStringLiteral("Ricerca");
        emptyValue = true;
    }
    QString search;
    if (searchText)
        search = *searchText;
    else
        xfResolveFieldCommandAlias(field, search);
    QString title;
    QString image;
    // The title comes from the command's t: word, then from attribute 102, then from the
    // resources. A t: title ends at the first blank, so it can be one word only.
    if (const qsizetype t = search.indexOf(QLatin1String(" t:")); t >= 0)
        title = wordAfter(search, t, 3);
    if (const qsizetype i = search.indexOf(QLatin1String(" i:")); i >= 0)
        image = wordAfter(search, i, 3);
    if (title.isEmpty()) {
        if (const xfAttribute* a = field->FindAttribute(102)) {
            if (!a->GetValuePart(title))
                title = a->m_rule;
        }
    }
    if (title.isEmpty())
        title = xfLoadResourceString(10008, "Ricerca");
    const auto ownerDrawn = [this](QMenu& into, const QString& text, const QString& key, int id) {
        auto info = std::make_unique<xfPopupMenuItemInfo>();
        info->m_text = text;
        info->m_iconCodes = key;
        QAction* action = nullptr;
        // Only an xfPopupMenu can draw the icon. In a plain menu the entry has text alone, but its
        // id is set the same way and the command still works.
        if (auto* popup = qobject_cast<xfPopupMenu*>(&into))
            action = popup->AppendOwnerDrawnItem(info.get());
        else
            action = into.addAction(text);
        action->setData(id);
        m_menuItemData.push_back(std::move(info));
    };
    // The letters directly before the colon or blank decide: "*putL:" contains no "put:" and so
    // goes on to the submenu.
    const bool plainPut = search.contains(QLatin1String("put:")) || search.contains(QLatin1String("PUT:"))
                          || search.contains(QLatin1String("PUT ")) || search.contains(QLatin1String("put "));
    if (plainPut || emptyValue) {
        ownerDrawn(menu, title, image, 9202);
        return 1;
    }
    if (!subMenu)
        return 0;
    auto* sub = new xfPopupMenu(&menu);
    sub->setTitle(title);
    menu.addMenu(sub);
    struct Form {
        const char* lower;
        const char* upper;
        bool left, right, both;
    };
    // The colon keeps the markers apart, so "*putL:" is not found inside "*putLR:". The first form
    // present is used and the others are ignored.
    const Form forms[] = {{"*putL:", "*PUTL:", true, false, false},
                          {"*putR:", "*PUTR:", false, true, false},
                          {"*putLR:", "*PUTLR:", true, true, false},
                          {"*putL_R:", "*PUTL_R:", true, true, true}};
    for (const Form& form : forms) {
        for (const char* marker : {form.lower, form.upper}) {
            const QLatin1String m(marker);
            const qsizetype at = search.indexOf(m);
            if (at < 0)
                continue;
            QString x = wordAfter(search, at, m.size()).trimmed();
            if (x.isEmpty())
                x = QStringLiteral("?");
            const int n = field->GetInputLength();
            // Mirrors BuildSearchText, so that the entry shows what will be written: one position
            // is kept for the put word, or two when it goes on both sides. With an input length of
            // 5, "ROSSI" appears as "?ROSS", "ROSS?" and "?ROS?".
            const QString y = label.left(qMax(0, n - 1));
            const QString z = label.left(qMax(0, n - 2));
            ownerDrawn(*sub, x, QStringLiteral("#0350"), 9202);
            if (form.left)
                ownerDrawn(*sub, x + y, QStringLiteral("#0351"), 9203);
            if (form.right)
                ownerDrawn(*sub, y + x, QStringLiteral("#0352"), 9204);
            if (form.both)
                ownerDrawn(*sub, x + z + x, QStringLiteral("#0353"), 9205);
            return 1;
        }
    }
    return 1;
}

QString xfFieldViewport::GetWindowText() const
{
    // A line edit may hold typing that has not reached the model yet, so its text is preferred
    // over the stored value.
    if (auto* edit = qobject_cast<QLineEdit*>(m_window.data()))
        return edit->text();
    xfFieldModel* field = GetFieldModel();
    return field ? field->GetValue() : QString();
}

// Keep the cuts in step with the labels made in AddCommandMenuItems. The put word is counted as
// one position however long it is, and qMax avoids a negative length, for which left would return
// the whole text.
QString xfFieldViewport::BuildSearchText(int command, const QString& put, const QString& text, int inputLength)
{
    switch (command) {
    case 9202: return put;
    case 9203: return put + text.left(qMax(0, inputLength - 1));
    case 9204: return text.left(qMax(0, inputLength - 1)) + put;
    case 9205: return put + text.left(qMax(0, inputLength - 2)) + put;
    default: return QString();
    }
}

// Writes the search text into the field and sends the key that the command names. The alias is
// resolved again here, because the menu entry carries only its id.
void xfFieldViewport::RunSearchCommand(int x, int y, int command)
{
    (void)x;
    (void)y;
    xfFieldModel* field = GetFieldModel();
    if (!field || !OffersSearchCommands() || !field->FindAttribute(2187))
        return;
    NotifyCurrentControl();
    QString search;
    xfResolveFieldCommandAlias(field, search);
    QString put;
    QString key;
    ParsePutCommand(search, put, key);
    const QString text = BuildSearchText(command, put, GetWindowText(), field->GetInputLength());
    // An empty search text leaves the field as it is, but the key is still sent.
    if (!text.isEmpty()) {
        field->SetValue(text, true);
        field->SetChanged(1);
        field->EvaluateConditionalAttributes(1);
    }
    if (key.isEmpty() || key.compare(QLatin1String("ENTER"), Qt::CaseInsensitive) == 0)
        SubmitEnter();
    else
        SubmitFunctionKey(9000 + key.mid(1).toInt());
}

// --- click commands -----------------------------------------------------------------------

xfClickAction xfClassifyClickCommand(const QString& text)
{
    const QString upper = text.toUpper();
    // Tested first, so an equals sign anywhere wins over the prefixes: "CALL X=1" is treated as a
    // field assignment.
    if (text.contains(QLatin1Char('=')))
        return {xfClickAction::FieldValue, 0};
    if (upper.startsWith(QLatin1String("CF"))) {
        // "CF03" gives 3 and so function key 9003. If anything but digits follows the prefix the
        // conversion gives 0, which ends in Nothing rather than Enter.
        const int n = text.trimmed().mid(2).toInt();
        if (n >= 1 && n <= 24)
            return {xfClickAction::FunctionKey, 9000 + n};
        switch (n) {
        case 25: return {xfClickAction::Printer, 0};
        case 26: return {xfClickAction::SubfileMessage, 9102};
        case 27: return {xfClickAction::SubfileMessage, 9103};
        // CF28 gives 9105 and CF29 gives 9104, and the service numbers for CF30 and CF31 also run
        // backwards, so these cases cannot be folded into an offset.
        case 28: return {xfClickAction::SubfileMessage, 9105};
        case 29: return {xfClickAction::SubfileMessage, 9104};
        case 30: return {xfClickAction::Service, 5001};
        case 31: return {xfClickAction::Service, 5000};
        case 32: return {xfClickAction::Service, 5002};
        case 33: return {xfClickAction::Service, 5003};
        case 34: return {xfClickAction::Workspace, 0};
        case 35: return {xfClickAction::ReportExport, 0};
        case 36: return {xfClickAction::PostIt, 0};
        default: return {xfClickAction::Nothing, 0};
        }
    }
    if (upper.startsWith(QLatin1String("ROLLUP")))
        return {xfClickAction::Roll, 1};
    if (upper.startsWith(QLatin1String("ROLLDOWN")))
        return {xfClickAction::Roll, 0};
    // The blank belongs to the test; "CALLX" falls through to Enter.
    if (upper.startsWith(QLatin1String("CALL ")))
        return {xfClickAction::NewSession, 0};
    return {xfClickAction::Enter, 0};
}

// Returns 0 when there is no field or format or an assignment cannot be carried out. In the other
// cases it returns 1, even if there is no environment or job to act on.
int xfFieldViewport::ExecuteClickCommand(const QString& text)
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    if (!field || !format)
        return 0;
    const xfClickAction action = xfClassifyClickCommand(text);
    xf400UIEnvironmentControl* env = xfGetUIEnvironment();
    switch (action.kind) {
    case xfClickAction::FieldValue: {
        xfValueExpression expression;
        if (!xfParseValueExpression(text, expression) || !GetRecordFormat())
            return 0;
        // The target is looked up by name in the format, so a click on one field can set another.
        // A name that belongs to something other than a field fails the cast and gives 0.
        auto* target = dynamic_cast<xfFieldModel*>(format->FindField(expression.fieldName, true));
        if (!target)
            return 0;
        target->SetValue(expression.value, true);
        target->SetChanged(1);
        // Number 0 sends Enter and a positive one the function key. A negative number sends
        // nothing, so the new value just waits in the field.
        if (expression.number == 0)
            SubmitEnter();
        else if (expression.number > 0)
            SubmitFunctionKey(expression.number);
        return 1;
    }
    case xfClickAction::FunctionKey: SubmitFunctionKey(action.value); break;
    case xfClickAction::Printer: if (env) env->RunPrinterCommand(); break;
    case xfClickAction::SubfileMessage: if (env) env->SendSubfileMessage(action.value); break;
    case xfClickAction::Service: if (env) env->RunServiceCommand(action.value); break;
    case xfClickAction::PostIt: if (env) env->RunPostItCommand(); break;
    case xfClickAction::Workspace: {
        xfWorkspaceWindow* workspace = xfGetWorkspaceWindow();
        // Works as a toggle: a missing or hidden workspace window is shown, a visible one is
        // hidden.
        xfShowWorkspaceWindow(!(workspace && workspace->isVisible()));
        break;
    }
    case xfClickAction::ReportExport:
    case xfClickAction::Nothing: break;
    case xfClickAction::Roll: SubmitRoll(action.value != 0); break;
    case xfClickAction::NewSession:
        if (xfJobModel* job = GetJob())
            job->RunCommand(text, 0);
        break;
    case xfClickAction::Enter: SubmitEnter(); break;
    }
    return 1;
}
