/*
 * Small services around a request: running pending events, dropping input, filling in the keywords
 * of a command text, reading text files, finding Excel's version and polling timers. The functions
 * are independent of each other except for the two discard handlers, which are kept in static
 * variables that xfSetInputDiscardHandlers fills and the discard functions call.
 */
#include "environment/xfEnvironmentHelpers.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfRegistryValue.h"
#include "model/xfBaseModel.h"

#include <QCoreApplication>
#include <QFile>

namespace {

std::function<void()>& keyboardHandler()
{
    static std::function<void()> h;
    return h;
}

std::function<void()>& mouseHandler()
{
    static std::function<void()> h;
    return h;
}

// With a nonzero `quote` the value O'NEIL becomes 'O''NEIL' and an empty value becomes two
// apostrophes; with 0 the value goes in unchanged.
QString quoted(const QString& value, int quote)
{
    if (!quote)
        return value;
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

void replaceFirst(QString& text, const QString& keyword, const QString& value)
{
    const int at = text.indexOf(keyword);
    if (at >= 0)
        text.replace(at, keyword.size(), value);
}

} // namespace

int xfPumpMessages()
{
    // Without an application object there are no events to process, and the answer is 1 all the
    // same.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return 1;
}

int xfDiscardKeyboardMessages()
{
    // An empty std::function throws when called, so a handler that was not installed must be
    // passed over.
    if (keyboardHandler())
        keyboardHandler()();
    return 1;
}

int xfDiscardMouseMessages()
{
    if (mouseHandler())
        mouseHandler()();
    return 1;
}

void xfSetInputDiscardHandlers(std::function<void()> keyboard, std::function<void()> mouse)
{
    keyboardHandler() = std::move(keyboard);
    mouseHandler() = std::move(mouse);
}

void xfExpandRequestKeywords(QString& command, int quoteIdentity, const QString& display, const QString& format,
                             int quoteNames)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    replaceFirst(command, QStringLiteral("&QVCOMPID"), quoted(env->GetInformationSystem(), quoteIdentity));
    replaceFirst(command, QStringLiteral("&QVUSRID"), quoted(env->GetUser(), quoteIdentity));
    replaceFirst(command, QStringLiteral("&QVDISPLAY"), quoted(display, quoteNames));
    replaceFirst(command, QStringLiteral("&QVFORMAT"), quoted(format, quoteNames));
}

void xfReadTextFile(const QString& path, QString& text)
{
    text.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Peeking leaves the read position at the start, so an 8-bit file loses none of its first
    // line; only the UTF-16 branch consumes the two bytes.
    const QByteArray head = f.peek(2);
    // A plain char may be signed, and 0xFF would then compare as -1; the casts make the test hold
    // on every platform.
    if (head.size() == 2 && quint8(head[0]) == 0xFF && quint8(head[1]) == 0xFE) {
        f.read(2);
        while (!f.atEnd()) {
            // The block size must stay even, or a two-byte unit would be cut between blocks. A
            // full block gives 1024 units, and an odd last byte of the file is dropped by the
            // division.
            const QByteArray block = f.read(2048);
            QString part = QString::fromUtf16(reinterpret_cast<const char16_t*>(block.constData()), block.size() / 2);
            const int nul = part.indexOf(QChar(0));
            if (nul >= 0)
                part.truncate(nul);
            text += part;
        }
        return;
    }
    while (!f.atEnd()) {
        // Every trailing CR and LF is removed before one "\r\n" is added, so LF and CRLF files
        // give the same text and a last line without an end gets one.
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        text += QString::fromLocal8Bit(line) + QStringLiteral("\r\n");
    }
}

int xfGetExcelVersion()
{
    xfRegistryValue value;
    value.Open(QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer\\"), QString(), 0,
               qv::platform::Hive::Machine);
    const QString text = value.GetValue();
    // The version is the number after the last dot: "Excel.Application.16" gives 16. Text after
    // the dot that is not a number gives 0 through toInt.
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (value.IsMissing() || dot < 0)
        return 0;
    return text.mid(dot + 1).toInt();
}

void xfCollectDueTimerEvents(const xfBaseModel& model, std::vector<xfTimerEvent*>& due)
{
    // `due` is appended to and not cleared, and its pointers still belong to the model. IsDue must
    // be asked once per event and poll, because a yes also records the firing.
    for (const auto& event : model.GetTimerEvents())
        if (event && event->IsDue())
            due.push_back(event.get());
}
