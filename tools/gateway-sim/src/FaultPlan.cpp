/*
 * Parses written fault settings, reports faults as JSON and keeps the ordered list of pending ones
 * that requests are matched against. A parsed Fault is added to the plan; each matching take then
 * returns a copy and uses up one of its count until the entry is removed, while peek changes
 * nothing. One mutex guards the list in every FaultPlan method, and results are copies, so no
 * caller holds a reference into it.
 */
#include "FaultPlan.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace qvsim {

namespace {
constexpr int kMaxDelayMs = 120000;

bool matches(const Fault& f, const QString& path, const QString& action)
{
    // Both filters must hold, and an empty one lets anything through. The comparison is exact, so
    // an action written "idle" does not match IDLE.
    return (f.path.isEmpty() || f.path == path) && (f.action.isEmpty() || f.action == action);
}

// "TYPE:TEXT" of a host message for the client's action queue.
bool parseHostMessage(const QString& value, Fault& f)
{
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    bool ok = false;
    // A missing or leading colon leaves ok false. Only the first colon parts type from text, so
    // "95:A:B" gives type 95 and the text "A:B"; an empty text is accepted.
    const int type = colon > 0 ? value.left(colon).toInt(&ok) : 0;
    if (!ok || type < 95 || type > 99)
        return false;
    f.hostMessageType = type;
    f.hostMessageText = value.mid(colon + 1);
    return true;
}
}

QJsonObject Fault::toJson() const
{
    QJsonObject o;
    // The count is written in every case, the other settings only when they differ from their
    // defaults, so an absent key means "not set". For a fault in the plan this is the count still
    // left.
    o[QStringLiteral("count")] = count;
    if (status)
        o[QStringLiteral("status")] = status;
    if (!contentType.isEmpty())
        o[QStringLiteral("type")] = contentType;
    if (!location.isEmpty())
        o[QStringLiteral("location")] = location;
    if (packing)
        o[QStringLiteral("packing")] = packingName(*packing);
    if (delayMs)
        o[QStringLiteral("delay")] = delayMs;
    if (rate)
        o[QStringLiteral("rate")] = rate;
    if (pad)
        o[QStringLiteral("pad")] = pad;
    if (chunked)
        o[QStringLiteral("chunked")] = true;
    if (cut)
        o[QStringLiteral("cut")] = true;
    if (truncate)
        o[QStringLiteral("truncate")] = true;
    if (badCrc)
        o[QStringLiteral("badcrc")] = true;
    if (!path.isEmpty())
        o[QStringLiteral("path")] = path;
    if (!action.isEmpty())
        o[QStringLiteral("action")] = action;
    if (retry)
        o[QStringLiteral("retry")] = true;
    if (!answer.isEmpty())
        o[QStringLiteral("answer")] = answer;
    if (!errorCode.isEmpty())
        o[QStringLiteral("errorcode")] = errorCode;
    if (!message.isEmpty())
        o[QStringLiteral("message")] = message;
    if (!stack.isEmpty())
        o[QStringLiteral("stack")] = QJsonArray::fromStringList(stack);
    if (hostMessageType)
        o[QStringLiteral("hostmessage")] = QStringLiteral("%1:%2").arg(hostMessageType).arg(hostMessageText);
    return o;
}

