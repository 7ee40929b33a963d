/*
 * Loads host commands from two cached XML files and files them for lookup by key and by category.
 * A load works out the cache path, fetches the file if it is stale or forced, then parses it;
 * every XFCMD element becomes one command, which AddCommand takes over. m_all owns the commands,
 * while the key map and the category lists hold bare pointers into it, so those must be cleared
 * before or together with their owner. Loads append, so a caller that wants to replace a list
 * removes the old commands first.
 */
#include "environment/xfQvCmdMap.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHostListXml.h"

#include <algorithm>

using namespace xfHostListXml;

namespace {

// Blanks around the number are accepted; empty, missing or malformed text gives 0.
int decimal(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString trimRight(const QString& s)
{
    qsizetype n = s.size();
    // Only the space character is stripped, so tabs and line breaks stay, unlike with
    // QString::trimmed.
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString trimLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

void removeFrom(xfQvCmdList& list, const xfQvCmd* command)
{
    // Drops the pointer without touching the command, so it has to run while the command is still
    // owned elsewhere.
    list.erase(std::remove(list.begin(), list.end(), command), list.end());
}

} // namespace

void xfQvCmdMap::FormatCommandsPath(QString& path, const QString& library)
{
    path = xfFormatHostListPath(QStringLiteral("qvcmd.xml"), library);
}

void xfQvCmdMap::FormatFQCommandsPath(QString& path)
{
    // No library is passed, as this list does not depend on one.
    path = xfFormatHostListPath(QStringLiteral("qsfqrte.xml"), QString());
}

int xfQvCmdMap::LoadCommands(const xfHostListFetch& fetch, const QString& library, bool force)
{
    // Set before the early returns, so the name changes even when nothing is loaded.
    m_name = library;
    if (xfGetEnvironment()->m_commandLoadingSwitch)
        return 0;
    FormatCommandsPath(m_commandsPath, library);
    if (m_commandsPath.isEmpty())
        return 0;
    // The outcome of the fetch is not looked at: whatever file is then at the path gets parsed,
    // and a missing or unreadable one gives 0.
    if (force || !xfIsCacheFileCurrent(m_commandsPath))
        xfFetchHostList(m_commandsPath, fetch);
    return LoadXmlFile(m_commandsPath);
}

int xfQvCmdMap::LoadFQCommands(const xfHostListFetch& fetch, bool force)
{
    FormatFQCommandsPath(m_fqCommandsPath);
    if (m_fqCommandsPath.isEmpty())
        return 0;
    if (force || !xfIsCacheFileCurrent(m_fqCommandsPath))
        xfFetchHostList(m_fqCommandsPath, fetch);
    return LoadXmlFile(m_fqCommandsPath);
}

// Returns 0 only when the document cannot be parsed. A document with another root element returns
// 1 and adds nothing, so 1 does not mean that commands exist.
int xfQvCmdMap::LoadXmlFile(const QString& path)
{
    DocPtr doc(xfXmlParseFile(path));
    if (!doc)
        return 0;
    const xmlNode* root = Root(doc);
    if (!IsElement(root, "XFCMDDOC"))
        return 1;
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (!IsElement(c, "XFCMD"))
            continue;
        auto cmd = std::make_unique<xfQvCmd>();
        // The counter is shared by both files and is not reset by the remove methods, so the first
        // command gets 15000, the next 15001, and a reload continues from there.
        cmd->m_id = 15000 + m_runningNumber;
        ++m_runningNumber;
        for (const xmlNode* e = c->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE)
                continue;
            const QString name = Name(e);
            // This test comes before the named elements, so any element starting with "V" is taken
            // as a parameter. It also comes before the text check, because parameters carry their
            // data in attributes.
            if (name.startsWith(QLatin1Char('V'))) {
                ++cmd->m_parameterCount;
                ReadParameter(*cmd, e);
                continue;
            }
            const xmlNode* first = FirstNonBlankChild(e);
            // An element without text leaves its field at the default.
            if (!xfXmlIsTextNode(first))
                continue;
            const QString v = xfXmlGetTextW(first);
            if (name == QLatin1String("LANG"))
                cmd->m_language = v;
            else if (name == QLatin1String("USER"))
                cmd->m_user = v;
            else if (name == QLatin1String("GRP"))
                cmd->m_group = v;
            else if (name == QLatin1String("LIBC"))
                cmd->m_LIBC = v;
            else if (name == QLatin1String("LIBP"))
                cmd->m_LIBP = v;
            else if (name == QLatin1String("LIBR"))
                cmd->m_LIBR = v;
            else if (name == QLatin1String("EXSYS"))
                cmd->m_EXSYS = decimal(v);
            else if (name == QLatin1String("EXMOD"))
                cmd->m_EXMOD = decimal(v);
            else if (name == QLatin1String("QVCMD"))
                cmd->m_command = v;
            else if (name == QLatin1String("DSPFLIB"))
                cmd->m_displayFileLibrary = v;
            else if (name == QLatin1String("DSPF"))
                cmd->m_displayFiles = v;
            else if (name == QLatin1String("TEXT"))
                cmd->m_text = v;
            else if (name == QLatin1String("CMDKEY"))
                cmd->m_commandKey = v;
            else if (name == QLatin1String("QVCMDPRE"))
                cmd->m_commandBefore = v;
            else if (name == QLatin1String("QVCMDPOST"))
                cmd->m_commandAfter = v;
            else if (name == QLatin1String("QVSTATUS"))
                cmd->m_status = v;
            else if (name == QLatin1String("QVCMDICO"))
                cmd->m_icon = v;
            else if (name == QLatin1String("QVCMDCATG"))
                cmd->m_category = v;
            else if (name == QLatin1String("DRILLFLD"))
                cmd->m_drillField = v;
            else if (name == QLatin1String("DRILLCOL"))
                cmd->m_drillColumn = v;
            else if (name == QLatin1String("DRILLFUN"))
                cmd->m_drillFunction = v.toUpper();
            else if (name == QLatin1String("QVADD"))
                cmd->m_QVADD = v;
            else if (name.size() == 5 && name.startsWith(QLatin1String("QVCA")) && name.at(4) >= QLatin1Char('1')
                     && name.at(4) <= QLatin1Char('6'))
                cmd->m_QVCA[size_t(name.at(4).unicode() - '1')] = v.startsWith(QLatin1Char('Y')) ? 1 : 0;
        }
        // A real drill column takes the place of the drill field; empty, "0" and "-1" leave the
        // field as sent. This waits until all child elements are read, so their order does not
        // matter.
        if (!cmd->m_drillColumn.isEmpty() && cmd->m_drillColumn != QLatin1String("0")
            && cmd->m_drillColumn != QLatin1String("-1"))
            cmd->m_drillField = cmd->m_drillColumn;
        if (!cmd->m_displayFiles.isEmpty())
            SplitList(cmd->m_displayFiles, QStringLiteral(";"), cmd->m_displayFileList);
        // Filing comes last because it needs the finished key, category and command text.
        AddCommand(std::move(cmd));
    }
    return 1;
}

