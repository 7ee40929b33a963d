#include "environment/xfHostInstanceSwitches.h"

#include "environment/xfCommandLineTokens.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// An application or a session name: letters, digits and the few marks
// host names use, never a folder or an option.
bool isName(const QString& value)
{
    static const QRegularExpression name(QStringLiteral("^\\*?[A-Za-z0-9$#@_][A-Za-z0-9$#@_.]{0,31}$"));
    return name.match(value).hasMatch();
}

} // namespace

xfHostInstanceSwitches xfReadHostInstanceSwitches(const QString& hostText)
{
    xfHostInstanceSwitches out;
    // The same splitting as the new instance does with its command line, so
    // that what is checked here is what it reads.
    const xfCommandLineTokens tokens(hostText);
    for (QString item : tokens.GetTokens()) {
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        const QChar lead = item[0];
        const bool isSwitch = item.size() >= 2 && (lead == QLatin1Char('/') || lead == QLatin1Char('-'))
                              && item[1] != QLatin1Char('-') && item[1] != QLatin1Char('/');
        const QChar letter = isSwitch ? item[1].toUpper() : QChar();
        const QString value = item.mid(2);
        bool taken = false;
        if (letter == QLatin1Char('A') || letter == QLatin1Char('S'))
            taken = isName(value);
        else if (letter == QLatin1Char('C'))
            // A host command for the host: it names nothing on this machine,
            // and the new instance sends it to the gateway as it stands.
            taken = !value.trimmed().isEmpty()
                    && std::none_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20; });
        if (!taken) {
            out.switches.clear();
            out.refused = item;
            return out;
        }
        out.switches << QStringLiteral("/") + letter + value;
    }
    return out;
}
