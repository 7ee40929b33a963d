#include "model/xfAttribute.h"

xfAttribute::xfAttribute(int identifier, const QString& rule)
    : m_identifier(identifier)
    , m_rule(rule)
{
}

void xfAttribute::Copy(const xfAttribute& other)
{
    m_company = other.m_company;
    m_language = other.m_language;
    m_group = other.m_group;
    m_user = other.m_user;
    m_object = other.m_object;
    m_format = other.m_format;
    m_identifier = other.m_identifier;
    m_sequence = other.m_sequence;
    m_rule = other.m_rule;
    m_condition = other.m_condition;
    m_value = other.m_value;
    m_event = other.m_event;
}

int xfAttribute::GetRulePart(QString& part, const QString& prefix) const
{
    // A plain substring search: the first occurrence of the prefix wins, even
    // inside an earlier part.
    const qsizetype start = m_rule.indexOf(prefix);
    if (start < 0)
        return 1;
    const qsizetype from = start + prefix.size();
    qsizetype end = m_rule.indexOf(QStringLiteral(");"), start);
    if (end < 0) {
        if (!m_rule.endsWith(QLatin1Char(')')))
            return 1;
        end = m_rule.size() - 1;
    }
    // The prefix itself may hold the ")" of ");" (a rule "T);"): no part.
    part = end > from ? m_rule.mid(from, end - from) : QString();
    return 1;
}

namespace {
bool plainValue(const QString& rule, bool refuseEmptyCondition)
{
    if (rule.isEmpty())
        return false;
    if (rule.startsWith(QStringLiteral("R()")) || rule.startsWith(QStringLiteral("E()")))
        return false;
    if (refuseEmptyCondition && rule.startsWith(QStringLiteral("T()")))
        return false;
    return true;
}
} // namespace

void xfAttribute::SplitRule(QString& condition, QString& value, QString& event) const
{
    GetConditionPart(condition);
    GetValuePart(value);
    GetEventPart(event);
    if (condition.isEmpty() && value.isEmpty() && event.isEmpty() && plainValue(m_rule, true))
        value = m_rule;
}

void xfAttribute::ParseRule()
{
    // Start from empty parts: a re-parsed rule (SetAttribute replaces the
    // text of a kept attribute) must not inherit parts of the old rule.
    m_condition.clear();
    m_value.clear();
    m_event.clear();
    GetConditionPart(m_condition);
    GetValuePart(m_value);
    GetEventPart(m_event);
    if (m_condition.isEmpty() && m_value.isEmpty() && m_event.isEmpty() && plainValue(m_rule, false))
        m_value = m_rule;
}