void xfQvCmdMap::ReadParameter(xfQvCmd& command, const _xmlNode* element)
{
    bool ok = false;
    // The number in the element name picks the record, not its position: V3 fills index 2 even if
    // V2 is absent. The bounds check protects the fixed array from names such as V11.
    const int i = Name(element).mid(1).toInt(&ok);
    if (!ok || i < 1 || i > xfQvCmd::kMaxParameters)
        return; // counted only
    xfQvCmdParameter& p = command.m_parameters[size_t(i - 1)];
    p.placeholderMode = 2;
    p.decimalPoint = 1;
    const QString n = xfXmlGetPropW(element, "N");
    if (!n.isNull()) {
        p.namesText = n;
        // Splitting an empty text would give a list with one empty name, so the list is left empty
        // instead.
        if (!n.isEmpty())
            p.names = n.split(QLatin1Char(';'));
    }
    const QString t = xfXmlGetPropW(element, "T");
    if (!t.isNull())
        p.T = t;
    const QString m = xfXmlGetPropW(element, "M");
    if (!m.isNull())
        p.M = m;
    p.LF = decimal(xfXmlGetPropW(element, "LF"));
    p.LT = decimal(xfXmlGetPropW(element, "LT"));
    p.LO = decimal(xfXmlGetPropW(element, "LO"));
    p.D = decimal(xfXmlGetPropW(element, "D"));
    const QString dt = xfXmlGetPropW(element, "DT");
    // An absent DT keeps the 1 set above. "." with or without trailing blanks also gives 1, and
    // "," gives 0.
    if (!dt.isNull())
        p.decimalPoint = trimRight(dt) == QLatin1String(".") ? 1 : 0;
    const QString r = trimRight(xfXmlGetPropW(element, "R"));
    if (!r.isEmpty())
        SplitRule(r, p.conditions, p.connectors);
}

