// The field's buttons on the command-service bar: the per-user order of its
// host commands and document links, kept in "QvCmdSettings.ini", and the
// buttons of the commands that apply to the field.
#include "controls/xfFieldViewport.h"
#include "controls/xfFieldViewportToolbar.h"

#include "bars/xfCommandBarServices.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfCommandUseList.h"
#include "environment/xfCommandValues.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "platform/PrivateProfile.h"
#include "platform/Seams.h"
#include "queries/core/xfJobModel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Half of this, 25, is the share that links can claim from a bar the commands would otherwise
// fill.
constexpr int kMaxButtons = 50;
constexpr int kMaxEntries = 150;

QString stampOf(const QString& path)
{
    // The stamp has a fixed width with the largest unit first, so plain text comparison orders it
    // by time: "240131235959" sorts before "240201000000". A missing file gives an empty string,
    // which sorts before every stamp.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QString();
    return info.lastModified().toString(QStringLiteral("yyMMddHHmmss"));
}

QString readSetting(const QString& file, const QString& section, const QString& key)
{
    // A missing key and an empty value look the same to the callers.
    return qv::platform::readProfileValue(file, section, key).value_or(QString());
}

} // namespace

QString xfCommandSettingsFolder(const QString& library)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The library comes from the host: it names a folder only when it is a
    // plain object name.
    if (!env || !xfIsValidIbmiName(library))
        return QString();
    return env->GetUserXmlDirectory() + QLatin1Char('/') + library + QStringLiteral("/Settings");
}

QString xfCommandSettingsFile(const QString& library)
{
    const QString folder = xfCommandSettingsFolder(library);
    // An empty folder must stay an empty path; otherwise the result would be "/QvCmdSettings.ini"
    // at the root. xfWriteCommandSetting and BuildToolbarButtons test for the empty path.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/QvCmdSettings.ini");
}

bool xfWriteCommandSetting(const QString& file, const QString& section, const QString& key, const QString& value)
{
    if (file.isEmpty())
        return false;
    // The folder has to exist before the profile is written. The file's permissions are set after
    // the write, since that write may have just created it, and the return value speaks of the
    // write alone.
    if (!qv::platform::ensurePrivateFolder(QFileInfo(file).absolutePath()))
        return false;
    const bool written = qv::platform::writePrivateProfileString(section, key, value, file);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return written;
}

void xfShareCommandSlots(int commands, int links, int& commandSlots, int& linkSlots)
{
    // Commands are served first and links get what is left. If that is too little, commands give
    // up places one by one until the links have 25 or all they need. With 45 commands and 10
    // links, 5 places are free, so the shares end at 40 and 10; with 50 and 40 they end at 25 and
    // 25.
    commandSlots = std::min(commands, kMaxButtons);
    if (links <= 0) {
        linkSlots = 0;
        return;
    }
    const int free = kMaxButtons - commandSlots;
    if (free >= links) {
        linkSlots = links;
        return;
    }
    // Links that already have 25 free places or more take nothing from the commands: 10 commands
    // and 60 links share the bar as 10 and 40.
    linkSlots = free;
    while (linkSlots < kMaxButtons / 2 && linkSlots < links && commandSlots > 0) {
        ++linkSlots;
        --commandSlots;
    }
}

std::vector<xfToolbarEntry> xfParseToolbarEntries(const QString& list)
{
    std::vector<xfToolbarEntry> entries;
    const xfCommandUseList parsed(list);
    for (const xfCommandUseList::Entry& e : parsed.Entries()) {
        // The cap counts in the list's own order, before the sort, so an entry beyond it is
        // dropped whatever its number.
        if (int(entries.size()) >= kMaxEntries)
            break;
        xfToolbarEntry entry;
        entry.name = e.name;
        // Only name and number come from the list. The rest of the entry keeps its defaults until
        // MarkMatchedButtons finds a definition for it.
        entry.priority = e.number;
        entries.push_back(entry);
    }
    // Highest priority first; equal priorities keep the list's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const xfToolbarEntry& a, const xfToolbarEntry& b) { return a.priority > b.priority; });
    return entries;
}

int xfLoadViewportButtons(int commands, int links, const std::vector<xfToolbarEntry>& commandEntries,
                          const std::vector<xfToolbarEntry>& linkEntries)
{
    int commandSlots = 0;
    int linkSlots = 0;
    // The two counts must be those of matched entries, as MarkMatchedButtons returns them, or
    // places would be reserved for buttons that are not made.
    xfShareCommandSlots(commands, links, commandSlots, linkSlots);
    int added = 0;
    const auto load = [&added](const std::vector<xfToolbarEntry>& entries, int share) {
        int shown = 0;
        const size_t scanned = std::min(entries.size(), static_cast<size_t>(kMaxEntries));
        for (size_t i = 0; i < scanned && shown < share; ++i) {
            const xfToolbarEntry& entry = entries[i];
            // An unmatched entry is passed over without using up a place, so a later matched one
            // can still fill the share.
            if (!entry.matched)
                continue;
            xfAddCommandButton(xfMakeToolbarButtonInfo(entry));
            ++shown;
            ++added;
        }
    };
    load(commandEntries, commandSlots);
    load(linkEntries, linkSlots);
    // The bar is refreshed once, after both lists. When nothing was added the caller has to
    // refresh it, as FindToolbarCommand does.
    if (added)
        xfUpdateCommandButtons();
    return added;
}

