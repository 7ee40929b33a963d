/*
 * Compares gateway versions and checks or quotes names that go into host statements. The name
 * check accepts upper case only, so xfGetIbmiNameSetting trims and upper-cases a setting before
 * asking it.
 */
#include "environment/xfGatewayNames.h"

#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"

#include <QStringList>

namespace {

// The leading decimal number of a part and what follows it.
qlonglong leadingNumber(const QString& part, QString* rest)
{
    qsizetype i = 0;
    qlonglong value = 0;
    // isDigit also accepts the digits of other scripts, whose codes less '0' would give wrong
    // values, hence the limit to ASCII.
    while (i < part.size() && part.at(i).isDigit() && part.at(i).unicode() < 128) {
        // Once the value reaches 2^50, further digits are consumed but no longer added, which
        // keeps a long run of digits from overflowing 64 bits.
        if (value < (qlonglong(1) << 50))
            value = value * 10 + (part.at(i).unicode() - '0');
        ++i;
    }
    *rest = part.mid(i);
    return value;
}

} // namespace

int xfCompareVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        QString restA;
        QString restB;
        const qlonglong na = i < pa.size() ? leadingNumber(pa.at(i).trimmed(), &restA) : 0;
        const qlonglong nb = i < pb.size() ? leadingNumber(pb.at(i).trimmed(), &restB) : 0;
        if (na != nb)
            return na < nb ? -1 : 1;
        const int text = QString::compare(restA, restB);
        if (text != 0)
            return text < 0 ? -1 : 1;
    }
    return 0;
}

bool xfIsValidIbmiName(const QString& name)
{
    if (name.isEmpty() || name.size() > 10)
        return false;
    if (name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '$' || u == '#' || u == '@'
                || u == '_' || u == '.';
        if (!ok)
            return false;
    }
    // Both names pass the character test but mean folders in a local path.
    return name != QLatin1String(".") && name != QLatin1String("..");
}

QString xfQuoteLiteralText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QString xfGetIbmiNameSetting(const char* key, const char* def)
{
    const QString value = xfGetProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                                             QString::fromLatin1(key), QString::fromLatin1(def))
                              .trimmed()
                              .toUpper();
    if (xfIsValidIbmiName(value))
        return value;
    xfTrace(QStringLiteral("The setting %1 is not an IBM i name; %2 is used")
                .arg(QString::fromLatin1(key), QString::fromLatin1(def)));
    // The default is returned as given, neither upper-cased nor checked, so callers must pass a
    // valid name.
    return QString::fromLatin1(def);
}
