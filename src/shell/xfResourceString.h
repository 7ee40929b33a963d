#pragma once

#include <QString>

// A text loaded from the string table, with a default for a table that
// lacks the number. Empty after construction.
class xfResourceString
{
public:
    // The text of `id`, or `def` when the table has none. Always 1.
    int LoadWithDefault(int id, const QString& def = QString());

    const QString& Text() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }

private:
    QString m_text;
};