std::unique_ptr<xfButtonInfo> xfMakeToolbarButtonInfo(const xfToolbarEntry& entry)
{
    auto info = std::make_unique<xfButtonInfo>();
    // The icon text may carry a label after a semicolon: "a.png;Print" gives "Print". Otherwise
    // the label is the last part of the menu path, "Tools/Print" giving "Print"; without a slash
    // lastIndexOf returns -1 and the whole path is used.
    const qsizetype semicolon = entry.icon.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        info->m_label = entry.icon.mid(semicolon + 1);
    else
        info->m_label = entry.menuPath.mid(entry.menuPath.lastIndexOf(QLatin1Char('/')) + 1);
    info->m_toolTip = entry.menuPath;
    info->m_iconPath = entry.icon;
    info->m_command = entry.commandId;
    info->m_id = entry.commandId;
    return info;
}

// --- the field's settings ------------------------------------------------------------------

int xfFieldViewport::LoadCommandSettings(bool force)
{
    // A filled m_imageFile marks the settings as loaded. The early returns below leave it unset on
    // a first load, so a later call tries again.
    if (!m_imageFile.isEmpty() && !force)
        return 1;
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    xfFormatModel* root = GetRecordFormat();
    if (!field || !format || !root || !format->IsFormatInAnswer())
        return 0;
    // The first marker counts only while the field is displayed; either of the other two is enough
    // without that.
    const bool commands = field->IsDisplayed() && field->m_commandMarkers[0] > 0;
    if (!commands && field->m_commandMarkers[1] <= 0 && field->m_commandMarkers[2] <= 0)
        return 0;
    const QString library = root->m_header[xfFormatModel::DisplayFileLibrary];
    const QString file = root->m_header[xfFormatModel::DisplayFileName];
    // Both names become parts of a path, so both have to be plain object names before it is built.
    if (!xfIsValidIbmiName(library) || !xfIsValidIbmiName(file))
        return 0;
    xf400EnvironmentControl* env = xfGetEnvironment();
    m_imageFile = env->GetUserXmlDirectory() + QLatin1Char('/') + library + QLatin1Char('/') + file
                  + QStringLiteral(".zdf");
    if (m_settingsFile.isEmpty()) {
        m_settingsFile = xfCommandSettingsFile(library);
        // File and format name form the section, and the field name starts each key: file
        // "ORDERS", format "R01" and field "CUST" give section "ORDERSR01" with the keys
        // "CUSTcmd", "CUSTlink" and "CUSTtime".
        m_settingsSection = file + format->m_Name;
    }
    // Lists already in memory are kept, even on a forced load. FindToolbarCommand clears them
    // first when it wants the rebuilt ones read back.
    if (m_commandList.isEmpty()) {
        m_commandList = readSetting(m_settingsFile, m_settingsSection, field->m_Name + QStringLiteral("cmd"));
        m_linkList = readSetting(m_settingsFile, m_settingsSection, field->m_Name + QStringLiteral("link"));
    }
    return 1;
}

int xfFieldViewport::CompareCommandFileTimes(const QString& imageFile, xfFieldModel* field)
{
    // 1 means that the saved lists are current, 0 that they must be rebuilt. Without a field or a
    // settings file there is nothing to compare.
    if (!field || m_settingsFile.isEmpty())
        return 1;
    const QString key = field->m_Name + QStringLiteral("time");
    const QString stored = readSetting(m_settingsFile, m_settingsSection, key);
    const QString library = xfCurrentSessionConfig().QVADLIB;
    QString commandFile;
    if (xfIsValidIbmiName(library))
        commandFile = xfGetEnvironment()->GetUserXmlDirectory() + QLatin1Char('/') + library
                      + QStringLiteral("/qvcmd.xml");
    const QString image = stampOf(imageFile);
    const QString commands = stampOf(commandFile);
    // Either file being newer than the stored stamp asks for a rebuild. With "240301100000" stored
    // and an image of "240302090000" the new stamp is written and 0 returned. The caller must act
    // on that 0 at once: with the stamp stored, the next call finds nothing newer.
    if (stored < image || stored < commands) {
        xfWriteCommandSetting(m_settingsFile, m_settingsSection, key, std::max(image, commands));
        return 0;
    }
    return 1;
}

