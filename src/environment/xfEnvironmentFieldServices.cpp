/*
 * Answers the field models' questions about host commands and link placeholders from the current
 * environment. A category picks one list of the command map, and GetCommands rebuilds each of its
 * entries as a host command whose parameter records become rules. The services object owns the
 * rebuilt commands and hands out raw pointers, so a further call ends the life of the pointers
 * given before.
 */
#include "environment/xfEnvironmentFieldServices.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfQvCmdMap.h"
#include "queries/core/xfObjectURL.h"

namespace {

const xfQvCmdList* categoryList(const xfQvCmdMap& map, const QString& category)
{
    if (category == QLatin1String("1"))
        return &map.m_category1;
    if (category == QLatin1String("2"))
        return &map.m_category2;
    if (category == QLatin1String("3"))
        return &map.m_category3;
    if (category == QLatin1String("5"))
        return &map.m_category5;
    // Categories 8 and 9 share one list, so both give the same commands.
    if (category == QLatin1String("8") || category == QLatin1String("9"))
        return &map.m_category89;
    // Any other text, such as "4" or an empty category, has no list; GetCommands then answers an
    // empty vector.
    return nullptr;
}

} // namespace

bool xfEnvironmentFieldServices::HasCommandKey(const QString& key) const
{
    const auto& map = xfGetEnvironment()->m_commandLists;
    return map && map->Lookup(key) != nullptr;
}

std::vector<const xfHostCommand*> xfEnvironmentFieldServices::GetCommands(const QString& category) const
{
    m_commands.clear();
    std::vector<const xfHostCommand*> result;
    const auto& map = xfGetEnvironment()->m_commandLists;
    const xfQvCmdList* list = map ? categoryList(*map, category) : nullptr;
    if (!list)
        return result;
    for (const xfQvCmd* cmd : *list) {
        auto host = std::make_unique<xfHostCommand>();
        host->key = cmd->m_commandKey;
        host->displayFileLibrary = cmd->m_displayFileLibrary;
        host->displayFiles = cmd->m_displayFileList;
        for (int i = 0; i < cmd->ParameterCount(); ++i) {
            const xfQvCmdParameter& p = cmd->m_parameters[size_t(i)];
            // All three must hold: a record with placeholder mode 0 but a type is still kept.
            if (p.placeholderMode == 0 && p.decimalPoint == 0 && p.T.isEmpty())
                continue; // a record the file never described
            xfHostCommandRule rule;
            rule.minLength = p.LF;
            rule.maxLength = p.LT;
            rule.decimals = p.D;
            // Only the first character of the type counts, and a record without a type becomes
            // 'A'.
            rule.type = p.T.isEmpty() ? QLatin1Char('A') : p.T.at(0);
            rule.flag = 1;
            rule.value = p.M;
            rule.patterns = p.namesText;
            host->rules.push_back(rule);
        }
        // The raw pointer has to be taken before the move empties `host`. The command itself stays
        // at its address, so the pointer holds even when m_commands grows.
        result.push_back(host.get());
        m_commands.push_back(std::move(host));
    }
    return result;
}

bool xfEnvironmentFieldServices::GetURLBitmap(const QString& link, QString& bitmap) const
{
    int kind = 0;
    xfObjectURL(link, QString()).GetURLBitmap(link, bitmap, kind);
    return !bitmap.isEmpty();
}

xfEnvironmentFieldServices& xfGetEnvironmentFieldServices()
{
    static xfEnvironmentFieldServices services;
    return services;
}