void xfQvCmdMap::SplitRule(const QString& rule, QStringList& conditions, QStringList& connectors)
{
    // p marks where the unread rest begins. "A AND B OR C" gives the conditions A, B, C and the
    // connectors AND, OR: p moves from 0 to 6, then to 11, where no connector is left.
    qsizetype p = 0;
    for (;;) {
        QString piece;
        bool last = false;
        const qsizetype andAt = rule.indexOf(QLatin1String(" AND "), p);
        if (andAt >= 0) {
            connectors.append(QStringLiteral("AND"));
            piece = rule.mid(p, andAt - p);
            // Steps over the five characters of " AND ", blanks included; " OR " below takes four.
            p = andAt + 5;
        } else {
            const qsizetype orAt = rule.indexOf(QLatin1String(" OR "), p);
            if (orAt >= 0) {
                connectors.append(QStringLiteral("OR"));
                piece = rule.mid(p, orAt - p);
                p = orAt + 4;
            } else {
                piece = rule.mid(p);
                last = true;
            }
        }
        piece = trimLeft(piece);
        // An empty piece is dropped while its connector stays, so the two lists do not always
        // differ by one in length.
        if (!piece.isEmpty())
            conditions.append(piece);
        if (last)
            break;
    }
}

void xfQvCmdMap::SplitList(const QString& text, const QString& separator, QStringList& items)
{
    static constexpr qsizetype kMaxPiece = 1024;
    qsizetype p = 0;
    while (p < text.size()) {
        qsizetype q = text.indexOf(separator, p);
        if (q < 0)
            q = text.size();
        // Only the stored piece is cut; p still moves on to the next separator, so the rest of a
        // long piece is not taken as another item.
        items.append(text.mid(p, qMin(q - p, kMaxPiece)));
        p = q + separator.size();
    }
}

void xfQvCmdMap::CountPlaceholders(xfQvCmd& command)
{
    // Bounded by ParameterCount because m_parameterCount may exceed the ten records.
    for (int i = 1; i <= command.ParameterCount(); ++i) {
        // arg() replaces the "%1" and leaves the first percent sign, so for i = 3 the search text
        // is "%3", and "&3" in the next line.
        const bool percent = command.m_command.contains(QStringLiteral("%%1").arg(i));
        const bool ampersand = command.m_command.contains(QStringLiteral("&%1").arg(i));
        if (percent)
            ++command.m_percentCount;
        if (ampersand)
            ++command.m_ampersandCount;
        xfQvCmdParameter& p = command.m_parameters[size_t(i - 1)];
        // Mode 0 stands for the percent form, 1 for the ampersand form and 2 for both. With
        // neither, the record keeps the mode it had.
        if (percent && ampersand)
            p.placeholderMode = 2;
        else if (percent)
            p.placeholderMode = 0;
        else if (ampersand)
            p.placeholderMode = 1;
        else
            ++command.m_percentCount;
    }
}

void xfQvCmdMap::AddCommand(std::unique_ptr<xfQvCmd> command)
{
    xfQvCmd* cmd = command.get();
    m_all.push_back(std::move(command));
    // A repeated key replaces the earlier entry in the map, but the earlier command stays in m_all
    // and in its category list.
    m_map.insert(cmd->m_commandKey, cmd);
    const QString& c = cmd->m_category;
    if (c == QLatin1String("1")) {
        m_category1.push_back(cmd);
    } else if (c == QLatin1String("2")) {
        // Placeholders are counted for this category alone; elsewhere both counts stay 0.
        CountPlaceholders(*cmd);
        m_category2.push_back(cmd);
    } else if (c == QLatin1String("3")) {
        m_category3.push_back(cmd);
    } else if (c == QLatin1String("5")) {
        m_category5.push_back(cmd);
    } else if (c == QLatin1String("8") || c == QLatin1String("9")) {
        m_category89.push_back(cmd);
    }
}

void xfQvCmdMap::RemoveAll()
{
    // The pointers go first and the owning m_all last, so no list is left holding freed commands.
    m_category1.clear();
    m_category5.clear();
    m_category3.clear();
    m_category89.clear();
    m_category2.clear();
    m_map.clear();
    m_all.clear();
}

void xfQvCmdMap::RemoveLoadedCommands()
{
    m_category1.clear();
    m_category5.clear();
    m_category3.clear();
    m_category2.clear();
    // The iterator moves on either by the increment for a kept command or by what erase returns,
    // as erasing from the vector invalidates the old one.
    for (auto it = m_all.begin(); it != m_all.end();) {
        xfQvCmd* cmd = it->get();
        if (cmd->m_category == QLatin1String("8") || cmd->m_category == QLatin1String("9")) {
            ++it;
            continue;
        }
        // Only the key map's entry that points at this command goes.
        for (auto m = m_map.begin(); m != m_map.end();)
            m = m.value() == cmd ? m_map.erase(m) : std::next(m);
        // The map and the list must let go of the command before the erase below frees it.
        removeFrom(m_category89, cmd);
        it = m_all.erase(it);
    }
}

xfQvCmdMap& xfGetCommandMap()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The environment shares ownership, so the returned reference is good only as long as its
    // m_commandLists is not replaced.
    if (!env->m_commandLists)
        env->m_commandLists = std::make_shared<xfQvCmdMap>();
    return *env->m_commandLists;
}
