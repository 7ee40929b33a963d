#pragma once

#include <QString>

#include <memory>
#include <vector>

// One condition of a typed filter and the connector ("AND", "OR", or empty
// for none) that joins it to the next condition.
class xfFieldRule
{
public:
    xfFieldRule() = default;
    xfFieldRule(const QString& condition, const QString& connector)
        : m_condition(condition), m_connector(connector)
    {
    }
    virtual ~xfFieldRule() = default;

    QString m_condition;
    QString m_connector;
};

using xfFieldRuleList = std::vector<std::unique_ptr<xfFieldRule>>;
