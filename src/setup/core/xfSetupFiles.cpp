/*
 * Converts time stamps and leading numbers between text and values, and controls how XML files on
 * disk are replaced. The formatter and the parser depend on one fixed-width layout, so a change to
 * either must be made in both. Saving does not itself check the old file: a caller asks
 * xfSetupFileReplaceable first, then xfSetupSaveDocument writes and narrows the rights. The
 * functions share no state.
 */
#include "setup/core/xfSetupFiles.h"

#include "foundation/ZXMLDocument.h"
#include "foundation/ZXMLNode.h"
#include "foundation/xfHostDateTime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <limits>

QString xfSetupFormatTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

bool xfSetupParseTime(const QString& text, qint64& seconds)
{
    quint16 day = 0, month = 0, year = 0;
    if (xfParseDate(&day, &month, &year, text.left(10), QStringLiteral("*ISO")) != 0)
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    quint16 hours = 0, minutes = 0, secs = 0;
    QTime time(0, 0);
    // Index 10 is skipped unread, so any separator may stand between date and time.
    if (xfParseTime(&hours, &minutes, &secs, text.mid(11), QStringLiteral("*ISO")) == 0) {
        const QTime read(hours, minutes, secs);
        if (read.isValid())
            time = read;
    }
    const QDateTime local(date, time);
    if (!local.isValid())
        return false;
    seconds = local.toSecsSinceEpoch();
    return true;
}

qint64 xfSetupLeadingNumber(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text.at(i) == QLatin1Char(' ') || (text.at(i).unicode() >= 9 && text.at(i).unicode() <= 13)))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    bool over = false;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const int digit = text.at(i).unicode() - '0';
        if (over)
            continue;
        // Built as a negative number, which reaches one further than a positive one.
        if (value < (kMin + digit) / 10) {
            over = true;
            continue;
        }
        // The check above lets -922337203685477580 take the digit 8, which lands exactly on kMin,
        // but sends a 9 to the overflow branch.
        value = value * 10 - digit;
    }
    if (over)
        return negative ? kMin : kMax;
    if (negative)
        return value;
    // kMin has no positive counterpart, so "9223372036854775808" without a minus gives kMax
    // instead of an overflowing negation.
    return value == kMin ? kMax : -value;
}

bool xfSetupFileReplaceable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.readAll().trimmed().isEmpty())
        return true;
    // A separate document does the parsing, so the one the caller is about to save stays
    // untouched.
    ZXMLDocument probe;
    return probe.Load(path) == 0;
}

void xfSetupMakePrivate(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool xfSetupSaveDocument(ZXMLDocument& document, const QString& path)
{
    if (document.Save(path, QStringLiteral("UTF-8")) < 0)
        return false;
    // Rights are set after the save because the rename puts a new file at this path; a failure
    // here is not reported.
    xfSetupMakePrivate(path);
    return true;
}

void xfSetupPutAttribute(ZXMLNode& node, const QString& name, const QString& value)
{
    node.SetAttribute(name, value.isNull() ? QStringLiteral("") : value);
}

QString xfSetupElementName(const ZXMLNode& node)
{
    QString name;
    // The null test must come first, since the handle is dereferenced to read the node type.
    if (!node.IsNull() && node.GetHandle()->type == XML_ELEMENT_NODE)
        node.GetName(name);
    return name;
}
