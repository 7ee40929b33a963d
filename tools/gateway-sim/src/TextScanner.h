#pragma once

#include <QString>

namespace qvsim {

// Walks a CL command or a condition text left to right: blanks are skipped
// before every token, quoted literals follow the host's rule ("''" inside
// stands for one apostrophe). The values are only ever read as data.
class TextScanner {
public:
    explicit TextScanner(const QString& text) : m_text(text) {}

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }
    QChar peek()
    {
        skipBlanks();
        return m_pos < m_text.size() ? m_text.at(m_pos) : QChar();
    }
    QString rest() const { return m_text.mid(m_pos); }
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool symbol(const QString& s)
    {
        skipBlanks();
        if (m_text.mid(m_pos, s.size()) != s)
            return false;
        m_pos += s.size();
        return true;
    }
    // A keyword (case-insensitive) followed by a blank, "(", "'" or the end.
    bool keyword(const QString& word)
    {
        skipBlanks();
        if (m_text.mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = m_pos + word.size();
        if (after < m_text.size()) {
            const QChar c = m_text.at(after);
            if (!(c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char('\'')))
                return false;
        }
        m_pos = after;
        return true;
    }
    // A word of letters, digits and the IBM i name characters.
    QString word()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (!(c.isLetterOrNumber() || c == QLatin1Char('$') || c == QLatin1Char('#') || c == QLatin1Char('@')
                  || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('*')))
                break;
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }
    // A quoted literal at the current position; false when none starts here
    // or it is not closed (then with the error text).
    bool literal(QString* out, QString* error)
    {
        skipBlanks();
        if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('\''))
            return false;
        ++m_pos;
        QString value;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c != QLatin1Char('\'')) {
                value += c;
            } else if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\'')) {
                value += c;
                ++m_pos;
            } else {
                *out = value;
                return true;
            }
        }
        *error = QStringLiteral("a quoted value is not closed");
        return false;
    }
    // A quoted literal or a bare word up to a blank, ",", "(", ")" or "'";
    // false at the end, before a delimiter or on an unclosed literal.
    bool operand(QString* out, bool* quoted, QString* error)
    {
        if (peek() == QLatin1Char('\'')) {
            *quoted = true;
            return literal(out, error);
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('(') || c == QLatin1Char(')')
                || c == QLatin1Char('\''))
                break;
            ++m_pos;
        }
        if (m_pos == start)
            return false;
        *out = m_text.mid(start, m_pos - start);
        *quoted = false;
        return true;
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace qvsim