void xfFieldViewport::BuildToolbarButtons(xfFieldModel* field)
{
    if (!field || m_settingsFile.isEmpty())
        return;
    const auto build = [&](int which, bool valueTaking, const QString& old) {
        const xfCommandUseList previous(old);
        xfCommandUseList rebuilt;
        // The walk is over the current definitions, not over the saved list, so commands that no
        // longer exist or no longer apply drop out and new ones come in. A key that occurs twice
        // is taken once.
        for (const xfQvCmd* command : CommandList(which)) {
            if (!command || !FieldAppliesTo(*command, valueTaking))
                continue;
            const QString name = command->m_commandKey.trimmed();
            if (name.isEmpty() || rebuilt.Find(name) || !FindCommandByKey(name))
                continue;
            rebuilt.Append(name, previous.NumberOf(name, 0));
        }
        return rebuilt.ToString();
    };
    // The counts a user has so far stay with the commands that remain.
    const QString commandKey = field->m_Name + QStringLiteral("cmd");
    const QString linkKey = field->m_Name + QStringLiteral("link");
    // The old list is read as an argument of build, hence before the write to the same key below
    // replaces it.
    m_commandList = build(HostCommands, true, readSetting(m_settingsFile, m_settingsSection, commandKey));
    xfWriteCommandSetting(m_settingsFile, m_settingsSection, commandKey, m_commandList);
    m_linkList = build(DocumentLinks, false, readSetting(m_settingsFile, m_settingsSection, linkKey));
    xfWriteCommandSetting(m_settingsFile, m_settingsSection, linkKey, m_linkList);
}

// --- the bar ----------------------------------------------------------------------------------

int xfFieldViewport::AttachFieldCommand()
{
    xfFieldModel* field = GetFieldModel();
    if (!field || field->m_commandMarkers[2] <= 0)
        return 0;
    // The job's buttons are cleared as soon as the marker allows a command, even if none is found
    // afterwards.
    ClearJobToolbarButtons();
    std::unique_ptr<xfCommandValues> values;
    const xfQvCmd* command = FirstMoreInfoCommand(&values);
    if (!command)
        return 0;
    // The button is added without a refresh of the bar; FindToolbarCommand sees to that at its
    // end.
    xfAddCommandButton(xfMakeHostCommandButton(command->m_text, command->m_id));
    AddCommandValues(nullptr, std::move(values), *command);
    return 1;
}

int xfFieldViewport::MarkMatchedButtons(std::vector<xfToolbarEntry>& entries, int which)
{
    int matched = 0;
    xfJobModel* job = GetJob();
    const auto& map = xfGetEnvironment()->m_commandLists;
    if (!map)
        return 0;
    for (xfToolbarEntry& entry : entries) {
        // Several definitions can share one key, so the search goes on past those of another list
        // or those that do not match the field. The first that passes both tests fills the entry
        // and ends the search.
        for (const auto& command : map->m_all) {
            if (command->m_commandKey.trimmed() != entry.name)
                continue;
            // Only a definition of the list this entry was written from.
            const std::vector<xfQvCmd*>& list = CommandList(which);
            if (std::find(list.begin(), list.end(), command.get()) == list.end())
                continue;
            // The values are filled before the match because the match reads them, and they are
            // handed on only when it succeeds.
            auto values = FillCommandValues(*command);
            if (!MatchCommandToField(*command, *values, true))
                continue;
            if (!entry.matched)
                ++matched;
            entry.matched = true;
            entry.commandId = command->m_id;
            entry.menuPath = command->m_text;
            entry.icon = command->m_icon;
            AddCommandValues(job, std::move(values), *command);
            break;
        }
    }
    return matched;
}

void xfFieldViewport::FindToolbarCommand()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    xfTrace(QStringLiteral("xfFieldViewport::FindToolbarCommand()"));
    // The result is not needed: if loading stopped early on a first call, the settings file is
    // still empty, and the comparison and the rebuild below return at once.
    LoadCommandSettings(false);
    // The comparison stands first so that it also runs, and stores a new stamp, when the command
    // list is empty. The forced load then reads back what the rebuild wrote.
    if (!CompareCommandFileTimes(m_imageFile, field) || m_commandList.isEmpty()) {
        m_commandList.clear();
        m_linkList.clear();
        BuildToolbarButtons(field);
        LoadCommandSettings(true);
    }
    if (HostCommandsOn())
        AttachFieldCommand();
    std::vector<xfToolbarEntry> commands = xfParseToolbarEntries(m_commandList);
    std::vector<xfToolbarEntry> links = xfParseToolbarEntries(m_linkList);
    int matchedCommands = 0;
    int matchedLinks = 0;
    // Matching depends on the switch and on the field's marker for that list. A list that is not
    // matched gives no buttons, since its entries stay unmarked.
    if (HostCommandsOn() && field->m_commandMarkers[0] > 0)
        matchedCommands = MarkMatchedButtons(commands, HostCommands);
    if (DocumentLinksOn() && field->m_commandMarkers[1] > 0)
        matchedLinks = MarkMatchedButtons(links, DocumentLinks);
    // The bar is refreshed on both paths, so a button added or cleared by AttachFieldCommand shows
    // even when no entry matched.
    if (matchedCommands > 0 || matchedLinks > 0)
        xfLoadViewportButtons(matchedCommands, matchedLinks, commands, links);
    else
        xfUpdateCommandButtons();
    xfTrace(QStringLiteral("xfFieldViewport::FindToolbarCommand(End)"));
}