bool parseFault(const QString& setting, Fault* out, QString* error)
{
    // Settings gather in a local Fault, and *out is written only once all pairs have passed. When
    // a key is repeated, the last value wins.
    Fault f;
    bool any = false;
    const QStringList pairs = setting.split(QRegularExpression(QStringLiteral("[&,]")), Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? pair : pair.left(eq)).trimmed().toLower();
        // Decoding comes after the split, so a value can hold the separators in encoded form:
        // "message=a%2Cb" gives "a,b". A key without "=" has an empty value, which turns a switch
        // such as "cut" on.
        const QString value = eq < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(eq + 1).trimmed().toUtf8());
        bool ok = true;
        if (key == QLatin1String("count")) {
            f.count = value.toInt(&ok);
            ok = ok && f.count > 0 && f.count <= 100000;
        } else if (key == QLatin1String("status")) {
            f.status = value.toInt(&ok);
            ok = ok && f.status >= 100 && f.status <= 599;
            any = true;
        } else if (key == QLatin1String("type") || key == QLatin1String("content-type")) {
            f.contentType = value;
            // Line breaks are refused because the value goes into a header, where one would end
            // the line. The test sees the decoded text, so %0D and %0A are caught too.
            ok = !value.isEmpty() && !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
            any = true;
        } else if (key == QLatin1String("location")) {
            f.location = value;
            ok = !value.isEmpty() && !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
        } else if (key == QLatin1String("packing")) {
            Packing p;
            ok = packingFromName(value, &p);
            // p has no initial value, so it is copied only after the lookup has succeeded.
            if (ok)
                f.packing = p;
            any = true;
        } else if (key == QLatin1String("delay")) {
            f.delayMs = value.toInt(&ok);
            ok = ok && f.delayMs >= 0 && f.delayMs <= kMaxDelayMs;
            any = true;
        } else if (key == QLatin1String("rate")) {
            f.rate = value.toInt(&ok);
            ok = ok && f.rate > 0;
            any = true;
        } else if (key == QLatin1String("pad")) {
            f.pad = value.toLongLong(&ok);
            // The limit is 2^40 bytes, beyond an int, hence the 64-bit parse and shift.
            ok = ok && f.pad > 0 && f.pad <= (qint64(1) << 40);
            any = true;
        } else if (key == QLatin1String("chunked")) {
            f.chunked = value.isEmpty() || value == QLatin1String("1");
        } else if (key == QLatin1String("cut") || key == QLatin1String("truncate") || key == QLatin1String("badcrc")) {
            // One branch serves three switches, and the key picks the member that is set. Any
            // other value, such as "0", switches off and is not an error.
            const bool on = value.isEmpty() || value == QLatin1String("1")
                || value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
            (key == QLatin1String("cut") ? f.cut : key == QLatin1String("truncate") ? f.truncate : f.badCrc) = on;
            any = true;
        } else if (key == QLatin1String("path")) {
            f.path = value;
        } else if (key == QLatin1String("action")) {
            f.action = value;
        } else if (key == QLatin1String("answer")) {
            // Stored in upper case, so "quit" is accepted and later comparisons need only one
            // spelling.
            f.answer = value.toUpper();
            ok = f.answer == QLatin1String("PROGRAMERROR") || f.answer == QLatin1String("QUIT")
                 || f.answer == QLatin1String("NEWFORMAT") || f.answer == QLatin1String("REWIND");
            any = true;
        } else if (key == QLatin1String("errorcode")) {
            f.errorCode = value;
        } else if (key == QLatin1String("message")) {
            f.message = value;
        } else if (key == QLatin1String("stack")) {
            // Commas part the setting's pairs: the entries write ":" for them.
            f.stack = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (QString& entry : f.stack)
                entry.replace(QLatin1Char(':'), QLatin1Char(','));
            // A value made only of semicolons leaves no entries and is refused.
            ok = !f.stack.isEmpty();
            any = true;
        } else if (key == QLatin1String("hostmessage")) {
            ok = parseHostMessage(value, f);
            any = true;
        } else if (key == QLatin1String("retry")) {
            f.retry = value.isEmpty() || value == QLatin1String("1");
            any = true;
        } else {
            // An unknown key fails the whole setting, so a mistyped one cannot go unnoticed.
            ok = false;
        }
        if (!ok) {
            *error = QStringLiteral("bad fault setting \"%1\"").arg(pair);
            return false;
        }
    }
    // Keys such as count, path, action, location, chunked, errorcode and message only qualify a
    // fault: "count=3&path=/x" alone is refused here.
    if (!any) {
        *error = QStringLiteral("a fault needs status, type, packing, delay, rate, pad, cut, truncate, badcrc, retry, answer, "
                                "stack or hostmessage");
        return false;
    }
    *out = f;
    return true;
}

void FaultPlan::add(const Fault& f)
{
    std::lock_guard lock(m_mutex);
    m_faults.append(f);
}

void FaultPlan::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::optional<Fault> FaultPlan::take(const QString& path, const QString& action)
{
    std::lock_guard lock(m_mutex);
    // The search follows the order of adding, so an earlier fault without filters goes before a
    // later, more specific one until its count is used up.
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault& f = m_faults[i];
        if (!matches(f, path, action))
            continue;
        // Copied before the count drops, because removeAt ends the life of what f refers to. With
        // count=2 the first take returns a fault with count 2 and leaves 1; the second returns
        // count 1 and removes the entry.
        Fault taken = f;
        if (--f.count <= 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

std::optional<Fault> FaultPlan::peek(const QString& path, const QString& action) const
{
    std::lock_guard lock(m_mutex);
    for (const Fault& f : m_faults)
        if (matches(f, path, action))
            return f;
    return std::nullopt;
}

QJsonArray FaultPlan::pending() const
{
    // Held for the whole loop, so the array shows the plan at a single moment, in matching order.
    std::lock_guard lock(m_mutex);
    QJsonArray a;
    for (const Fault& f : m_faults)
        a.append(f.toJson());
    return a;
}

} // namespace qvsim
