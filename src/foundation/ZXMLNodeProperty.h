#pragma once

#include <QString>

// One attribute as a name and a value, the form in which the XML writer takes
// and the event reader delivers attributes.
class ZXMLNodeProperty
{
public:
    ZXMLNodeProperty() = default;
    ZXMLNodeProperty(const QString& name, const QString& value) : m_name(name), m_value(value) {}
    virtual ~ZXMLNodeProperty() = default;

    void SetName(const QString& name) { m_name = name; }
    void SetValue(const QString& value) { m_value = value; }
    const QString& GetName() const { return m_name; }
    const QString& GetValue() const { return m_value; }

private:
    QString m_name;
    QString m_value;
};
