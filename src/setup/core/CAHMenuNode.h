#pragma once

#include "foundation/xfObject.h"

#include <QMap>
#include <QString>

// One program-group name of the component catalog, with its text in each
// language ("ENGLISH", "ITALIANO", ...). Languages compare exactly.
class CAHMenuNode : public xfObject
{
public:
    CAHMenuNode() = default;
    explicit CAHMenuNode(const QString& name) : m_name(name) {}

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // Empty when the language has no text.
    QString GetText(const QString& language) const { return m_texts.value(language); }
    void SetText(const QString& language, const QString& text) { m_texts.insert(language, text); }

    // Every language held, in a stable order.
    const QMap<QString, QString>& GetTexts() const { return m_texts; }

private:
    QString m_name;
    QMap<QString, QString> m_texts;
};
