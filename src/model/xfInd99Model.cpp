#include "model/xfInd99Model.h"

#include <QStringList>

#include <cstring>

namespace {

// Every row of a subfile has its indicators, mostly all off: those share one
// text until an indicator is set.
const QByteArray& allOff()
{
    static const QByteArray text(2 * xfInd99Model::kCount, '0');
    return text;
}

// The four indicator values of a packed digit's low four bits, lowest first.
const char* nibbleText(int value)
{
    static constexpr char texts[16][4] = {
        {'0', '0', '0', '0'}, {'1', '0', '0', '0'}, {'0', '1', '0', '0'}, {'1', '1', '0', '0'},
        {'0', '0', '1', '0'}, {'1', '0', '1', '0'}, {'0', '1', '1', '0'}, {'1', '1', '1', '0'},
        {'0', '0', '0', '1'}, {'1', '0', '0', '1'}, {'0', '1', '0', '1'}, {'1', '1', '0', '1'},
        {'0', '0', '1', '1'}, {'1', '0', '1', '1'}, {'0', '1', '1', '1'}, {'1', '1', '1', '1'},
    };
    return texts[value & 15];
}

} // namespace

xfInd99Model::xfInd99Model() = default;

const char* xfInd99Model::bits() const
{
    return m_state ? m_state->bits : allOff().constData();
}

char* xfInd99Model::writeBits()
{
    if (!m_state) {
        m_state = new State;
        std::memset(m_state->bits, '0', sizeof m_state->bits);
    }
    return m_state->bits;
}

bool xfInd99Model::IsOn(int n) const
{
    return n >= 1 && n <= kCount && bits()[n - 1] == '1';
}

void xfInd99Model::SetIndicator(int n, bool on)
{
    if (n < 1 || n > kCount)
        return;
    char* state = writeBits();
    state[n - 1] = on ? '1' : '0';
    state[kCount + n - 1] = '1';
}

QByteArray xfInd99Model::pack(QByteArrayView bits, bool packed)
{
    if (!packed)
        return bits.toByteArray();
    static const char digits[] = "0123456789abcdef";
    QByteArray out(kPackedLength, '0');
    for (int k = 0; k < kPackedLength; ++k) {
        int digit = 0;
        for (int b = 0; b < 4; ++b) {
            const int index = 4 * k + b;
            if (index < kCount && bits.at(index) == '1')
                digit |= 1 << b;
        }
        out[k] = digits[digit];
    }
    return out;
}

void xfInd99Model::PackValues(char* out, bool packed) const
{
    if (!out)
        return;
    const QByteArray text = PackValues(packed);
    std::memcpy(out, text.constData(), size_t(text.size()) + 1);
}

void xfInd99Model::PackSetMarks(char* out, bool packed) const
{
    if (!out)
        return;
    const QByteArray text = PackSetMarks(packed);
    std::memcpy(out, text.constData(), size_t(text.size()) + 1);
}

int xfInd99Model::LoadIndicators(const QByteArray& text, bool packed)
{
    if (text.size() <= 24)
        return int(text.size());
    char values[kCount];
    if (!packed) {
        std::memset(values, '0', sizeof values);
        const qsizetype n = qMin<qsizetype>(text.size(), kCount);
        for (qsizetype i = 0; i < n; ++i)
            values[i] = text.at(i);
        keepValues(values);
        return 0;
    }
    // Bounded by both the 25 digits and the 99 indicators, whatever the host
    // sent; a character outside 0-9/a-f still yields only its low four bits.
    // Every row of an answer carries this text: each digit is spread by one
    // table look-up, and a text of zeros only clears the set marks.
    const qsizetype digits = qMin<qsizetype>(text.size(), kPackedLength);
    const char* in = text.constData();
    qsizetype k = 0;
    while (k < digits && in[k] == '0')
        ++k;
    if (k == digits) {
        m_state.reset();
        return 0;
    }
    char spread[4 * kPackedLength];
    std::memset(spread, '0', sizeof spread);
    for (; k < digits; ++k) {
        const unsigned char c = static_cast<unsigned char>(in[k]);
        const int value = (c >= 'a' && c <= 'z') ? c - 87 : c - 48;
        std::memcpy(spread + 4 * k, nibbleText(value), 4);
    }
    std::memcpy(values, spread, sizeof values);
    keepValues(values);
    return 0;
}

void xfInd99Model::keepValues(const char* values)
{
    // The set marks are cleared with it.
    m_state.reset();
    if (std::memcmp(values, allOff().constData(), size_t(kCount)) != 0)
        std::memcpy(writeBits(), values, size_t(kCount));
}

bool xfInd99Model::EvaluateCondition(const QString& condition) const
{
    if (condition.isEmpty())
        return true;
    const QStringList groups = condition.split(QLatin1Char('O'));
    // A text after the last "O" counts only when it is not empty; every
    // text before an "O" is a group, even an empty one (which is true).
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const bool last = i == groups.size() - 1;
        if (last && i > 0 && groups.at(i).isEmpty())
            continue;
        if (EvaluateExpression(groups.at(i)))
            return true;
    }
    return false;
}

bool xfInd99Model::EvaluateExpression(const QString& text) const
{
    QString group = text;
    group.remove(QLatin1Char(' '));
    if (group.size() < 2)
        return true;
    bool result = true;
    bool first = true;
    QString term;
    qsizetype i = 0;
    const qsizetype n = group.size();
    while (i <= n) {
        const bool atEnd = i == n;
        const QChar c = atEnd ? QChar() : group.at(i);
        bool endTerm = false;
        bool consume = true;
        if (atEnd || c == QLatin1Char('A')) {
            endTerm = true;
        } else if (!term.isEmpty() && (c.isDigit() || c == QLatin1Char('N'))
                   && (term.size() >= 3 || (term.size() == 2 && term.at(0).isDigit()))) {
            endTerm = true;
            consume = false; // this character starts the next term
        }
        if (endTerm) {
            if (term.isEmpty())
                return result;
            const bool value = EvaluateTerm(term);
            result = first ? value : (result && value);
            first = false;
            term.clear();
            if (!result)
                return false;
            if (atEnd)
                break;
            if (consume)
                ++i;
            continue;
        }
        term.append(c);
        ++i;
    }
    return result;
}

bool xfInd99Model::EvaluateTerm(const QString& term) const
{
    bool negated = false;
    int number = 0;
    if (term.startsWith(QLatin1Char('N'))) {
        negated = true;
        number = term.right(2).toInt();
    } else {
        number = term.toInt();
    }
    if (number <= 0)
        return true;
    const bool on = IsOn(number);
    return negated ? !on : on;
}

QString xfInd99Model::CombineConditions(const QString& older, const QString& newer)
{
    if (older.isEmpty())
        return newer;
    return older + QLatin1Char('O') + newer;
}
