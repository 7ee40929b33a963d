#include "bars/xfCommandBarTexts.h"

#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

QString trimLeading(QString text, QChar c)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == c)
        ++i;
    return text.mid(i);
}

QString trimTrailingBlanks(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && isBlank(text.at(n - 1)))
        --n;
    return text.left(n);
}

// The description after a key number: blanks, "=", ":" and blanks again
// removed from its front.
QString keyDescription(const QString& rest)
{
    // Blanks that pad the key text in its field are not part of it.
    return trimTrailingBlanks(trimLeading(trimLeading(trimLeading(trimLeading(rest, QLatin1Char(' ')), QLatin1Char('=')),
                                   QLatin1Char(':')),
                       QLatin1Char(' ')));
}

// The start of the blank-free word that ends before position `end` (blanks
// between the word and `end` skipped); `wordEnd` becomes its end.
qsizetype wordBefore(const QString& text, qsizetype end, qsizetype& wordEnd)
{
    qsizetype e = end;
    while (e > 0 && isBlank(text.at(e - 1)))
        --e;
    qsizetype s = e;
    while (s > 0 && !isBlank(text.at(s - 1)))
        --s;
    wordEnd = e;
    return s;
}

} // namespace

int xfParseKeyNumber(const QString& text, qsizetype& after)
{
    qsizetype i = 0;
    while (i < text.size() && !text.at(i).isDigit())
        ++i;
    int key = 0;
    while (i < text.size() && text.at(i).isDigit()) {
        // Far beyond any key: the number stops growing rather than overflow.
        if (key < 100000)
            key = key * 10 + text.at(i).digitValue();
        ++i;
    }
    after = i;
    return key;
}

QString xfDecorateKeyText(const QString& text, int key, qsizetype after, QChar option, bool integrated)
{
    // The text as the screen writes it: blanks that would line "F3=" up
    // with "F12=" in a fixed font only make a gap in the buttons' font.
    const QString full = text;
    const QString description = keyDescription(full.mid(after));
    const QChar letter = option.toUpper();
    if (letter == QLatin1Char('Y'))
        return description;
    if (integrated && letter == QLatin1Char('R'))
        return description + QStringLiteral(" (F%1)").arg(key);
    if (integrated && letter == QLatin1Char('N'))
        return QStringLiteral("(F%1) ").arg(key) + description;
    return full;
}

bool xfIsEnterKeyText(const QString& text)
{
    const QString lower = trimLeading(text, QLatin1Char(' ')).left(5).toLower();
    return lower == QLatin1String("enter") || lower == QLatin1String("invio");
}

bool xfIsValidOption(const xfFieldModel* optionField, const QString& value)
{
    if (!optionField)
        return true;
    const QStringList& allowed = optionField->GetAllowedValues();
    if (allowed.isEmpty())
        return true;
    for (const QString& a : allowed)
        if (a.trimmed() == value)
            return true;
    return false;
}

std::vector<xfParsedOption> xfParseOptionList(QString text, QChar style, bool integrated,
                                              const std::function<bool(const QString&)>& valid)
{
    std::vector<xfParsedOption> options;
    text.replace(QLatin1Char(':'), QLatin1Char('='));
    if (text.startsWith(QLatin1String("====")))
        return options;
    const QChar letter = style.toUpper();
    for (qsizetype h = text.indexOf(QLatin1Char('=')); h >= 0; h = text.indexOf(QLatin1Char('='), h + 1)) {
        qsizetype valueEnd = 0;
        const qsizetype valueStart = wordBefore(text, h, valueEnd);
        QString value = text.mid(valueStart, valueEnd - valueStart);
        // The description runs to the blank before the next option's value.
        qsizetype end = text.size();
        const qsizetype next = text.indexOf(QLatin1Char('='), h + 1);
        if (next >= 0) {
            qsizetype nextEnd = 0;
            const qsizetype nextStart = wordBefore(text, next, nextEnd);
            end = std::max(h + 1, nextStart > 0 ? nextStart - 1 : nextStart);
        }
        // A "=" without a word before it names no option.
        if (value.isEmpty() || (valid && !valid(value)))
            continue;
        const QString description = text.mid(h + 1, end - (h + 1));
        if (value == QLatin1String("&"))
            value = QStringLiteral("&&");
        QString label;
        if (integrated && letter == QLatin1Char('R')) {
            label = QStringLiteral("%1 (%2)").arg(trimTrailingBlanks(description), value);
        } else if (integrated && letter == QLatin1Char('L')) {
            label = QStringLiteral("(%1) %2").arg(value, trimTrailingBlanks(description));
        } else {
            label = integrated && letter == QLatin1Char('Y') ? description : text.mid(valueStart, end - valueStart);
            // The label shows the ampersand itself.
            if (integrated && value == QLatin1String("&&")) {
                const qsizetype amp = label.indexOf(QLatin1Char('&'));
                if (amp >= 0)
                    label.insert(amp, QLatin1Char('&'));
            }
        }
        options.push_back({value, label});
    }
    return options;
}

QString xfOptionListText(const xfFieldModel& field)
{
    QString text = field.GetValueText();
    if (!text.isEmpty())
        return text;
    for (int id : {2037, 2038}) {
        const xfAttribute* a = field.FindAttribute(id);
        if (!a)
            continue;
        a->GetValuePart(text);
        if (text.isEmpty())
            continue;
        while (text.startsWith(QLatin1Char('\'')))
            text.remove(0, 1);
        while (text.endsWith(QLatin1Char('\'')))
            text.chop(1);
        return trimLeading(text, QLatin1Char(' '));
    }
    // The option-list attribute that made the field an option list carries
    // the list as well.
    return field.GetOptionListText();
}
