#include "ClCommand.h"

namespace qvsim {

namespace {

class Scanner {
public:
    explicit Scanner(const QString& text) : m_text(text) {}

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
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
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
    // A quoted literal at the current position; "''" inside stands for "'".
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
                continue;
            }
            if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\'')) {
                value += c;
                ++m_pos;
                continue;
            }
            *out = value;
            return true;
        }
        *error = QStringLiteral("a quoted value is not closed");
        return false;
    }
    QChar peek()
    {
        skipBlanks();
        return m_pos < m_text.size() ? m_text.at(m_pos) : QChar();
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

bool parseClCall(const QString& command, ClCall* out, QString* error)
{
    Scanner s(command);
    if (s.word().toUpper() != QLatin1String("CALL")) {
        *error = QStringLiteral("the command is not a CALL");
        return false;
    }
    QString program = s.word();
    if (program.toUpper() == QLatin1String("PGM") && s.take(QLatin1Char('('))) {
        program = s.word();
        if (!s.take(QLatin1Char(')'))) {
            *error = QStringLiteral("PGM( is not closed");
            return false;
        }
    }
    if (program.isEmpty()) {
        *error = QStringLiteral("the CALL names no program");
        return false;
    }
    ClCall call;
    call.program = program.toUpper();
    if (!s.atEnd()) {
        if (s.word().toUpper() != QLatin1String("PARM") || !s.take(QLatin1Char('('))) {
            *error = QStringLiteral("only PARM( may follow the program name");
            return false;
        }
        for (;;) {
            if (s.take(QLatin1Char(')')))
                break;
            if (s.atEnd()) {
                *error = QStringLiteral("PARM( is not closed");
                return false;
            }
            QString value;
            if (s.peek() == QLatin1Char('\'')) {
                if (!s.literal(&value, error))
                    return false;
            } else {
                value = s.word();
                if (value.isEmpty()) {
                    *error = QStringLiteral("unexpected character %1 in PARM").arg(s.peek());
                    return false;
                }
                value = value.toUpper();
            }
            call.parameters << value;
        }
        if (!s.atEnd()) {
            *error = QStringLiteral("text follows the parameter list");
            return false;
        }
    }
    *out = call;
    return true;
}

} // namespace qvsim
