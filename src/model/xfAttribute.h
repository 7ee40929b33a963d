#pragma once

#include <QString>

// One numbered rule attached to a record format or field: an identifier plus
// a rule text "T(condition);R(value);E(event)" and its three parsed parts.
// The owner keys (company, language, group, user) say which customisation
// level the rule came from; object and format name what it belongs to.
class xfAttribute
{
public:
    xfAttribute() = default;
    xfAttribute(int identifier, const QString& rule);
    virtual ~xfAttribute() = default;

    // Copies all twelve members.
    void Copy(const xfAttribute& other);

    // Replaces the rule text only; the parts keep their values until
    // ParseRule runs again.
    void SetValue(const QString& rule) { m_rule = rule; }

    // Extracts the part introduced by `prefix` (such as "T(") from the rule
    // text into `part`; leaves `part` as it was when the part is missing or
    // has no end. Always 1.
    int GetRulePart(QString& part, const QString& prefix) const;
    int GetConditionPart(QString& part) const { return GetRulePart(part, QStringLiteral("T(")); }
    int GetValuePart(QString& part) const { return GetRulePart(part, QStringLiteral("R(")); }
    int GetEventPart(QString& part) const { return GetRulePart(part, QStringLiteral("E(")); }

    // The three parts into the caller's strings. A rule without parts (and
    // not beginning with "T()", "R()" or "E()") is taken as the value.
    void SplitRule(QString& condition, QString& value, QString& event) const;
    // The three parts into the attribute's own members (parts the rule lacks
    // end up empty); the same plain-value
    // rule, except that a rule beginning with "T()" still counts as a value.
    void ParseRule();

    QString m_company;   // "XFC"
    QString m_language;  // "XFL"
    QString m_group;     // "XFG"
    QString m_user;      // "XFU"
    QString m_object;    // "XFO"
    QString m_format;    // "XFF"
    int m_identifier = 0; // "XFATYP"
    int m_sequence = 0;   // "XFS"
    QString m_rule;
    QString m_condition;
    QString m_value;
    QString m_event;
};
